#pragma once

#include "devicerepository.h"
#include "operationstate.h"
#include "restoreoperation.h"
#include "restoreplan.h"

#include <QObject>

enum class RestoreStatus
{
    pending,
    restored,
    partlyRestored, // the parameters were written, the network settings not
    failed,
};

// initial (no status), or the device and how its last restore stands.
using RestoreState = OperationResultState<RestoreStatus>;

// Writes a planned restore to a device and reports how it went. Events are
// handled as they arrive, also while a restore is running.
class RestoreController : public QObject
{
    Q_OBJECT

public:
    explicit RestoreController(DeviceRepository &repository, QObject *parent = nullptr);

    const RestoreState &state() const { return m_state; }

    // Sent once the user has seen the plan and the key gate let it through.
    void restore(const DevicePtr &device, const RestorePlan &plan);
    // Raised by the restore.
    void restoreEnded(const DevicePtr &device, RestoreOutcome outcome);

Q_SIGNALS:
    void stateChanged(const RestoreState &state);

private:
    void publish(RestoreState state);

    DeviceRepository &m_repository;
    RestoreState m_state;
};
