// A scan of 200 devices while a second host on the segment floods the
// scanning sockets with junk and spoofed replies (labflooder). The devices
// answer the address read 300 ms late (fleets/flood-200.json), so the
// flooder's replies with the right sender id and counter, naming "*" or
// another device and sent the moment it sees each request, always arrive
// before the real ones.
#include "flooder.h"
#include "labtest.h"
#include "processstatus.h"
#include "transportlab.h"

#include "devicelistcontroller.h"
#include "devicerepository.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kDevices = 200;
constexpr int kDatagrams = 100000;
// Far above what a scan needs; the receive queues are bounded, so a flood
// must not be able to push the process anywhere near this.
constexpr qint64 kMemoryBoundKiB = 192 * 1024;
} // namespace

class TestFloodLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scanUnderFlood();
};

void TestFloodLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY2(!LabTest::segmentNamespace(1).isEmpty(), "the lab names no segment namespace");
}

void TestFloodLab::scanUnderFlood()
{
    Flooder flooder;
    QVERIFY2(flooder.start({u"--count"_s, QString::number(kDatagrams)}),
             qPrintable(flooder.error()));

    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(std::make_shared<MemoryKeys>());
    DeviceRepository repository(client);
    DeviceListController controller(repository);
    controller.scanRequested();
    QTRY_COMPARE_WITH_TIMEOUT(controller.state().status, DeviceListStatus::upToDate, 60000);

    // It may well have finished long before the scan did.
    bool ok = false;
    const QString report = flooder.finish(ok);
    QVERIFY2(ok, qPrintable(report));
    QVERIFY2(report.contains(u"sent %1 datagrams"_s.arg(kDatagrams)), qPrintable(report));
    qInfo().noquote() << report;

    // Every device once, and nothing the flooder made up.
    const DeviceList devices = controller.state().devices;
    QStringList serials;
    for (const auto &d : devices)
        serials << d->serialNumber;
    serials.sort();
    QStringList expected;
    for (int n = 1; n <= kDevices; ++n)
        expected << u"FLOOD-%1"_s.arg(n, 3, 10, QChar(u'0'));
    QCOMPARE(serials, expected);

    // Each address read took the device's own answer, not a spoofed one.
    for (const auto &d : devices) {
        QVERIFY2(d->deviceType == u"Orvu-Tile"_s && d->version == u"1.0.7"_s,
                 qPrintable(d->serialNumber));
        QVERIFY2(d->networkAddress, qPrintable(d->serialNumber + u" has no network address"_s));
        QVERIFY2(d->networkAddress->ipAddress == d->identifyFrom,
                 qPrintable(d->serialNumber + u" took the address "_s
                            + d->networkAddress->ipAddress.toString()));
        QVERIFY(d->sameSubnet);
    }

    const qint64 peak = processStatusKiB("VmHWM");
    qInfo("peak resident memory (VmHWM): %lld KiB", peak);
    QVERIFY(peak > 0);
    QVERIFY2(peak < kMemoryBoundKiB, qPrintable(u"peak resident memory %1 KiB"_s.arg(peak)));
}

KELVARION_LAB_TEST_MAIN(TestFloodLab)
#include "tst_flood_lab.moc"
