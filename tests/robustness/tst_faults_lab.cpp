// Devices that misbehave, against the real transport in the lab: one that
// drops off the network in the middle of a firmware upload, ones that answer
// twice, late or with garbage, and a simulator killed while a scan runs.
// Fleets: fleets/faults-1.json (segment 1), fleets/faults-2.json (segment 2,
// the one that is killed).
#include "taskrun.h"
#include "labtest.h"
#include "transportlab.h"

#include "devicelistcontroller.h"
#include "devicereads.h"
#include "devicerepository.h"
#include "firmwareupload.h"
#include "requestexchange.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <qcoro/qcoroasyncgenerator.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
const QString kFirmware = QStringLiteral(KELVARION_FIRMWARE_FILE);
constexpr int kBlocks = 17;
// The fleet's bootloader answers 150 ms after enterBootloader.
constexpr std::chrono::milliseconds kShortBootloaderWait{400};
// VANISH-0001 is gone for its restart time, then back in its bootloader; it
// is silent as long again after the upload that finishes.
constexpr int kVanishedMs = 1000;
// What "within the exchange's limit" allows for a loaded machine.
constexpr qint64 kLimitMs = kExchangeTimeout.count() + 1500;
constexpr int kScanMs = 30000;

struct TimedValue
{
    int value;
    qint64 atMs;
};

QCoro::Task<QList<TimedValue>> collect(QCoro::AsyncGenerator<FirmwareStep> steps)
{
    QElapsedTimer clock;
    clock.start();
    QList<TimedValue> values;
    QCORO_FOREACH(const FirmwareStep &step, steps)
        values.append({step.progress, clock.elapsed()});
    co_return values;
}

QList<int> valuesOf(const QList<TimedValue> &timed)
{
    QList<int> values;
    for (const auto &t : timed)
        values << t.value;
    return values;
}

QStringList serialsOf(const DeviceList &devices)
{
    QStringList serials;
    for (const auto &d : devices)
        serials << d->serialNumber;
    serials.sort();
    return serials;
}

DeviceList scan(DeviceListController &controller)
{
    controller.scanRequested();
    // A scan that never settles shows up as missing devices in the caller's comparison.
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] { return controller.state().status == DeviceListStatus::upToDate; }, kScanMs);
    return controller.state().devices;
}
} // namespace

class TestFaultsLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void misbehavingDevicesListedOnce();
    void oddRepliesEndWithinTheLimit_data();
    void oddRepliesEndWithinTheLimit();
    void deviceVanishesMidUpload();
    void simulatorKilledDuringScan();

private:
    std::shared_ptr<UdpClient> m_client;
    std::unique_ptr<DeviceRepository> m_repository;
    std::unique_ptr<DeviceListController> m_controller;
    DeviceList m_devices;
};

void TestFaultsLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    m_client = std::make_shared<UdpClient>();
    m_client->setKeyStore(std::make_shared<MemoryKeys>());
    m_repository = std::make_unique<DeviceRepository>(m_client);
    m_controller = std::make_unique<DeviceListController>(*m_repository);
    m_devices = scan(*m_controller);
    QCOMPARE(m_controller->state().status, DeviceListStatus::upToDate);
}

void TestFaultsLab::misbehavingDevicesListedOnce()
{
    QStringList expected{u"BADCODE-0007"_s, u"CUT-0005"_s,  u"LATE-0003"_s,  u"RUNON-0006"_s,
                         u"TOOLATE-0004"_s, u"TWICE-0002"_s, u"VANISH-0001"_s};
    for (int n = 1; n <= 5; ++n)
        expected << u"DOOMED-%1"_s.arg(n, 2, 10, QChar(u'0'));
    expected.sort();
    // The garbled identify answer is dropped; the answers queued behind it
    // on the same socket still count.
    QCOMPARE(serialsOf(m_devices), expected);
    for (const auto &d : std::as_const(m_devices)) {
        QVERIFY2(d->reachableByBroadcast && d->reachableByMulticast, qPrintable(d->serialNumber));
        QVERIFY2(d->networkAddress, qPrintable(d->serialNumber));
    }
}

void TestFaultsLab::oddRepliesEndWithinTheLimit_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("answered");
    QTest::newRow("answers twice") << u"TWICE-0002"_s << true;
    QTest::newRow("answers 1.5 s late") << u"LATE-0003"_s << true;
    QTest::newRow("answers after the limit") << u"TOOLATE-0004"_s << false;
    QTest::newRow("reply cut after the serial number") << u"CUT-0005"_s << false;
    QTest::newRow("texts without terminator") << u"RUNON-0006"_s << false;
    QTest::newRow("unknown result code") << u"BADCODE-0007"_s << false;
}

void TestFaultsLab::oddRepliesEndWithinTheLimit()
{
    QFETCH(QString, serial);
    QFETCH(bool, answered);
    const DevicePtr device = findDevice(m_devices, serial);
    QVERIFY(device);

    QElapsedTimer clock;
    clock.start();
    const auto exchange = testsupport::runTask(
        sendRequest(m_client, device, requestFor(*m_client, *device, UdpOpcode::getConfig)));
    QVERIFY(exchange);
    const std::optional<UdpResponse> &reply = exchange->reply;
    qInfo("exchange ended after %lld ms", clock.elapsed());
    QVERIFY2(clock.elapsed() < kLimitMs, qPrintable(u"took %1 ms"_s.arg(clock.elapsed())));
    QCOMPARE(reply.has_value(), answered);
    if (reply)
        QCOMPARE(reply->serialNumber, serial);

    // Whatever arrives late for the first exchange must not be taken as the
    // answer to the next one.
    const auto next = testsupport::runTask(sendRequest(
        m_client, device,
        requestFor(*m_client, *device, UdpOpcode::getDeviceSpecificConfigStructure)));
    QVERIFY(next && next->reply);
    const auto &structure = next->reply;
    QCOMPARE(structure->returnCode, ReturnCode::success);
    QCOMPARE(structure->payload.front(), '\0'); // the fleet gives these devices no parameters
}

void TestFaultsLab::deviceVanishesMidUpload()
{
    const DevicePtr device = findDevice(m_devices, u"VANISH-0001"_s);
    QVERIFY(device);

    const auto run = testsupport::runTask(
        collect(uploadFirmware(m_client, device, loadFirmwareImage(kFirmware), kShortBootloaderWait)));
    QVERIFY(run);
    const auto &failed = *run;
    const QList<int> values = valuesOf(failed);
    // Blocks 0 to 4 went through; block 5 met silence and ended the upload.
    QCOMPARE(values, (QList<int>{1, 2, 5, 6, 7, 9, 10, 15, 20, 25, 30, 35, -1}));
    const qint64 silentFor = failed.last().atMs - failed[failed.size() - 2].atMs;
    qInfo("failure reported %lld ms after the unanswered block was sent", silentFor);
    QVERIFY2(silentFor < kLimitMs, qPrintable(u"failure reported after %1 ms"_s.arg(silentFor)));
    QCOMPARE(device->deviceType, u"Orvu-Hub3Bl"_s);

    // Back in its bootloader, the device takes the whole file from the
    // same record.
    QTest::qWait(kVanishedMs + 200);
    const auto again = testsupport::runTask(
        collect(uploadFirmware(m_client, device, loadFirmwareImage(kFirmware), kShortBootloaderWait)));
    QVERIFY(again);
    const auto &retried = *again;
    QVERIFY(!retried.isEmpty());
    QCOMPARE(retried.last().value, 100);
    QCOMPARE(valuesOf(retried).count(-1), 0);
    QCOMPARE(valuesOf(retried).size(), 6 + kBlocks + 1);
    // It restarts into the new firmware; later scans expect it back.
    QTest::qWait(kVanishedMs + 200);
}

void TestFaultsLab::simulatorKilledDuringScan()
{
    const qint64 pid = LabTest::simulatorPid(u"faults-2"_s);
    QVERIFY2(pid > 0, "the lab wrote no process id for faults-2");

    // The segment 2 devices answer identify at once but their address read
    // a second late; the simulator dies in between.
    DiagnosticLines lines;
    m_controller->scanRequested();
    QTRY_VERIFY_WITH_TIMEOUT(findDevice(m_controller->state().devices, u"DOOMED-05"_s), 5000);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);

    QTRY_COMPARE_WITH_TIMEOUT(m_controller->state().status, DeviceListStatus::upToDate, kScanMs);
    const DeviceList devices = m_controller->state().devices;
    QCOMPARE(serialsOf(devices).join(u' '), serialsOf(m_devices).join(u' '));
    for (const auto &d : devices) {
        // Reads of the dead devices went unanswered; the others were not held up.
        QCOMPARE(d->networkAddress.has_value(), !d->serialNumber.startsWith(u"DOOMED-"_s));
    }
    QCOMPARE(lines.lines.last(), u"Found 12 devices on the local network. Scan complete."_s);

    // The next scan finds only the living.
    const DeviceList after = scan(*m_controller);
    QCOMPARE(m_controller->state().status, DeviceListStatus::upToDate);
    QStringList living = serialsOf(m_devices).filter(QRegularExpression(u"^(?!DOOMED-)"_s));
    QCOMPARE(serialsOf(after), living);
}

KELVARION_LAB_TEST_MAIN(TestFaultsLab)
#include "tst_faults_lab.moc"
