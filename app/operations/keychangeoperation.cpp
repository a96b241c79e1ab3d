#include "keychangeoperation.h"

#include "diagnostics.h"
#include "envelope.h"
#include "requestexchange.h"
#include "securitykey.h"

namespace {
bool succeeded(const std::optional<UdpResponse> &reply)
{
    return reply && reply->returnCode == ReturnCode::success;
}

UdpRequest keyExchangeRequest(UdpClient &client, const UdpDevice &device, const QByteArray &newKey)
{
    if (device.encryptedExchange && device.challengeCipher) {
        return buildEnvelope(client.senderId(), client.nextCounter(), device.deviceType,
                             device.serialNumber, UdpOpcode::keyExchange, *device.challengeCipher,
                             newKey);
    }
    return requestFor(client, device, UdpOpcode::keyExchange, newKey);
}
} // namespace

QCoro::Task<KeyChangeResult> changeKey(std::shared_ptr<UdpClient> client, DevicePtr device,
                                       QString newKeyText)
{
    const QByteArray newKey = keyFromText(newKeyText);
    bool changed = false;
    try {
        const auto init = co_await sendRequest(
            client, device, requestFor(*client, *device, UdpOpcode::initKeyExchange));
        if (succeeded(init)) {
            const auto reply =
                co_await sendRequest(client, device, keyExchangeRequest(*client, *device, newKey));
            changed = succeeded(reply);
        }
    } catch (const std::exception &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    KeyChangeResult result = changed ? KeyChangeResult::changed : KeyChangeResult::failed;
    if (changed) {
        device->aesKey = newKey;
        const std::shared_ptr<StoredKeys> keys = client->keyStore();
        if (keys && keys->loadStoredKey(device->serialNumber)) {
            const auto storing = keys->storeKey(device->serialNumber, newKey);
            if (!co_await storing) {
                // The entry would keep the old key, which the device no
                // longer takes and a later run would load as a proven one.
                keys->removeStoredKey(device->serialNumber);
                device->keyStored = false;
                result = KeyChangeResult::changedNotStored;
            }
        }
    }
    forgetUnsavedKey(*device);
    co_return result;
}
