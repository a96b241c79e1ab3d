#include "firmwareuploadcontroller.h"

#include "firmwareupload.h"

#include <QPointer>

FirmwareUploadController::FirmwareUploadController(DeviceRepository &repository,
                                                   FirmwareFilePicker picker, QObject *parent)
    : QObject(parent), m_repository(repository), m_picker(std::move(picker))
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
    // The picker travels by value: the dialog may outlive this controller.
    auto run = [](QPointer<FirmwareUploadController> self, FirmwareFilePicker pick,
                  DevicePtr device) -> QCoro::Task<> {
        const std::optional<QString> file = co_await pick();
        if (!self || !file || file->isEmpty())
            co_return;
        self->publish({FirmwareUploadStateKind::started, 0, nullptr});
        self->upload(device, *file);
    };
    run(QPointer<FirmwareUploadController>(this), m_picker, device);
}

void FirmwareUploadController::upload(const DevicePtr &device, const QString &file)
{
    // Consumed to its end even without a controller: a device left halfway
    // through an upload serves nobody.
    auto run = [](QPointer<FirmwareUploadController> self, QCoro::AsyncGenerator<int> progress,
                  DevicePtr device) -> QCoro::Task<> {
        QCORO_FOREACH(const int value, progress)
        {
            if (self)
                self->reported(device, value);
        }
    };
    run(QPointer<FirmwareUploadController>(this), m_repository.uploadFirmware(device, file),
        device);
}

void FirmwareUploadController::reported(const DevicePtr &device, int value)
{
    switch (value) {
    case FirmwareProgress::done:
        publish({FirmwareUploadStateKind::done, 0, device});
        break;
    case FirmwareProgress::failed:
        publish({FirmwareUploadStateKind::failed, 0, device});
        break;
    default:
        publish({FirmwareUploadStateKind::progress, value, nullptr});
        break;
    }
}
