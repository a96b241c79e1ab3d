#pragma once

#include "devicerepository.h"
#include "udpdevice.h"
#include "operationstate.h"

#include <QObject>
#include <QString>

enum class ChangeAesKeyStatus
{
    updatePending,
    updateSuccessful,
    updateFailed,
    // The device took the new key; the key store could not (its entry is
    // gone or stale, and the key no longer counts as stored).
    updateSuccessfulNotStored,
};

// initial (no status), or the result of the last change.
using ChangeAesKeyState = OperationResultState<ChangeAesKeyStatus>;

// Gives a device a new security key and reports how it went. Events are
// handled as they arrive, also while a change is running.
class ChangeAesKeyController : public QObject
{
    Q_OBJECT

public:
    explicit ChangeAesKeyController(DeviceRepository &repository, QObject *parent = nullptr);

    const ChangeAesKeyState &state() const { return m_state; }

    // Sent once the key gate has installed the device's current key. The
    // text becomes the new key and is kept nowhere.
    void changeKey(const DevicePtr &device, const QString &newKeyText);
    // Raised by the change.
    void keyChanged(const DevicePtr &device);
    void keyChangeFailed(const DevicePtr &device);
    void keyChangedNotStored(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const ChangeAesKeyState &state);

private:
    void publish(ChangeAesKeyState state);
    void keyChangeEnded(const DevicePtr &device, KeyChangeResult result);

    DeviceRepository &m_repository;
    ChangeAesKeyState m_state;
};
