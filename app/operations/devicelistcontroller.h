#pragma once

#include "deviceorder.h"
#include "devicerepository.h"
#include "devicestream.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

enum class DeviceListStatus { initial = 0, loading = 1, upToDate = 2 };

// Which of the published states this is; all carry the four list fields.
enum class DeviceListStateKind {
    DeviceListInitial,
    DeviceListState,
    SpecificValuesLoaded,
    SpecificValuesFailed,
};

struct DeviceListState
{
    DeviceListStateKind kind = DeviceListStateKind::DeviceListInitial;
    DeviceList devices;
    DeviceList filteredDevices;
    QString filterText;
    DeviceListStatus status = DeviceListStatus::initial;
    // SpecificValuesLoaded and SpecificValuesFailed: the device whose values
    // were read. A read can end after the user left its page, so only that
    // device's page may act on it.
    DevicePtr valuesDevice;
};

// A scan ends after this much quiet, counted from its start and from every
// delivered list.
inline constexpr std::chrono::milliseconds kScanInactivity{4000};

bool deviceMatchesFilter(const UdpDevice &device, const QString &filterText);

// The devices that match the filter text, in list order: the list screen's
// filter and the command line's --filter are the same.
DeviceList filterDevices(const DeviceList &devices, const QString &filterText);

// Owns the scan, the device list with its filter and order, and the two per-device
// loads of the settings pages. Every state it produces is published, equal
// or not, because the list screen reacts to each delivered list.
class DeviceListController : public QObject
{
    Q_OBJECT

public:
    explicit DeviceListController(DeviceRepository &repository, QObject *parent = nullptr);
    ~DeviceListController() override;

    const DeviceListState &state() const { return m_state; }

    // The quiet time that ends the next scans (kScanInactivity unless set):
    // scripts on a small network need not wait as long as a crowded one.
    void setScanInactivity(std::chrono::milliseconds quiet) { m_scanInactivity = quiet; }

    void scanRequested();
    void filterChanged(const QString &text);
    // The filtered list in this order from now on, the current one at once.
    void setOrder(DeviceOrder order);
    DeviceOrder order() const { return m_order; }
    void configurationRequested(const DevicePtr &device);
    void specificValuesRequested(const DevicePtr &device);

Q_SIGNALS:
    void stateChanged(const DeviceListState &state);

private:
    class ScanWatch;

    void devicesFound(const DeviceList &devices);
    void scanFinished();
    void publish(DeviceListState state);
    DeviceListState current(DeviceListStateKind kind, DeviceListStatus status) const;

    DeviceRepository &m_repository;
    DeviceListState m_state;
    std::chrono::milliseconds m_scanInactivity = kScanInactivity;
    DeviceOrder m_order = DeviceOrder::found;
    OrderedFilter m_shown;
};
