/*
 * Runs a factory reset and keeps the latest state of it, which listeners get through stateChanged.
 * The request's result comes back through resetDone or resetFailed, and both go through publish
 * like the user's own events.
 */
#include "resetcontroller.h"

#include "operationrun.h"

ResetController::ResetController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void ResetController::publish(ResetState state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a listener that calls state() already sees the new value.
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void ResetController::selectDevice(const DevicePtr &device)
{
    publish({device, ResetStatus::initial});
}

void ResetController::factoryReset(const DevicePtr &device)
{
    // `rebooting` covers the whole request, from here until a handler replaces it.
    publish({device, ResetStatus::rebooting});
    runOperation(QPointer<ResetController>(this), m_repository.resetToFactory(device), device,
                 &ResetController::resetDone, &ResetController::resetFailed);
}

void ResetController::resetDone(const DevicePtr &device)
{
    publish({device, ResetStatus::lastResetSuccessful});
}

void ResetController::resetFailed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish({device, ResetStatus::lastResetFailed});
}
