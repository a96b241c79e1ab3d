#pragma once

#include "devicerepository.h"
#include "operationstate.h"
#include "udpdevice.h"

#include <QObject>

// The two requests that end with the device restarting: a plain restart, or
// one that first restores the factory settings.
enum class RestartKind
{
    restart,
    factoryReset
};

// initial: the device was selected; running: the request is running.
enum class RestartStatus
{
    initial,
    running,
    succeeded,
    failed
};

// No status before a device was selected, then the device and how its
// restart or factory reset stands.
using RestartState = OperationResultState<RestartStatus>;

// Restarts a device, or restores its factory settings, and reports how it
// went; which of the two is fixed when the controller is made. Events are
// handled as they arrive, also while a request is running.
class RestartController : public QObject
{
    Q_OBJECT

public:
    RestartController(DeviceRepository &repository, RestartKind kind, QObject *parent = nullptr);

    RestartKind kind() const { return m_kind; }
    const RestartState &state() const { return m_state; }

    void selectDevice(const DevicePtr &device);
    // Sent once the user confirmed and the key gate let it through.
    void run(const DevicePtr &device);
    // Raised by the request.
    void succeeded(const DevicePtr &device);
    void failed(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const RestartState &state);

private:
    void publish(RestartState state);

    DeviceRepository &m_repository;
    RestartKind m_kind;
    RestartState m_state;
};
