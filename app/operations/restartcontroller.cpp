/*
 * Runs one of two device requests, chosen by m_kind, behind a single set of states. run announces
 * the running state and hands the task to runOperation, whose result comes back through succeeded
 * or failed; publish drops repeats.
 */
#include "restartcontroller.h"

#include "operationrun.h"

RestartController::RestartController(DeviceRepository &repository, RestartKind kind,
                                     QObject *parent)
    : QObject(parent), m_repository(repository), m_kind(kind)
{
}

void RestartController::publish(RestartState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void RestartController::selectDevice(const DevicePtr &device)
{
    publish({device, RestartStatus::initial});
}

void RestartController::run(const DevicePtr &device)
{
    publish({device, RestartStatus::running});
    // The conditional evaluates just the chosen call, so the other request is never created. A new
    // RestartKind would fall into the factory reset branch.
    runOperation(QPointer<RestartController>(this),
                 m_kind == RestartKind::restart ? m_repository.restartDevice(device)
                                                : m_repository.resetToFactory(device),
                 device, &RestartController::succeeded, &RestartController::failed);
}

void RestartController::succeeded(const DevicePtr &device)
{
    publish({device, RestartStatus::succeeded});
}

void RestartController::failed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish({device, RestartStatus::failed});
}
