/*
 * Decides whether a protected operation may start, and drops keys from devices on request.
 * ensureSecurityKey tries the cheap answers first and suspends only for the prompt.
 */
#include "keygate.h"

#include "keystore.h"
#include "udpdevice.h"

QCoro::Task<bool> ensureSecurityKey(std::shared_ptr<UdpDevice> device, DefaultKeys defaultKeys,
                                    KeyPrompt prompt)
{
    if (!device || !device->configuration)
        co_return false;
    const NetworkConfiguration &configuration = *device->configuration;
    // Comes before the encryption test, so the default key is installed even with encryption off.
    // Without a matching key, the checks below decide.
    if (configuration.defaultKeyActive) {
        if (auto key = defaultKeyFor(device->deviceType, defaultKeys)) {
            device->aesKey = std::move(key);
            co_return true;
        }
    }
    if (!configuration.networkEncryption)
        co_return true;
    if (device->keyVerified && device->aesKey)
        co_return true;
    if (!prompt)
        co_return false;
    co_return co_await prompt(device);
}

void forgetKeys(const DeviceList &devices)
{
    for (const auto &device : devices) {
        if (!device)
            continue;
        forgetKey(*device);
    }
}

void resetStoredKeys(KeyStore &store, const DeviceList &devices)
{
    store.clearStoredKeys();
    forgetKeys(devices);
}
