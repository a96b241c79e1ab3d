// Speed of the desktop window. Three measurements:
//
//   kelvarion-guibench filter [DEVICES [ORDER]]   (offscreen is enough)
//       With DEVICES listed (default 5000): the time from one typed
//       character in the filter to the repainted list, median and worst of
//       a run of edits.
//   kelvarion-guibench stream [DEVICES [ORDER]]   (offscreen is enough)
//       A scan's lists arriving one by one as fast as the loop takes them,
//       each answered with the filter as the real screen does: the longest
//       single stall of the event loop (default 2000 devices).
//   ORDER is the list's order as settings.ini names it (found, serial,
//   type, version, address; default found); any other than found adds
//   ".sorted" to the figures' keys.
//   kelvarion-guibench watch [DEVICES]    (offscreen is enough)
//       With DEVICES listed (default 10000): a watch's complete background
//       scan, 1 % of the devices silent, compared with the one before and
//       put in the shown order (the controller's part, CPU time), and the
//       longest turn of the event loop: that part, or the screen showing
//       the result in the turn after (CPU time).
//   kelvarion-guibench watch-day [SCANS]   (no window at all)
//       A day of a watch (default 2880 scans, 30 s apart in the scans'
//       clock) on a segment where 100 devices always answer and one host
//       announces 50 new serial numbers in every scan: the controller's part
//       of each complete scan (compared, absent devices listed with it, put
//       in the shown order), the absent devices kept at the day's end, the
//       CPU time of the day's last scan and the memory the day took.
//   kelvarion-guibench startup EXPECTED [explain]   (inside the lab, real display or Xvfb)
//       The real application: time from the start of main to the first
//       painted frame, the longest turn of the event loop while the scan
//       streams in, the time until EXPECTED devices are listed, and the
//       resident memory once the first scan has ended. With "explain",
//       every event is timed too, to tell what the longest turn held;
//       reading the thread's clock twice per event is a system call each,
//       which makes the turns longer, so the figures come from runs without.
//         scripts/lab --sim build/bin/kelvarion-devicesim
//             --fleet sim/fleets/scale-2000.json --
//             xvfb-run -a build/bin/kelvarion-guibench startup 2000
//
// The filter and stream runs feed the screen from a stand-in list that
// filters exactly as the device list controller does, so no network is used.

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "devicelistcontroller.h"
#include "devicelistview.h"
#include "devicesightings.h"
#include "licenseregistry.h"
#include "mainscreen.h"
#include "messagecatalogue.h"
#include "processusage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The device list controller's filter, order and publishing, without its
// scan.
class BenchDeviceList : public QObject
{
    Q_OBJECT

public:
    DeviceListState state;
    DeviceOrder order = DeviceOrder::found;

    void filterChanged(const QString &text)
    {
        state.filterText = text;
        state.filteredDevices = m_shown.apply(state.devices, text, order);
        Q_EMIT stateChanged(state);
    }

    void deliver(const DeviceList &devices, DeviceListStatus status)
    {
        state.kind = DeviceListStateKind::DeviceListState;
        state.devices = devices;
        state.status = status;
        Q_EMIT stateChanged(state);
    }

Q_SIGNALS:
    void stateChanged(const DeviceListState &state);

private:
    OrderedFilter m_shown;
};

DevicePtr benchDevice(int i)
{
    static const QString types[] = {u"Orvu-Hub3"_s, u"Orvu-Tile"_s, u"Orvu-Bridge"_s,
                                    u"Orvu-Sensor"_s};
    auto device = std::make_shared<UdpDevice>();
    device->deviceType = types[i % 4];
    device->serialNumber = u"ORVU-%1"_s.arg(i, 6, 10, QChar(u'0'));
    device->version = u"3.%1.%2"_s.arg(i % 7).arg(i % 13);
    device->identifyFrom = Ipv4Address::fromOctets(198, 18, quint8(i / 250), quint8(i % 250 + 2));
    return device;
}

// Counts the paints of the list's viewport.
class PaintWatch : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Names the slowest single event the loop handed out (by the thread's CPU
// time, nested deliveries counted in the outer one), to tell what a stall
// was made of.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // The monotonic clock is read without a system call.
        if (m_depth == 0 && m_firstEventNs < 0 && m_turnClock.isValid())
            m_firstEventNs = m_turnClock.nsecsElapsed();
        if (m_depth > 0 || !m_watching)
            return QApplication::notify(receiver, event);
        // The receiver may be gone afterwards (a deferred delete).
        const QString what = QStringLiteral("%1 to %2")
                                 .arg(int(event->type()))
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()));
        ++m_depth;
        const double before = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double spent = threadCpuMs() - before;
        --m_depth;
        auto &entry = m_turn[what];
        entry.first += 1;
        entry.second += spent;
        if (spent > m_slowestMs) {
            m_slowestMs = spent;
            m_slowest = what;
        }
        return handled;
    }

    // When the first event of the turn under way was handed out, in ns
    // since the first call; -1 before it. A turn's wall clock starts there,
    // after its wait.
    qint64 startTurn()
    {
        if (!m_turnClock.isValid())
            m_turnClock.start();
        m_firstEventNs = -1;
        return m_turnClock.nsecsElapsed();
    }
    double turnWallMs() const
    {
        return m_firstEventNs < 0 ? 0 : double(m_turnClock.nsecsElapsed() - m_firstEventNs) / 1e6;
    }

    // Called at every turn of the loop; keeps what the longest turn held.
    void turnEnded(bool longest)
    {
        if (longest && m_watching)
            m_longestTurn = m_turn;
        m_turn.clear();
    }
    QString longestTurn() const
    {
        QString text;
        for (auto it = m_longestTurn.cbegin(); it != m_longestTurn.cend(); ++it) {
            if (it->second >= 0.5)
                text += u"  %1 x event type %2: %3 ms\n"_s.arg(it->first).arg(it.key()).arg(it->second, 0, 'f', 2);
        }
        return text;
    }

    void watch()
    {
        m_watching = true;
        m_slowestMs = 0;
    }
    QString slowest() const { return u"%1 ms CPU: event type %2"_s.arg(m_slowestMs, 0, 'f', 2).arg(m_slowest); }

private:
    QMap<QString, QPair<int, double>> m_turn;
    QMap<QString, QPair<int, double>> m_longestTurn;
    int m_depth = 0;
    bool m_watching = false;
    QElapsedTimer m_turnClock;
    qint64 m_firstEventNs = -1;
    double m_slowestMs = 0;
    QString m_slowest;
};

// The longest gap between two turns of the event loop, measured by a timer
// due every millisecond (a gap beyond that is time the loop was busy).
// On a shared machine a gap also holds time the thread waited for a core;
// the CPU time the loop's thread spent within the gap does not, so that is
// the figure that belongs to the application.
class StallWatch : public QObject
{
public:
    // endsTurns: each gap counts as a turn for the explain breakdown.
    explicit StallWatch(bool endsTurns = true)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this, endsTurns] {
            const qint64 now = m_clock.nsecsElapsed();
            const double cpu = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            const bool longest = cpu - m_lastCpuMs > m_longestCpuMs;
            if (longest) {
                m_longestCpuMs = cpu - m_lastCpuMs;
                m_longestCpuEndMs = now / 1e6;
            }
            if (endsTurns)
                static_cast<TimedApplication *>(qApp)->turnEnded(longest);
            m_last = now;
            m_lastCpuMs = cpu;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_lastCpuMs = threadCpuMs();
        m_longestCpuMs = 0;
        m_longestCpuEndMs = 0;
        m_tick.start();
    }
    double longestMs() const { return m_longest / 1e6; }
    double longestCpuMs() const { return m_longestCpuMs; }
    // When the longest stall by CPU time ended, in ms from start().
    double longestCpuEndMs() const { return m_longestCpuEndMs; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_lastCpuMs = 0;
    double m_longestCpuMs = 0;
    double m_longestCpuEndMs = 0;
};

struct Screen
{
    MessageCatalogue catalogue;
    LicenseRegistry licenses;
    AppWindow window;
    MainScreen *screen = nullptr;
    BenchDeviceList list;

    Screen()
    {
        catalogue.load(u"en"_s);
        screen = new MainScreen(catalogue, Theme::defaultColors(), licenses);
        window.setHomePage(screen);
        window.resize(1280, 720);
        QObject::connect(&list, &BenchDeviceList::stateChanged, screen, &MainScreen::showState);
        QObject::connect(screen, &MainScreen::filterChanged, &list,
                         &BenchDeviceList::filterChanged);
        list.state.kind = DeviceListStateKind::DeviceListState;
        list.state.status = DeviceListStatus::upToDate;
        screen->showState(list.state);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

// The key of a figure, marked when the list is sorted.
QByteArray figureKey(const char *group, const char *name, DeviceOrder order)
{
    return QByteArray(group) + (order == DeviceOrder::found ? "" : ".sorted") + '.' + name;
}

int benchFilter(int count, DeviceOrder order)
{
    Screen s;
    s.list.order = order;
    DeviceList devices;
    for (int i = 0; i < count; ++i)
        devices.append(benchDevice(i));
    s.list.deliver(devices, DeviceListStatus::upToDate);
    QCoreApplication::processEvents();

    QListView *view = s.screen->deviceList()->listView();
    QLineEdit *field = s.screen->deviceList()->filterField()->lineEdit();
    PaintWatch watch;
    view->viewport()->installEventFilter(&watch);

    // Narrowing and widening edits: digits keep most rows, a letter of a
    // type keeps a quarter, backspace brings everything back.
    const QList<QChar> typed = {u'1', u'h', u'b', u'0', u'9', u'-'};
    // Per edit: the synchronous part (the filter event, the controller's
    // filtering, the model) and the whole way to the repainted list.
    // An edit that leaves the same rows changes nothing on screen.
    bool changed = false;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, &watch,
                     [&changed] { changed = true; });
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, &watch,
                     [&changed] { changed = true; });
    std::vector<double> handled;
    std::vector<double> painted;
    for (int round = 0; round < 10; ++round) {
        for (const QChar c : typed) {
            for (bool erase : {false, true}) {
                const int before = watch.paints;
                changed = false;
                QElapsedTimer clock;
                clock.start();
                if (erase)
                    QTest::keyClick(field, Qt::Key_Backspace);
                else
                    QTest::keyClick(field, c.toLatin1());
                handled.push_back(clock.nsecsElapsed() / 1e6);
                while (changed && watch.paints == before)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                painted.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
    }
    std::sort(handled.begin(), handled.end());
    std::sort(painted.begin(), painted.end());
    std::printf("filter: %d devices, %zu edits: to the repainted list median %.2f ms, worst %.2f "
                "ms; of which handling the edit median %.2f ms\n",
                count, painted.size(), painted[painted.size() / 2], painted.back(),
                handled[handled.size() / 2]);
    std::printf("figure %s %.2f\n", figureKey("gui.filter", "median_ms", order).constData(),
                painted[painted.size() / 2]);
    std::printf("figure %s %.2f\n", figureKey("gui.filter", "worst_ms", order).constData(),
                painted.back());
    return 0;
}

int benchStream(int count, DeviceOrder order)
{
    Screen s;
    s.list.order = order;
    StallWatch stalls;
    DeviceList devices;
    int next = 0;
    QElapsedTimer total;
    QTimer feed;
    feed.setInterval(0);
    QObject::connect(&feed, &QTimer::timeout, &feed, [&] {
        devices.append(benchDevice(next++));
        // Each scan step is a fresh list, the refresh button turning.
        s.list.deliver(DeviceList(devices), DeviceListStatus::loading);
        if (next == count)
            feed.stop();
    });
    total.start();
    stalls.start();
    feed.start();
    while (feed.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents();
    std::printf("stream: %d lists, %.0f ms in all, longest stall %.2f ms (%.2f ms CPU), %lld rows "
                "shown\n",
                count, total.nsecsElapsed() / 1e6, stalls.longestMs(), stalls.longestCpuMs(),
                qlonglong(s.screen->deviceList()->listView()->model()->rowCount()));
    std::printf("figure %s %.2f\n", figureKey("gui.stream", "stall_cpu_ms", order).constData(),
                stalls.longestCpuMs());
    return 0;
}

int benchWatch(int count)
{
    Screen s;
    DeviceList first;
    for (int i = 0; i < count; ++i)
        first.append(benchDevice(i));
    s.list.deliver(first, DeviceListStatus::upToDate);
    QCoreApplication::processEvents();
    DeviceSightings sightings;
    sightings.scanCompleted(first, QDateTime::currentDateTime());

    // The next scan: new records of the same devices, every hundredth silent.
    DeviceList answered;
    for (int i = 0; i < count; ++i) {
        if (i % 100 != 0)
            answered.append(benchDevice(i));
    }
    // The controller's work at the scan's end, then, in the next turn of
    // the loop as the controller hands it on, the screen showing it.
    StallWatch stalls;
    stalls.start();
    double compareMs = 0;
    qsizetype sighted = 0;
    QTimer::singleShot(5, &s.list, [&] {
        const double before = threadCpuMs();
        DeviceList merged = answered;
        sighted = sightings.scanCompleted(merged, QDateTime::currentDateTime()).size();
        merged += sightings.absentDevices();
        auto lastSeen = sightings.absentLastSeen();
        merged = inShownOrder(merged, first);
        compareMs = threadCpuMs() - before;
        QTimer::singleShot(0, &s.list, [&s, merged, lastSeen] {
            s.list.state.absentLastSeen = lastSeen;
            s.list.state.filteredDevices = filterDevices(merged, s.list.state.filterText);
            s.list.deliver(merged, DeviceListStatus::upToDate);
        });
    });
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("watch: %d devices, %lld silent: the controller's part %.2f ms CPU, longest loop "
                "turn %.2f ms CPU (%.2f ms wall), %lld rows shown\n",
                count, qlonglong(sighted), compareMs, stalls.longestCpuMs(), stalls.longestMs(),
                qlonglong(s.screen->deviceList()->listView()->model()->rowCount()));
    std::printf("figure gui.watch.compare_cpu_ms %.2f\n", compareMs);
    std::printf("figure gui.watch.stall_cpu_ms %.2f\n", stalls.longestCpuMs());
    return 0;
}

long residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

int benchWatchDay(int scans)
{
    constexpr int kAnswering = 100;
    constexpr int kInventedPerScan = 50;
    const long startKb = residentKb();
    const QDateTime start(QDate(2026, 12, 16), QTime(7, 0));
    DeviceSightings sightings;
    DeviceList shown;
    double lastMs = 0;
    double totalMs = 0;
    qsizetype forgotten = 0;
    for (int scan = 0; scan < scans; ++scan) {
        // Every scan makes new records, as a real one does.
        DeviceList found;
        for (int i = 0; i < kAnswering; ++i)
            found.append(benchDevice(i));
        for (int i = 0; i < kInventedPerScan; ++i) {
            auto device = std::make_shared<UdpDevice>();
            device->deviceType = u"Orvu-Tile"_s;
            device->serialNumber = u"FAKE-%1-%2"_s.arg(scan).arg(i);
            device->identifyFrom = Ipv4Address::fromOctets(198, 18, 250, 1);
            found.append(device);
        }
        const double before = threadCpuMs();
        const auto sighted = sightings.scanCompleted(found, start.addSecs(30 * qint64(scan)));
        DeviceList merged = found + sightings.absentDevices();
        [[maybe_unused]] const auto lastSeen = sightings.absentLastSeen();
        shown = inShownOrder(merged, shown);
        lastMs = threadCpuMs() - before;
        totalMs += lastMs;
        forgotten += std::count_if(sighted.begin(), sighted.end(), [](const Sighting &s) {
            return s.event == SightingEvent::forgotten;
        });
    }
    const double growthMb = double(residentKb() - startKb) / 1024;
    std::printf("watch-day: %d scans, %lld absent kept, %lld forgotten; the last scan's part %.2f "
                "ms CPU (%.1f s in all), %.1f MB more resident memory\n",
                scans, qlonglong(sightings.absentDevices().size()), qlonglong(forgotten), lastMs,
                totalMs / 1000, growthMb);
    std::printf("figure gui.watchday.absent %lld\n", qlonglong(sightings.absentDevices().size()));
    std::printf("figure gui.watchday.compare_cpu_ms %.2f\n", lastMs);
    std::printf("figure gui.watchday.growth_mb %.1f\n", growthMb);
    return 0;
}

int benchStartup(const QElapsedTimer &sinceMain, int expected, bool explain)
{
    if (qEnvironmentVariableIsEmpty("KELVARION_LAB_DIR")) {
        std::fprintf(stderr, "startup scans: run it inside scripts/lab\n");
        return 2;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_LOGGING_RULES", "kelvarion.info=false");

    Application kelvarion;
    AppRoot &root = kelvarion.root();
    AppWindow &window = root.window();
    PaintWatch painted;
    window.installEventFilter(&painted);
    StallWatch stalls(false);
    window.resize(1280, 720);
    window.show();
    while (painted.paints == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double firstFrameMs = sinceMain.nsecsElapsed() / 1e6;
    const long firstFrameKb = residentKb();

    stalls.start();
    if (explain)
        static_cast<TimedApplication *>(qApp)->watch();
    // A turn of the loop is one call of processEvents(): it waits, wakes
    // and hands out what came. Its CPU time leaves out the waiting; its
    // wall clock runs from the first event it handed out.
    auto *app = static_cast<TimedApplication *>(qApp);
    double turnCpuMs = 0;
    double turnMs = 0;
    double turnEndMs = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer scan;
    scan.start();
    const DeviceListController &devices = root.deviceListController();
    double listedMs = -1;
    while (devices.state().status != DeviceListStatus::upToDate) {
        app->startTurn();
        const double turnStartCpu = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double cpu = threadCpuMs() - turnStartCpu;
        const bool longest = cpu > turnCpuMs;
        if (longest) {
            turnCpuMs = cpu;
            turnMs = app->turnWallMs();
            turnEndMs = scan.nsecsElapsed() / 1e6;
        }
        app->turnEnded(longest);
        if (listedMs < 0 && devices.state().devices.size() >= expected)
            listedMs = scan.nsecsElapsed() / 1e6;
    }
    const double scanCpu = cpuSeconds() - cpuBefore;
    QCoreApplication::processEvents();
    const long afterScanKb = residentKb();
    std::printf("startup: first frame %.0f ms after main, %ld kB resident then\n", firstFrameMs,
                firstFrameKb);
    std::printf("scan: %lld devices listed, all %d after %.0f ms, longest loop turn %.2f ms CPU "
                "(%.2f ms wall, ending %.0f ms into the scan), %.2f s CPU (with the 4 s quiet end)\n",
                qlonglong(devices.state().devices.size()), expected, listedMs, turnCpuMs, turnMs,
                turnEndMs, scanCpu);
    // Not a turn: Qt runs a due timer once per turn at most, so a gap holds
    // the rest of one turn after its timers and the start of the next.
    std::printf("a timer due every millisecond waited at most %.2f ms (%.2f ms CPU)\n",
                stalls.longestMs(), stalls.longestCpuMs());
    std::printf("memory: %ld kB resident after the first scan\n", afterScanKb);
    if (explain) {
        std::printf("slowest event during the scan: %s\n",
                    qPrintable(static_cast<TimedApplication *>(qApp)->slowest()));
        std::printf("the longest turn held (timing each event made it longer):\n%s",
                    qPrintable(static_cast<TimedApplication *>(qApp)->longestTurn()));
    }
    std::printf("figure gui.startup.first_frame_ms %.0f\n", firstFrameMs);
    std::printf("figure gui.startup.first_frame_mb %.1f\n", double(firstFrameKb) / 1024.0);
    std::printf("figure gui.startup.after_scan_mb %.1f\n", double(afterScanKb) / 1024.0);
    std::printf("figure gui.scan.growth_mb %.1f\n", double(afterScanKb - firstFrameKb) / 1024.0);
    std::printf("figure gui.scan.stall_ms %.2f\n", turnMs);
    std::printf("figure gui.scan.stall_cpu_ms %.2f\n", turnCpuMs);
    std::printf("figure gui.scan.timer_gap_ms %.2f\n", stalls.longestMs());
    std::printf("figure gui.scan.timer_gap_cpu_ms %.2f\n", stalls.longestCpuMs());
    std::printf("figure gui.scan.listed_ms %.0f\n", listedMs);
    return devices.state().devices.size() >= expected ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    TimedApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("filter");
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    if (mode == "startup")
        return benchStartup(sinceMain, count > 0 ? count : 1,
                            argc > 3 && QByteArray(argv[3]) == "explain");
    const std::optional<DeviceOrder> order =
        deviceOrderFromName(argc > 3 ? QString::fromLocal8Bit(argv[3]) : u"found"_s);
    if (!order) {
        std::fprintf(stderr, "orders: found, serial, type, version, address\n");
        return 2;
    }
    if (mode == "filter")
        return benchFilter(count > 0 ? count : 5000, *order);
    if (mode == "stream")
        return benchStream(count > 0 ? count : 2000, *order);
    if (mode == "watch")
        return benchWatch(count > 0 ? count : 10000);
    if (mode == "watch-day")
        return benchWatchDay(count > 0 ? count : 2880);
    std::fprintf(stderr, "usage: kelvarion-guibench filter|stream [COUNT [ORDER]] | watch [COUNT] "
                         "| watch-day [SCANS] | startup [COUNT [explain]]\n");
    return 2;
}

#include "guibench.moc"
