#include "devicereads.h"

#include "deviceconfigurationparameter.h"
#include "diagnostics.h"
#include "networkconfiguration.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "socketerror.h"

namespace {
constexpr int kConfigurationAttempts = 2;
}

QCoro::Task<bool> loadConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device,
                                    std::function<void(const UdpDevice &)> configurationRead)
{
    for (int attempt = 0; attempt < kConfigurationAttempts; ++attempt) {
        const UdpRequest request =
            requestFor(*client, *device, UdpOpcode::getConfig, {}, client->readSenderId());
        const auto reply = (co_await sendRequest(client, device, request)).reply;
        if (reply) {
            device->configuration = networkConfigurationFromPayload(reply->payload);
            if (configurationRead)
                configurationRead(*device);
            break;
        }
    }
    const UdpRequest structure =
        requestFor(*client, *device, UdpOpcode::getDeviceSpecificConfigStructure);
    const auto reply = (co_await sendRequest(client, device, structure)).reply;
    if (!reply)
        co_return false;
    device->parameters = parseParameterStructure(reply->payload);
    co_return true;
}

QCoro::Task<bool> loadSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    const UdpRequest request =
        requestFor(*client, *device, UdpOpcode::getDeviceSpecificConfig, QByteArray("*"));
    bool loaded = false;
    try {
        const auto reply = (co_await sendRequest(client, device, request)).reply;
        if (reply) {
            applyParameterValues(device->parameters, reply->payload);
            loaded = true;
        }
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    forgetUnsavedKey(*device);
    co_return loaded;
}
