/*
 * Drives a device restart as a small state machine: each event ends in publish, which stores the
 * new state and signals it. runOperation gets a QPointer to the controller, the request's task and
 * the two handlers that turn the result into a state.
 */
#include "rebootcontroller.h"

#include "operationrun.h"

RebootController::RebootController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void RebootController::publish(RebootState state)
{
    // Same device and same status: listeners hear nothing.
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
    // Comes before the request, so a result can't be overwritten by it.
    publish({device, RebootStatus::rebooting});
    runOperation(QPointer<RebootController>(this), m_repository.restartDevice(device), device,
                 &RebootController::restarted, &RebootController::restartFailed);
}

void RebootController::restarted(const DevicePtr &device)
{
    publish({device, RebootStatus::lastRebootSuccessful});
}

void RebootController::restartFailed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish({device, RebootStatus::lastRebootFailed});
}
