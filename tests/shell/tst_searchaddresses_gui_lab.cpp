// The window against devices one router away, which only search addresses
// find: a first scan that finds nothing says so and what to try, and the
// addresses typed into "Search addresses…" are scanned as soon as OK is
// pressed, without a refresh.
#include "labtest.h"
#include "shelltest.h"

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "devicelistcontroller.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "mainscreen.h"
#include "searchaddressesdialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestSearchAddressesGuiLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addressesAreScannedOnOk();

private:
    QTemporaryDir m_config;
};

void TestSearchAddressesGuiLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_config.isValid());
    LabTest::useOwnConfiguration(m_config.path());
}

void TestSearchAddressesGuiLab::addressesAreScannedOnOk()
{
    Application kelvarion;
    AppRoot &root = kelvarion.root();
    root.chooseLanguage({u"en"_s});
    AppWindow &window = root.window();
    window.resize(1280, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Nothing answers the broadcasts: the empty list says so.
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, 20000);
    DeviceListView *list = root.mainScreen().deviceList();
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->emptyState()->isVisible());
    QCOMPARE(list->emptyTitle()->text(), u"No devices found"_s);
    QVERIFY(list->emptyHint()->text().contains(u"Search addresses"_s));

    chooseFromMenu(&window, root.mainScreen().searchAddressesAction());
    const auto dialogs = openDialogs(&window);
    QCOMPARE(dialogs.size(), 1);
    auto *dialog = qobject_cast<SearchAddressesDialog *>(dialogs.first());
    QVERIFY(dialog);
    QTest::keyClicks(dialog->editor(), u"198.19.130.11"_s);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    // The scan starts at once, and finds the hub behind the router.
    QCOMPARE(root.deviceListController().state().status, DeviceListStatus::loading);
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, 20000);
    QCOMPARE(shownSerials(list->listView()), QStringList{u"HUB3-030101"_s});
    QVERIFY(!list->emptyState()->isVisible());
}

int main(int argc, char *argv[])
{
    LabTest::enterLab(argv);
    QApplication app(argc, argv);
    TestSearchAddressesGuiLab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_searchaddresses_gui_lab.moc"
