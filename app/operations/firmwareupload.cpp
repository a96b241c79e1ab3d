#include "firmwareupload.h"

#include "diagnostics.h"
#include "envelope.h"
#include "firmwarefile.h"
#include "protocolconstants.h"
#include "requestexchange.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// A reply shorter than the index cannot echo it.
bool echoesBlockIndex(const UdpResponse &reply, const QByteArray &payload)
{
    return reply.payload.size() >= 2 && payload.size() >= 2
           && QByteArrayView(reply.payload).first(2) == QByteArrayView(payload).first(2);
}

// A coarse timer may fire up to 5 % early, and a bootloader is only promised
// to answer after the full wait. The system in turn may wake a long sleep
// late by a thousandth of its length (5 ms of 5 s), so the last stretch is
// slept on its own. Timers count whole milliseconds: the fraction of one
// that is left at the end passes in loop turns, instead of a whole
// millisecond more.
QCoro::Task<> waitFully(std::chrono::milliseconds wait)
{
    constexpr std::chrono::milliseconds kLastStretch{50};
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const auto remaining = std::chrono::floor<std::chrono::milliseconds>(
            deadline.remainingTimeAsDuration());
        if (remaining <= std::chrono::milliseconds::zero())
            break;
        timer.start(remaining > 2 * kLastStretch ? remaining - kLastStretch : remaining);
        co_await timer;
    }
    while (!deadline.hasExpired()) {
        timer.start(0);
        co_await timer;
    }
}

UdpRequest writeUpdateRequest(UdpClient &client, const UdpDevice &device, QByteArray payload,
                              bool asEnvelope)
{
    if (asEnvelope) {
        if (!device.challengeCipher)
            throw ProtocolError("the device's last encryption challenge is unknown");
        return buildEnvelope(client.senderId(), client.nextCounter(), device.deviceType,
                             device.serialNumber, UdpOpcode::writeUpdate, *device.challengeCipher,
                             payload);
    }
    return requestFor(client, device, UdpOpcode::writeUpdate, std::move(payload));
}

// One block ready to go: its payload in the clear, for the echo check, and
// the request that carries it, encoded.
struct PreparedBlock
{
    QByteArray payload;
    UdpRequest request;
    QByteArray wire;
    QByteArray challengeVector; // the challenge an envelope was made under
};

PreparedBlock prepareBlock(UdpClient &client, const UdpDevice &device, qsizetype index,
                           QByteArrayView block, bool asEnvelope)
{
    PreparedBlock prepared;
    prepared.payload = writeUpdatePayload(index, block);
    prepared.request = writeUpdateRequest(client, device, prepared.payload, asEnvelope);
    prepared.wire = encodeRequest(prepared.request);
    if (asEnvelope)
        prepared.challengeVector = device.challengeCipher->iv;
    return prepared;
}

// The same while an exchange is in flight, where nothing may throw: none
// when it cannot be made yet; it is then made in turn, where a failure
// ends the upload.
std::optional<PreparedBlock> prepareAhead(UdpClient &client, const UdpDevice &device,
                                          qsizetype index, QByteArrayView block, bool asEnvelope)
{
    try {
        return prepareBlock(client, device, index, block, asEnvelope);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool preparedUnderCurrentChallenge(const PreparedBlock &block, const UdpDevice &device)
{
    return device.challengeCipher && device.challengeCipher->iv == block.challengeVector;
}
} // namespace

int blockProgress(qsizetype index, qsizetype count)
{
    return static_cast<int>(10.0 + 85.0 * static_cast<double>(index) / static_cast<double>(count));
}

QByteArray writeUpdatePayload(qsizetype index, QByteArrayView block)
{
    QByteArray payload(4 + block.size(), Qt::Uninitialized);
    char *out = payload.data();
    out[0] = static_cast<char>((index >> 8) & 0xFF);
    out[1] = static_cast<char>(index & 0xFF);
    out[2] = static_cast<char>((block.size() >> 8) & 0xFF);
    out[3] = static_cast<char>(block.size() & 0xFF);
    std::copy(block.begin(), block.end(), out + 4);
    return payload;
}

QCoro::AsyncGenerator<int> uploadFirmware(std::shared_ptr<UdpClient> client, DevicePtr device,
                                          QString file, std::chrono::milliseconds bootloaderWait)
{
    bool uploaded = false;
    try {
        co_yield FirmwareProgress::started;
        // Every exchange of the upload goes to the same device, one after
        // the other: one socket serves them all, instead of one opened,
        // bound and closed for each.
        const auto channel = std::make_shared<RequestChannel>();
        co_await sendRequest(client, device,
                             requestFor(*client, *device, UdpOpcode::enterBootloader), {},
                             channel);
        co_yield FirmwareProgress::bootloaderRequested;
        // A challenged enterBootloader means the bootloader wants every block
        // encrypted under that same challenge.
        const bool encryptBlocks = device->encryptedExchange;

        co_await waitFully(bootloaderWait);
        co_yield FirmwareProgress::waited;

        UdpRequest identify = requestFor(*client, *device, UdpOpcode::identify);
        identify.deviceTypeId = QString::fromUtf16(kAnyDevice);
        const auto identified = co_await sendRequest(client, device, identify, {}, channel);
        if (identified && identified->returnCode == ReturnCode::success) {
            device->deviceType = identified->deviceTypeId;
            diagnostic(u"device got new DeviceType "_s + device->deviceType);
        }
        co_yield FirmwareProgress::identified;

        if (device->deviceType.endsWith(u"Bl"_s)) {
            diagnostic(u"device in bootloader"_s);
            co_await sendRequest(client, device,
                                 requestFor(*client, *device, UdpOpcode::initUpdate), {}, channel);
            co_yield FirmwareProgress::updateAnnounced;
            diagnostic(u"device init upload done"_s);

            const QList<QByteArray> blocks = loadFirmwareFile(file);
            co_yield FirmwareProgress::fileRead;

            // Each block's request is made while the device works on the
            // one before.
            std::optional<UdpResponse> lastReply;
            std::optional<PreparedBlock> next;
            for (qsizetype i = 0; i < blocks.size(); ++i) {
                co_yield blockProgress(i, blocks.size());
                // Made afresh when there is none yet, or when it was made
                // under a challenge the device has since replaced.
                if (!next || (encryptBlocks && !preparedUnderCurrentChallenge(*next, *device)))
                    next = prepareBlock(*client, *device, i, blocks[i], encryptBlocks);
                const PreparedBlock block = std::move(*next);
                next.reset();
                auto exchange =
                    sendEncodedRequest(client, device, block.request, block.wire, {}, channel);
                // The exchange is in flight: nothing may throw until it ends.
                if (i + 1 < blocks.size())
                    next = prepareAhead(*client, *device, i + 1, blocks[i + 1], encryptBlocks);
                lastReply = co_await exchange;
                if (!lastReply || !echoesBlockIndex(*lastReply, block.payload)) {
                    lastReply.reset();
                    break;
                }
            }
            uploaded = lastReply && lastReply->returnCode == ReturnCode::reboot;
        }
    } catch (const std::exception &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }

    if (uploaded) {
        co_yield FirmwareProgress::done;
    } else {
        // Before the last value: a consumer may stop asking once it has it.
        forgetUnsavedKey(*device);
        co_yield FirmwareProgress::failed;
    }
}
