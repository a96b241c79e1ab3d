#pragma once

#include "devicerepository.h"
#include "udpdevice.h"
#include "operationstate.h"

#include <QObject>

enum class SpecificSettingsStatus
{
    updatePending,
    updateSuccessful,
    updateFailed
};

// initial (no status), or the result of the last write.
using SpecificSettingsState = OperationResultState<SpecificSettingsStatus>;

// Writes a device's parameter values and reports how the write went. Events
// are handled as they arrive, also while a write is running.
class SpecificSettingsController : public QObject
{
    Q_OBJECT

public:
    explicit SpecificSettingsController(DeviceRepository &repository, QObject *parent = nullptr);

    const SpecificSettingsState &state() const { return m_state; }

    // Sent by the form once the key gate let it through.
    void save(const DevicePtr &device);
    // Raised by the write.
    void saved(const DevicePtr &device);
    void saveFailed(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const SpecificSettingsState &state);

private:
    void publish(SpecificSettingsState state);

    DeviceRepository &m_repository;
    SpecificSettingsState m_state;
};
