#include "resetcontroller.h"

#include <QPointer>

ResetController::ResetController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void ResetController::publish(ResetState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void ResetController::selectDevice(const DevicePtr &device)
{
    publish({device, ResetStatus::initial});
}

void ResetController::factoryReset(const DevicePtr &device)
{
    publish({device, ResetStatus::rebooting});
    auto run = [](QPointer<ResetController> self, QCoro::Task<bool> request,
                  DevicePtr device) -> QCoro::Task<> {
        const bool done = co_await std::move(request);
        if (!self)
            co_return;
        if (done)
            self->resetDone(device);
        else
            self->resetFailed(device);
    };
    run(QPointer<ResetController>(this), m_repository.resetToFactory(device), device);
}

void ResetController::resetDone(const DevicePtr &device)
{
    publish({device, ResetStatus::lastResetSuccessful});
}

void ResetController::resetFailed(const DevicePtr &device)
{
    forgetKey(*device);
    publish({device, ResetStatus::lastResetFailed});
}
