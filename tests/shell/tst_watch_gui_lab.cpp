// The window's watch in the lab: a device that falls silent stays listed,
// greyed with the time it last answered, and is normal again when it
// answers; no background scan starts while the user is busy with a device.
#include "labtest.h"

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "devicelistcontroller.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "mainscreen.h"
#include "progressdialog.h"
#include "resetkeysdialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// The two devices the lab's fleets are expected to show, one row each. kLeaving is played by the
// simulator process of the "watch-leaving" fleet, so it can be silenced without touching kSteady.
const QString kSteady = u"STEADY-000911"_s;
const QString kLeaving = u"LEAVING-000912"_s;
constexpr int kScanLimitMs = 20000;

// SIGSTOP freezes the simulator without ending it: the device answers nothing, yet keeps its state
// and answers again after SIGCONT. Continuing a process that is not stopped has no effect, so
// cleanup() can do it after each test.
void pauseLeavingFleet(bool paused)
{
    ::kill(pid_t(LabTest::simulatorPid(u"watch-leaving"_s)), paused ? SIGSTOP : SIGCONT);
}

// Gives the first row with this serial number, or -1. Comparing the result before and after a scan
// shows that the device kept its place, and the separate rowCount() checks catch a second row for
// it.
int rowOf(const DeviceListModel &model, const QString &serial)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.device(row)->serialNumber == serial)
            return row;
    }
    return -1;
}
} // namespace

class TestWatchGuiLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void silentDeviceGreyedThenBack();
    void noBackgroundScanWhileBusy_data();
    void noBackgroundScanWhileBusy();

private:
    // One folder for the whole run, so settings saved by one test are still there for the next.
    // Both tests therefore switch watching off at their end.
    QTemporaryDir m_config;
    std::unique_ptr<Application> m_app;
};

void TestWatchGuiLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_config.isValid());
    LabTest::useOwnConfiguration(m_config.path());
}

// Runs before each test function and each data row, and returns only once the first scan is over,
// so the tests begin with a filled list and no scan under way.
void TestWatchGuiLab::init()
{
    m_app = std::make_unique<Application>();
    AppRoot &root = m_app->root();
    root.chooseLanguage({u"en-GB"_s});
    root.deviceListController().setScanInactivity(std::chrono::milliseconds(400));
    AppWindow &window = root.window();
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, kScanLimitMs);
}

// Runs after a failed test too. A check that fails while the fleet is paused leaves the test
// function early, and the simulator would otherwise stay frozen for the tests that follow.
void TestWatchGuiLab::cleanup()
{
    pauseLeavingFleet(false);
    m_app.reset();
}

// Gives the background turns by hand through backgroundScanDue(): one with the fleet paused, one
// after it is resumed. The rows noted at the start are the reference for both.
void TestWatchGuiLab::silentDeviceGreyedThenBack()
{
    AppRoot &root = m_app->root();
    DeviceListController &controller = root.deviceListController();
    DeviceListModel &model = *root.mainScreen().deviceList()->model();
    QAction *toggle = root.mainScreen().watchAction();
    QVERIFY(!toggle->isChecked());
    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(controller.isWatching());
    QCOMPARE(model.rowCount(), 2);
    const int leaving = rowOf(model, kLeaving);
    const int steady = rowOf(model, kSteady);
    QVERIFY(leaving >= 0 && steady >= 0);
    // The user's place in the list: kept through every background scan.
    QListView *list = root.mainScreen().deviceList()->listView();
    list->setCurrentIndex(model.index(leaving));

    // The pause comes before the scan, so that the scan meets a silent device from its first
    // request.
    pauseLeavingFleet(true);
    root.backgroundScanDue();
    QVERIFY(controller.isScanning());
    // The list stays as it is while the background scan runs.
    QCOMPARE(controller.state().status, DeviceListStatus::upToDate);
    QCOMPARE(model.rowCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), kScanLimitMs);

    QCOMPARE(controller.state().absentLastSeen.keys(), QStringList{kLeaving});
    // Greyed in its own row.
    QCOMPARE(rowOf(model, kLeaving), leaving);
    QCOMPARE(list->currentIndex().row(), leaving);
    QVERIFY(model.isAbsent(*model.device(leaving)));
    QVERIFY(!model.isAbsent(*model.device(steady)));
    const QString description = model.index(leaving).data(Qt::AccessibleDescriptionRole).toString();
    // The time varies from run to run, so only its shape is checked, as in "Last seen 14:05,
    // Orvu-Dock".
    QVERIFY2(
        QRegularExpression(u"^Last seen \\d\\d:\\d\\d, Orvu-Dock"_s).match(description).hasMatch(),
        qPrintable(description));
    QVERIFY(
        !model.index(steady).data(Qt::AccessibleDescriptionRole).toString().contains(u"seen"_s));

    // No scan runs between the two readings: the text of a device already greyed must follow the
    // language by itself.
    root.chooseLanguage({u"de-DE"_s});
    const QString german = model.index(leaving).data(Qt::AccessibleDescriptionRole).toString();
    QVERIFY2(QRegularExpression(u"^Zuletzt gesehen \\d\\d:\\d\\d, "_s).match(german).hasMatch(),
             qPrintable(german));
    root.chooseLanguage({u"en-GB"_s});

    // Back: normal again, still one row.
    pauseLeavingFleet(false);
    root.backgroundScanDue();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), kScanLimitMs);
    QVERIFY(controller.state().absentLastSeen.isEmpty());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(rowOf(model, kLeaving), leaving);
    QCOMPARE(list->currentIndex().row(), leaving);
    QVERIFY(!model.isAbsent(*model.device(leaving)));

    // Remembered for the next start.
    const QSettings settings(QDir(m_config.path()).filePath(u"kelvarion/settings.ini"_s),
                             QSettings::IniFormat);
    // Read while watching is still on; the trigger below switches it off.
    QVERIFY2(settings.value(u"scan/watch"_s).toBool(), qPrintable(settings.fileName()));
    toggle->trigger();
    QVERIFY(!controller.isWatching());
}

void TestWatchGuiLab::noBackgroundScanWhileBusy_data()
{
    QTest::addColumn<QString>("busy");
    QTest::newRow("an operation's progress") << u"progress"_s;
    QTest::newRow("a device's page") << u"page"_s;
    QTest::newRow("a dialog over the list") << u"dialog"_s;
}

void TestWatchGuiLab::noBackgroundScanWhileBusy()
{
    QFETCH(QString, busy);
    AppRoot &root = m_app->root();
    DeviceListController &controller = root.deviceListController();
    root.setWatching(true);

    // Each branch makes the window busy in its own way and leaves in done the step that ends it.
    std::function<void()> done;
    if (busy == u"progress"_s) {
        root.progressDialog().show(&root.window(), u"Working"_s);
        done = [&root] { root.progressDialog().close(); };
    } else if (busy == u"page"_s) {
        root.window().pushPage(new QWidget);
        done = [&root] { root.window().popPage(); };
    } else {
        auto *dialog = new ResetKeysDialog(root.catalogue(), &root.mainScreen());
        // open() returns at once, whereas exec() would hold the test here until the dialog closed.
        dialog->open();
        done = [dialog] { dialog->reject(); };
    }
    QVERIFY(root.deviceWorkInProgress());
    root.backgroundScanDue();
    QVERIFY(!controller.isScanning());

    // Once the user is done, the next turn scans.
    done();
    // Being busy may end only after events have run, hence the retrying check.
    QTRY_VERIFY(!root.deviceWorkInProgress());
    root.backgroundScanDue();
    QVERIFY(controller.isScanning());
    // Waits the scan out, so that cleanup() does not destroy the application in the middle of it.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), kScanLimitMs);
    root.setWatching(false);
}

int main(int argc, char *argv[])
{
    // Comes before QApplication, because outside a lab this call may replace the whole process.
    LabTest::enterLab(argv);
    QApplication app(argc, argv);
    TestWatchGuiLab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watch_gui_lab.moc"
