#pragma once

#include "devicerepository.h"
#include "devicestream.h"
#include "operationstate.h"

#include <QObject>

// initial: the device was selected; rebooting: the request is running.
enum class RebootStatus
{
    initial,
    rebooting,
    lastRebootSuccessful,
    lastRebootFailed
};

// No status before a device was selected, then the device and how its
// restart stands.
using RebootState = OperationResultState<RebootStatus>;

// Restarts a device and reports how it went. Events are handled as they arrive, also
// while a request is running.
class RebootController : public QObject
{
    Q_OBJECT

public:
    explicit RebootController(DeviceRepository &repository, QObject *parent = nullptr);

    const RebootState &state() const { return m_state; }

    void selectDevice(const DevicePtr &device);
    // Sent once the user confirmed and the key gate let it through.
    void restart(const DevicePtr &device);
    // Raised by the request.
    void restarted(const DevicePtr &device);
    void restartFailed(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const RebootState &state);

private:
    void publish(RebootState state);

    DeviceRepository &m_repository;
    RebootState m_state;
};
