#include "devicelistcontroller.h"

#include "diagnostics.h"
#include "protocolerror.h"
#include "socketerror.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

// Watches one scan's list stream with the inactivity limit. Lives until that
// stream has ended, which may be after a newer scan has started.
class DeviceListController::ScanWatch : public QObject
{
public:
    ScanWatch(DeviceListController *controller, std::unique_ptr<DeviceDiscovery> discovery,
              quint64 scan)
        : QObject(controller), m_controller(controller), m_discovery(std::move(discovery)),
          m_scan(scan)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setTimerType(Qt::PreciseTimer);
        m_quiet.setInterval(controller->m_scanInactivity);
        connect(&m_quiet, &QTimer::timeout, this, &ScanWatch::quietTooLong);
        connect(m_discovery.get(), &DeviceDiscovery::listDelivered, this,
                [this](const DeviceList &devices) {
                    m_quiet.start();
                    m_controller->devicesFound(m_scan, devices);
                });
        connect(m_discovery.get(), &DeviceDiscovery::stillSending, this,
                [this] { m_quiet.start(); });
        connect(m_discovery.get(), &DeviceDiscovery::finished, this, [this] { ended(false); });
        m_limit.setSingleShot(true);
        m_limit.setInterval(controller->m_scanTimeLimit);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            diagnostic(QStringLiteral("The scan reached its time limit of %1 seconds; it ends "
                                      "with the devices found so far.")
                           .arg(double(m_limit.interval()) / 1000.0));
            stop(true);
        });
        m_quiet.start();
        m_limit.start();
    }

private:
    void quietTooLong()
    {
        diagnostic(QStringLiteral("Received no data in %1 seconds. Aborting scan ...")
                       .arg(double(m_quiet.interval()) / 1000.0));
        stop(false);
    }

    void stop(bool cutShort)
    {
        // What arrived within this very turn still belongs to the scan; then
        // end our own stream first so the close below cannot deliver twice.
        m_discovery->deliverPending();
        disconnect(m_discovery.get(), nullptr, this, nullptr);
        m_controller->m_repository.closeDeviceStream();
        ended(cutShort);
    }

    void ended(bool cutShort)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_quiet.stop();
        m_limit.stop();
        disconnect(m_discovery.get(), nullptr, this, nullptr);
        m_controller->scanFinished(m_scan, cutShort);
        deleteLater();
    }

    DeviceListController *m_controller;
    std::unique_ptr<DeviceDiscovery> m_discovery;
    QTimer m_quiet;
    QTimer m_limit;
    const quint64 m_scan;
    bool m_ended = false;
};

namespace {
// The dotted text of an address, written into a buffer of the caller's: a
// filter over 10,000 devices makes no string per device.
QStringView dottedAddress(Ipv4Address address, std::array<char16_t, 16> &buffer)
{
    qsizetype length = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned octet = (address.value >> shift) & 0xFFu;
        if (octet >= 100)
            buffer[length++] = char16_t(u'0' + octet / 100);
        if (octet >= 10)
            buffer[length++] = char16_t(u'0' + octet / 10 % 10);
        buffer[length++] = char16_t(u'0' + octet % 10);
        if (shift > 0)
            buffer[length++] = u'.';
    }
    return QStringView(buffer.data(), length);
}

// The needle comes lower-cased: a filter over thousands of devices lowers
// it once, not once per device, and compares without making copies.
bool matchesLowered(const UdpDevice &device, const QString &needle)
{
    std::array<char16_t, 16> buffer{};
    return device.deviceType.contains(needle, Qt::CaseInsensitive)
           || device.serialNumber.contains(needle, Qt::CaseInsensitive)
           || device.version.contains(needle, Qt::CaseInsensitive)
           || dottedAddress(device.identifyFrom, buffer).contains(needle);
}
} // namespace

bool deviceMatchesFilter(const UdpDevice &device, const QString &filterText)
{
    return filterText.isEmpty() || matchesLowered(device, filterText.toLower());
}

DeviceList inShownOrder(const DeviceList &found, const DeviceList &shown)
{
    QHash<QString, qsizetype> position;
    position.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        position.insert(shown[i]->serialNumber, i);
    // One look-up per device, then a sort of numbers: a comparison that
    // looked up both sides would do it thousands of times over.
    std::vector<std::pair<qsizetype, qsizetype>> order; // (row, index in found)
    order.reserve(size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        order.emplace_back(position.value(found[i]->serialNumber, shown.size() + i), i);
    std::sort(order.begin(), order.end());
    DeviceList ordered;
    ordered.reserve(found.size());
    for (const auto &entry : order)
        ordered.append(found[entry.second]);
    return ordered;
}

DeviceList answeringDevices(const DeviceListState &state)
{
    if (state.absentLastSeen.isEmpty())
        return state.devices;
    DeviceList answering;
    answering.reserve(state.devices.size());
    for (const DevicePtr &device : state.devices) {
        if (!state.absentLastSeen.contains(device->serialNumber))
            answering.append(device);
    }
    return answering;
}

DeviceList filterDevices(const DeviceList &devices, const QString &filterText)
{
    if (filterText.isEmpty())
        return devices;
    const QString needle = filterText.toLower();
    DeviceList matching;
    for (const auto &device : devices) {
        if (matchesLowered(*device, needle))
            matching.append(device);
    }
    return matching;
}

DeviceListController::DeviceListController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

DeviceListController::~DeviceListController() = default;

DeviceListState DeviceListController::current(DeviceListStateKind kind,
                                              DeviceListStatus status) const
{
    DeviceListState next = m_state;
    next.kind = kind;
    next.status = status;
    next.valuesDevice.reset();
    next.read = DeviceRead::read;
    return next;
}

void DeviceListController::publish(DeviceListState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void DeviceListController::scanRequested()
{
    DeviceListState next = current(DeviceListStateKind::DeviceListState, DeviceListStatus::loading);
    next.devices.clear();
    next.filteredDevices.clear();
    next.absentLastSeen.clear();
    next.cutShort = false;
    publish(std::move(next));
    startScan(false);
}

void DeviceListController::backgroundScanRequested()
{
    if (m_scanning)
        return;
    startScan(true);
}

void DeviceListController::startScan(bool background)
{
    m_scanning = true;
    m_background = background;
    m_backgroundList.clear();
    diagnostic(QStringLiteral("Scanning local network for devices ..."));
    new ScanWatch(this, m_repository.discoverDevices(), ++m_scanNumber);
}

void DeviceListController::setWatching(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    m_sightings.clear();
    // The scan that ended last counts as the first of the watch; once
    // watching ends, the devices that stopped answering leave the list.
    if (on && !m_scanning && m_state.status == DeviceListStatus::upToDate)
        m_sightings.scanCompleted(m_state.devices, QDateTime::currentDateTime());
    if (!on && !m_state.absentLastSeen.isEmpty()) {
        DeviceListState next = current(DeviceListStateKind::DeviceListState, m_state.status);
        next.devices = answeringDevices(next);
        next.filteredDevices = m_shown.apply(next.devices, next.filterText, m_order);
        next.absentLastSeen.clear();
        publish(std::move(next));
    }
}

void DeviceListController::devicesFound(quint64 scan, const DeviceList &devices)
{
    if (scan != m_scanNumber)
        return;
    if (m_background) {
        m_backgroundList = devices;
        return;
    }
    DeviceListState next = current(DeviceListStateKind::DeviceListState, DeviceListStatus::loading);
    next.devices = devices;
    publish(std::move(next));
}

void DeviceListController::scanFinished(quint64 scan, bool cutShort)
{
    if (scan != m_scanNumber)
        return;
    const bool background = m_background;
    DeviceList devices = background ? m_backgroundList : m_state.devices;
    m_backgroundList.clear();
    const auto count = devices.size();
    diagnostic(QStringLiteral("Found %1 %2 on the local network. Scan complete.")
                   .arg(count)
                   .arg(count == 1 ? QStringLiteral("device") : QStringLiteral("devices")));
    if (!background && !m_watching) {
        m_scanning = false;
        DeviceListState next = current(DeviceListStateKind::DeviceListState,
                                       DeviceListStatus::upToDate);
        next.cutShort = cutShort;
        publish(std::move(next));
        return;
    }
    QHash<QString, QDateTime> absent;
    if (m_watching && !cutShort) {
        // Once per complete scan, never per delivered list: with thousands
        // of devices the comparison is not free.
        m_sightings.scanCompleted(devices, QDateTime::currentDateTime());
        devices += m_sightings.absentDevices();
        absent = m_sightings.absentLastSeen();
    } else if (m_watching) {
        // A scan cut short says nothing of the devices it did not hear
        // from: those absent before stay absent, the others stay listed.
        QSet<QString> found;
        for (const DevicePtr &d : std::as_const(devices))
            found.insert(d->serialNumber);
        absent = m_sightings.absentLastSeen();
        for (const DevicePtr &d : m_sightings.absentDevices()) {
            if (found.contains(d->serialNumber))
                absent.remove(d->serialNumber);
            else
                devices.append(d);
        }
    }
    if (!background) {
        m_scanning = false;
        publishComplete(devices, absent, cutShort);
        return;
    }
    // A device that falls silent keeps its row.
    devices = inShownOrder(devices, m_state.devices);
    // Showing thousands of rows anew is a loop turn's work of its own: the
    // list follows in the next turn, and the scan runs until then. A scan
    // started meanwhile makes it old news.
    QTimer::singleShot(0, this, [this, scan, devices, absent, cutShort] {
        if (scan != m_scanNumber)
            return;
        m_scanning = false;
        publishComplete(devices, absent, cutShort);
    });
}

void DeviceListController::publishComplete(const DeviceList &devices,
                                           const QHash<QString, QDateTime> &absent,
                                           bool cutShort)
{
    DeviceListState next = current(DeviceListStateKind::DeviceListState, DeviceListStatus::upToDate);
    next.devices = devices;
    next.absentLastSeen = absent;
    next.cutShort = cutShort;
    next.filteredDevices = m_shown.apply(devices, next.filterText, m_order);
    publish(std::move(next));
}

void DeviceListController::filterChanged(const QString &text)
{
    DeviceListState next = current(DeviceListStateKind::DeviceListState, m_state.status);
    next.filterText = text;
    next.filteredDevices = m_shown.apply(next.devices, text, m_order);
    publish(std::move(next));
}

void DeviceListController::setOrder(DeviceOrder order)
{
    m_order = order;
    // Before the first scan there is nothing to order, and the list screen
    // must still see the initial state to start that scan.
    if (m_state.kind == DeviceListStateKind::DeviceListInitial)
        return;
    DeviceListState next = current(DeviceListStateKind::DeviceListState, m_state.status);
    next.filteredDevices = m_shown.apply(next.devices, next.filterText, m_order);
    publish(std::move(next));
}

void DeviceListController::configurationRequested(const DevicePtr &device)
{
    readConfiguration(device);
    publish(current(DeviceListStateKind::DeviceListState, DeviceListStatus::upToDate));
}

QCoro::Task<DeviceRead> DeviceListController::readConfiguration(DevicePtr device)
{
    diagnostic(QStringLiteral("Get Config"));
    const QPointer<DeviceListController> self(this);
    // Copies: the controller may be gone when the read ends.
    DeviceRepository &repository = m_repository;
    const KeyPrompt prompt = m_keyPrompt;
    DeviceRead read = DeviceRead::failed;
    try {
        read = co_await repository.loadConfiguration(device, prompt);
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
    }
    if (self) {
        DeviceListState next = self->current(read == DeviceRead::read
                                                 ? DeviceListStateKind::ConfigurationLoaded
                                                 : DeviceListStateKind::ConfigurationFailed,
                                             DeviceListStatus::upToDate);
        next.valuesDevice = device;
        next.read = read;
        self->publish(std::move(next));
    }
    co_return read;
}

void DeviceListController::specificValuesRequested(const DevicePtr &device)
{
    auto run = [](QPointer<DeviceListController> self, QCoro::Task<DeviceRead> load,
                  DevicePtr device) -> QCoro::Task<> {
        DeviceRead read = DeviceRead::failed;
        try {
            read = co_await std::move(load);
        } catch (const ProtocolError &e) {
            diagnostic(QString::fromUtf8(e.what()));
        } catch (const SocketError &e) {
            diagnostic(QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        DeviceListState next = self->current(read == DeviceRead::read
                                                 ? DeviceListStateKind::SpecificValuesLoaded
                                                 : DeviceListStateKind::SpecificValuesFailed,
                                             DeviceListStatus::upToDate);
        next.valuesDevice = device;
        next.read = read;
        self->publish(std::move(next));
    };
    run(QPointer<DeviceListController>(this), m_repository.loadSpecificValues(device), device);
}
