/*
 * Keeps one NetworkSettingsState and announces its changes through publish. open starts it with an
 * empty validity map, fieldValidity fills that map, and save starts the write through
 * runOperation, which later calls saved or saveFailed.
 */
#include "networksettingscontroller.h"

#include "operationrun.h"

#include <algorithm>

NetworkSettingsController::NetworkSettingsController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void NetworkSettingsController::publish(NetworkSettingsState state)
{
    // An equal state emits nothing: a second save for the same device while updatePending still
    // stands starts another write but gives no signal.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

NetworkSettingsState NetworkSettingsController::withStatus(const DevicePtr &device,
                                                           NetworkSettingsStatus status) const
{
    // Reads the map at call time, so a field reported during the write is still there when the
    // outcome is published.
    return {m_state.validity, device, status};
}

void NetworkSettingsController::open(const DevicePtr &device)
{
    publish({{}, device, NetworkSettingsStatus::initial});
}

void NetworkSettingsController::fieldValidity(const DevicePtr &device, const QString &validityKey,
                                              bool valid)
{
    QMap<QString, bool> validity = m_state.validity;
    validity.insert(validityKey, valid);
    // Only fields reported since open count: ipAddress true with subnetMask false gives
    // validationFailed, and subnetMask then turning true gives validationSuccessful.
    const bool allValid = std::all_of(validity.cbegin(), validity.cend(), [](bool v) { return v; });
    publish({validity, device,
             allValid ? NetworkSettingsStatus::validationSuccessful
                      : NetworkSettingsStatus::validationFailed});
}

void NetworkSettingsController::save(const DevicePtr &device)
{
    publish(withStatus(device, NetworkSettingsStatus::updatePending));
    runOperation(QPointer<NetworkSettingsController>(this), m_repository.saveConfiguration(device),
                 device, &NetworkSettingsController::saved, &NetworkSettingsController::saveFailed);
}

void NetworkSettingsController::saved(const DevicePtr &device)
{
    publish(withStatus(device, NetworkSettingsStatus::updateSuccessful));
}

void NetworkSettingsController::saveFailed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish(withStatus(device, NetworkSettingsStatus::updateFailed));
}
