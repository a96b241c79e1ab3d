#include "resultexchange.h"

#include "diagnostics.h"
#include "requestexchange.h"

QCoro::Task<bool> sendExpecting(std::shared_ptr<UdpClient> client, DevicePtr device,
                                UdpRequest request, ReturnCode expected,
                                QByteArray alternativePayload)
{
    bool answered = false;
    try {
        const auto reply =
            co_await sendRequest(client, device, std::move(request), std::move(alternativePayload));
        answered = reply && reply->returnCode == expected;
    } catch (const std::exception &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    forgetUnsavedKey(*device);
    co_return answered;
}

void failBeforeSending(UdpDevice &device, const std::exception &why)
{
    diagnostic(QString::fromUtf8(why.what()));
    forgetUnsavedKey(device);
}
