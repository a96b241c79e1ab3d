/*
 * Starts a key change through the repository and turns its result into a state for listeners:
 * pending at once, then one of three ends when runOperation hands the result to keyChangeEnded.
 * Each state passes through publish, which signals only when it differs from the last one, so an
 * equal state in a row goes unannounced.
 */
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
    // Pending goes out before the operation is started, so it cannot overwrite the result of one
    // that ends at once.
    publish({device, ChangeAesKeyStatus::updatePending});
    runOperation(QPointer<ChangeAesKeyController>(this), m_repository.changeKey(device, newKeyText),
                 device, &ChangeAesKeyController::keyChangeEnded);
}

void ChangeAesKeyController::keyChangeEnded(const DevicePtr &device, KeyChangeResult result)
{
    switch (result) {
    case KeyChangeResult::changed:
        keyChanged(device);
        return;
    case KeyChangeResult::changedNotStored:
        keyChangedNotStored(device);
        return;
    case KeyChangeResult::failed:
        break;
    }
    keyChangeFailed(device);
}

void ChangeAesKeyController::keyChanged(const DevicePtr &device)
{
    publish({device, ChangeAesKeyStatus::updateSuccessful});
}

void ChangeAesKeyController::keyChangedNotStored(const DevicePtr &device)
{
    publish({device, ChangeAesKeyStatus::updateSuccessfulNotStored});
}

void ChangeAesKeyController::keyChangeFailed(const DevicePtr &device)
{
    // The key may have been the reason: it must be proven again.
    forgetKey(*device);
    publish({device, ChangeAesKeyStatus::updateFailed});
}
