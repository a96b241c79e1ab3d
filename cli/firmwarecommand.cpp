// Uploading a firmware file to one device or to many.
#include "batchcommand.h"
#include "clioutput.h"
#include "commandsteps.h"
#include "firmwaretexts.h"
#include "firmwareupdate.h"
#include "firmwareupload.h"
#include "stoprequest.h"
#include "uploadprogress.h"

#include <QTimer>

namespace {
// Every exchange has its own time limit and the bootloader wait is seconds:
// this long without a single step means the upload is stuck, however many
// blocks are still to come.
constexpr std::chrono::minutes kNoProgressLimit{2};

// Why an upload that failed stopped, from the last step it reported.
QString failureReason(const FirmwareUploadState &failed, const UdpDevice &device)
{
    const int last = failed.lastProgress;
    if (last < FirmwareProgress::bootloaderRequested)
        return QStringLiteral("the device could not be asked into its bootloader");
    if (last < FirmwareProgress::updateAnnounced && !inBootloader(device))
        return QStringLiteral("the device did not answer from its bootloader after the wait");
    if (failed.block < 0)
        return QStringLiteral("the bootloader did not take the update");
    if (failed.block + 1 < failed.blockCount)
        return QStringLiteral("block %1 of %2 got no answer, or an answer for another block")
            .arg(failed.block + 1)
            .arg(failed.blockCount);
    return QStringLiteral("the last block got no answer, or the device did not restart after it");
}

class FirmwareCommand : public DeviceCommand
{
public:
    std::string file;
    CLI::Option *fileOption = nullptr;
    BatchTargets targets;
    bool force = false;

protected:
    int check(CliSession &session) override
    {
        // With --type the one positional given is the file.
        bool fileGiven = fileOption && fileOption->count() > 0;
        if (!targets.type.empty() && !fileGiven && targets.serialsGiven()) {
            file = targets.serials;
            targets.serials.clear();
            fileGiven = true;
        }
        if (!fileGiven) {
            printErr(session.texts().firmwareFileMissing());
            return kExitUsage;
        }
        serial = targets.serials;
        timeout = targets.timeout;
        try {
            m_firmware = readFirmwareForUpload(q(file));
        } catch (const FirmwareFileError &e) {
            printErr(displayText(QString::fromUtf8(e.what())));
            return kExitUsage;
        }
        return kExitDone;
    }

    bool many() const override { return targets.isBatch(); }

    QCoro::Task<int> runMany(CliSession &session) override
    {
        BatchRequest request;
        request.kind = BatchKind::firmware;
        request.firmware = m_firmware;
        request.firmwarePath = q(file);
        request.force = force;
        co_return co_await runBatchCommand(session, targets, std::move(request));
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
        if (const QString problem = blockSizeProblem(*m_firmware, *device); !problem.isEmpty()) {
            printErr(displayText(problem));
            co_return kExitUsage;
        }

        FirmwareUploadController &upload = session.firmwareUpload();
        UploadProgress progress(m_firmware->blocks, session.quiet());
        StateSignal ended;
        std::optional<FirmwareUploadState> final;
        // Ctrl+C or SIGTERM: the upload ends after the request in flight,
        // never between the bootloader request and the answer that says
        // where the device is.
        StopRequest stop;
        QObject::connect(&stop, &StopRequest::requested, &ended, [&] {
            upload.stop();
            progress.note(session.texts().stopping());
        });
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
                                 || s.kind == FirmwareUploadStateKind::failed
                                 || s.kind == FirmwareUploadStateKind::rejected
                                 || s.kind == FirmwareUploadStateKind::stopped) {
                                 final = s;
                                 Q_EMIT ended.matched();
                             }
                         });
        watchdog.start();
        upload.upload(device, *m_firmware);
        // The watchdog ends the wait long before this; it only bounds it.
        if (!final)
            co_await qCoro(&ended, &StateSignal::matched, 2 * kNoProgressLimit);
        watchdog.stop();
        if (final && final->kind == FirmwareUploadStateKind::rejected) {
            printErr(displayText(final->reason));
            co_return kExitUsage;
        }
        const bool ok = final && final->kind == FirmwareUploadStateKind::done;
        progress.finish(ok);

        if (!ok || !session.quiet())
            printOut((ok ? session.texts().firmwareDone(deviceType, device->serialNumber)
                         : session.texts().firmwareFailed(deviceType, device->serialNumber))
                     + u'\n');
        if (ok)
            co_return kExitDone;
        const bool stopped = final && final->kind == FirmwareUploadStateKind::stopped;
        if (stopped)
            printErr(displayText(firmwareStoppedText(final->step(), session.catalogue())));
        else
            printErr(final ? failureReason(*final, *device)
                           : QStringLiteral("the upload made no progress for %1 minutes")
                                 .arg(kNoProgressLimit.count()));
        // Said only of a device that answered from its bootloader: one that
        // never went there runs its firmware as before.
        if (inBootloader(*device))
            printErr(session.texts().bootloaderNotice(*device));
        if (!stopped)
            co_return kExitRefused;
        printErr(session.texts().retryCommand(shellCommand(
            {QStringLiteral("kelvarion-cli"), QStringLiteral("firmware"), device->serialNumber,
             q(file)})));
        co_return exitCodeForSignal(stop.signalNumber());
    }

private:
    std::optional<FirmwareImage> m_firmware;
};
} // namespace

void addFirmwareCommand(CommandLine &line)
{
    auto command = std::make_unique<FirmwareCommand>();
    std::string &file = command->file;
    CLI::Option *&fileOption = command->fileOption;
    BatchTargets &targets = command->targets;
    bool &force = command->force;
    CLI::App *app = line.add(std::move(command), "firmware", "Upload a firmware file",
                             "  kelvarion-cli firmware HUB3-000101 update.orvu\n"
                             "  kelvarion-cli firmware HUB3-000101,HUB3-000102 update.orvu\n"
                             "  kelvarion-cli firmware --type HUB3 --parallel 16 update.orvu");
    addBatchTargets(line, app,
                    targets, "Serial number of the device (any letter case); several separated "
                             "by commas");
    fileOption = app->add_option("FILE", file, "The firmware file (.efw or .orvu)");
    app->add_flag("--force", force,
                  "With several devices: update also those already at the file's version");
}
