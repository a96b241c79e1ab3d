#include "changeaeskeycontroller.h"

#include "operationrun.h"

ChangeAesKeyController::ChangeAesKeyController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void ChangeAesKeyController::publish(ChangeAesKeyState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void ChangeAesKeyController::changeKey(const DevicePtr &device, const QString &newKeyText)
{
    publish({device, ChangeAesKeyStatus::updatePending});
    runOperation(QPointer<ChangeAesKeyController>(this), m_repository.changeKey(device, newKeyText),
                 device, &ChangeAesKeyController::keyChanged,
                 &ChangeAesKeyController::keyChangeFailed);
}

void ChangeAesKeyController::keyChanged(const DevicePtr &device)
{
    publish({device, ChangeAesKeyStatus::updateSuccessful});
}

void ChangeAesKeyController::keyChangeFailed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish({device, ChangeAesKeyStatus::updateFailed});
}
