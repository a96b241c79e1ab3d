#include "rebootcontroller.h"

#include <QPointer>

RebootController::RebootController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void RebootController::publish(RebootState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void RebootController::selectDevice(const DevicePtr &device)
{
    publish({device, RebootStatus::initial});
}

void RebootController::restart(const DevicePtr &device)
{
    publish({device, RebootStatus::rebooting});
    auto run = [](QPointer<RebootController> self, QCoro::Task<bool> request,
                  DevicePtr device) -> QCoro::Task<> {
        const bool done = co_await std::move(request);
        if (!self)
            co_return;
        if (done)
            self->restarted(device);
        else
            self->restartFailed(device);
    };
    run(QPointer<RebootController>(this), m_repository.restartDevice(device), device);
}

void RebootController::restarted(const DevicePtr &device)
{
    publish({device, RebootStatus::lastRebootSuccessful});
}

void RebootController::restartFailed(const DevicePtr &device)
{
    forgetKey(*device);
    publish({device, RebootStatus::lastRebootFailed});
}
