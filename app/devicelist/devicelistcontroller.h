#pragma once

#include "deviceorder.h"
#include "devicerepository.h"
#include "devicesightings.h"
#include "udpdevice.h"

#include <QDateTime>
#include <QHash>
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
    ConfigurationLoaded,
    ConfigurationFailed,
};

struct DeviceListState
{
    DeviceListStateKind kind = DeviceListStateKind::DeviceListInitial;
    DeviceList devices;
    DeviceList filteredDevices;
    QString filterText;
    DeviceListStatus status = DeviceListStatus::initial;
    // SpecificValuesLoaded/Failed and ConfigurationLoaded/Failed: the device
    // whose values were read, and how the read went. A read can end after
    // the user left its page, so only that device's page may act on it.
    DevicePtr valuesDevice;
    DeviceRead read = DeviceRead::read;
    // While watching: the listed devices the latest complete scan did not
    // find (serial number -> when they last answered). They stay in the list,
    // where they were after a background scan, last after a manual one.
    QHash<QString, QDateTime> absentLastSeen;
    // upToDate: the scan reached its time limit and ended with what it had;
    // devices that had not answered yet may be missing.
    bool cutShort = false;
};

// A scan ends after this much quiet, counted from its start and from every
// delivered list.
inline constexpr std::chrono::milliseconds kScanInactivity{4000};
// And after this long in any case: far beyond any real scan, which quiet
// ends within seconds, so that a network that never falls quiet cannot
// hold one open.
inline constexpr std::chrono::milliseconds kScanTimeLimit{std::chrono::minutes(10)};

bool deviceMatchesFilter(const UdpDevice &device, const QString &filterText);

// The devices that match the filter text, in list order: the list screen's
// filter and the command line's --filter are the same.
DeviceList filterDevices(const DeviceList &devices, const QString &filterText);

// The listed devices less those a watch keeps listed after they went silent.
DeviceList answeringDevices(const DeviceListState &state);

// A background scan's list in the order of the one shown, so rows do not
// jump about every half minute because answers came back in another order;
// new devices go last, in the order they answered.
DeviceList inShownOrder(const DeviceList &found, const DeviceList &shown);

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
    // The time limit of the next scans (kScanTimeLimit unless set).
    void setScanTimeLimit(std::chrono::milliseconds limit) { m_scanTimeLimit = limit; }

    void scanRequested();
    // A scan that leaves the shown list alone until it is complete and then
    // replaces it in one state; nothing happens while another scan runs.
    // The window's watch uses it, so a list being read is not emptied every
    // half minute.
    void backgroundScanRequested();
    bool isScanning() const { return m_scanning; }

    // Watching: every complete scan is compared with the ones before, and
    // devices that stop answering stay listed (see absentLastSeen) until
    // watching ends, or until they are forgotten (DeviceSightings).
    void setWatching(bool on);
    void setForgetAfter(std::chrono::seconds retention) { m_sightings.setForgetAfter(retention); }
    bool isWatching() const { return m_watching; }

    void filterChanged(const QString &text);
    // The filtered list in this order from now on, the current one at once.
    void setOrder(DeviceOrder order);
    DeviceOrder order() const { return m_order; }
    // Reads the device's configuration and parameter structure in the
    // background; a device that protects its reads is first asked its key
    // through the key prompt, when one is set.
    void configurationRequested(const DevicePtr &device);
    // The same read, awaited; its outcome is published all the same.
    QCoro::Task<DeviceRead> readConfiguration(DevicePtr device);
    void specificValuesRequested(const DevicePtr &device);
    // How a read asks for a device's key: the window's key prompt.
    void setKeyPrompt(KeyPrompt prompt) { m_keyPrompt = std::move(prompt); }

Q_SIGNALS:
    void stateChanged(const DeviceListState &state);

private:
    class ScanWatch;

    void startScan(bool background);
    void devicesFound(quint64 scan, const DeviceList &devices);
    void scanFinished(quint64 scan, bool cutShort);
    void publishComplete(const DeviceList &devices, const QHash<QString, QDateTime> &absent,
                         bool cutShort);
    void publish(DeviceListState state);
    DeviceListState current(DeviceListStateKind kind, DeviceListStatus status) const;

    DeviceRepository &m_repository;
    KeyPrompt m_keyPrompt;
    DeviceListState m_state;
    std::chrono::milliseconds m_scanInactivity = kScanInactivity;
    std::chrono::milliseconds m_scanTimeLimit = kScanTimeLimit;
    DeviceOrder m_order = DeviceOrder::found;
    OrderedFilter m_shown;
    // Each scan's number: a scan replaced by a newer one still ends, and
    // what it says then is no longer news.
    quint64 m_scanNumber = 0;
    bool m_scanning = false;
    bool m_background = false;
    DeviceList m_backgroundList;
    bool m_watching = false;
    DeviceSightings m_sightings;
};
