// The device settings page: its entries, what each one asks for, and the
// confirmations of restart and factory reset.
#include "pagetest.h"

#include "devicesettingsscreen.h"
#include "devicetile.h"
#include "menurow.h"
#include "restartentries.h"

#include <QLabel>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Entry = DeviceSettingsScreen::Entry;

// Lets Entry be a column type: addColumn and QFETCH pass table values through QVariant, which
// needs the type known to the meta-object system.
Q_DECLARE_METATYPE(Entry)

class TestDeviceSettingsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests in the order declared here. A slot ending in _data
    // is not a test itself: it runs before its namesake and fills the table, and the namesake then
    // runs once for each row. The two names must stay in step, or the test finds no data to fetch.
    void rowsFollowTheDeviceType_data();
    void rowsFollowTheDeviceType();
    void noSettingsRowKeepsItsMargin();
    void editingEntriesOpenAtOnceWithoutTheKey_data();
    void editingEntriesOpenAtOnceWithoutTheKey();
    void specificSettingsReadFirstThenOpen();
    void specificSettingsStopWhenTheKeyIsRefused();
    void failedReadOpensNothing();
    void lateReadIsIgnored_data();
    void lateReadIsIgnored();
    void firmwareUploadPassesTheKeyGate_data();
    void firmwareUploadPassesTheKeyGate();

    // From here on the tests run on both restart and factory reset, fed by ConfirmationCase
    // values, so that the two dialogs are held to the same behaviour.
    void confirmationEntriesSelectTheirDeviceOnce_data();
    void confirmationEntriesSelectTheirDeviceOnce();
    void confirmationsNameTheDevice_data();
    void confirmationsNameTheDevice();
    void confirmationCancelledSendsNothing_data();
    void confirmationCancelledSendsNothing();
    void confirmedWithKeyShowsProgressAndSends_data();
    void confirmedWithKeyShowsProgressAndSends();
    void confirmationByKeyboard_data();
    void confirmationByKeyboard();
    void keyPromptCancelledClosesTheConfirmation_data();
    void keyPromptCancelledClosesTheConfirmation();
};

// Each row gives a device type and protocol version with the full list of texts the page must
// show. The lists are compared whole, so an extra, missing or moved entry fails as well.
void TestDeviceSettingsScreen::rowsFollowTheDeviceType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("protocolVersion");
    QTest::addColumn<QStringList>("rows"); // texts, top to bottom

    const QString specific = u"Change device specific settings"_s;
    const QString network = u"Change network settings"_s;
    const QString key = u"Change security key"_s;
    const QString firmware = u"Upload firmware"_s;
    const QString restart = u"Restart device"_s;
    const QString reset = u"Restore to factory settings"_s;
    // Where there are network settings, they can be kept in a file.
    const QString save = u"Save configuration…"_s;
    const QString restore = u"Restore configuration…"_s;

    QTest::newRow("all six") << u"Orvu-Tile"_s << 4
                             << QStringList{specific, network, key, firmware, save, restore,
                                            restart, reset};
    // Same type as the row before, with protocol 3 in place of 4: only the device specific entry
    // falls away, and the rest keep their order.
    QTest::newRow("protocol 3") << u"Orvu-Tile"_s << 3
                                << QStringList{network, key, firmware, save, restore, restart,
                                               reset};
    // At protocol 4 the bridge has neither the device specific entry nor the security key entry,
    // but keeps the two configuration file entries because it has network settings.
    QTest::newRow("bridge") << u"Orvu-Bridge"_s << 4
                            << QStringList{network, firmware, save, restore, restart, reset};
    // For a page without entries the expected list holds the one message text, which the test adds
    // to its collected texts in place of menu rows.
    QTest::newRow("Hub3 without App")
        << u"Orvu-Hub3"_s << 4 << QStringList{u"No settings available for this device"_s};
    QTest::newRow("Quilt RS") << u"Quilt RS"_s << 4
                              << QStringList{u"No settings available for this device"_s};
}

// Collects the texts as a user would read them down the page and compares them with the table. The
// page either has menu rows or the single message label, and both end in the same comparison.
void TestDeviceSettingsScreen::rowsFollowTheDeviceType()
{
    QFETCH(QString, type);
    QFETCH(int, protocolVersion);
    QFETCH(QStringList, rows);

    PageFixture fixture;
    auto *page = fixture.show(new DeviceSettingsScreen(pageDevice(type, protocolVersion),
                                                       fixture.context()));
    QCOMPARE(page->windowTitle(), u"Device settings"_s);
    QVERIFY(!page->tile()->isHidden());

    // findChildren follows the object tree, not the layout, and also returns hidden widgets.
    // Sorting by the y position in the window gives the order on screen, and a row that was merely
    // hidden would still show up as a surplus text.
    QList<MenuRow *> shown = page->findChildren<MenuRow *>();
    std::sort(shown.begin(), shown.end(),
              [](MenuRow *a, MenuRow *b) { return a->mapTo(a->window(), QPoint()).y() <
                                                  b->mapTo(b->window(), QPoint()).y(); });
    QStringList texts;
    for (MenuRow *row : std::as_const(shown))
        texts << row->text();
    // The message and the menu rows exclude each other: with the label present no MenuRow may
    // exist. Its text then goes into the empty list, so that the comparison at the end covers this
    // case too.
    if (QLabel *none = page->noSettingsRow()) {
        QVERIFY(texts.isEmpty());
        texts << none->text();
        // A plain row: nothing to press, nothing to focus, no hand cursor.
        QCOMPARE(none->focusPolicy(), Qt::NoFocus);
        QVERIFY(!none->testAttribute(Qt::WA_SetCursor));
        // The click must have no effect at all: neither the key gate is asked nor a dialog opened.
        QTest::mouseClick(none, Qt::LeftButton);
        QVERIFY(fixture.keys.asked.isEmpty());
        QVERIFY(fixture.openDialogs().isEmpty());
    }
    QCOMPARE(texts, rows);
}

// Measures the message label in window coordinates and requires 16 pixels of space from the
// window's edges and from the tile above it. The theme is applied before the page is built, so the
// label is laid out under that style sheet.
void TestDeviceSettingsScreen::noSettingsRowKeepsItsMargin()
{
    // In the application's look, whose style sheet sets margins of its own.
    Theme::applyDarkTheme(*qApp, Theme::defaultColors());
    PageFixture fixture;
    auto *page = fixture.show(new DeviceSettingsScreen(pageDevice(u"Quilt-RS"_s), fixture.context()));
    QLabel *none = page->noSettingsRow();
    QVERIFY(none && none->isVisible());
    // The label's own geometry is relative to its parent, so its corner is mapped to the window
    // first. QRect::right() is left + width - 1: in a window 360 wide, the label's last column may
    // be at most 344.
    const QRect onWindow(none->mapTo(&fixture.window, QPoint()), none->size());
    QVERIFY2(onWindow.left() >= 16, qPrintable(QString::number(onWindow.left())));
    QVERIFY(onWindow.right() <= fixture.window.width() - 16);
    // The tile's y plus its height is the first line below it. With a tile at y 50 that is 80
    // high, the label may start at 146 at the earliest.
    QVERIFY(onWindow.top() >= page->tile()->mapTo(&fixture.window, QPoint()).y()
                                   + page->tile()->height() + 16);
}

void TestDeviceSettingsScreen::editingEntriesOpenAtOnceWithoutTheKey_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::newRow("network settings") << Entry::networkSettings;
    QTest::newRow("security key") << Entry::securityKey;
}

// The gate is set to refuse, so an entry that went through it would not open. The empty list of
// asked devices shows in addition that the gate was not even consulted.
void TestDeviceSettingsScreen::editingEntriesOpenAtOnceWithoutTheKey()
{
    QFETCH(Entry, entry);
    PageFixture fixture;
    fixture.keys.answer = false; // no key known, none given
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    auto *page = fixture.show(new DeviceSettingsScreen(device, fixture.context()));
    QSignalSpy network(page, &DeviceSettingsScreen::networkSettingsRequested);
    QSignalSpy key(page, &DeviceSettingsScreen::securityKeyRequested);

    QTest::mouseClick(page->entryRow(entry), Qt::LeftButton);
    // Both signals are counted in both rows of the table, so an entry that sent the other one's
    // signal, or both, fails.
    QCOMPARE(network.size(), entry == Entry::networkSettings ? 1 : 0);
    QCOMPARE(key.size(), entry == Entry::securityKey ? 1 : 0);
    QVERIFY(fixture.keys.asked.isEmpty());
}

// Follows the whole path of the entry: click, key gate, request to read the values, progress
// shown, and only after the loaded state the signal that opens the form.
void TestDeviceSettingsScreen::specificSettingsReadFirstThenOpen()
{
    PageFixture fixture;
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    auto *page = fixture.show(new DeviceSettingsScreen(device, fixture.context()));
    QSignalSpy read(page, &DeviceSettingsScreen::specificValuesRequested);
    QSignalSpy open(page, &DeviceSettingsScreen::specificSettingsRequested);

    QTest::mouseClick(page->entryRow(Entry::specificSettings), Qt::LeftButton);
    // The gate answers at once here, so the request and the progress can be checked straight after
    // the click, without waiting.
    QCOMPARE(fixture.keys.asked, QList<DevicePtr>{device});
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().first().value<DevicePtr>(), device);
    QVERIFY(fixture.progress.isShowing());
    QVERIFY(open.isEmpty());

    // Other states of the list change nothing; the successful read opens
    // the form, for this page's device.
    DeviceListState state;
    // A state of another kind arrives while the read is still under way. It must neither open the
    // form nor end the wait, since the loaded state after it still has to open the form.
    state.kind = DeviceListStateKind::DeviceListState;
    page->showDeviceListState(state);
    QVERIFY(open.isEmpty());
    state.kind = DeviceListStateKind::SpecificValuesLoaded;
    // The loaded state names the device that was read. The page goes by it to tell its own read
    // from another one, so it has to be set before the state is shown.
    state.valuesDevice = device;
    page->showDeviceListState(state);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().first().value<DevicePtr>(), device);
    // Waited for rather than checked at once, because the progress may need the event loop to go
    // away.
    QTRY_VERIFY(!fixture.progress.isShowing());
}

// The refusal comes before anything is started: the gate is asked once, no read is requested, and
// the progress does not stay up for a read that will never come.
void TestDeviceSettingsScreen::specificSettingsStopWhenTheKeyIsRefused()
{
    PageFixture fixture;
    fixture.keys.answer = false;
    auto *page =
        fixture.show(new DeviceSettingsScreen(pageDevice(u"Orvu-Tile"_s), fixture.context()));
    QSignalSpy read(page, &DeviceSettingsScreen::specificValuesRequested);

    QTest::mouseClick(page->entryRow(Entry::specificSettings), Qt::LeftButton);
    QCOMPARE(fixture.keys.asked.size(), 1);
    QVERIFY(read.isEmpty());
    QVERIFY(!fixture.progress.isShowing());
}

// The failure carries this page's device and answers a read the page did ask for, so nothing but
// the kind of the state keeps the form shut. The user stays on the settings page.
void TestDeviceSettingsScreen::failedReadOpensNothing()
{
    PageFixture fixture;
    auto *page =
        fixture.show(new DeviceSettingsScreen(pageDevice(u"Orvu-Tile"_s), fixture.context()));
    QSignalSpy open(page, &DeviceSettingsScreen::specificSettingsRequested);
    QTest::mouseClick(page->entryRow(Entry::specificSettings), Qt::LeftButton);

    DeviceListState failed;
    failed.kind = DeviceListStateKind::SpecificValuesFailed;
    failed.valuesDevice = page->device();
    page->showDeviceListState(failed);
    QVERIFY(open.isEmpty());
    QCOMPARE(fixture.window.currentPage(), page);
}

void TestDeviceSettingsScreen::lateReadIsIgnored_data()
{
    QTest::addColumn<bool>("sameDevice");
    // The user chose the entry on one device's page, went back before the
    // read ended and opened another device's page.
    QTest::newRow("another device's read") << false;
    // ... or the same device's page again, which has not asked.
    QTest::newRow("a read this page did not ask for") << true;
}

// Starts a read on one page, leaves that page, and delivers the result to the next one. The new
// page must not open a form its user did not ask for.
void TestDeviceSettingsScreen::lateReadIsIgnored()
{
    QFETCH(bool, sameDevice);
    PageFixture fixture;
    const DevicePtr first = pageDevice(u"Orvu-Tile"_s);
    auto *left = fixture.show(new DeviceSettingsScreen(first, fixture.context()));
    QSignalSpy read(left, &DeviceSettingsScreen::specificValuesRequested);
    left->entryRow(Entry::specificSettings)->setFocus();
    QTest::keyClick(left->entryRow(Entry::specificSettings), Qt::Key_Return);
    QCOMPARE(read.size(), 1);
    // No result has been delivered yet, so the read is still open when the progress goes. The wait
    // matters for the next step: Escape is meant for the page, not for something lying over it.
    QTRY_VERIFY(!fixture.progress.isShowing());
    QTest::keyClick(fixture.window.currentPage(), Qt::Key_Escape);
    QCOMPARE(fixture.window.pageCount(), 1);

    // With sameDevice the very same pointer is used again, so comparing devices would let the late
    // result through. The page also has to know whether it has asked for a read itself.
    const DevicePtr second = sameDevice ? first : pageDevice(u"Orvu-Tile"_s);
    auto *shown = fixture.show(new DeviceSettingsScreen(second, fixture.context()));
    QSignalSpy open(shown, &DeviceSettingsScreen::specificSettingsRequested);
    DeviceListState late;
    late.kind = DeviceListStateKind::SpecificValuesLoaded;
    late.valuesDevice = first;
    shown->showDeviceListState(late);
    QVERIFY(open.isEmpty());
    QCOMPARE(fixture.window.currentPage(), shown);
}

void TestDeviceSettingsScreen::firmwareUploadPassesTheKeyGate_data()
{
    QTest::addColumn<bool>("keyAvailable");
    QTest::newRow("key available") << true;
    QTest::newRow("prompt cancelled") << false;
}

// The gate's answer decides whether the upload is requested: one signal with a key, none after a
// refusal. The gate is asked in both cases, even for a bridge, whose page at protocol 4 offers no
// entry to change the key.
void TestDeviceSettingsScreen::firmwareUploadPassesTheKeyGate()
{
    QFETCH(bool, keyAvailable);
    PageFixture fixture;
    fixture.keys.answer = keyAvailable;
    const DevicePtr device = pageDevice(u"Orvu-Bridge"_s);
    auto *page = fixture.show(new DeviceSettingsScreen(device, fixture.context()));
    QSignalSpy upload(page, &DeviceSettingsScreen::firmwareUploadRequested);

    QTest::mouseClick(page->entryRow(Entry::firmwareUpload), Qt::LeftButton);
    QCOMPARE(fixture.keys.asked, QList<DevicePtr>{device});
    QCOMPARE(upload.size(), keyAvailable ? 1 : 0);
    // Every upload state redraws the row and changes nothing else.
    FirmwareUploadState progress;
    progress.kind = FirmwareUploadStateKind::progress;
    progress.progress = 40;
    progress.device = device;
    page->showFirmwareUploadState(progress);
    // The 40 of the upload state must not find its way into the caption, which stays the plain
    // text of the entry.
    QCOMPARE(page->entryRow(Entry::firmwareUpload)->text(), u"Upload firmware"_s);
}

namespace {

// The two confirmation entries side by side in the tests below.
struct ConfirmationCase
{
    Entry entry;
    // Title the dialog must show, in English, as the test comparing it loads no other language.
    QString question;
    // Object name of the dialog, which tells the two confirmations apart regardless of language.
    QString dialogName;
};

} // namespace

// Stands after the closing of the unnamed namespace because the macro specialises a Qt template
// and has to be used at global scope.
Q_DECLARE_METATYPE(ConfirmationCase)

static const ConfirmationCase restartCase{Entry::restart, u"Restart device?"_s,
                                         u"restartConfirmDialog"_s};
static const ConfirmationCase resetCase{Entry::factoryReset, u"Restore to factory settings?"_s,
                                       u"factoryResetConfirmDialog"_s};

// Table shared by the tests that need nothing but the two cases. The column name has to match the
// variable name in their QFETCH, which looks the column up by it.
static void addConfirmationRows()
{
    QTest::addColumn<ConfirmationCase>("confirmation");
    QTest::newRow("restart") << restartCase;
    QTest::newRow("factory reset") << resetCase;
}

// The request signal of the entry's controller.
static std::unique_ptr<QSignalSpy> requestSpy(DeviceSettingsScreen *page, Entry entry)
{
    // Any entry other than restart gets the factory reset spy, so a third kind of confirmation
    // needs a branch of its own. The spy records only from its creation on and must therefore be
    // made before the click. It is returned by pointer because a QSignalSpy cannot be copied.
    return entry == Entry::restart
               ? std::make_unique<QSignalSpy>(page, &DeviceSettingsScreen::restartRequested)
               : std::make_unique<QSignalSpy>(page, &DeviceSettingsScreen::factoryResetRequested);
}

void TestDeviceSettingsScreen::confirmationEntriesSelectTheirDeviceOnce_data()
{
    addConfirmationRows();
}

// Plays the two controllers by handing the page their states directly. The page answers a state
// without a device by selecting its own, and the test makes sure that this happens once and only
// then.
void TestDeviceSettingsScreen::confirmationEntriesSelectTheirDeviceOnce()
{
    QFETCH(ConfirmationCase, confirmation);
    PageFixture fixture;
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    auto *page = new DeviceSettingsScreen(device, fixture.context());
    QSignalSpy rebootSelected(page, &DeviceSettingsScreen::rebootDeviceSelected);
    QSignalSpy resetSelected(page, &DeviceSettingsScreen::resetDeviceSelected);
    QSignalSpy &selected = confirmation.entry == Entry::restart ? rebootSelected : resetSelected;

    // A controller that has no device yet is given the page's.
    page->showRebootState({});
    page->showResetState({});
    // Both empty states were delivered, yet the signal under test came once: each of the two
    // signals answers only its own controller's state.
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().value<DevicePtr>(), device);

    // One that has a device (this one or an earlier one) is left alone.
    const DevicePtr other = pageDevice(u"Orvu-Tile"_s);
    // The two states differ in status, succeeded and initial, but both name a device. That a
    // device is there is what counts, so the total stays at 1.
    page->showRebootState({other, RestartStatus::succeeded});
    page->showResetState({other, RestartStatus::initial});
    QCOMPARE(selected.size(), 1);
    // This page was never passed to fixture.show, so the test deletes it itself.
    delete page;
}

void TestDeviceSettingsScreen::confirmationsNameTheDevice_data()
{
    QTest::addColumn<ConfirmationCase>("confirmation");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("named");
    QTest::newRow("restart") << restartCase << u"en"_s
                             << u"Orvu-Tile-X TILE-000202 at 198.18.0.10"_s;
    QTest::newRow("factory reset") << resetCase << u"en"_s
                                   << u"Orvu-Tile-X TILE-000202 at 198.18.0.10"_s;
    // Only the linking word changes with the language, "unter" for "at". Type, serial number and
    // address stay as they are.
    QTest::newRow("factory reset, German") << resetCase << u"de"_s
                                           << u"Orvu-Tile-X TILE-000202 unter 198.18.0.10"_s;
}

// Opens the confirmation and reads the label that says which device is meant, first for its
// wording, then for where its lines may break.
void TestDeviceSettingsScreen::confirmationsNameTheDevice()
{
    QFETCH(ConfirmationCase, confirmation);
    QFETCH(QString, language);
    QFETCH(QString, named);
    PageFixture fixture;
    // Loaded before the page is created, so that texts made during construction are already in
    // this language.
    fixture.catalogue.load(language);
    const DevicePtr device = pageDevice(u"Orvu-Tile-X"_s);
    device->serialNumber = u"TILE-000202"_s;
    auto *page = fixture.show(new DeviceSettingsScreen(device, fixture.context()));

    QTest::mouseClick(page->entryRow(confirmation.entry), Qt::LeftButton);
    const auto dialogs = fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    auto *label = dialogs.first()->findChild<QLabel *>(u"confirmedDevice"_s);
    QVERIFY(label && label->isVisible());
    // U+2060 is the word joiner, an invisible character that forbids a line break at its place. It
    // is taken out here so that the table can hold the plain text; the check below uses the
    // label's text with the joiners in it.
    QCOMPARE(label->text().remove(QChar(0x2060)), named);
    // Type and serial number stay whole when the line wraps.
    for (const QString &part : {u"Orvu-Tile-X"_s, u"TILE-000202"_s})
        QVERIFY2(!breaksInside(label->text(), label->font(), keptWhole(part)), qPrintable(part));
    // Closes the dialog as a refusal, so the test ends without confirming anything.
    dialogs.first()->reject();
}

void TestDeviceSettingsScreen::confirmationCancelledSendsNothing_data()
{
    QTest::addColumn<ConfirmationCase>("confirmation");
    QTest::addColumn<bool>("clickOutside");
    QTest::newRow("restart, CANCEL") << restartCase << false;
    QTest::newRow("restart, click outside") << restartCase << true;
    QTest::newRow("factory reset, CANCEL") << resetCase << false;
    QTest::newRow("factory reset, click outside") << resetCase << true;
}

// Opens the dialog, checks its texts, then leaves it in one of two ways. Both must end alike: no
// request, no question for the key, no progress. The key is thus a matter for after OK, not for
// opening the dialog.
void TestDeviceSettingsScreen::confirmationCancelledSendsNothing()
{
    QFETCH(ConfirmationCase, confirmation);
    QFETCH(bool, clickOutside);
    PageFixture fixture;
    auto *page =
        fixture.show(new DeviceSettingsScreen(pageDevice(u"Orvu-Tile"_s), fixture.context()));
    const auto requests = requestSpy(page, confirmation.entry);

    QTest::mouseClick(page->entryRow(confirmation.entry), Qt::LeftButton);
    const auto dialogs = fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    OverlayDialog *dialog = dialogs.first();
    QCOMPARE(dialog->objectName(), confirmation.dialogName);
    QCOMPARE(dialog->title(), confirmation.question);
    QCOMPARE(dialogButton(dialog, "cancelButton")->text(), u"CANCEL"_s);
    QCOMPARE(dialogButton(dialog, "okButton")->text(), u"OK"_s);

    // The dialog widget reaches beyond the box with the question, so a point near its own top left
    // corner, at 2, 2, counts as a click outside.
    if (clickOutside)
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    else
        QTest::mouseClick(dialogButton(dialog, "cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(fixture.openDialogs().isEmpty());
    QVERIFY(requests->isEmpty());
    QVERIFY(fixture.keys.asked.isEmpty());
    QVERIFY(!fixture.progress.isShowing());
}

// Each row gives the keys pressed once the dialog is open and whether the request must go out. Of
// the three sequences only Tab followed by Enter may send it.
void TestDeviceSettingsScreen::confirmationByKeyboard_data()
{
    QTest::addColumn<ConfirmationCase>("confirmation");
    QTest::addColumn<QList<int>>("keys"); // after the entry was opened with Enter
    QTest::addColumn<bool>("sent");
    const QList<int> enter{Qt::Key_Return};
    const QList<int> tabEnter{Qt::Key_Tab, Qt::Key_Return};
    const QList<int> escape{Qt::Key_Escape};
    // The name is a plain char pointer because addRow formats it in printf style with %s. Two
    // cases times three sequences give six rows.
    for (const auto &[name, confirmation] :
         {std::pair{"restart", restartCase}, std::pair{"factory reset", resetCase}}) {
        // The dialog opens with CANCEL focused: Enter must not confirm.
        QTest::addRow("%s, Enter on CANCEL", name) << confirmation << enter << false;
        QTest::addRow("%s, Tab to OK, Enter", name) << confirmation << tabEnter << true;
        QTest::addRow("%s, Escape", name) << confirmation << escape << false;
    }
}

// Does everything without the mouse, from opening the entry to answering the dialog. Each key goes
// to whichever widget has the focus at that moment, so Tab really moves from CANCEL to OK before
// Enter presses it.
void TestDeviceSettingsScreen::confirmationByKeyboard()
{
    QFETCH(ConfirmationCase, confirmation);
    QFETCH(QList<int>, keys);
    QFETCH(bool, sent);
    PageFixture fixture;
    auto *page =
        fixture.show(new DeviceSettingsScreen(pageDevice(u"Orvu-Tile"_s), fixture.context()));
    const auto requests = requestSpy(page, confirmation.entry);

    MenuRow *entry = page->entryRow(confirmation.entry);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    const auto dialogs = fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    // The sequences in the table count on this starting point: with OK focused first, a single
    // Enter would confirm.
    QCOMPARE(fixture.window.focusWidget(), dialogButton(dialogs.first(), "cancelButton"));
    for (int key : std::as_const(keys))
        QTest::keyClick(fixture.window.focusWidget(), Qt::Key(key));

    QTRY_VERIFY(fixture.openDialogs().isEmpty());
    QCOMPARE(requests->size(), sent ? 1 : 0);
    // The gate is asked exactly when the request is sent: once after OK, not at all after CANCEL
    // or Escape.
    QCOMPARE(fixture.keys.asked.size(), sent ? 1 : 0);
    // The page is still there: Escape closed only the dialog.
    QCOMPARE(fixture.window.currentPage(), page);
}

void TestDeviceSettingsScreen::confirmedWithKeyShowsProgressAndSends_data()
{
    addConfirmationRows();
}

// Stops the flow between OK and the gate's answer to look at the dialog in that state, then lets
// it go on and checks the order: dialog closed, request sent, progress shown.
void TestDeviceSettingsScreen::confirmedWithKeyShowsProgressAndSends()
{
    QFETCH(ConfirmationCase, confirmation);
    PageFixture fixture;
    // The gate keeps its answer back until release() is called, which gives the test time to look
    // at the waiting dialog.
    fixture.keys.holds = true;
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    auto *page = fixture.show(new DeviceSettingsScreen(device, fixture.context()));
    const auto requests = requestSpy(page, confirmation.entry);

    QTest::mouseClick(page->entryRow(confirmation.entry), Qt::LeftButton);
    // A QPointer turns null when the dialog is deleted, so it can still be asked after the dialog
    // has closed. value(0) yields null for an empty list, which the next line catches.
    const QPointer<OverlayDialog> dialog = fixture.openDialogs().value(0);
    QVERIFY(dialog);
    QTest::mouseClick(dialogButton(dialog, "okButton"), Qt::LeftButton);

    // The confirmation stays while the key is being made sure of, and
    // cannot be answered twice.
    QCOMPARE(fixture.keys.asked, QList<DevicePtr>{device});
    QVERIFY(dialog->isOpen());
    QVERIFY(!dialogButton(dialog, "okButton")->isEnabled());
    QVERIFY(requests->isEmpty());

    fixture.keys.release();
    QTRY_COMPARE(requests->size(), 1);
    // Either outcome will do: the dialog already deleted, or closed and still in memory.
    QVERIFY(!dialog || !dialog->isOpen());
    QCOMPARE(requests->first().first().value<DevicePtr>(), device);
    QVERIFY(fixture.progress.isShowing());
    // With nothing over it, "Please wait..." goes by itself shortly after.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.progress.isShowing(), 2000);
}

void TestDeviceSettingsScreen::keyPromptCancelledClosesTheConfirmation_data()
{
    addConfirmationRows();
}

// The user confirms but gives no key. The dialog must not stay behind waiting, and the restart or
// reset must not be sent. Unlike after CANCEL, OK has been pressed here, so it is the gate that
// stops the request.
void TestDeviceSettingsScreen::keyPromptCancelledClosesTheConfirmation()
{
    QFETCH(ConfirmationCase, confirmation);
    PageFixture fixture;
    fixture.keys.answer = false;
    auto *page =
        fixture.show(new DeviceSettingsScreen(pageDevice(u"Orvu-Tile"_s), fixture.context()));
    const auto requests = requestSpy(page, confirmation.entry);

    QTest::mouseClick(page->entryRow(confirmation.entry), Qt::LeftButton);
    // A plain pointer is enough, as it is not used after the click on OK; from then on the fixture
    // is asked which dialogs are open.
    OverlayDialog *dialog = fixture.openDialogs().value(0);
    QVERIFY(dialog);
    QTest::mouseClick(dialogButton(dialog, "okButton"), Qt::LeftButton);
    QTRY_VERIFY(fixture.openDialogs().isEmpty());
    QVERIFY(requests->isEmpty());
    QVERIFY(!fixture.progress.isShowing());
}

// Supplies main(), which creates the application object and runs the test slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDeviceSettingsScreen)
#include "tst_devicesettingsscreen.moc"
