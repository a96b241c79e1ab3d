#include "firmwareuploadcontroller.h"

#include "firmwareupdate.h"
#include "firmwareupload.h"

#include <QPointer>

FirmwareUploadController::FirmwareUploadController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void FirmwareUploadController::publish(FirmwareUploadState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void FirmwareUploadController::startUpload(const DevicePtr &device)
{
    if (!m_picker)
        return;
    // The picker travels by value: the dialog may outlive this controller.
    auto run = [](QPointer<FirmwareUploadController> self, FirmwareFilePicker pick,
                  DevicePtr device) -> QCoro::Task<> {
        const std::optional<QString> file = co_await pick();
        if (!self || !file || file->isEmpty())
            co_return;
        self->upload(device, *file);
    };
    run(QPointer<FirmwareUploadController>(this), m_picker, device);
}

void FirmwareUploadController::reject(const DevicePtr &device, QString reason)
{
    FirmwareUploadState rejected{FirmwareUploadStateKind::rejected, 0, device, std::move(reason)};
    // The same file picked again is refused again, and that is news too.
    if (rejected == m_state)
        publish({});
    publish(std::move(rejected));
}

void FirmwareUploadController::upload(const DevicePtr &device, const QString &file)
{
    FirmwareImage firmware;
    try {
        firmware = readFirmwareForUpload(file);
    } catch (const FirmwareFileError &e) {
        reject(device, QString::fromUtf8(e.what()));
        return;
    }
    upload(device, std::move(firmware));
}

void FirmwareUploadController::upload(const DevicePtr &device, FirmwareImage firmware)
{
    if (const QString problem = blockSizeProblem(firmware, *device); !problem.isEmpty()) {
        reject(device, problem);
        return;
    }
    publish({FirmwareUploadStateKind::started, 0, nullptr, {}});
    // Consumed to its end even without a controller: a device left halfway
    // through an upload serves nobody.
    auto run = [](QPointer<FirmwareUploadController> self,
                  QCoro::AsyncGenerator<FirmwareStep> steps, DevicePtr device) -> QCoro::Task<> {
        FirmwareStep before;
        QCORO_FOREACH(const FirmwareStep &step, steps)
        {
            if (self)
                self->reported(device, step, before);
            before = step;
        }
    };
    run(QPointer<FirmwareUploadController>(this),
        m_repository.uploadFirmware(device, std::move(firmware)), device);
}

void FirmwareUploadController::reported(const DevicePtr &device, const FirmwareStep &step,
                                        const FirmwareStep &before)
{
    FirmwareUploadState state;
    switch (step.progress) {
    case FirmwareProgress::done:
        state.kind = FirmwareUploadStateKind::done;
        state.device = device;
        break;
    case FirmwareProgress::failed:
        // Where it stopped: the step before the failure was the last one
        // that went out.
        state.kind = FirmwareUploadStateKind::failed;
        state.device = device;
        state.block = before.block;
        state.blockCount = before.blockCount;
        state.lastProgress = before.progress;
        break;
    default:
        state.kind = FirmwareUploadStateKind::progress;
        state.progress = step.progress;
        state.block = step.block;
        state.blockCount = step.blockCount;
        state.lastProgress = step.progress;
        break;
    }
    publish(std::move(state));
}
