// A scan of 200 devices while a second host on the segment (labflooder
// --mode announce) answers the scan's broadcast identify, with its sender id
// and counter, in the name of 20,000 invented devices. The scan must still
// end, list the 200 with their own addresses, and stay within its memory.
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
} // namespace

class TestAnnounceLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scanUnderInventedDevices();
};

void TestAnnounceLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY2(!LabTest::segmentNamespace(1).isEmpty(), "the lab names no segment namespace");
}

void TestAnnounceLab::scanUnderInventedDevices()
{
    QVERIFY2(QProcess::execute(u"ip"_s, {u"-n"_s, LabTest::segmentNamespace(1), u"address"_s,
                                         u"add"_s, kSpooferAddress + u"/16"_s, u"dev"_s, u"seg"_s})
                 == 0,
             "cannot give the spoofer its address");
    QProcess spoofer;
    spoofer.setProcessChannelMode(QProcess::SeparateChannels);
    spoofer.start(u"ip"_s, {u"netns"_s, u"exec"_s, LabTest::segmentNamespace(1),
                            QStringLiteral(KELVARION_LABFLOODER), u"--interface"_s, u"seg"_s,
                            u"--client"_s, u"198.18.0.1"_s, u"--from"_s, kSpooferAddress,
                            u"--mode"_s, u"announce"_s, u"--announce"_s,
                            QString::number(kInvented), u"--count"_s, QString::number(kInvented)});
    QVERIFY2(spoofer.waitForStarted(), qPrintable(spoofer.errorString()));
    QTest::qWait(300);

    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(std::make_shared<MemoryKeys>());
    DeviceRepository repository(client);
    DeviceListController controller(repository);
    QElapsedTimer scan;
    scan.start();
    controller.scanRequested();
    QTRY_COMPARE_WITH_TIMEOUT(controller.state().status, DeviceListStatus::upToDate, 90000);
    qInfo("the scan ended after %lld ms", scan.elapsed());

    if (spoofer.state() != QProcess::NotRunning)
        QVERIFY2(spoofer.waitForFinished(30000), "the spoofer did not finish");
    const QString report = QString::fromUtf8(spoofer.readAllStandardOutput()).trimmed();
    QVERIFY2(spoofer.exitStatus() == QProcess::NormalExit && spoofer.exitCode() == 0,
             qPrintable(report + QString::fromUtf8(spoofer.readAllStandardError())));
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

KELVARION_LAB_TEST_MAIN(TestAnnounceLab)
#include "tst_announce_lab.moc"
