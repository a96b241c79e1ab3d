#include "firmwareupload.h"

#include "diagnostics.h"
#include "envelope.h"
#include "firmwareupdate.h"
#include "protocolconstants.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "socketerror.h"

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

// With a cipher, the block goes as an envelope under it; in plain otherwise.
UdpRequest writeUpdateRequest(UdpClient &client, const UdpDevice &device, QByteArray payload,
                              const std::optional<ChallengeCipher> &cipher)
{
    if (cipher) {
        return buildEnvelope(client.senderId(), client.nextCounter(), device.deviceType,
                             device.serialNumber, UdpOpcode::writeUpdate, *cipher, payload);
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
                           QByteArrayView block, const std::optional<ChallengeCipher> &cipher)
{
    PreparedBlock prepared;
    prepared.payload = writeUpdatePayload(index, block);
    prepared.request = writeUpdateRequest(client, device, prepared.payload, cipher);
    prepared.wire = encodeRequest(prepared.request);
    if (cipher)
        prepared.challengeVector = cipher->iv;
    return prepared;
}

// The same while an exchange is in flight, where nothing may throw: none
// when it cannot be made yet; it is then made in turn, where a failure
// ends the upload.
std::optional<PreparedBlock> prepareAhead(UdpClient &client, const UdpDevice &device,
                                          qsizetype index, QByteArrayView block,
                                          const std::optional<ChallengeCipher> &cipher)
{
    try {
        return prepareBlock(client, device, index, block, cipher);
    } catch (const ProtocolError &) {
        return std::nullopt;
    }
}

bool preparedUnder(const PreparedBlock &block, const std::optional<ChallengeCipher> &cipher)
{
    return cipher ? cipher->iv == block.challengeVector : block.challengeVector.isEmpty();
}
} // namespace

int blockProgress(qsizetype index, qsizetype count)
{
    return static_cast<int>(10.0 + 85.0 * static_cast<double>(index) / static_cast<double>(count));
}

QCoro::AsyncGenerator<FirmwareStep> uploadFirmware(std::shared_ptr<UdpClient> client,
                                                   DevicePtr device,
                                          FirmwareImage firmware,
                                          std::chrono::milliseconds bootloaderWait)
{
    bool uploaded = false;
    try {
        co_yield FirmwareStep{FirmwareProgress::started};
        // Every exchange of the upload goes to the same device, one after
        // the other: one socket serves them all, instead of one opened,
        // bound and closed for each.
        const auto channel = std::make_shared<RequestChannel>();
        const ExchangeOutcome bootloader = co_await sendRequest(
            client, device, requestFor(*client, *device, UdpOpcode::enterBootloader), {}, channel);
        co_yield FirmwareStep{FirmwareProgress::bootloaderRequested};
        // A challenged enterBootloader means the bootloader wants every block
        // encrypted under that same challenge, or under the one it demands
        // later instead.
        std::optional<ChallengeCipher> cipher = bootloader.challengeCipher;

        co_await waitFully(bootloaderWait);
        co_yield FirmwareStep{FirmwareProgress::waited};

        UdpRequest identify = requestFor(*client, *device, UdpOpcode::identify);
        identify.deviceTypeId = QString::fromUtf16(kAnyDevice);
        const auto identified = (co_await sendRequest(client, device, identify, {}, channel)).reply;
        if (identified && identified->returnCode == ReturnCode::success) {
            device->deviceType = identified->deviceTypeId;
            diagnostic(u"device got new DeviceType "_s + device->deviceType);
        }
        co_yield FirmwareStep{FirmwareProgress::identified};

        if (device->deviceType.endsWith(u"Bl"_s)) {
            diagnostic(u"device in bootloader"_s);
            co_await sendRequest(client, device,
                                 requestFor(*client, *device, UdpOpcode::initUpdate), {}, channel);
            co_yield FirmwareStep{FirmwareProgress::updateAnnounced};
            diagnostic(u"device init upload done"_s);

            const QList<QByteArray> &blocks = firmware.blocks;
            co_yield FirmwareStep{FirmwareProgress::fileRead};

            // Each block's request is made while the device works on the
            // one before.
            std::optional<UdpResponse> lastReply;
            std::optional<PreparedBlock> next;
            for (qsizetype i = 0; i < blocks.size(); ++i) {
                co_yield FirmwareStep{blockProgress(i, blocks.size()), i, blocks.size()};
                // Made afresh when there is none yet, or when it was made
                // under a challenge the device has since replaced.
                if (!next || !preparedUnder(*next, cipher))
                    next = prepareBlock(*client, *device, i, blocks[i], cipher);
                const PreparedBlock block = std::move(*next);
                next.reset();
                auto exchange =
                    sendEncodedRequest(client, device, block.request, block.wire, {}, channel);
                // The exchange is in flight: nothing may throw until it ends.
                if (i + 1 < blocks.size())
                    next = prepareAhead(*client, *device, i + 1, blocks[i + 1], cipher);
                const ExchangeOutcome written = co_await exchange;
                if (cipher && written.challengeCipher)
                    cipher = written.challengeCipher;
                lastReply = written.reply;
                if (!lastReply || !echoesBlockIndex(*lastReply, block.payload)) {
                    lastReply.reset();
                    break;
                }
            }
            uploaded = lastReply && lastReply->returnCode == ReturnCode::reboot;
        }
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }

    if (uploaded) {
        co_yield FirmwareStep{FirmwareProgress::done};
    } else {
        // Before the last value: a consumer may stop asking once it has it.
        forgetUnsavedKey(*device);
        co_yield FirmwareStep{FirmwareProgress::failed};
    }
}

bool canStopAt(const FirmwareStep &step)
{
    // Not at the end: a finished upload is reported as finished.
    return step.progress == FirmwareProgress::started
           || (step.progress >= FirmwareProgress::identified
               && step.progress < FirmwareProgress::done);
}

FirmwareFailure firmwareFailure(const FirmwareStep &lastReported, const UdpDevice &device)
{
    const int last = lastReported.progress;
    if (last < FirmwareProgress::bootloaderRequested)
        return FirmwareFailure::notAsked;
    if (last < FirmwareProgress::updateAnnounced && !inBootloader(device))
        return FirmwareFailure::noBootloader;
    if (lastReported.block < 0)
        return FirmwareFailure::updateRefused;
    if (lastReported.block + 1 < lastReported.blockCount)
        return FirmwareFailure::blockUnanswered;
    return FirmwareFailure::lastBlock;
}

QCoro::Task<bool> awaitRestart(std::shared_ptr<UdpClient> client, DevicePtr device,
                               std::chrono::milliseconds limit)
{
    // A restarting device is silent, and each question waits out its
    // exchange's time limit; an answer from the bootloader (not restarted
    // yet) is followed by a short pause instead.
    constexpr std::chrono::milliseconds kPause{250};
    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        UdpRequest identify = requestFor(*client, *device, UdpOpcode::identify);
        identify.deviceTypeId = QString::fromUtf16(kAnyDevice);
        try {
            const auto reply = (co_await sendRequest(client, device, identify)).reply;
            if (reply && reply->returnCode == ReturnCode::success
                && !reply->deviceTypeId.endsWith(u"Bl"_s)) {
                const UdpDevice answered =
                    deviceFromIdentify(*reply, device->identifyFrom, device->networkInterface);
                device->deviceType = answered.deviceType;
                device->version = answered.version;
                device->services = answered.services;
                diagnostic(u"device back with version "_s + device->version);
                co_return true;
            }
            if (!reply)
                continue;
        } catch (const ProtocolError &e) {
            diagnostic(QString::fromUtf8(e.what()));
            co_return false;
        } catch (const SocketError &e) {
            diagnostic(QString::fromUtf8(e.what()));
            co_return false;
        }
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(kPause);
        co_await pause;
    }
    co_return false;
}
