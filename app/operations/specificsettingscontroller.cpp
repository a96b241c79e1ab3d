/*
 * Writes a device's parameter values through the repository and publishes how that stands. save
 * sets the pending state, then runOperation reports to saved or saveFailed; every state passes
 * through publish, which signals only real changes.
 */
#include "specificsettingscontroller.h"

#include "operationrun.h"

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
    // Saving again after a failure moves the state back to pending, so a second failure is
    // signalled too.
    publish({device, SpecificSettingsStatus::updatePending});
    runOperation(QPointer<SpecificSettingsController>(this),
                 m_repository.saveSpecificValues(device), device,
                 &SpecificSettingsController::saved, &SpecificSettingsController::saveFailed);
}

void SpecificSettingsController::saved(const DevicePtr &device)
{
    publish({device, SpecificSettingsStatus::updateSuccessful});
}

void SpecificSettingsController::saveFailed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    // Follows forgetKey, so listeners react to a device whose key has already been given up.
    publish({device, SpecificSettingsStatus::updateFailed});
}
