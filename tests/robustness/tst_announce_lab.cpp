// A scan of 200 devices while a second host on the segment (labflooder
// --mode announce) answers the scan's broadcast identify, with its sender id
// and counter, in the name of 20,000 invented devices. The scan must still
// end, list the 200 with their own addresses, and stay within its memory.
// Then the same host answers each address read of its inventions just
// inside the read's time limit, so that every answer is news: the scan must
// still end within seconds of its quiet time, and a scan that reaches its
// own time limit says so and is not taken for a complete one.
#include "flooder.h"
#include "labtest.h"
#include "processstatus.h"
#include "transportlab.h"

#include "devicelistcontroller.h"
#include "devicerepository.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kDevices = 200;
constexpr int kInvented = 20000;
const QString kSpooferAddress = u"198.18.250.3"_s;
// Measured at about 22 MiB (VmHWM, RelWithDebInfo) with some 6,500 devices
// listed: the search socket takes what it can in its two seconds, the rest
// is lost in the system's buffer. The bound leaves room for another build
// type or allocator, not for a list copied per device or reads that pile up
// without limit.
constexpr qint64 kMemoryBoundKiB = 64 * 1024;
// Enough invented devices reached the scan to make the load real.
constexpr int kMinInventedListed = 1000;
// The holding host's inventions: more than it could ever get read in time.
constexpr int kHeld = 200;
// Its reads may go on starting for 10 s; the last then takes two attempts of
// 4 s, and quiet ends the scan 4 s after that. Without that budget the host
// held a scan for 350 s (100 rounds of two reads answered after 3.5 s).
constexpr int kHeldScanBoundMs = 45000;

bool addSegmentAddress(const QString &address)
{
    return QProcess::execute(u"ip"_s, {u"-n"_s, LabTest::segmentNamespace(1), u"address"_s,
                                       u"add"_s, address + u"/16"_s, u"dev"_s, u"seg"_s})
           == 0;
}

QStringList holdArguments(const QString &from)
{
    return {u"--from"_s, from, u"--mode"_s, u"hold"_s, u"--announce"_s, QString::number(kHeld),
            u"--count"_s, u"1000000"_s, u"--seconds"_s, u"90"_s, u"--delay-ms"_s, u"3500"_s};
}

int realDevices(const DeviceList &devices)
{
    int real = 0;
    for (const auto &d : devices)
        real += d->serialNumber.startsWith(u"FLOOD-"_s) ? 1 : 0;
    return real;
}
} // namespace

class TestAnnounceLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scanUnderInventedDevices();
    void scanNotHeldOpenByOneHost();
    void scanCutShortAtItsLimit();
};

void TestAnnounceLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY2(!LabTest::segmentNamespace(1).isEmpty(), "the lab names no segment namespace");
}

void TestAnnounceLab::scanUnderInventedDevices()
{
    QVERIFY2(addSegmentAddress(kSpooferAddress), "cannot give the spoofer its address");
    Flooder spoofer;
    QVERIFY2(spoofer.start({u"--from"_s, kSpooferAddress, u"--mode"_s, u"announce"_s,
                            u"--announce"_s, QString::number(kInvented), u"--count"_s,
                            QString::number(kInvented)}),
             qPrintable(spoofer.error()));

    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(std::make_shared<MemoryKeys>());
    DeviceRepository repository(client);
    DeviceListController controller(repository);
    QElapsedTimer scan;
    scan.start();
    controller.scanRequested();
    QTRY_COMPARE_WITH_TIMEOUT(controller.state().status, DeviceListStatus::upToDate, 90000);
    qInfo("the scan ended after %lld ms", scan.elapsed());

    bool ok = false;
    const QString report = spoofer.finish(ok);
    QVERIFY2(ok, qPrintable(report));
    QVERIFY2(report.contains(u"%1 invented devices"_s.arg(kInvented)), qPrintable(report));
    qInfo().noquote() << report;

    const DeviceList devices = controller.state().devices;
    int invented = 0;
    QStringList real;
    for (const auto &d : devices) {
        if (d->serialNumber.startsWith(u"SPOOF-"_s)) {
            ++invented;
            continue;
        }
        real << d->serialNumber;
        QVERIFY2(d->networkAddress && d->networkAddress->ipAddress == d->identifyFrom,
                 qPrintable(d->serialNumber + u" has not its own address"_s));
    }
    qInfo("listed %d real and %d invented devices", int(real.size()), invented);
    QVERIFY2(invented >= kMinInventedListed, "the invented devices never reached the scan");
    real.sort();
    QStringList expected;
    for (int n = 1; n <= kDevices; ++n)
        expected << u"FLOOD-%1"_s.arg(n, 3, 10, QChar(u'0'));
    QCOMPARE(real, expected);

    const qint64 peak = processStatusKiB("VmHWM");
    qInfo("peak resident memory (VmHWM): %lld KiB", peak);
    QVERIFY(peak > 0);
    QVERIFY2(peak < kMemoryBoundKiB, qPrintable(u"peak resident memory %1 KiB"_s.arg(peak)));
}

// A scan from a fresh client while a host at `from` holds it open; the
// controller's state once it has ended, or the reason it did not start.
struct HeldScan
{
    std::unique_ptr<Flooder> holder = std::make_unique<Flooder>();
    std::shared_ptr<UdpClient> client = std::make_shared<UdpClient>();
    std::unique_ptr<DeviceRepository> repository;
    std::unique_ptr<DeviceListController> controller;

    QString start(const QString &from)
    {
        if (!addSegmentAddress(from))
            return u"cannot give the holding host its address"_s;
        if (!holder->start(holdArguments(from)))
            return holder->error();
        client->setKeyStore(std::make_shared<MemoryKeys>());
        repository = std::make_unique<DeviceRepository>(client);
        controller = std::make_unique<DeviceListController>(*repository);
        return {};
    }
};

void TestAnnounceLab::scanNotHeldOpenByOneHost()
{
    HeldScan held;
    const QString problem = held.start(u"198.18.250.4"_s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QElapsedTimer scan;
    scan.start();
    held.controller->scanRequested();
    QTRY_COMPARE_WITH_TIMEOUT(held.controller->state().status, DeviceListStatus::upToDate,
                              kHeldScanBoundMs);
    qInfo("the scan ended after %lld ms", scan.elapsed());
    QVERIFY(!held.controller->state().cutShort);
    QCOMPARE(realDevices(held.controller->state().devices), kDevices);
}

void TestAnnounceLab::scanCutShortAtItsLimit()
{
    HeldScan held;
    const QString problem = held.start(u"198.18.250.5"_s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Shorter than the host can hold the scan open, so the limit ends it.
    held.controller->setScanTimeLimit(std::chrono::seconds(6));
    held.controller->setWatching(true);
    held.controller->scanRequested();
    QTRY_COMPARE_WITH_TIMEOUT(held.controller->state().status, DeviceListStatus::upToDate, 20000);
    const DeviceListState &state = held.controller->state();
    QVERIFY(state.cutShort);
    // What it found is listed, and nothing is judged absent from it.
    QCOMPARE(realDevices(state.devices), kDevices);
    QVERIFY(state.absentLastSeen.isEmpty());
}

KELVARION_LAB_TEST_MAIN(TestAnnounceLab)
#include "tst_announce_lab.moc"
