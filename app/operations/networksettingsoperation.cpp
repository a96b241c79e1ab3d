/*
 * Encodes the device's configuration record, sends it as one request and awaits the answer.
 */
#include "networksettingsoperation.h"

#include "networkconfiguration.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "resultexchange.h"

QCoro::Task<bool> saveConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    // Filled inside the try but used after it: the catch covers building the payload, not the
    // exchange.
    QByteArray payload;
    try {
        if (!device->configuration)
            throw FormatError("the device's network configuration was never read");
        payload = setConfigPayload(*device->configuration);
    } catch (const ProtocolError &e) {
        failBeforeSending(*device, e);
        co_return false;
    }
    const UdpRequest request = requestFor(*client, *device, UdpOpcode::setConfig, payload);
    co_return co_await sendExpecting(client, device, request, ReturnCode::success);
}
