// Scan of a large simulated fleet, measured from inside the lab:
//   scripts/lab --sim build/bin/kelvarion-devicesim --fleet sim/fleets/scale-2000.json
//       -- build/bin/kelvarion-scanbench 2000 [ROUNDS]
// (scripts/bench runs it for 100, 1,000 and 2,000 devices.)
// Per scan: the time until every device is listed with its network address
// (from the request, and from the first reply), the number of lists
// published, and the CPU time of the whole scan and of its part before the
// quiet end. Peak
// memory growth is taken over the first scan, when the process has not yet
// grown to any scan's size; later scans show whether it keeps growing.
#include "devicelistcontroller.h"
#include "devicerepository.h"
#include "networkinterfaces.h"
#include "processusage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct ScanRound
{
    qint64 firstList = -1;
    qint64 allListed = -1;
    qint64 allAddressed = -1;
    int lists = 0;
    qsizetype listed = 0;
    qsizetype addressed = 0;
    double cpu = 0;
    double cpuActive = 0; // up to the last list before the quiet end
};

// Whether every device of the list has its address. A scan never takes an
// address away, so the check goes on from the first device that had none
// last time: checking the whole list at every state would make the
// benchmark, not the scan, the slow part at 10,000 devices.
class AddressWatch
{
public:
    bool everyAddressed(const DeviceList &devices)
    {
        while (m_checked < devices.size() && devices.at(m_checked)->networkAddress)
            ++m_checked;
        return m_checked == devices.size();
    }

private:
    qsizetype m_checked = 0;
};

// One scan, from the request to the end of its quiet time.
ScanRound scanOnce(QCoreApplication &app, DeviceListController &controller, qsizetype expected)
{
    ScanRound round;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    QEventLoop loop;
    AddressWatch addresses;
    const auto watch = [&](const DeviceListState &state) {
        if (state.status == DeviceListStatus::upToDate) {
            loop.quit();
            return;
        }
        if (state.devices.isEmpty())
            return;
        ++round.lists;
        round.cpuActive = cpuSeconds() - cpuBefore;
        if (round.firstList < 0)
            round.firstList = clock.elapsed();
        if (state.devices.size() < expected)
            return;
        if (round.allListed < 0)
            round.allListed = clock.elapsed();
        if (round.allAddressed < 0 && addresses.everyAddressed(state.devices))
            round.allAddressed = clock.elapsed();
    };
    const QMetaObject::Connection connection =
        QObject::connect(&controller, &DeviceListController::stateChanged, &app, watch);
    // Every wait of a scan has its own limit; this one only keeps a broken
    // run from hanging the benchmark.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    controller.scanRequested();
    loop.exec();
    QObject::disconnect(connection);

    round.cpu = cpuSeconds() - cpuBefore;
    round.listed = controller.state().devices.size();
    for (const auto &d : controller.state().devices)
        round.addressed += d->networkAddress ? 1 : 0;
    return round;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "kelvarion.info=false");
    raiseOpenFileLimit();
    const qsizetype expected = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 1;

    auto client = std::make_shared<UdpClient>();
    DeviceRepository repository(client);
    DeviceListController controller(repository);

    const long rssBefore = peakRssKb();
    long firstScanGrowthKb = 0;
    std::vector<ScanRound> done;
    bool complete = true;
    std::printf("%-6s %8s %10s %10s %12s %7s %8s %9s\n", "round", "listed", "addressed",
                "first ms", "all+addr ms", "lists", "CPU s", "active s");
    for (int i = 1; i <= rounds; ++i) {
        const ScanRound r = scanOnce(app, controller, expected);
        if (i == 1)
            firstScanGrowthKb = peakRssKb() - rssBefore;
        std::printf("%-6d %8lld %10lld %10lld %12lld %7d %8.3f %9.3f\n", i, qlonglong(r.listed),
                    qlonglong(r.addressed), qlonglong(r.firstList), qlonglong(r.allAddressed),
                    r.lists, r.cpu, r.cpuActive);
        std::fflush(stdout);
        complete = complete && r.listed == expected && r.addressed == expected;
        done.push_back(r);
    }

    // A round that never got every address counts as the slowest.
    std::vector<double> times;
    std::vector<double> afterFirst;
    std::vector<double> cpu;
    std::vector<double> cpuActive;
    for (const ScanRound &r : done) {
        times.push_back(r.allAddressed < 0 ? 1e9 : double(r.allAddressed) / 1000.0);
        afterFirst.push_back(r.allAddressed < 0 ? 1e9
                                                : double(r.allAddressed - r.firstList) / 1000.0);
        cpu.push_back(r.cpu);
        cpuActive.push_back(r.cpuActive);
    }
    for (auto *figures : {&times, &afterFirst, &cpu, &cpuActive})
        std::sort(figures->begin(), figures->end());
    const double growthMb = double(firstScanGrowthKb) / 1024.0;
    std::printf("median time to every device with its address: %.3f s; median CPU (with the 4 s "
                "quiet end) %.3f s\n",
                times[times.size() / 2], cpu[cpu.size() / 2]);
    std::printf("peak RSS growth over the first scan: %.1f MB; peak after %d scans: %.1f MB\n",
                growthMb, rounds, double(peakRssKb()) / 1024.0);

    const QByteArray key = "scan." + QByteArray::number(expected);
    std::printf("figure %s.addressed_s %.3f\n", key.constData(), times[times.size() / 2]);
    std::printf("figure %s.best_s %.3f\n", key.constData(), times.front());
    std::printf("figure %s.after_first_s %.3f\n", key.constData(),
                afterFirst[afterFirst.size() / 2]);
    std::printf("figure %s.cpu_s %.3f\n", key.constData(), cpu[cpu.size() / 2]);
    std::printf("figure %s.cpu_active_s %.3f\n", key.constData(), cpuActive[cpuActive.size() / 2]);
    std::printf("figure %s.growth_mb %.1f\n", key.constData(), growthMb);
    std::printf("figure %s.complete %d\n", key.constData(), complete ? 1 : 0);
    return complete ? 0 : 1;
}
