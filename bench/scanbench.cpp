// Scan of a large simulated fleet, measured from inside the lab:
//   scripts/lab --sim build/bin/kelvarion-devicesim --fleet sim/fleets/scale-2000.json
//       -- build/bin/kelvarion-scanbench 2000
// Prints the time until every device is listed with its network address,
// the number of lists published, CPU time and peak memory growth.
#include "devicelistcontroller.h"
#include "devicerepository.h"
#include "networkinterfaces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "kelvarion.info=false");
    raiseOpenFileLimit();
    const qsizetype expected = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000;

    auto client = std::make_shared<UdpClient>();
    DeviceRepository repository(client);
    DeviceListController controller(repository);

    const long rssBefore = peakRssKb();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    qint64 firstList = -1;
    qint64 allListed = -1;
    qint64 allAddressed = -1;
    int lists = 0;

    QObject::connect(&controller, &DeviceListController::stateChanged, &app,
                     [&](const DeviceListState &state) {
                         if (state.status == DeviceListStatus::upToDate) {
                             QCoreApplication::quit();
                             return;
                         }
                         if (state.devices.isEmpty())
                             return;
                         ++lists;
                         if (firstList < 0)
                             firstList = clock.elapsed();
                         if (allListed < 0 && state.devices.size() >= expected)
                             allListed = clock.elapsed();
                         if (allAddressed < 0 && state.devices.size() >= expected) {
                             bool all = true;
                             for (const auto &d : state.devices)
                                 all = all && d->networkAddress.has_value();
                             if (all)
                                 allAddressed = clock.elapsed();
                         }
                     });
    clock.start();
    controller.scanRequested();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();

    const qsizetype listed = controller.state().devices.size();
    qsizetype addressed = 0;
    for (const auto &d : controller.state().devices)
        addressed += d->networkAddress ? 1 : 0;
    std::printf("devices listed: %lld of %lld, with network address: %lld\n", (long long)listed,
                (long long)expected, (long long)addressed);
    std::printf("first list after: %lld ms\n", (long long)firstList);
    std::printf("all listed after: %lld ms (%lld ms after the first list)\n", (long long)allListed,
                (long long)(allListed - firstList));
    std::printf("all with addresses after: %lld ms (%lld ms after the first list)\n",
                (long long)allAddressed, (long long)(allAddressed - firstList));
    std::printf("lists published: %d\n", lists);
    std::printf("CPU time (whole scan incl. the 4 s quiet end): %.3f s\n", cpuSeconds() - cpuBefore);
    std::printf("peak RSS growth: %.1f MB (peak %.1f MB)\n", double(peakRssKb() - rssBefore) / 1024.0,
                double(peakRssKb()) / 1024.0);
    return listed == expected && addressed == expected ? 0 : 1;
}
