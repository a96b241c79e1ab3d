// Uploading a firmware file.
#include "clioutput.h"
#include "commandsteps.h"

namespace {
class FirmwareCommand : public DeviceCommand
{
public:
    std::string file;

protected:
    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        FirmwareUploadController &upload = session.firmwareUpload(q(file));
        ProgressPrinter progress;
        QObject::connect(&upload, &FirmwareUploadController::stateChanged, &upload,
                         [&progress](const FirmwareUploadState &s) {
                             if (s.kind == FirmwareUploadStateKind::progress)
                                 progress.show(s.progress);
                         });
        StateWaiter waiter(upload, &FirmwareUploadController::stateChanged,
                           std::function<bool(const FirmwareUploadState &)>(
                               [](const FirmwareUploadState &s) {
                                   return s.kind == FirmwareUploadStateKind::done
                                          || s.kind == FirmwareUploadStateKind::failed;
                               }));
        upload.startUpload(device);
        const auto state = co_await waiter.wait(kOperationLimit);
        progress.finish();
        const bool ok = state && state->kind == FirmwareUploadStateKind::done;
        printOut((ok ? firmwareDoneText(*device, session.catalogue())
                     : firmwareFailedText(*device, session.catalogue()))
                 + u'\n');
        co_return ok ? kExitDone : kExitRefused;
    }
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
