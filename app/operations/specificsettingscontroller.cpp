#include "specificsettingscontroller.h"

#include <QPointer>

SpecificSettingsController::SpecificSettingsController(DeviceRepository &repository,
                                                       QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void SpecificSettingsController::publish(SpecificSettingsState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void SpecificSettingsController::save(const DevicePtr &device)
{
    publish({device, SpecificSettingsStatus::updatePending});
    auto run = [](QPointer<SpecificSettingsController> self, QCoro::Task<bool> write,
                  DevicePtr device) -> QCoro::Task<> {
        const bool written = co_await std::move(write);
        if (!self)
            co_return;
        if (written)
            self->saved(device);
        else
            self->saveFailed(device);
    };
    run(QPointer<SpecificSettingsController>(this), m_repository.saveSpecificValues(device),
        device);
}

void SpecificSettingsController::saved(const DevicePtr &device)
{
    publish({device, SpecificSettingsStatus::updateSuccessful});
}

void SpecificSettingsController::saveFailed(const DevicePtr &device)
{
    forgetKey(*device);
    publish({device, SpecificSettingsStatus::updateFailed});
}
