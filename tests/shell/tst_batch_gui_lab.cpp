// Work on several devices at once from the window, in the lab: the list's
// multiple selection and its action bar, one progress page with each
// device's outcome, and the question when the window is closed during the
// work.
#include "labtest.h"

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "batchbar.h"
#include "batchpanel.h"
#include "devicelistcontroller.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "firmwareuploadcontroller.h"
#include "mainscreen.h"
#include "messagecatalogue.h"
#include "overlaydialog.h"
#include "session.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// An upper bound and not a fixed wait: the polling macros go on as soon as the condition holds, so
// a generous limit costs time only when a test fails.
constexpr int kScanLimitMs = 20000;
// Entering the bootloader, the blocks and the restart of three devices.
constexpr int kBatchLimitMs = 60000;

// Finds a button by the object names of its dialog and itself, and returns null while either does
// not exist. Callers can therefore poll it until the dialog has opened.
QPushButton *dialogButton(QWidget *window, const char *dialogName, const char *buttonName)
{
    auto *dialog = window->findChild<OverlayDialog *>(QString::fromLatin1(dialogName));
    return dialog ? dialog->findChild<QPushButton *>(QString::fromLatin1(buttonName)) : nullptr;
}
} // namespace

// Works the real application against three lab devices, from picking tiles in the list to the
// outcome on the progress page. init() starts a fresh Application for each case and goes on only
// when all three devices are listed. The cases then select by mouse or keyboard, press a button of
// the batch bar and wait for the session's batch to end before they read the panel. The devices
// outlive the cases, so restarts and new firmware from one are still felt in the next, and the
// order of the slots matters.
class TestBatchGuiLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void selectionFromMouseAndKeyboard();
    void restartOfTheSelectedDevices();
    void firmwareOfTheSelectedDevices();
    void closingDuringTheWorkAsksFirst();

private:
    void select(const QStringList &serials);
    BatchPanel *waitForPanel();

    // Lives as long as the test object, so the Applications built one after another share this
    // configuration directory, which is removed at the end.
    QTemporaryDir m_config;
    std::unique_ptr<Application> m_app;
};

void TestBatchGuiLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_config.isValid());
    // Set before init() builds the first Application, so that none starts on the user's own
    // settings.
    LabTest::useOwnConfiguration(m_config.path());
}

void TestBatchGuiLab::init()
{
    m_app = std::make_unique<Application>();
    AppRoot &root = m_app->root();
    root.chooseLanguage({u"en-GB"_s});
    root.deviceListController().setScanInactivity(std::chrono::milliseconds(600));
    // Answers in place of the file dialog, which no test could operate. It has to be set before a
    // firmware button is pressed.
    root.firmwareUploadController().setFilePicker([]() -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral(KELVARION_FIRMWARE_FILE);
    });
    AppWindow &window = root.window();
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, kScanLimitMs);
    // Devices a case before restarted answer again once they are up.
    for (int scan = 0; scan < 20 && root.mainScreen().deviceList()->model()->rowCount() < 3;
         ++scan) {
        QTest::qWait(300);
        root.deviceListController().scanRequested();
        QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                                  DeviceListStatus::upToDate, kScanLimitMs);
    }
    QCOMPARE(root.mainScreen().deviceList()->model()->rowCount(), 3);
}

void TestBatchGuiLab::cleanup()
{
    // A case that failed halfway may leave the batch at work. It is stopped and waited for before
    // the application is destroyed, so that the next case does not meet devices still being
    // written.
    if (m_app && m_app->root().session().batch().isRunning()) {
        m_app->root().session().batch().stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->root().session().batch().isRunning(), kBatchLimitMs);
    }
    m_app.reset();
}

// Ctrl-clicks on the tiles' text, away from their buttons, as a user picks
// devices out of a long list.
void TestBatchGuiLab::select(const QStringList &serials)
{
    QListView *list = m_app->root().mainScreen().deviceList()->listView();
    DeviceListModel &model = *m_app->root().mainScreen().deviceList()->model();
    // Ctrl-click toggles a tile. Without clearing first, a device already selected would be
    // dropped by the click meant to pick it.
    list->clearSelection();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!serials.contains(model.device(row)->serialNumber))
            continue;
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list around it.
        const QRect rect = list->visualRect(model.index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          rect.center());
    }
}

BatchPanel *TestBatchGuiLab::waitForPanel()
{
    AppWindow &window = m_app->root().window();
    // Waits up to five seconds and returns null if no batch page came up, which callers check. The
    // QTRY macros cannot be used here, as they leave the function with a bare return and this one
    // returns a value.
    if (!QTest::qWaitFor([&window] { return qobject_cast<BatchPanel *>(window.currentPage()); },
                         5000))
        return nullptr;
    return qobject_cast<BatchPanel *>(window.currentPage());
}

void TestBatchGuiLab::selectionFromMouseAndKeyboard()
{
    MainScreen &screen = m_app->root().mainScreen();
    QListView *list = screen.deviceList()->listView();
    BatchBar *bar = screen.batchBar();
    QVERIFY(!bar->isVisible());

    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // The bar is there for several devices only: it shows with three and with two selected, and is
    // gone with one.
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->count(), 3);
    QCOMPARE(bar->findChild<QLabel *>(u"batchCount"_s)->text(), u"3 devices selected"_s);

    // A plain click picks one device again: the bar goes.
    const QRect first = list->visualRect(screen.deviceList()->model()->index(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_VERIFY(!bar->isVisible());
    // Extends the selection from the row just clicked to the one below it, which makes two. The
    // plain click before it set the starting row.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->count(), 2);
    QCOMPARE(screen.deviceList()->selectedDevices().size(), 2);

    select({u"WIN-000921"_s, u"WIN-000923"_s});
    QStringList picked;
    for (const DevicePtr &device : screen.deviceList()->selectedDevices())
        picked << device->serialNumber;
    QCOMPARE(picked, (QStringList{u"WIN-000921"_s, u"WIN-000923"_s}));
}

void TestBatchGuiLab::restartOfTheSelectedDevices()
{
    AppRoot &root = m_app->root();
    select({u"WIN-000921"_s, u"WIN-000922"_s});
    QTest::mouseClick(root.mainScreen().batchBar()->restartButton(), Qt::LeftButton);
    QPushButton *confirm = nullptr;
    // The assignment inside the condition is intended: each poll looks the button up again, and
    // the pointer is kept once the dialog is there.
    QTRY_VERIFY((confirm = dialogButton(&root.window(), "batchRestartConfirmDialog", "okButton")));
    QVERIFY(!root.session().batch().isRunning()); // nothing before the answer
    QTest::mouseClick(confirm, Qt::LeftButton);

    BatchPanel *panel = waitForPanel();
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(!root.session().batch().isRunning(), kBatchLimitMs);
    const MessageCatalogue &texts = root.catalogue();
    QCOMPARE(panel->statusOf(u"WIN-000921"_s), texts.batchRestarted());
    QCOMPARE(panel->statusOf(u"WIN-000922"_s), texts.batchRestarted());
    // Both devices count as restarted and the other two figures are 0, in agreement with the two
    // status texts above.
    QCOMPARE(panel->summary()->text(), texts.batchSummary(2, 0, 0));
    QVERIFY(!panel->stopButton()->isVisible());
    // Back to the list once it is done, without a question.
    root.window().goBack();
    QCOMPARE(root.window().currentPage(), &root.mainScreen());
}

void TestBatchGuiLab::firmwareOfTheSelectedDevices()
{
    AppRoot &root = m_app->root();
    select({u"WIN-000921"_s, u"WIN-000922"_s});
    QTest::mouseClick(root.mainScreen().batchBar()->firmwareButton(), Qt::LeftButton);
    BatchPanel *panel = waitForPanel();
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(!root.session().batch().isRunning(), kBatchLimitMs);
    const MessageCatalogue &texts = root.catalogue();
    for (const QString &serial : {u"WIN-000921"_s, u"WIN-000922"_s})
        QCOMPARE(panel->statusOf(serial), texts.batchUpdatedTo(u"2.1.0"_s));
    // The list's records carry the version the devices came back with.
    DeviceListModel &model = *root.mainScreen().deviceList()->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const DevicePtr device = model.device(row);
        // Only the two selected devices may have changed; the third keeps 2.0.0. This needs the
        // case to run before closingDuringTheWorkAsksFirst(), which sends firmware to WIN-000923
        // as well.
        QCOMPARE(device->version,
                 device->serialNumber == u"WIN-000923"_s ? u"2.0.0"_s : u"2.1.0"_s);
    }
}

void TestBatchGuiLab::closingDuringTheWorkAsksFirst()
{
    AppRoot &root = m_app->root();
    AppWindow &window = root.window();
    // The slow device's blocks keep the batch running while the window is
    // asked to close.
    select({u"WIN-000922"_s, u"WIN-000923"_s});
    QTest::mouseClick(root.mainScreen().batchBar()->firmwareButton(), Qt::LeftButton);
    QVERIFY(waitForPanel());
    // An open panel does not yet mean that a device is being worked on. Waiting for a running item
    // makes sure the window is closed in the middle of the work.
    QTRY_VERIFY_WITH_TIMEOUT(root.session().batch().state().count(BatchItemStatus::running) > 0,
                             kBatchLimitMs);

    // close() returns false when the window refuses. It has to stay open until the question is
    // answered.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QPushButton *stay = nullptr;
    QTRY_VERIFY((stay = dialogButton(&window, "closeDuringWorkDialog", "cancelButton")));
    QTest::mouseClick(stay, Qt::LeftButton);
    // The first dialog must be gone before the window is closed again, or the search by name below
    // could find the old one.
    QTRY_VERIFY(!window.findChild<OverlayDialog *>(u"closeDuringWorkDialog"_s));
    QVERIFY(root.session().batch().isRunning());
    QVERIFY(window.isVisible());

    QVERIFY(!window.close());
    QPushButton *closeAnyway = nullptr;
    QTRY_VERIFY((closeAnyway = dialogButton(&window, "closeDuringWorkDialog", "closeAnywayButton")));
    QTest::mouseClick(closeAnyway, Qt::LeftButton);
    // It closes once the requests in flight have ended, not in their midst.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kBatchLimitMs);
    QVERIFY(!root.session().batch().isRunning());
}

int main(int argc, char *argv[])
{
    // Runs before the QApplication is created, which is why this file has a main() of its own in
    // place of QTEST_MAIN.
    LabTest::enterLab(argv);
    QApplication app(argc, argv);
    TestBatchGuiLab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_batch_gui_lab.moc"
