#pragma once

#include "devicerepository.h"
#include "udpdevice.h"
#include "operationstate.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

enum class NetworkSettingsStatus
{
    initial,
    validationSuccessful,
    validationFailed,
    updatePending,
    updateSuccessful,
    updateFailed,
};

struct NetworkSettingsState
{
    // One entry per validated field of the form, keyed "ipAddress",
    // "subnetMask", "defaultGateway", "preferredDNS", "alternativeDNS" or
    // "dnsName"; true while that field's text is valid.
    QMap<QString, bool> validity;
    DevicePtr device;
    std::optional<NetworkSettingsStatus> status; // none before the first open

    friend bool operator==(const NetworkSettingsState &a, const NetworkSettingsState &b)
    {
        return a.status == b.status && a.validity == b.validity && sameDevice(a.device, b.device);
    }
};

// Behind the network settings form: keeps the form's field validity and
// writes the device's configuration record when asked. Events are handled
// as they arrive, also while a write is running.
class NetworkSettingsController : public QObject
{
    Q_OBJECT

public:
    explicit NetworkSettingsController(DeviceRepository &repository, QObject *parent = nullptr);

    const NetworkSettingsState &state() const { return m_state; }

    // A new visit of the form: forgets the previous map and outcome.
    void open(const DevicePtr &device);
    void fieldValidity(const DevicePtr &device, const QString &validityKey, bool valid);
    // Writes what the device's record holds now. The form sends it only
    // after the key gate let it through.
    void save(const DevicePtr &device);
    // Raised by the write.
    void saved(const DevicePtr &device);
    void saveFailed(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const NetworkSettingsState &state);

private:
    void publish(NetworkSettingsState state);
    NetworkSettingsState withStatus(const DevicePtr &device, NetworkSettingsStatus status) const;

    DeviceRepository &m_repository;
    NetworkSettingsState m_state;
};
