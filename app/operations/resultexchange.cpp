/*
 * Sends one request and reduces whatever comes back to true or false, dropping a lent key at the
 * end.
 */
#include "resultexchange.h"

#include "diagnostics.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "socketerror.h"

QCoro::Task<bool> sendExpecting(std::shared_ptr<UdpClient> client, DevicePtr device,
                                UdpRequest request, ReturnCode expected,
                                QByteArray alternativePayload)
{
    bool answered = false;
    try {
        const ExchangeOutcome exchange =
            co_await sendRequest(client, device, std::move(request), std::move(alternativePayload));
        // No reply and a reply with another code both count as false.
        answered = exchange.reply && exchange.reply->returnCode == expected;
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    // Needs the device after the exchange, which is why sendRequest gets a copy of the pointer and
    // not a moved one.
    forgetUnsavedKey(*device);
    co_return answered;
}

void failBeforeSending(UdpDevice &device, const std::exception &why)
{
    diagnostic(QString::fromUtf8(why.what()));
    forgetUnsavedKey(device);
}
