#pragma once

#include "devicerepository.h"
#include "devicestream.h"
#include "operationstate.h"

#include <QObject>

// initial: the device was selected; rebooting: the request is running.
enum class ResetStatus
{
    initial,
    rebooting,
    lastResetSuccessful,
    lastResetFailed
};

// No status before a device was selected, then the device and how its
// factory reset stands.
using ResetState = OperationResultState<ResetStatus>;

// Restores a device's factory settings and reports how it went. Events are handled as they arrive,
// also while a request is running.
class ResetController : public QObject
{
    Q_OBJECT

public:
    explicit ResetController(DeviceRepository &repository, QObject *parent = nullptr);

    const ResetState &state() const { return m_state; }

    void selectDevice(const DevicePtr &device);
    // Sent once the user confirmed and the key gate let it through.
    void factoryReset(const DevicePtr &device);
    // Raised by the request.
    void resetDone(const DevicePtr &device);
    void resetFailed(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const ResetState &state);

private:
    void publish(ResetState state);

    DeviceRepository &m_repository;
    ResetState m_state;
};
