// Uploading a firmware file.
#include "clioutput.h"
#include "commandsteps.h"
#include "firmwarecheck.h"
#include "firmwareupload.h"
#include "uploadprogress.h"

#include <QTimer>

namespace {
// Every exchange has its own time limit and the bootloader wait is seconds:
// this long without a single step means the upload is stuck, however many
// blocks are still to come.
constexpr std::chrono::minutes kNoProgressLimit{2};

// Why an upload that failed stopped, from the last value it reported.
QString failureReason(const UploadProgress &progress, const UdpDevice &device)
{
    const int last = progress.lastValue();
    const qsizetype n = progress.blockCount();
    if (last < FirmwareProgress::bootloaderRequested)
        return QStringLiteral("the device could not be asked into its bootloader");
    if (last < FirmwareProgress::updateAnnounced && !inBootloader(device))
        return QStringLiteral("the device did not answer from its bootloader after the wait");
    if (last < FirmwareProgress::fileRead)
        return QStringLiteral("the bootloader did not take the update");
    if (last < blockProgress(n - 1, n))
        return QStringLiteral("block %1 of %2 got no answer, or an answer for another block")
            .arg(progress.blockFor(last) + 1)
            .arg(n);
    return QStringLiteral("the last block got no answer, or the device did not restart after it");
}

class FirmwareCommand : public DeviceCommand
{
public:
    std::string file;

protected:
    int check(CliSession &) override
    {
        QString error;
        m_firmware = checkFirmwareFile(q(file), error);
        if (m_firmware)
            return kExitDone;
        printErr(displayText(error));
        return kExitUsage;
    }

    // A device left in its bootloader by a failed upload answers nothing but
    // the upload's own requests; the same command then simply tries again.
    bool needsConfiguration(const UdpDevice &device) const override
    {
        return !inBootloader(device);
    }
    bool needsKey(const UdpDevice &device) const override { return !inBootloader(device); }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        // The record takes the bootloader's type during the upload.
        const QString deviceType = typeOutsideBootloader(*device);
        const bool envelope = device->configuration && device->configuration->networkEncryption;
        if (const QString problem = blockSizeProblem(*m_firmware, *device, envelope);
            !problem.isEmpty()) {
            printErr(displayText(problem));
            co_return kExitUsage;
        }

        FirmwareUploadController &upload = session.firmwareUpload(q(file));
        UploadProgress progress(m_firmware->blocks, session.quiet());
        StateSignal ended;
        std::optional<FirmwareUploadState> final;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.setInterval(kNoProgressLimit);
        QObject::connect(&watchdog, &QTimer::timeout, &ended, &StateSignal::matched);
        QObject::connect(&upload, &FirmwareUploadController::stateChanged, &ended,
                         [&](const FirmwareUploadState &s) {
                             watchdog.start();
                             if (s.kind == FirmwareUploadStateKind::progress)
                                 progress.show(s.progress);
                             if (s.kind == FirmwareUploadStateKind::done
                                 || s.kind == FirmwareUploadStateKind::failed) {
                                 final = s;
                                 Q_EMIT ended.matched();
                             }
                         });
        watchdog.start();
        upload.startUpload(device);
        // The watchdog ends the wait long before this; it only bounds it.
        if (!final)
            co_await qCoro(&ended, &StateSignal::matched, 2 * kNoProgressLimit);
        watchdog.stop();
        const bool ok = final && final->kind == FirmwareUploadStateKind::done;
        progress.finish(ok);

        if (!ok || !session.quiet())
            printOut((ok ? session.texts().firmwareDone(deviceType, device->serialNumber)
                         : session.texts().firmwareFailed(deviceType, device->serialNumber))
                     + u'\n');
        if (ok)
            co_return kExitDone;
        printErr(final ? failureReason(progress, *device)
                       : QStringLiteral("the upload made no progress for %1 minutes")
                             .arg(kNoProgressLimit.count()));
        if (progress.lastValue() >= FirmwareProgress::bootloaderRequested)
            printErr(session.texts().bootloaderNotice(*device));
        co_return kExitRefused;
    }

private:
    std::optional<CheckedFirmware> m_firmware;
};
} // namespace

void addFirmwareCommand(CommandLine &line)
{
    auto command = std::make_unique<FirmwareCommand>();
    std::string &file = command->file;
    addDeviceCommand(line, std::move(command), "firmware", "Upload a firmware file",
                     "  kelvarion-cli firmware HUB3-000101 update.orvu")
        ->add_option("FILE", file, "The firmware file (.efw or .orvu)")
        ->required();
}
