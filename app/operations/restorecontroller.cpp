/*
 * Publishes a restore as pending, runs it through runOperation and translates its three-way
 * outcome into a state. Unlike a plain success or failure, the outcome arrives as a value in one
 * handler.
 */
#include "restorecontroller.h"

#include "operationrun.h"

RestoreController::RestoreController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void RestoreController::publish(RestoreState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void RestoreController::restore(const DevicePtr &device, const RestorePlan &plan)
{
    publish({device, RestoreStatus::pending});
    runOperation(QPointer<RestoreController>(this), m_repository.restoreConfiguration(device, plan),
                 device, &RestoreController::restoreEnded);
}

void RestoreController::restoreEnded(const DevicePtr &device, RestoreOutcome outcome)
{
    switch (outcome) {
    case RestoreOutcome::restored:
        publish({device, RestoreStatus::restored});
        return;
    case RestoreOutcome::partlyRestored:
        // Parameters went through but the network write failed, so the key is dropped as after a
        // full failure.
        forgetKey(*device);
        publish({device, RestoreStatus::partlyRestored});
        return;
    case RestoreOutcome::failed:
        // Leaves the switch for the shared failure path below.
        break;
    }
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish({device, RestoreStatus::failed});
}
