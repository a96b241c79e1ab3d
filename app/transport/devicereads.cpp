/*
 * Reads a device's network configuration, parameter structure and parameter values and writes what
 * arrives into the shared device record. Each exchange outcome is reduced to a DeviceRead, so a
 * caller can tell a missing or refused key from silence. The structure has to be loaded before the
 * values, which are applied to the parameters it left in the record.
 */
#include "devicereads.h"

#include "deviceconfigurationparameter.h"
#include "diagnostics.h"
#include "networkconfiguration.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "socketerror.h"

namespace {
constexpr int kConfigurationAttempts = 2;

// What an unanswered exchange says about the key; read for an answer.
DeviceRead readOf(const ExchangeOutcome &exchange)
{
    if (exchange.reply)
        return DeviceRead::read;
    if (exchange.keyMissing)
        return DeviceRead::keyNeeded;
    return exchange.keyRefused ? DeviceRead::keyRefused : DeviceRead::failed;
}
} // namespace

QCoro::Task<DeviceRead> loadNetworkConfiguration(std::shared_ptr<UdpClient> client,
                                                 DevicePtr device)
{
    DeviceRead configuration = DeviceRead::failed;
    for (int attempt = 0; attempt < kConfigurationAttempts; ++attempt) {
        // Built anew for each attempt: the fresh counter keeps a late answer to the first from
        // matching the second.
        const UdpRequest request =
            requestFor(*client, *device, UdpOpcode::getConfig, {}, client->readSenderId());
        const ExchangeOutcome exchange = co_await sendRequest(client, device, request);
        configuration = readOf(exchange);
        if (exchange.reply)
            device->configuration = networkConfigurationFromPayload(exchange.reply->payload);
        // Asking again only helps against a lost datagram.
        if (configuration != DeviceRead::failed)
            break;
    }
    co_return configuration;
}

QCoro::Task<DeviceRead> loadParameterStructure(std::shared_ptr<UdpClient> client,
                                               DevicePtr device)
{
    const UdpRequest structure =
        requestFor(*client, *device, UdpOpcode::getDeviceSpecificConfigStructure);
    const ExchangeOutcome exchange = co_await sendRequest(client, device, structure);
    if (!exchange.reply)
        co_return readOf(exchange);
    device->parameters = parseParameterStructure(exchange.reply->payload);
    // Parameters alone are not enough: without a configuration in the record the result is failed,
    // though the structure was stored.
    co_return device->configuration ? DeviceRead::read : DeviceRead::failed;
}

QCoro::Task<DeviceRead> loadConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    const DeviceRead configuration = co_await loadNetworkConfiguration(client, device);
    // After a refusal the key is gone, so going on could report keyNeeded and hide it. A plain
    // failure still tries the structure.
    if (configuration == DeviceRead::keyNeeded || configuration == DeviceRead::keyRefused)
        co_return configuration;
    co_return co_await loadParameterStructure(std::move(client), std::move(device));
}

QCoro::Task<DeviceRead> loadSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    const UdpRequest request =
        requestFor(*client, *device, UdpOpcode::getDeviceSpecificConfig, QByteArray("*"));
    DeviceRead loaded = DeviceRead::failed;
    try {
        const ExchangeOutcome exchange = co_await sendRequest(client, device, request);
        loaded = readOf(exchange);
        if (exchange.reply)
            applyParameterValues(device->parameters, exchange.reply->payload);
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
        // Applying the values can throw after loaded was set to read, so it is set back.
        loaded = DeviceRead::failed;
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    // Comes after the exchange, which needs the key for its envelope, and is reached after either
    // caught error too.
    forgetUnsavedKey(*device);
    co_return loaded;
}
