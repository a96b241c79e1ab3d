// End to end in the lab: the real window, shown, scans the simulated fleets
// by itself and lists every device; sorted while the scan runs, it keeps
// the order and exports the list as shown.
#include "labtest.h"

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "devicelistcontroller.h"
#include "devicelistview.h"
#include "floatingbutton.h"
#include "keystore.h"
#include "mainscreen.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Both test functions build an Application of their own on the stack, so window, controller and
// key store objects start anew each time. What they share is the configuration folder: whatever
// the first run stores there is still in place when the second one starts.
class TestGuiLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowScansAndListsTheFleet();
    void sortedWhileScanningAndExported();

private:
    // A member, so the folder outlives the Application objects that use it; QTemporaryDir removes
    // it with the test object. The exported list is written here too.
    QTemporaryDir m_config;
};

void TestGuiLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    // Checked before the path is used, because a QTemporaryDir that could not be created has an
    // empty path.
    QVERIFY(m_config.isValid());
    // The key store of this run lives in a folder of its own.
    LabTest::useOwnConfiguration(m_config.path());
}

// The serial numbers in the fleet files are the expectation; the window has to reach the same set
// through a real scan, with nothing clicked here.
void TestGuiLab::windowScansAndListsTheFleet()
{
    QStringList expected;
    // Several files come in one string, parted by a bar. Empty parts are skipped, so
    // "a.json|b.json|" gives two names and no nameless third.
    const QStringList fleets =
        QString::fromUtf8(KELVARION_LAB_FLEET_FILES).split(u'|', Qt::SkipEmptyParts);
    for (const QString &fleet : fleets) {
        QFile file(fleet);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fleet));
        const auto devices = QJsonDocument::fromJson(file.readAll())[u"devices"_s].toArray();
        for (const auto &device : devices)
            expected << device[u"serialNumber"_s].toString();
    }
    // The devices may answer in any order, so both sides are sorted before they are compared. They
    // stay lists, not sets: a device shown twice fails the test.
    expected.sort();

    Application kelvarion;
    AppRoot &root = kelvarion.root();
    AppWindow &window = root.window();
    window.resize(1280, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The scan starts by itself once the key store has opened; the button
    // turns while it runs.
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::loading, 10000);
    QVERIFY(root.keyStore().hasOpened());
    QVERIFY(root.mainScreen().refreshButton()->isBusy());

    // QTRY keeps the event loop running while it polls, so the answers are handled during the
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, 20000);
    QVERIFY(!root.mainScreen().refreshButton()->isBusy());

    QListView *list = root.mainScreen().deviceList()->listView();
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    shown.sort();
    QCOMPARE(shown, expected);
}

void TestGuiLab::sortedWhileScanningAndExported()
{
    Application kelvarion;
    AppRoot &root = kelvarion.root();
    AppWindow &window = root.window();
    window.resize(1280, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Chosen while the first answers come in: every later delivery is
    // merged into the order.
    root.mainScreen().orderAction(DeviceOrder::ipAddress)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, 20000);

    // The expectation is the same devices sorted afresh in one go. The test thus shows that
    // merging deliveries ends in the order sortDevices gives; it does not test the rule of that
    // order.
    const DeviceList all = root.deviceListController().state().devices;
    QVERIFY(all.size() > 2);
    QListView *list = root.mainScreen().deviceList()->listView();
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    QStringList expected;
    for (const auto &device : sortDevices(all, DeviceOrder::ipAddress))
        expected << device->serialNumber;
    QCOMPARE(shown, expected);

    const QString path = QDir(m_config.path()).filePath(u"fleet.json"_s);
    // Takes the place of the file dialog and answers at once with a fixed path and filter, so the
    // export runs without a user.
    root.setExportFilePicker([path](QWidget *, const MessageCatalogue &)
                                 -> QCoro::Task<std::optional<ExportChoice>> {
        co_return ExportChoice{path, u"JSON files (*.json)"_s};
    });
    root.mainScreen().exportAction()->trigger();
    // The banner marks the end of the export, so the file is opened after it. Its count says
    // nothing about success; the file's content has to prove that.
    QTRY_COMPARE(window.banners()->queued().size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList exported;
    // The export is a bare JSON array, unlike the fleet files with their "devices" object. It is
    // compared unsorted, as its order is what is being tested.
    for (const QJsonValue &device : QJsonDocument::fromJson(file.readAll()).array())
        exported << device[u"serialNumber"_s].toString();
    QCOMPARE(exported, expected);
}

// Written out instead of using QTEST_MAIN, since enterLab has to run before the QApplication is
// constructed.
int main(int argc, char *argv[])
{
    LabTest::enterLab(argv);
    QApplication app(argc, argv);
    TestGuiLab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_lab.moc"
