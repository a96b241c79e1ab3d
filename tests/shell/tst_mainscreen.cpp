// The main screen against a stand-in device list controller: first scan,
// refresh button, filter rules, the rows and the reset of stored keys.
#include "shelltest.h"
#include "widgetclick.h"

#include "appwindow.h"
#include "deviceinfodialog.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "floatingbutton.h"
#include "licenseregistry.h"
#include "mainscreen.h"
#include "messagecatalogue.h"
#include "resetkeysdialog.h"
#include "theme.h"
#include "toolkittexts.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

class TestMainScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstScanWhenFirstShown();
    void refreshButtonFollowsStatus_data();
    void refreshButtonFollowsStatus();
    void filterSurvivesRefreshAndIsAppliedOncePerList();
    void scanListsOfOneTurnAreAnsweredOnce();
    void clearButtonListsEverythingAgain();
    void emptyListSaysWhyAndWhatToTry_data();
    void emptyListSaysWhyAndWhatToTry();
    void serialNumberEmphasis_data();
    void serialNumberEmphasis();
    void subtitleAndHeaderTile();
    void rowButtons();
    void refreshButtonLeavesTheRowsFree();
    void addressConflictsMarkedAcrossTheFilter();
    void conflictSignExplainsItself_data();
    void conflictSignExplainsItself();
    void resetStoredKeys_data();
    void resetStoredKeys();
    void keyboardOnTheList_data();
    void keyboardOnTheList();
    void shortcuts_data();
    void shortcuts();
    void escapeGoesBackFromAPage();
    void iconButtonsAreNamed_data();
    void iconButtonsAreNamed();
    void silentDevicesGreyedWithoutSettings();
    void watchToggleShowsItsState();

private:
    // Shows the screen with the stand-in controller wired as the root wires
    // the real one.
    void showWired();

    // Lives as long as the test object and is shared by all rows. A row may load German into it,
    // which is why init loads English again.
    MessageCatalogue m_catalogue;
    LicenseRegistry m_licenses;
    // Owned by the test; the screen is a page inside it and goes with it, so cleanup has no delete
    // for m_screen.
    AppWindow *m_window = nullptr;
    MainScreen *m_screen = nullptr;
    FakeDeviceList *m_controller = nullptr;
};

// The catalogue is loaded before the screen is built, so the screen starts with English texts.
// Nothing is shown or connected yet: a test can still prepare the controller's state first.
void TestMainScreen::init()
{
    m_catalogue.load(u"en"_s);
    m_window = new AppWindow;
    // A fixed size keeps row and button positions the same from run to run; the tests that scroll
    // and click by coordinates rely on it.
    m_window->resize(800, 600);
    m_screen = new MainScreen(m_catalogue, Theme::defaultColors(), m_licenses);
    m_window->setHomePage(m_screen);
    m_controller = new FakeDeviceList;
}

// The window goes first, so the screen is gone before the controller that its signals are
// connected to.
void TestMainScreen::cleanup()
{
    delete m_window;
    delete m_controller;
}

void TestMainScreen::showWired()
{
    // The first state is handed over directly, as no signal has announced it. The connections are
    // made before the window is shown, because showing it can already ask for a scan:
    // emptyListSaysWhyAndWhatToTry counts on that request reaching the controller.
    m_screen->showState(m_controller->state);
    connect(m_controller, &FakeDeviceList::stateChanged, m_screen, &MainScreen::showState);
    connect(m_screen, &MainScreen::scanRequested, m_controller, &FakeDeviceList::scanRequested);
    connect(m_screen, &MainScreen::filterChanged, m_controller, &FakeDeviceList::filterChanged);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Active, as a user's window is: the keyboard tests need it.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// Does its own wiring instead of calling showWired, since it has to look at the screen between the
// first state and the first show.
void TestMainScreen::firstScanWhenFirstShown()
{
    QSignalSpy scans(m_screen, &MainScreen::scanRequested);
    m_screen->showState(DeviceListState{});
    QVERIFY2(scans.isEmpty(), "nothing may scan before the screen is shown");

    connect(m_screen, &MainScreen::scanRequested, m_controller, &FakeDeviceList::scanRequested);
    connect(m_controller, &FakeDeviceList::stateChanged, m_screen, &MainScreen::showState);
    m_window->show();
    QCOMPARE(scans.size(), 1);
    QVERIFY(m_screen->refreshButton()->isBusy());

    // Showing it again later is no new first build.
    m_window->hide();
    m_window->show();
    QCOMPARE(scans.size(), 1);
}

void TestMainScreen::refreshButtonFollowsStatus_data()
{
    QTest::addColumn<DeviceListStatus>("status");
    QTest::addColumn<bool>("busy");

    QTest::newRow("initial") << DeviceListStatus::initial << false;
    QTest::newRow("loading") << DeviceListStatus::loading << true;
    QTest::newRow("upToDate") << DeviceListStatus::upToDate << false;
}

// One flag, busy, decides everything expected here: a busy button is disabled, has no tooltip and
// lets a click pass without a request.
void TestMainScreen::refreshButtonFollowsStatus()
{
    QFETCH(DeviceListStatus, status);
    QFETCH(bool, busy);

    m_controller->state = listState({}, {}, {}, status);
    showWired();
    FloatingButton *refresh = m_screen->refreshButton();
    QCOMPARE(refresh->isBusy(), busy);
    QCOMPARE(refresh->isEnabled(), !busy);
    QCOMPARE(refresh->toolTip(), busy ? QString() : u"Refresh device list"_s);

    QTest::mouseClick(refresh, Qt::LeftButton);
    // The count runs from init, so the 1 of the idle rows also shows that opening the window with
    // such a state asked for no scan of its own.
    QCOMPARE(m_controller->scanRequests, busy ? 0 : 1);
}

// Follows one filter text through a whole scan: typed, kept while the scan runs, applied to the
// new list, and not applied again when the end of the scan brings that same list.
void TestMainScreen::filterSurvivesRefreshAndIsAppliedOncePerList()
{
    m_controller->state = listState({}, {}, {}, DeviceListStatus::upToDate);
    showWired();
    QListView *list = m_screen->deviceList()->listView();

    m_controller->deliver(
        {makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s), makeDevice(u"Orvu-Tile"_s, u"T-2"_s)},
        DeviceListStatus::upToDate);
    QCOMPARE(shownSerials(list), (QStringList{u"HUB-1"_s, u"T-2"_s}));

    QTest::keyClicks(m_screen->deviceList()->filterField()->lineEdit(), u"tile"_s);
    // The text arrives key by key, so the last recorded filter is compared and not the whole
    // record.
    QCOMPARE(m_controller->filters.last(), u"tile"_s);
    QCOMPARE(shownSerials(list), QStringList{u"T-2"_s});

    QTest::mouseClick(m_screen->refreshButton(), Qt::LeftButton);
    QCOMPARE(m_controller->scanRequests, 1);
    // Emptied so that the comparisons below see just the filters sent in answer to the new scan.
    m_controller->filters.clear();

    // The scan delivers a new list, unfiltered: the screen answers it once
    // with the text the field still shows.
    m_controller->deliver(
        {makeDevice(u"Orvu-Tile"_s, u"T-3"_s), makeDevice(u"Orvu-Hub2"_s, u"H-4"_s)});
    QCOMPARE(m_screen->deviceList()->filterField()->text(), u"tile"_s);
    // Polled, because a list delivered during a scan is answered in a later turn of the event loop
    // and not within deliver().
    QTRY_COMPARE(m_controller->filters, QStringList{u"tile"_s});
    QCOMPARE(shownSerials(list), QStringList{u"T-3"_s});

    // The scan's end repeats the same list: already answered.
    m_controller->deliver(m_controller->state.devices, DeviceListStatus::upToDate);
    // Compared without waiting: a list that comes with upToDate is answered at once, so a needless
    // second "tile" would already be in the record.
    QCOMPARE(m_controller->filters, QStringList{u"tile"_s});
    QCOMPARE(shownSerials(list), QStringList{u"T-3"_s});
}

// Filtering after each scan step would repeat the work for lists that are out of date a moment
// later. The test delivers three growing lists without returning to the event loop and expects one
// filter request for all of them.
void TestMainScreen::scanListsOfOneTurnAreAnsweredOnce()
{
    m_controller->state = listState({}, {}, {}, DeviceListStatus::upToDate);
    showWired();
    QTest::keyClicks(m_screen->deviceList()->filterField()->lineEdit(), u"tile"_s);
    m_controller->filters.clear();

    // Three scan steps within one turn of the event loop, as a burst of
    // answers brings them: only the newest list is filtered.
    DeviceList devices{makeDevice(u"Orvu-Tile"_s, u"T-1"_s)};
    m_controller->deliver(devices);
    devices.append(makeDevice(u"Orvu-Hub3"_s, u"H-2"_s));
    m_controller->deliver(devices);
    devices.append(makeDevice(u"Orvu-Tile"_s, u"T-3"_s));
    m_controller->deliver(devices);
    // Still within the same turn: an entry here would mean that a step was answered on its own.
    QVERIFY(m_controller->filters.isEmpty());

    QTRY_COMPARE(m_controller->filters, QStringList{u"tile"_s});
    QCOMPARE(shownSerials(m_screen->deviceList()->listView()),
             (QStringList{u"T-1"_s, u"T-3"_s}));
    // Gives a second, late answer the chance to arrive before the record is compared again.
    QCoreApplication::processEvents();
    QCOMPARE(m_controller->filters, QStringList{u"tile"_s});

    // The scan's end is answered at once, as is anything but a scan step.
    devices.append(makeDevice(u"Orvu-Tile"_s, u"T-4"_s));
    m_controller->deliver(devices, DeviceListStatus::upToDate);
    // The record now holds two entries: one for the three steps together, one for the end of the
    // scan. The second is there without any event processing.
    QCOMPARE(m_controller->filters, (QStringList{u"tile"_s, u"tile"_s}));
    QCOMPARE(shownSerials(m_screen->deviceList()->listView()),
             (QStringList{u"T-1"_s, u"T-3"_s, u"T-4"_s}));
}

// Clearing has to take the same way as typing: the field empties, the empty text reaches the
// controller as a filter, and the controller's new state brings the rows back.
void TestMainScreen::clearButtonListsEverythingAgain()
{
    m_controller->state = listState({}, {}, {}, DeviceListStatus::upToDate);
    showWired();
    m_controller->deliver(
        {makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s), makeDevice(u"Orvu-Tile"_s, u"T-2"_s)},
        DeviceListStatus::upToDate);
    FilterField *filter = m_screen->deviceList()->filterField();
    QTest::keyClicks(filter->lineEdit(), u"hub"_s);
    QCOMPARE(shownSerials(m_screen->deviceList()->listView()), QStringList{u"HUB-1"_s});

    QTest::mouseClick(filter->clearButton(), Qt::LeftButton);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(m_controller->filters.last(), QString());
    QCOMPARE(shownSerials(m_screen->deviceList()->listView()), (QStringList{u"HUB-1"_s, u"T-2"_s}));
}

void TestMainScreen::emptyListSaysWhyAndWhatToTry_data()
{
    QTest::addColumn<QString>("language");
    // The test takes this list apart by position: entries 0 and 1 are compared after an empty
    // scan, entries 2 and 3 after a filter without a match. The zz9 inside the texts has to stay
    // equal to what the test types.
    QTest::addColumn<QStringList>("said"); // nothing found, its hint, no match, its hint

    QTest::newRow("English")
        << u"en"_s
        << QStringList{u"No devices found"_s,
                       u"Check that the devices are switched on and connected to this "
                       "computer\u2019s network, then refresh the list (F5). Devices behind a "
                       "router are found through \u201CSearch addresses\u2026\u201D in the menu."_s,
                       u"No device matches \u201Czz9\u201D"_s,
                       u"The filter looks at serial numbers, types, versions and addresses. Clear "
                       "it to see every device."_s};
    QTest::newRow("German")
        << u"de"_s
        << QStringList{u"Keine Ger\u00e4te gefunden"_s,
                       u"Pr\u00fcfen Sie, ob die Ger\u00e4te eingeschaltet und mit dem Netzwerk "
                       "dieses Computers verbunden sind, und aktualisieren Sie dann die Liste (F5). "
                       "Ger\u00e4te hinter einem Router finden Sie \u00fcber "
                       "\u201ESuchadressen\u2026\u201C im Men\u00fc."_s,
                       u"Kein Ger\u00e4t passt zu \u201Ezz9\u201C"_s,
                       u"Der Filter sucht in Seriennummern, Typen, Versionen und Adressen. Leeren "
                       "Sie ihn, um alle Ger\u00e4te zu sehen."_s};
}

// Walks through the states of one empty list: scanning, scanned without result, scanning again,
// devices found, all of them filtered out, filter cleared. Just the two that need an explanation
// may show one.
void TestMainScreen::emptyListSaysWhyAndWhatToTry()
{
    QFETCH(QString, language);
    QFETCH(QStringList, said);

    m_catalogue.load(language);
    // The screen was built in init with English texts. Loading another language changes the
    // catalogue; this event is what makes the screen take its texts from it again.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_screen, &change);
    showWired();
    DeviceListView *view = m_screen->deviceList();
    // A hidden message counts as an empty list, so a single comparison covers both whether
    // something is said and what it says.
    const auto shown = [view] {
        return view->emptyState()->isVisible()
                   ? QStringList{view->emptyTitle()->text(), view->emptyHint()->text()}
                   : QStringList{};
    };

    // A running scan with nothing yet says nothing: the button turns.
    QCOMPARE(m_controller->scanRequests, 1);
    QCOMPARE(shown(), QStringList{});
    // The scan ended with nothing.
    m_controller->deliver({}, DeviceListStatus::upToDate);
    QCOMPARE(shown(), said.mid(0, 2));

    // A scan that found devices, and a filter that fits none of them.
    QTest::keyClick(view->listView(), Qt::Key_F5);
    QCOMPARE(shown(), QStringList{});
    const DeviceList devices{makeDevice(u"Orvu-Tile"_s, u"T-1"_s)};
    m_controller->deliver(devices, DeviceListStatus::upToDate);
    QCOMPARE(shown(), QStringList{});
    QTest::keyClicks(view->filterField()->lineEdit(), u"zz9"_s);
    QCOMPARE(shown(), said.mid(2, 2));

    // The clear button brings the rows back.
    QTest::mouseClick(view->filterField()->clearButton(), Qt::LeftButton);
    QCOMPARE(shown(), QStringList{});
    QCOMPARE(shownSerials(view->listView()), QStringList{u"T-1"_s});
}

// The rows sit on both sides of the limit: 23 characters are bold as a whole, 24 are split into 20
// plain and 4 bold, and 30 into 26 and 4. Short and empty serial numbers have no plain part.
void TestMainScreen::serialNumberEmphasis_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("bold");

    QTest::newRow("23 characters: bold throughout")
        << u"ABCDEFGHIJKLMNOPQRS1234"_s << QString() << u"ABCDEFGHIJKLMNOPQRS1234"_s;
    QTest::newRow("24 characters: last four bold")
        << u"ABCDEFGHIJKLMNOPQRST1234"_s << u"ABCDEFGHIJKLMNOPQRST"_s << u"1234"_s;
    QTest::newRow("30 characters")
        << u"0123456789ABCDEFGHIJKLMNOPWXYZ"_s << u"0123456789ABCDEFGHIJKLMNOP"_s << u"WXYZ"_s;
    QTest::newRow("short") << u"T-2"_s << QString() << u"T-2"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestMainScreen::serialNumberEmphasis()
{
    QFETCH(QString, serial);
    QFETCH(QString, plain);
    QFETCH(QString, bold);
    // Both parts are compared together, so a character lost or doubled at the split fails as well.
    QCOMPARE(serialEmphasis(serial), (SerialEmphasis{plain, bold}));
}

// The same tile serves as a list row and as the header of a page; the flag true asks for the
// header form, both in the tile and in its geometry.
void TestMainScreen::subtitleAndHeaderTile()
{
    const DevicePtr device = makeDevice(u"Orvu-Bridge"_s, u"BR-7"_s, u"3.1.4"_s, u"198.18.0.13"_s);
    QCOMPARE(deviceTileSubtitle(*device), u"Orvu-Bridge • 3.1.4 • 198.18.0.13"_s);

    // The device pages' header: information button, no settings button.
    DeviceTile header(device, true);
    header.resize(400, DeviceTilePainter::kRowHeight);
    QSignalSpy info(&header, &DeviceTile::infoClicked);
    QSignalSpy settings(&header, &DeviceTile::settingsClicked);
    const auto geometry = DeviceTilePainter::geometry(header.rect(), true);
    QVERIFY(geometry.settings.isEmpty());
    QTest::mouseClick(&header, Qt::LeftButton, {}, geometry.info.center());
    // The second click goes near the right edge, at x 380 of 400. It may count neither as settings
    // nor as a second click on the information button, hence exactly one info signal below.
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(header.width() - 20, 36));
    QCOMPARE(info.size(), 1);
    QVERIFY(settings.isEmpty());
}

void TestMainScreen::addressConflictsMarkedAcrossTheFilter()
{
    const DevicePtr hub = makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s, u"2.0"_s, u"198.18.0.40"_s);
    const DevicePtr tile = makeDevice(u"Orvu-Tile"_s, u"T-2"_s, u"1.1"_s, u"198.18.0.40"_s);
    const DevicePtr alone = makeDevice(u"Orvu-Tile"_s, u"T-3"_s, u"1.1"_s, u"198.18.0.41"_s);
    m_controller->state =
        listState({hub, tile, alone}, {hub, tile, alone}, {}, DeviceListStatus::upToDate);
    showWired();
    const DeviceListModel *model = m_screen->deviceList()->model();
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(!model->data(model->index(2), Qt::ToolTipRole).isValid());
    // The tile is filtered out; the hub still clashes with it.
    QTest::keyClicks(m_screen->deviceList()->filterField()->lineEdit(), u"hub"_s);
    QCOMPARE(model->rowCount(), 1);
    // The text names a device that has no row at the moment, so it cannot have been worked out
    // from the filtered rows.
    QCOMPARE(model->data(model->index(0), Qt::ToolTipRole).toString(),
             u"IP address also used by T-2"_s);
    // inConflict takes a device instead of a row, which is why it can be asked about the tile that
    // is filtered out.
    QVERIFY(model->inConflict(*hub) && model->inConflict(*tile));
    QVERIFY(!model->inConflict(*alone));

    // The tile's report moves it away: the mark goes with the next state.
    tile->networkAddress = NetworkAddress{*Ipv4Address::fromString(u"198.18.0.42"), {}, {}, {}, {}};
    m_controller->deliver({hub, tile, alone}, DeviceListStatus::upToDate);
    QVERIFY(!model->inConflict(*hub));
}

void TestMainScreen::conflictSignExplainsItself_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("explained");
    QTest::newRow("English") << u"en"_s << u"IP address also used by T-2, T-3"_s;
    QTest::newRow("German") << u"de"_s << u"IP-Adresse wird auch von T-2, T-3 verwendet"_s;
}

// Three devices share one address, so the text for the first has to name both others, in list
// order. The fourth has an address of its own and serves as the counter-check.
void TestMainScreen::conflictSignExplainsItself()
{
    QFETCH(QString, language);
    QFETCH(QString, explained);

    m_catalogue.load(language);
    const DevicePtr hub = makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s, u"2.0"_s, u"198.18.0.40"_s);
    const DevicePtr tile = makeDevice(u"Orvu-Tile"_s, u"T-2"_s, u"1.1"_s, u"198.18.0.40"_s);
    const DevicePtr other = makeDevice(u"Orvu-Tile"_s, u"T-3"_s, u"1.1"_s, u"198.18.0.40"_s);
    const DevicePtr alone = makeDevice(u"Orvu-Tile"_s, u"T-4"_s, u"1.1"_s, u"198.18.0.41"_s);
    const DeviceList all{hub, tile, other, alone};
    m_controller->state = listState(all, all, {}, DeviceListStatus::upToDate);
    showWired();
    QListView *list = m_screen->deviceList()->listView();

    // Where the mouse rests decides what the tooltip says.
    const auto tooltipAt = [list](int row, auto spot) -> QString {
        // QToolTip hides with a short delay. Without the wait, the tooltip of the previous call
        // could still be visible and be taken for the answer to this one.
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        const auto geometry =
            DeviceTilePainter::geometry(list->visualRect(list->model()->index(row, 0)), false);
        const QPoint at = spot(geometry);
        QTest::mouseMove(list->viewport(), at);
        // The help event is sent directly, so the test need not rest the mouse until Qt would send
        // one itself.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const auto onSign = [](const DeviceTilePainter::Geometry &g) { return g.conflictSign.center(); };
    const auto onText = [](const DeviceTilePainter::Geometry &g) { return g.text.center(); };
    QCOMPARE(tooltipAt(0, onSign), explained);
    QCOMPARE(tooltipAt(0, onText), QString());
    // No sign, no tooltip where it would be.
    QCOMPARE(tooltipAt(3, onSign), QString());

    // A screen reader reads the same beside the row's subtitle.
    const QAbstractItemModel *model = list->model();
    QCOMPARE(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
             explained + u", Orvu-Hub3 \u2022 2.0 \u2022 198.18.0.40"_s);
    QCOMPARE(model->index(3, 0).data(Qt::AccessibleDescriptionRole).toString(),
             u"Orvu-Tile \u2022 1.1 \u2022 198.18.0.41"_s);
    QToolTip::hideText();
}

// One device has every network value set, the other none. Between them they show that the dialog
// leaves unknown values blank but keeps their fields.
void TestMainScreen::rowButtons()
{
    const DevicePtr withAddress = makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s, u"2.0"_s);
    withAddress->networkAddress = NetworkAddress{
        *Ipv4Address::fromString(u"198.18.0.11"), *Ipv4Address::fromString(u"198.18.0.1"),
        *Ipv4Address::fromString(u"255.255.0.0"), *Ipv4Address::fromString(u"198.18.0.1"),
        *Ipv4Address::fromString(u"0.0.0.0")};
    withAddress->networkInterface = NetworkInterfaceInfo{u"lab0"_s, 2, std::nullopt};
    const DevicePtr unread = makeDevice(u"Orvu-Tile"_s, u"T-2"_s, u"1.1"_s);
    m_controller->state =
        listState({withAddress, unread}, {withAddress, unread}, {}, DeviceListStatus::upToDate);
    showWired();
    QListView *list = m_screen->deviceList()->listView();

    // Both signals write into one list, so the comparison covers their order too: one click on the
    // settings button asks for the configuration first and for the settings page second.
    QStringList events;
    connect(m_screen, &MainScreen::configurationRequested, this,
            [&](const DevicePtr &d) { events << u"configuration "_s + d->serialNumber; });
    connect(m_screen, &MainScreen::deviceSettingsRequested, this,
            [&](const DevicePtr &d) { events << u"settings "_s + d->serialNumber; });
    clickTileButton(list, 1, TileButton::settings);
    QCOMPARE(events, (QStringList{u"configuration T-2"_s, u"settings T-2"_s}));

    // The row itself does nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QCOMPARE(events.size(), 2);
    QVERIFY(openDialogs(m_window).isEmpty());

    // Opens the information dialog of a row, reads its fields and closes it again, so that the
    // next call finds no dialog left over. If no dialog opened, the result is an empty list and
    // the comparison fails.
    const auto valuesOf = [this](int row) {
        clickTileButton(m_screen->deviceList()->listView(), row, TileButton::info);
        const auto dialogs = openDialogs(m_window);
        auto *info = dialogs.isEmpty() ? nullptr : qobject_cast<DeviceInfoDialog *>(dialogs.last());
        QStringList values;
        if (!info)
            return values;
        for (QLineEdit *field : info->fields()) {
            values << field->text();
            // An extra entry after a field that can be edited makes the list differ from the
            // expected one, so the same comparison also proves that all fields are read-only.
            if (!field->isReadOnly())
                values << u"(editable)"_s;
        }
        info->reject();
        return values;
    };
    QCOMPARE(valuesOf(0),
             (QStringList{u"HUB-1"_s, u"Orvu-Hub3"_s, u"2.0"_s, u"198.18.0.11"_s, u"255.255.0.0"_s,
                          u"198.18.0.1"_s, u"198.18.0.1"_s, u"0.0.0.0"_s, u"lab0"_s}));
    // Three known values and six blank ones: the same nine fields as for the device above.
    QCOMPARE(valuesOf(1),
             (QStringList{u"T-2"_s, u"Orvu-Tile"_s, u"1.1"_s, {}, {}, {}, {}, {}, {}}));
}

// The refresh button floats over the list, so the list has to leave room for it at its end.
// Otherwise the buttons of the last row could not be clicked without starting a scan.
void TestMainScreen::refreshButtonLeavesTheRowsFree()
{
    DeviceList devices;
    for (int i = 0; i < 12; ++i)
        devices << makeDevice(u"Orvu-Tile"_s, u"T-%1"_s.arg(i));
    m_controller->state = listState(devices, devices, {}, DeviceListStatus::upToDate);
    showWired();
    QSignalSpy scans(m_screen, &MainScreen::scanRequested);
    QSignalSpy settings(m_screen, &MainScreen::deviceSettingsRequested);
    QListView *list = m_screen->deviceList()->listView();
    const QRect button = m_screen->refreshButton()->geometry();
    // Worked out anew at every call, since the rectangle changes with scrolling. It is mapped to
    // the screen's coordinates so that it can be compared with the button's geometry.
    const auto lastRow = [&] {
        const QRect row = list->visualRect(list->model()->index(devices.size() - 1, 0));
        return QRect(list->viewport()->mapTo(m_screen, row.topLeft()), row.size());
    };

    // Scrolled to the end with the wheel, the last row lies above the button.
    for (int turn = 0; turn < 40; ++turn) {
        const QPointF at = list->viewport()->rect().center();
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
    }
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    QVERIFY2(lastRow().bottom() < button.top(), "the button lies over the last row");
    const auto geometry = DeviceTilePainter::geometry(
        list->visualRect(list->model()->index(devices.size() - 1, 0)), false);
    // The click lands where it was aimed: the list does not jump to its top
    // as it takes the focus.
    clickWhereShown(list->viewport(), geometry.settings.center());
    QCOMPARE(settings.size(), 1);
    // The settings must be those of the last device, T-11, and no scan may have been asked for:
    // together this shows that the click reached the row and not the floating button.
    QCOMPARE(settings.first().first().value<DevicePtr>(), devices.last());
    QVERIFY(scans.isEmpty());

    // From the keyboard, the row taken into view stops above it too.
    list->setFocus(Qt::TabFocusReason);
    // Back to the top first, so that End really has to scroll the last row into view instead of
    // finding it there after the wheel.
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), devices.size() - 1);
    QVERIFY2(lastRow().bottom() < button.top(), "the button lies over the selected row");
}

// The answer is either the text of a button in the dialog or "outside", which the test turns into
// a click beside the dialog. Just OK may reset anything.
void TestMainScreen::resetStoredKeys_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("reset");

    QTest::newRow("OK") << u"OK"_s << true;
    QTest::newRow("CANCEL") << u"CANCEL"_s << false;
    QTest::newRow("click outside") << u"outside"_s << false;
}

// Of the two devices with keys, the filter hides one. Both have to lose their key on OK, which
// shows that the reset covers all devices and not just the visible rows.
void TestMainScreen::resetStoredKeys()
{
    QFETCH(QString, answer);
    QFETCH(bool, reset);

    const DevicePtr shown = makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s);
    const DevicePtr hidden = makeDevice(u"Orvu-Tile"_s, u"T-2"_s);
    for (const auto &device : {shown, hidden}) {
        // Which key it is does not matter here; the test looks at whether the device still has
        // one.
        device->aesKey = QByteArray(16, '\x11');
        device->keyVerified = true;
        device->keyStored = true;
    }
    m_controller->state = listState({shown, hidden}, {}, {}, DeviceListStatus::upToDate);
    showWired();
    QTest::keyClicks(m_screen->deviceList()->filterField()->lineEdit(), u"hub"_s);
    QCOMPARE(shownSerials(m_screen->deviceList()->listView()), QStringList{u"HUB-1"_s});
    QSignalSpy clear(m_screen, &MainScreen::clearStoredKeysRequested);

    m_screen->resetKeysAction()->trigger();
    const auto dialogs = openDialogs(m_window);
    QCOMPARE(dialogs.size(), 1);
    auto *dialog = qobject_cast<ResetKeysDialog *>(dialogs.first());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), u"Reset stored keys?"_s);
    if (answer == u"outside") {
        clickOnBarrier(dialog);
    } else {
        const auto buttons = dialog->findChildren<QPushButton *>();
        // Found by its label, so the test depends on the English texts that init loads.
        auto it = std::find_if(buttons.begin(), buttons.end(),
                               [&](QPushButton *b) { return b->text() == answer; });
        QVERIFY(it != buttons.end());
        QTest::mouseClick(*it, Qt::LeftButton);
    }
    QVERIFY(openDialogs(m_window).isEmpty());

    // The screen drops the keys held in the devices and asks once, by signal, for the stored ones
    // to be cleared. It leaves keyStored as it was, which is why that flag is expected to be true
    // after every answer.
    QCOMPARE(clear.size(), reset ? 1 : 0);
    for (const auto &device : {shown, hidden}) {
        QCOMPARE(device->aesKey.has_value(), !reset);
        QCOMPARE(device->keyVerified, !reset);
        QVERIFY(device->keyStored);
    }
    // The list and its filter are left alone.
    QCOMPARE(shownSerials(m_screen->deviceList()->listView()), QStringList{u"HUB-1"_s});
}

void TestMainScreen::keyboardOnTheList_data()
{
    // The keys are pressed once the list has the focus and its first row, A-1, is selected. Down,
    // Down, Up then goes over rows 1 and 2 back to row 1, so Space opens the information of B-2.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("settingsFor"); // empty: none opened
    QTest::addColumn<QString>("infoFor");

    const int down = Qt::Key_Down;
    QTest::newRow("Enter on the first row") << QList<int>{Qt::Key_Return} << u"A-1"_s << QString();
    QTest::newRow("Down, Enter") << QList<int>{down, Qt::Key_Enter} << u"B-2"_s << QString();
    QTest::newRow("Down, Down, Up, Space")
        << QList<int>{down, down, Qt::Key_Up, Qt::Key_Space} << QString() << u"B-2"_s;
    QTest::newRow("Down, I") << QList<int>{down, Qt::Key_I} << QString() << u"B-2"_s;
}

// Starts from the filter field, as a user does after opening the window, and reaches settings or
// information without the mouse. In each row one of the two expected texts is empty, and nothing
// may open for that one.
void TestMainScreen::keyboardOnTheList()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, settingsFor);
    QFETCH(QString, infoFor);

    const DeviceList devices{makeDevice(u"Orvu-Tile"_s, u"A-1"_s),
                             makeDevice(u"Orvu-Tile"_s, u"B-2"_s),
                             makeDevice(u"Orvu-Tile"_s, u"C-3"_s)};
    m_controller->state = listState(devices, devices, {}, DeviceListStatus::upToDate);
    showWired();
    QSignalSpy settings(m_screen, &MainScreen::deviceSettingsRequested);

    // The window opens with the keyboard in the filter; Down goes to the
    // list and shows the first row selected.
    QLineEdit *filter = m_screen->deviceList()->filterField()->lineEdit();
    QCOMPARE(m_window->focusWidget(), filter);
    QTest::keyClick(filter, Qt::Key_Down);
    QListView *list = m_screen->deviceList()->listView();
    QCOMPARE(m_window->focusWidget(), list);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->currentIndex().row(), 0);

    // The focus is looked up anew for every key, so a key goes to whichever widget has the
    // keyboard by then.
    for (int key : std::as_const(keys))
        QTest::keyClick(m_window->focusWidget(), Qt::Key(key));

    QCOMPARE(settings.size(), settingsFor.isEmpty() ? 0 : 1);
    if (!settingsFor.isEmpty())
        QCOMPARE(settings.first().first().value<DevicePtr>()->serialNumber, settingsFor);
    const auto dialogs = openDialogs(m_window);
    QCOMPARE(dialogs.size(), infoFor.isEmpty() ? 0 : 1);
    if (!infoFor.isEmpty()) {
        auto *info = qobject_cast<DeviceInfoDialog *>(dialogs.first());
        QVERIFY(info);
        QCOMPARE(info->fields().first()->text(), infoFor);
        // Escape closes it and the list has the keyboard again.
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Escape);
        QVERIFY(openDialogs(m_window).isEmpty());
        // Polled, as the focus may return to the list a little after the dialog has closed.
        QTRY_COMPARE(m_window->focusWidget(), list);
    }
}

void TestMainScreen::shortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("scans");
    QTest::addColumn<bool>("focusesFilter");

    QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << true << false;
    QTest::newRow("Ctrl+R") << QKeySequence(Qt::CTRL | Qt::Key_R) << true << false;
    QTest::newRow("Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F) << false << true;
    QTest::newRow("slash") << QKeySequence(Qt::Key_Slash) << false << true;
}

// The list has the focus at first, not the filter: there a slash would be typed as text, and a
// filter already focused could not show that the shortcut moved the focus.
void TestMainScreen::shortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, scans);
    QFETCH(bool, focusesFilter);

    const DeviceList devices{makeDevice(u"Orvu-Tile"_s, u"A-1"_s)};
    m_controller->state = listState(devices, devices, {}, DeviceListStatus::upToDate);
    showWired();
    QListView *list = m_screen->deviceList()->listView();
    list->setFocus();
    // Taken after showing the window, so that the differences below count just the requests made
    // by the shortcuts.
    const int scansBefore = m_controller->scanRequests;

    QTest::keySequence(list, keys);
    QCOMPARE(m_controller->scanRequests - scansBefore, scans ? 1 : 0);
    QLineEdit *filter = m_screen->deviceList()->filterField()->lineEdit();
    QCOMPARE(m_window->focusWidget() == filter, focusesFilter);

    if (scans) {
        // While the scan runs the refresh is disabled, from the keyboard too.
        QVERIFY(m_screen->refreshButton()->isBusy());
        // The first press left the scan running, as nothing delivers its end here. The second
        // press must therefore add nothing and the difference stays at 1.
        QTest::keySequence(list, keys);
        QCOMPARE(m_controller->scanRequests - scansBefore, 1);
    }
    if (focusesFilter) {
        // In the field a slash is text, not a shortcut.
        QTest::keyClick(filter, Qt::Key_Slash, Qt::NoModifier);
        QCOMPARE(filter->text(), u"/"_s);
    }
}

// The line edit on the pushed page gets the keyboard by itself, so Escape is sent to a text field.
// It still has to reach the window and take the page away, leaving the home page as the only one.
void TestMainScreen::escapeGoesBackFromAPage()
{
    m_controller->state = listState({}, {}, {}, DeviceListStatus::upToDate);
    showWired();
    auto *page = new QWidget;
    auto *field = new QLineEdit(page);
    m_window->pushPage(page);
    QCOMPARE(m_window->focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(m_window->pageCount(), 1);
    QCOMPARE(m_window->currentPage(), m_screen);
    // On the home page Escape changes nothing.
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_window->currentPage(), m_screen);
}

void TestMainScreen::iconButtonsAreNamed_data()
{
    QTest::addColumn<QString>("language");
    // The test picks the names by index: 0 to 2 belong to real widgets, 3 and 4 to the buttons
    // drawn in a row.
    QTest::addColumn<QStringList>("names"); // refresh, menu, back, row info, row settings
    QTest::newRow("English") << u"en"_s
                             << QStringList{u"Refresh device list"_s, u"Show menu"_s, u"Back"_s,
                                            u"Device Info"_s, u"Device settings"_s};
    QTest::newRow("German") << u"de"_s
                            << QStringList{u"Ger\u00e4teliste aktualisieren"_s,
                                           u"Men\u00fc anzeigen"_s, u"Zur\u00fcck"_s,
                                           u"Ger\u00e4teinfo"_s, u"Ger\u00e4teeinstellungen"_s};
}

// A button that shows just an icon needs its name twice: as a tooltip for the mouse and as an
// accessible name for screen readers. Both are checked in each language.
void TestMainScreen::iconButtonsAreNamed()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);

    // Local to the test, so it lasts until the checks below are done. The toolkit's language is
    // set apart from the catalogue's, and both have to be changed for German.
    ToolkitTexts toolkit;
    toolkit.install(language == u"de" ? Language::german : Language::english);
    m_catalogue.load(language);
    const DeviceList devices{makeDevice(u"Orvu-Tile"_s, u"A-1"_s)};
    m_controller->state = listState(devices, devices, {}, DeviceListStatus::upToDate);
    showWired();
    // The catalogue's change reaches the screens as the root sends it.
    QEvent change(QEvent::LanguageChange);
    // Sent to the window and not to the screen alone, because the back button and the app bar
    // belong to the window and need the new texts too.
    QCoreApplication::sendEvent(m_window, &change);

    auto named = [](QWidget *button, const QString &name) {
        // Comes before the pointer is used: a button that was not found fails here, with the
        // expected name as the message.
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->toolTip(), name);
        QCOMPARE(button->accessibleName(), name);
    };
    named(m_screen->refreshButton(), names[0]);
    named(m_window->findChild<QToolButton *>(u"backButton"_s), names[2]);
    // The menu button is recognised by the action it stands for. If none matches, the pointer
    // stays null and the check in named reports it.
    QToolButton *menu = nullptr;
    for (QToolButton *button : m_window->appBar()->findChildren<QToolButton *>()) {
        if (button->defaultAction() == m_screen->findChild<QAction *>(u"menuAction"_s))
            menu = button;
    }
    named(menu, names[1]);

    // The row's two buttons are drawn, not widgets: their tooltips come from
    // the list.
    QListView *list = m_screen->deviceList()->listView();
    const auto geometry =
        DeviceTilePainter::geometry(list->visualRect(list->model()->index(0, 0)), false);
    for (const auto &[at, name] :
         {std::pair{geometry.info.center(), names[3]}, std::pair{geometry.settings.center(), names[4]}}) {
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        // The tooltip of the settings button replaces that of the information button, so the text
        // is polled until the new one is there.
        QTRY_COMPARE(QToolTip::text(), name);
    }
    QToolTip::hideText();
}

// A silent device stays in the list but is treated differently throughout: its last sighting is
// announced, its old address causes no conflict, its settings cannot be opened and it is painted
// darker. Its information stays available.
void TestMainScreen::silentDevicesGreyedWithoutSettings()
{
    // The silent device once answered from the address the other has now.
    const DevicePtr answering = makeDevice(u"Orvu-Hub3"_s, u"H-1"_s, u"3.1"_s, u"198.18.0.20"_s);
    const DevicePtr silent = makeDevice(u"Orvu-Tile"_s, u"T-2"_s, u"1.1"_s, u"198.18.0.20"_s);
    DeviceListState state = listState({answering, silent}, {answering, silent}, {},
                                      DeviceListStatus::upToDate);
    // The entry under its serial number is what marks the device as silent; the device itself is
    // built like the other. The time is local, so the text reads 07:05 in any time zone.
    state.absentLastSeen.insert(silent->serialNumber,
                                QDateTime(QDate(2026, 12, 16), QTime(7, 5), Qt::LocalTime));
    m_controller->state = state;
    showWired();
    QListView *list = m_screen->deviceList()->listView();
    const QAbstractItemModel *model = list->model();

    QCOMPARE(model->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
             u"Last seen 07:05, Orvu-Tile \u2022 1.1 \u2022 198.18.0.20"_s);
    QCOMPARE(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
             u"Orvu-Hub3 \u2022 3.1 \u2022 198.18.0.20"_s);
    // An address a silent device used to have is no conflict.
    QVERIFY(model->index(0, 0).data(Qt::ToolTipRole).isNull());

    QStringList events;
    connect(m_screen, &MainScreen::deviceSettingsRequested, this,
            [&](const DevicePtr &d) { events << d->serialNumber; });
    // Its settings would only time out: no button, and Enter does nothing.
    clickTileButton(list, 1, TileButton::settings);
    list->setFocus();
    list->setCurrentIndex(model->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(events.isEmpty());
    list->setCurrentIndex(model->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    clickTileButton(list, 0, TileButton::settings);
    // One entry comes from Enter and one from the settings button. The same two steps on the
    // silent row added nothing.
    QCOMPARE(events, (QStringList{u"H-1"_s, u"H-1"_s}));
    // What is known about it can still be read.
    clickTileButton(list, 1, TileButton::info);
    QCOMPARE(openDialogs(m_window).size(), 1);
    openDialogs(m_window).last()->reject();

    // Painted set back from the others: on black, its brightest text is
    // darker than that of a device that answers.
    const QSize size = list->visualRect(model->index(0, 0)).size();
    QPalette whiteText = list->palette();
    whiteText.setColor(QPalette::Text, Qt::white);
    // Paints the same device each time and changes just the last-seen text, so a difference in
    // brightness can come from nothing else. The result is the highest lightness of any pixel
    // looked at, from 0 to 255.
    const auto brightest = [&](const QString &lastSeen) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        DeviceTilePainter().paint(&p, QRect(QPoint(), size), *answering, whiteText, true,
                                  TileButton::none, false, lastSeen);
        p.end();
        int most = 0;
        for (int y = 0; y < image.height() - 1; ++y) // the divider is not text
            for (int x = 0; x < image.width(); ++x)
                most = qMax(most, QColor(image.pixel(x, y)).lightness());
        return most;
    };
    const int present = brightest({});
    const int greyed = brightest(u"Last seen 07:05"_s);
    // Clearly darker is asked for, not just different: with a present value of 255, the greyed one
    // has to stay below 153.
    QVERIFY2(greyed < present * 0.6, qPrintable(u"%1 vs %2"_s.arg(greyed).arg(present)));
}

// Judges the menu entry by its picture, as a user does: on and off must differ, and switching back
// must give the first picture again, pixel for pixel.
void TestMainScreen::watchToggleShowsItsState()
{
    // In the application's look, started with the watch on as the root
    // starts it when settings.ini says so.
    Theme::applyDarkTheme(*qApp, Theme::defaultColors());
    // Set before the spy exists, so the signals counted below come from the menu alone.
    m_screen->watchAction()->setChecked(true);
    showWired();
    QAction *watch = m_screen->watchAction();
    QSignalSpy toggled(m_screen, &MainScreen::watchToggled);

    // What the entry looks like in the open menu, the pointer elsewhere.
    const auto entryInMenu = [&] {
        // Opens the menu without choosing anything and takes a picture of the entry. The active
        // action is cleared first, as its highlight would otherwise be part of the picture.
        QImage seen;
        chooseFromMenu(m_window, nullptr, [&](QMenu *menu) {
            menu->setActiveAction(nullptr);
            seen = menu->grab(menu->actionGeometry(watch)).toImage();
        }, watch);
        return seen;
    };
    const QImage on = entryInMenu();
    // Two empty pictures would be equal, so the first is checked before anything is compared with
    // it.
    QVERIFY(!on.isNull());

    // Switched off from the menu, as the user does it: it looks otherwise.
    chooseFromMenu(m_window, watch);
    // Exactly one signal: looking at the menu in entryInMenu has not toggled the watch, and the
    // one choice did so once.
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.first().first().toBool(), false);
    const QImage off = entryInMenu();
    QVERIFY2(on != off, "the entry looks the same on and off");
    // On again, it looks as it did.
    chooseFromMenu(m_window, watch);
    QCOMPARE(toggled.last().first().toBool(), true);
    QCOMPARE(entryInMenu(), on);
}

QTEST_MAIN(TestMainScreen)
#include "tst_mainscreen.moc"
