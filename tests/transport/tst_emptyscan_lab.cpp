// A scan where nothing answers still ends, by its quiet limit.
#include "labtest.h"
#include "transportlab.h"

#include "devicelistcontroller.h"
#include "devicerepository.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestEmptyScanLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KELVARION_SKIP_WITHOUT_LAB(); }
    void endsAfterQuiet();
};

// The quiet limit runs in real time, so this test takes seconds. The slot stores a copy of each
// state as it arrives, which lets the order of states be checked after the scan is over.
void TestEmptyScanLab::endsAfterQuiet()
{
    auto client = std::make_shared<UdpClient>();
    DeviceRepository repository(client);
    DeviceListController controller(repository);
    QList<DeviceListState> states;
    connect(&controller, &DeviceListController::stateChanged, this,
            [&states](const DeviceListState &s) { states << s; });
    DiagnosticLines lines;
    controller.scanRequested();
    // Waiting for exactly two states leaves about 11 seconds of slack beyond the 4 second quiet
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(states.size() == 2, 15000);
    QCOMPARE(states[0].status, DeviceListStatus::loading);
    QCOMPARE(states[1].status, DeviceListStatus::upToDate);
    QVERIFY(states[1].devices.isEmpty());
    // Only the last two lines are compared, so whatever the scan logs before them does not matter
    // here.
    QCOMPARE(lines.lines.mid(lines.lines.size() - 2),
             (QStringList{u"Received no data in 4 seconds. Aborting scan ..."_s,
                          u"Found 0 devices on the local network. Scan complete."_s}));
}

KELVARION_LAB_TEST_MAIN(TestEmptyScanLab)
#include "tst_emptyscan_lab.moc"
