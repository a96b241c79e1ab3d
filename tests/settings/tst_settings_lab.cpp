// End to end in the lab: the real window with its device pages, driven
// through the widgets against kelvarion-devicesim. Each case checks the
// device's side afterwards by reading it with a client of its own, not only
// the banner the window shows. The fleet is tests/settings/fleets/pages.json.
#include "keyleaks.h"
#include "labtest.h"
#include "processrun.h"

#include "pagetest.h"
#include "taskrun.h"

#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "configurationfiles.h"
#include "deviceinfodialog.h"
#include "outcometexts.h"
#include "overlaydialog.h"
#include "changekeyscreen.h"
#include "devicelistcontroller.h"
#include "devicelistview.h"
#include "devicereads.h"
#include "devicerepository.h"
#include "devicesettingsscreen.h"
#include "devicetile.h"
#include "firmwareuploadcontroller.h"
#include "floatingbutton.h"
#include "mainscreen.h"
#include "menurow.h"
#include "networksettingsscreen.h"
#include "resultmessages.h"
#include "securitykey.h"
#include "securitykeydialog.h"
#include "settingspages.h"
#include "specificsettingsscreen.h"
#include "udpclient.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QTemporaryDir>
#include <QToolButton>

#include <QCoro/QCoroSignal>

#include <algorithm>

using namespace Qt::StringLiterals;
using Entry = DeviceSettingsScreen::Entry;

namespace {

// The path is fixed when the test is built. QStringLiteral takes only a literal, so
// KELVARION_FIRMWARE_FILE has to expand to a quoted string.
const QString kFirmware = QStringLiteral(KELVARION_FIRMWARE_FILE);
// Upper bound for one operation, in milliseconds. It limits the probe's tasks as well as most
// waits for pages, prompts and banners, so raising it makes a failing case slower, not a passing
// one.
constexpr int kOperationMs = 15000;

// A read or write through the probe client, under the tests' watchdog.
template <typename T> std::optional<T> finish(QCoro::Task<T> task)
{
    // The result stays optional, so callers compare it with std::optional(DeviceRead::read). An
    // empty result then fails the comparison instead of passing as a good read.
    return testsupport::runTask(std::move(task), std::chrono::milliseconds(kOperationMs));
}

} // namespace

// All cases share one Application, and Qt Test runs the slots in the order they are declared here.
// Some rely on that: the restore case uses the UI-KBD device after the keyboard case has changed
// it, and the change log case ends by searching a log that the key and parameter cases have
// written to. Keep the order when adding a case.
class TestSettingsLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void networkSettingsChangeTheDevice();
    void failedUpdateWarnsAndReadsAgain();
    void specificSettingsWithEncryptedParameter();
    void keyChangeMakesTheDeviceAnswerToTheNewKey();
    void restartShowsTheOutcome();
    void firmwareUploadBannerReachesDone();
    void keyboardOnlyFromTheListToASavedNetworkChange();
    void protectedReadsAskForTheKeyBeforeAnyForm();
    void changeLogOfTheCommandLineAndTheWindow();
    void configurationSavedAndRestoredFromThePage();

private:
    // The app's own record, not a copy: what the window reads or saves shows up in it. Null for a
    // serial that is not in the list.
    DevicePtr device(const QString &serial) const;
    // waitForRead: until the configuration the page's button reads is there.
    DeviceSettingsScreen *openSettings(const QString &serial, bool waitForRead = true);
    // Null when the settings page or the entry's row is missing, or when another page is in front
    // once the wait ends. Callers check it with QVERIFY before they use the page.
    template <typename Page> Page *openEntry(DeviceSettingsScreen *settings, Entry entry);
    void answerKeyPrompt(const QString &keyText);
    bool bannerShown(const BannerMessage &banner) const;
    // A copy of the device as the scan found it, read by a client of its own.
    DevicePtr probe(const QString &serial, const std::optional<QString> &keyText = {}) const;

    // The app's configuration folder for the whole run. The change log, the key file for the
    // command line and the saved configuration file all land in it.
    QTemporaryDir m_config;
    // Null until initTestCase() has got past its first checks. cleanup() tests for that before it
    // touches the window.
    std::unique_ptr<Application> m_app;
    std::shared_ptr<UdpClient> m_probeClient;
};

void TestSettingsLab::initTestCase()
{
    // Stands before anything is built, so that an end at this point leaves m_app null and nothing
    // to take down.
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_config.isValid());
    // Has to come before the Application is created. The change log case later expects the log
    // under this folder, so the app must not have settled on another one.
    LabTest::useOwnConfiguration(m_config.path());
    m_app = std::make_unique<Application>();
    AppRoot &root = m_app->root();
    // Installed before any tile is clicked, since every case reaches its page through the settings
    // button of the list.
    installSettingsPages(root);
    // Some cases look for English wording, such as "Writing block" or "It now runs version
    // 3.1.0.", so the language cannot be left to the machine.
    root.chooseLanguage({u"en"_s});
    root.window().resize(1000, 900);
    // The cases click at positions worked out from the list's layout, which needs a window that is
    // really on screen.
    root.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&root.window()));
    // The scan has to be finished first: device() and openSettings() look only at what the list
    // holds at that moment.
    QTRY_COMPARE_WITH_TIMEOUT(root.deviceListController().state().status,
                              DeviceListStatus::upToDate, 20000);
    // The cases below use eight different serial numbers, from UI-NET to UI-GUARD. A device that
    // did not answer the scan is noticed here and not as a null page in some later case.
    QCOMPARE(root.deviceListController().state().devices.size(), 8);
    m_probeClient = std::make_shared<UdpClient>();
}

void TestSettingsLab::cleanup()
{
    // Without an Application there is no window to tidy.
    if (!m_app)
        return;
    AppWindow &window = m_app->root().window();
    // A case that failed halfway must not leave a dialog over the next one.
    const auto dialogs = window.findChildren<OverlayDialog *>();
    for (OverlayDialog *dialog : dialogs) {
        // A closed dialog can still be a child of the window, so findChildren() alone does not
        // tell which ones need closing.
        if (dialog->isOpen())
            dialog->reject();
    }
    // The last page is the main screen with the list, where every openSettings() starts, so it
    // stays.
    while (window.pageCount() > 1)
        window.popPage();
    // The keyboard case leaves "UI-KBD" in the filter. If it stayed, the list model would have one
    // row, and openSettings("UI-GUARD") in the next case would find none and return null.
    FilterField *filter = m_app->root().mainScreen().deviceList()->filterField();
    if (!filter->text().isEmpty())
        filter->clearButton()->click();
    BannerQueue *banners = window.banners();
    // The queue must be empty for the next case, because bannerShown() would accept an equal
    // banner left from this one. Banners go one at a time, each with its animation time and 50 ms
    // to spare. The limit of 20 rounds keeps a queue that never empties from hanging the run.
    for (int i = 0; i < 20 && !banners->queued().isEmpty(); ++i) {
        banners->dismiss();
        QTest::qWait(BannerQueue::kAnimationMs + 50);
    }
}

void TestSettingsLab::cleanupTestCase()
{
    // Takes the window down while the QApplication in main() still exists and the configuration
    // folder has not been removed.
    m_app.reset();
}

// Searches the controller's current state on each call, so it follows a list that was refreshed in
// between. A filter in the view makes no difference here, unlike in openSettings().
DevicePtr TestSettingsLab::device(const QString &serial) const
{
    const auto devices = m_app->root().deviceListController().state().devices;
    for (const DevicePtr &d : devices) {
        if (d->serialNumber == serial)
            return d;
    }
    return {};
}

// Goes the way a user does: finds the row by its serial number, scrolls to it and clicks the
// settings button in the tile. Returns null when the row is not there or the click brought no
// settings page to the front. A read that does not end in time only gives a warning, and the page
// is still returned.
DeviceSettingsScreen *TestSettingsLab::openSettings(const QString &serial, bool waitForRead)
{
    AppRoot &root = m_app->root();
    QListView *list = root.mainScreen().deviceList()->listView();
    int row = -1;
    // Walks the model behind the view, so only rows that pass the filter count.
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        if (list->model()->index(i, 0).data().toString() == serial)
            row = i;
    }
    if (row < 0)
        return nullptr;
    const QModelIndex index = list->model()->index(row, 0);
    // Before visualRect(), which gives the place in the viewport as it is scrolled now. For a row
    // below the visible part the click would otherwise miss.
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    // The button also reads the configuration, which the key gate needs; a
    // user takes longer than that to choose an entry. The read of this
    // opening is awaited, not a record an earlier case left filled.
    bool readEnded = false;
    // Connected before the click, so that a read that ends quickly is not missed.
    const QMetaObject::Connection watching = QObject::connect(
        &root.deviceListController(), &DeviceListController::stateChanged,
        [&readEnded, serial](const DeviceListState &state) {
            // A failed read ends the wait as well; the caller sees the failure in the record. The
            // serial number is compared because the state signal also reports on other devices.
            if ((state.kind == DeviceListStateKind::ConfigurationLoaded
                 || state.kind == DeviceListStateKind::ConfigurationFailed)
                && state.valuesDevice && state.valuesDevice->serialNumber == serial)
                readEnded = true;
        });
    // The click goes to the viewport at the spot the painter works out for the button, since the
    // tile is drawn and has no button widget of its own to click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      DeviceTilePainter::geometry(rect, false).settings.center());
    // Looked at right after the click, without waiting: the page is expected to open at once, and
    // only its read takes time.
    auto *page = qobject_cast<DeviceSettingsScreen *>(root.window().currentPage());
    if (page && waitForRead && !QTest::qWaitFor([&readEnded] { return readEnded; }, kOperationMs))
        qWarning("the configuration was not read");
    // The lambda holds a reference to the local readEnded, so the connection must not outlive this
    // call.
    QObject::disconnect(watching);
    return page;
}

// For entries that lead straight to a page. Where a key prompt or a dialog comes in between, the
// cases click the row themselves.
template <typename Page> Page *TestSettingsLab::openEntry(DeviceSettingsScreen *settings, Entry entry)
{
    MenuRow *row = settings ? settings->entryRow(entry) : nullptr;
    if (!row)
        return nullptr;
    QTest::mouseClick(row, Qt::LeftButton);
    AppWindow &window = m_app->root().window();
    if (!QTest::qWaitFor(
            [&window] { return qobject_cast<Page *>(window.currentPage()) != nullptr; },
            kOperationMs))
        qWarning("the page did not open");
    return qobject_cast<Page *>(window.currentPage());
}

// Waits for a prompt to open, types the key and presses OK. It does not wait for the outcome, so
// the caller has to watch for the page or banner that follows.
void TestSettingsLab::answerKeyPrompt(const QString &keyText)
{
    AppWindow &window = m_app->root().window();
    SecurityKeyDialog *prompt = nullptr;
    // Takes only a prompt that is open, since one answered earlier in the same case may still be a
    // child of the window. Besides its answer it sets `prompt`, which the lines after the wait
    // use.
    auto openPrompt = [&window, &prompt] {
        const auto prompts = window.findChildren<SecurityKeyDialog *>();
        for (SecurityKeyDialog *candidate : prompts) {
            if (candidate->isOpen())
                prompt = candidate;
        }
        return prompt != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(openPrompt(), kOperationMs);
    QTest::keyClicks(prompt->keyField(), keyText);
    QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
}

bool TestSettingsLab::bannerShown(const BannerMessage &banner) const
{
    // Searches the whole queue, so other banners beside the expected one do no harm. The message
    // must be equal as a whole, which is why callers build it from the same record and catalogue
    // as the window.
    return m_app->root().window().banners()->queued().contains(banner);
}

DevicePtr TestSettingsLab::probe(const QString &serial,
                                 const std::optional<QString> &keyText) const
{
    // Copying the record keeps the device's address from the scan, while reads into the copy leave
    // the app's record alone. The serial number must be in the list, because the result of
    // device() is dereferenced unchecked.
    auto copy = std::make_shared<UdpDevice>(*device(serial));
    // Without this reset a check after the read could pass on values the window had put there.
    // Parameter values are still copied; the case that reads them blanks them itself.
    copy->configuration.reset();
    copy->aesKey.reset();
    copy->keyVerified = false;
    copy->keyStored = false;
    // The app may know the key already. The probe carries one only if the caller names it, so a
    // case decides exactly which key the device is asked with.
    if (keyText)
        copy->aesKey = keyFromText(*keyText);
    return copy;
}

void TestSettingsLab::networkSettingsChangeTheDevice()
{
    DeviceSettingsScreen *settings = openSettings(u"UI-NET"_s);
    QVERIFY(settings);
    // The app's record, used below to build the banner that the window is expected to show.
    const DevicePtr shown = settings->device();
    auto *form = openEntry<NetworkSettingsScreen>(settings, Entry::networkSettings);
    QVERIFY(form);
    QCOMPARE(form->field(u"dnsName"_s)->text(), u"ui-net"_s);

    QLineEdit *name = form->field(u"dnsName"_s);
    // Typing replaces the selection. Without it the new text would be added to the old name
    // "ui-net" instead of taking its place.
    name->selectAll();
    QTest::keyClicks(name, u"ui-net-2"_s);
    // The probe expects DHCP to be on at the end, so this click relies on the box being off when
    // the form opens.
    clickCheckBox(form->dhcpBox());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    const auto &catalogue = m_app->root().catalogue();
    QTRY_VERIFY_WITH_TIMEOUT(
        bannerShown(resultBanner(Outcome::networkUpdateSucceeded, *shown, catalogue)),
        kOperationMs);
    QVERIFY(!form->saveButton()->isBusy());

    const DevicePtr read = probe(u"UI-NET"_s);
    // Only this read shows that the device took the change; the banner alone would say no more
    // than what the window believes.
    QCOMPARE(finish(loadConfiguration(m_probeClient, read)), std::optional(DeviceRead::read));
    QCOMPARE(read->configuration->dnsName, u"ui-net-2"_s);
    QVERIFY(read->configuration->dhcp);
}

void TestSettingsLab::failedUpdateWarnsAndReadsAgain()
{
    DeviceSettingsScreen *settings = openSettings(u"UI-NET-ERROR"_s);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    auto *form = openEntry<NetworkSettingsScreen>(settings, Entry::networkSettings);
    QVERIFY(form);
    QLineEdit *name = form->field(u"dnsName"_s);
    name->selectAll();
    QTest::keyClicks(name, u"renamed"_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    // The failure banner comes first and the second read may still be running then, hence the
    // separate wait below.
    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::networkUpdateFailed, *shown,
                                                      m_app->root().catalogue())),
                             kOperationMs);
    // The record is read again and holds what the device kept; the form
    // keeps what the user typed.
    QTRY_COMPARE_WITH_TIMEOUT(shown->configuration->dnsName, u"ui-net-error"_s, kOperationMs);
    // Record and form differ on purpose now: "ui-net-error" is what the device has, "renamed" is
    // what the user can correct and send again.
    QCOMPARE(name->text(), u"renamed"_s);
}

void TestSettingsLab::specificSettingsWithEncryptedParameter()
{
    DeviceSettingsScreen *settings = openSettings(u"UI-PAR"_s);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    // The case depends on this: an encrypted network is what makes the entry ask for the key
    // before the page opens.
    QVERIFY(shown->configuration->networkEncryption);

    // Not through openEntry(), which would wait for the page while the prompt is still unanswered.
    QTest::mouseClick(settings->entryRow(Entry::specificSettings), Qt::LeftButton);
    answerKeyPrompt(u"Par-Key1"_s);
    AppWindow &window = m_app->root().window();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SpecificSettingsScreen *>(window.currentPage()),
                             kOperationMs);
    auto *form = qobject_cast<SpecificSettingsScreen *>(window.currentPage());

    // Editors are found by parameter number. Both casts must succeed, so a change of parameter 1
    // or 3 to another kind of editor ends the case here.
    auto *channel = qobject_cast<QLineEdit *>(form->editor(1));
    auto *passphrase = qobject_cast<QLineEdit *>(form->editor(3));
    QVERIFY(channel && passphrase);
    QCOMPARE(channel->text(), u"4"_s);
    QVERIFY(passphrase->isEnabled());
    channel->selectAll();
    QTest::keyClicks(channel, u"9"_s);
    QTest::keyClicks(passphrase, u"Pass-1"_s);
    // Once a passphrase is typed, the choice to send an empty one must not be available.
    QVERIFY(!form->sendEmptyBox(3)->isEnabled());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Reading the values proved nothing about the key, so Save asks again.
    answerKeyPrompt(u"Par-Key1"_s);

    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::specificUpdateSucceeded, *shown,
                                                      m_app->root().catalogue())),
                             kOperationMs);

    const DevicePtr read = probe(u"UI-PAR"_s, u"Par-Key1"_s);
    // The probe copied the window's values along with the record. Blanked, the "9" below can only
    // have come from the device.
    for (DeviceConfigurationParameter &parameter : read->parameters)
        parameter.data = QVariant();
    QCOMPARE(finish(loadSpecificValues(m_probeClient, read)), std::optional(DeviceRead::read));
    QVERIFY(read->parameters.find(1) && read->parameters.find(2));
    QCOMPARE(read->parameters.find(1)->data.toString(), u"9"_s);
    // Parameter 2 was not edited, so it shows that saving the others left it as it was.
    QCOMPARE(read->parameters.find(2)->data.toString(), u"hall"_s);
}

// Changes the key through the form, confirms with the old one, then tries both keys with the probe
// client.
void TestSettingsLab::keyChangeMakesTheDeviceAnswerToTheNewKey()
{
    DeviceSettingsScreen *settings = openSettings(u"UI-KEY"_s);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    auto *form = openEntry<ChangeKeyScreen>(settings, Entry::securityKey);
    QVERIFY(form);
    QTest::keyClicks(form->newKeyField(), u"New-Key2"_s);
    QTest::keyClicks(form->repeatedKeyField(), u"New-Key2"_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    answerKeyPrompt(u"Old-Key1"_s);

    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::keyChangeSucceeded, *shown,
                                                      m_app->root().catalogue())),
                             kOperationMs);

    // The protected write goes through with the new key, and no longer
    // with the old one.
    DeviceRepository repository(m_probeClient);
    // The new key comes first and must be accepted, so the refusal of the old one cannot be put
    // down to a device that is not answering.
    for (const auto &[keyText, accepted] :
         {std::pair{u"New-Key2"_s, true}, std::pair{u"Old-Key1"_s, false}}) {
        const DevicePtr write = probe(u"UI-KEY"_s, keyText);
        // Sends back the configuration the window had read, so the write tests the key without
        // changing any setting.
        write->configuration = shown->configuration;
        // A refused write is an optional holding false, which is not equal to an empty one. The
        // second round therefore needs an actual refusal; a task that gave no result fails it.
        QCOMPARE(finish(repository.saveConfiguration(write)), std::optional<bool>(accepted));
    }
}

void TestSettingsLab::restartShowsTheOutcome()
{
    DeviceSettingsScreen *settings = openSettings(u"UI-RESTART"_s);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    // This entry opens a question and no page, so openEntry() does not fit.
    QTest::mouseClick(settings->entryRow(Entry::restart), Qt::LeftButton);
    AppWindow &window = m_app->root().window();
    OverlayDialog *confirmation = nullptr;
    // The assignment sits inside the condition so that each try looks the dialog up again and the
    // pointer is set when the wait ends. The extra parentheses mark it as intended.
    QTRY_VERIFY((confirmation = window.findChild<OverlayDialog *>(u"restartConfirmDialog"_s)));
    QTest::mouseClick(dialogButton(confirmation, "okButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::rebootSucceeded, *shown,
                                                      m_app->root().catalogue())),
                             kOperationMs);
    QTRY_VERIFY(!m_app->root().progressDialog().isShowing());

    // Back after its restart, the device answers again.
    QTest::qWait(500);
    const DevicePtr read = probe(u"UI-RESTART"_s);
    QCOMPARE(finish(loadConfiguration(m_probeClient, read)), std::optional(DeviceRead::read));
}

void TestSettingsLab::firmwareUploadBannerReachesDone()
{
    DeviceSettingsScreen *settings = openSettings(u"UI-FIRMWARE"_s);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    QTest::mouseClick(settings->entryRow(Entry::firmwareUpload), Qt::LeftButton);

    QFileDialog *picker = nullptr;
    // The dialog is looked up anew on each try, and it must be visible too, as it can exist before
    // it is shown.
    QTRY_VERIFY((picker = m_app->root().window().findChild<QFileDialog *>()) &&
                picker->isVisible());
    QVERIFY(QFileInfo::exists(kFirmware));
    AppRoot &root = m_app->root();
    BannerQueue *banners = root.window().banners();
    // Every stage the banner showed, taken as each state arrives: the
    // blocks of a small file go by faster than anything could poll them.
    QStringList stages;
    // Filled together with `stages`, as the action button may be offered only while the upload
    // runs.
    QStringList actions;
    // Owns the connection below. It is declared after the two lists and so destroyed before them,
    // which ends the connection while they still exist, even when a check fails halfway.
    QObject context;
    // In place before the file is accepted, so the first states of the upload are recorded as
    // well.
    QObject::connect(&root.firmwareUploadController(), &FirmwareUploadController::stateChanged,
                     &context, [&] {
                         stages << banners->firmwareContent().stage;
                         actions << banners->firmwareContent().action;
                     });
    picker->selectFile(kFirmware);
    // QFileDialog declares accept() protected and QDialog has it public, so the call goes through
    // the base class. It is virtual, so the file dialog's own version still runs.
    static_cast<QDialog *>(picker)->accept();

    // Searches the recorded stages and not the banner as it is now, so it also succeeds when the
    // writing is already over.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(stages.begin(), stages.end(),
                    [](const QString &stage) { return stage.contains(u"Writing block"_s); }),
        30000);
    // At some point the banner must have offered to hide itself; when exactly does not matter.
    QVERIFY(actions.contains(root.catalogue().hideButton()));
    // Done, then read again after the restart: the record and the list say
    // the new version and the device's own type, not its bootloader's.
    QTRY_VERIFY_WITH_TIMEOUT(banners->firmwareContent().text.endsWith(u"It now runs version 3.1.0."_s),
                             30000);
    // `shown` was taken before the upload, so this also checks that the same record was updated
    // and not left behind by a new one.
    QCOMPARE(shown->version, u"3.1.0"_s);
    QVERIFY2(!shown->deviceType.endsWith(u"Bl"_s), qPrintable(shown->deviceType));
    QVERIFY(!banners->firmwareContent().text.contains(root.catalogue().refreshDevices()));
}

void TestSettingsLab::keyboardOnlyFromTheListToASavedNetworkChange()
{
    AppWindow &window = m_app->root().window();
    // QApplication::focusWidget() is null while no window of the program is active, and every key
    // below goes to that widget.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Every key goes where the keyboard focus is, as a user's would.
    auto press = [](const QKeySequence &keys) {
        // Asked for on every call, because most keys move the focus and a widget kept from before
        // would receive the wrong input.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keySequence(focused, keys);
    };
    auto type = [](const QString &text) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, text);
    };

    // The list: find the device with the filter, go down to it, open it.
    press(QKeySequence::Find);
    type(u"UI-KBD"_s);
    QListView *list = m_app->root().mainScreen().deviceList()->listView();
    // The Down key must wait until the filter has worked. With a single row left, it can only land
    // on UI-KBD.
    QTRY_COMPARE(list->model()->rowCount(), 1);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), list);
    press(Qt::Key_Return);
    auto *settings = qobject_cast<DeviceSettingsScreen *>(window.currentPage());
    QVERIFY(settings);
    QCOMPARE(settings->device()->serialNumber, u"UI-KBD"_s);
    // openSettings() is not used here, so the case waits itself for the read that the network
    // entry needs.
    QTRY_VERIFY_WITH_TIMEOUT(settings->device()->configuration.has_value(), kOperationMs);

    // The entries: the first has the keyboard; down to the network settings.
    QCOMPARE(QApplication::focusWidget(), settings->entryRow(Entry::specificSettings));
    // One step only: the network settings must directly follow the entry that had the focus.
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), settings->entryRow(Entry::networkSettings));
    press(Qt::Key_Return);
    auto *form = qobject_cast<NetworkSettingsScreen *>(window.currentPage());
    QVERIFY(form);
    QCOMPARE(form->field(u"dnsName"_s)->text(), u"warehouse-gateway-01"_s);

    // The form: Tab to the preferred DNS server, retype it, Tab on to Save.
    QCOMPARE(QApplication::focusWidget(), form->field(u"ipAddress"_s));
    // Exactly three steps, which pins the tab order between the address and the preferred DNS
    // server. A field added between them breaks this case.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->field(u"preferredDNS"_s));
    press(QKeySequence::SelectAll);
    type(u"198.18.0.53"_s);
    // Here the number of steps is left open. The limit of 12 stops the loop if Tab never reaches
    // Save, and the comparison after it then fails.
    for (int i = 0; i < 12 && QApplication::focusWidget() != form->saveButton(); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->saveButton());
    press(Qt::Key_Return);

    const DevicePtr shown = form->device();
    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::networkUpdateSucceeded, *shown,
                                                      m_app->root().catalogue())),
                             kOperationMs);
    const DevicePtr read = probe(u"UI-KBD"_s);
    QCOMPARE(finish(loadConfiguration(m_probeClient, read)), std::optional(DeviceRead::read));
    QCOMPARE(read->configuration->preferredDNS.toString(), u"198.18.0.53"_s);
    // The name the field could not have taken is the device's still.
    QCOMPARE(read->configuration->dnsName, u"warehouse-gateway-01"_s);

    // Escape goes back page by page to the list, which has the keyboard.
    press(Qt::Key_Escape);
    // One Escape must close one page. The form gives way to the settings page, and only the second
    // press reaches the list.
    QCOMPARE(window.currentPage(), settings);
    press(Qt::Key_Escape);
    QCOMPARE(window.currentPage(), &m_app->root().mainScreen());
    QCOMPARE(QApplication::focusWidget(), list);
}

// A device that demands its key for every request, reads included: the
// page asks for the key when it reads, a wrong key is named as such and
// opens nothing, and the network form opens only with the device's values.
void TestSettingsLab::protectedReadsAskForTheKeyBeforeAnyForm()
{
    // No waiting for the read: it cannot end before the key prompt is answered, so waiting would
    // use up the full 15 seconds.
    DeviceSettingsScreen *settings = openSettings(u"UI-GUARD"_s, false);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    const auto &catalogue = m_app->root().catalogue();
    answerKeyPrompt(u"Wrong-Key9"_s);
    // Told apart from a lost datagram by asking again: seconds, not one timeout.
    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::keyIgnored, *shown, catalogue)),
                             3 * kOperationMs);
    // With the wrong key nothing may have been filled in, and the settings page must still be in
    // front.
    QVERIFY(!shown->configuration);
    AppWindow &window = m_app->root().window();
    QCOMPARE(window.currentPage(), settings);

    // With no configuration read yet, the entry has to ask for the key again. This time it is the
    // right one, and the form opens with what was read.
    QTest::mouseClick(settings->entryRow(Entry::networkSettings), Qt::LeftButton);
    answerKeyPrompt(u"Guard-Key1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<NetworkSettingsScreen *>(window.currentPage()),
                             kOperationMs);
    auto *form = qobject_cast<NetworkSettingsScreen *>(window.currentPage());
    QCOMPARE(form->field(u"dnsName"_s)->text(), u"ui-guard"_s);
    QVERIFY(form->saveButton()->isEnabled());
}

// Both tools write to the one log in the configuration folder: the lines
// follow each other in the order of the writes, each names its program and
// the old values it had read, and none holds a key.
void TestSettingsLab::changeLogOfTheCommandLineAndTheWindow()
{
    const QString logPath = m_config.filePath(u"kelvarion/changes.log"_s);
    // Reads the file afresh on each call, one JSON object per line. A log that does not exist yet
    // gives an empty list, and the empty piece after the last line break is skipped.
    const auto logLines = [&logPath] {
        QFile file(logPath);
        QList<QJsonObject> lines;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    lines << QJsonDocument::fromJson(line).object();
            }
        }
        return lines;
    };
    // Earlier cases have written to the same log. Only the lines after this count are compared
    // below: with 5 lines before, mid(5) starts at the sixth.
    const qsizetype before = logLines().size();
    const auto cli = [](const QStringList &args) {
        QProcess process;
        // With the null device as its input, the program meets the end of input at once and cannot
        // sit waiting for an answer.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(KELVARION_CLI), args);
        return finishRun(process, 60000);
    };
    QFile key(m_config.filePath(u"par.key"_s));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("Par-Key1\n");
    // Closed before the program starts, so that the key is in the file and not still in this
    // process's buffer.
    key.close();
    ProcessRun run = cli({u"network"_s, u"UI-RESTART"_s, u"--dns-name"_s, u"cli-named"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    run = cli({u"params"_s, u"UI-PAR"_s, u"--set"_s, u"1=77"_s, u"--key-file"_s, key.fileName()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));

    DeviceSettingsScreen *settings = openSettings(u"UI-RESTART"_s);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    auto *form = openEntry<NetworkSettingsScreen>(settings, Entry::networkSettings);
    QVERIFY(form);
    // The form must show the name the command line has just written, so the page's read went to
    // the device. The same name is the old value expected in the window's log line.
    QTRY_COMPARE_WITH_TIMEOUT(form->field(u"dnsName"_s)->text(), u"cli-named"_s, kOperationMs);
    QLineEdit *name = form->field(u"dnsName"_s);
    name->selectAll();
    QTest::keyClicks(name, u"window-named"_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bannerShown(resultBanner(Outcome::networkUpdateSucceeded, *shown,
                                                      m_app->root().catalogue())),
                             kOperationMs);

    const QList<QJsonObject> lines = logLines().mid(before);
    // Two runs of the command line and one save in the window, one line each.
    QCOMPARE(lines.size(), 3);
    // QJsonObject keeps its keys sorted, so the compact text has the fixed order new, old, setting
    // and can be compared byte for byte.
    const auto changes = [&lines](int i) {
        return QJsonDocument(lines[i].value(u"changes"_s).toArray()).toJson(QJsonDocument::Compact);
    };
    QCOMPARE(lines[0].value(u"program"_s).toString(), u"kelvarion-cli"_s);
    QCOMPARE(lines[0].value(u"serialNumber"_s).toString(), u"UI-RESTART"_s);
    // The old name is empty because no case before this one gave UI-RESTART a name.
    QCOMPARE(changes(0), QByteArray(R"([{"new":"cli-named","old":"","setting":"dnsName"}])"));
    QCOMPARE(lines[1].value(u"operation"_s).toString(), u"parameters"_s);
    QCOMPARE(lines[1].value(u"serialNumber"_s).toString(), u"UI-PAR"_s);
    // The value must be logged as the number 77, without quotes. Only this part is compared, so
    // the old value is left open.
    QVERIFY2(changes(1).contains(R"("new":77)"), changes(1).constData());
    QCOMPARE(lines[2].value(u"program"_s).toString(), u"kelvarion"_s);
    QCOMPARE(lines[2].value(u"operation"_s).toString(), u"network"_s);
    QCOMPARE(lines[2].value(u"outcome"_s).toString(), u"succeeded"_s);
    // "cli-named" as the old value links the two programs: the window logged what the command line
    // had written.
    QCOMPARE(changes(2), QByteArray(R"([{"new":"window-named","old":"cli-named","setting":"dnsName"}])"));

    // The whole log, with the key changes and parameter writes of the
    // cases before.
    QList<KeyLeaks::Secret> keys;
    // Each key is given as text and as its MD5 digest, so the search has both forms to go by.
    for (const char *text : {"Par-Key1", "Old-Key1", "New-Key2"})
        keys.append({QString::fromLatin1(text),
                     QCryptographicHash::hash(text, QCryptographicHash::Md5), text});
    // Compared with an empty list rather than by size, so that a failure prints what was found.
    QCOMPARE(KeyLeaks::findInFile(logPath, keys), QStringList());
}

// The page keeps the device's configuration in a file and gives it back:
// a damaged file is refused before anything is read, the question lists
// what differs, and the device holds the file's values afterwards. Its info
// dialog then shows the restore among its last changes.
void TestSettingsLab::configurationSavedAndRestoredFromThePage()
{
    const QString serial = u"UI-KBD"_s;
    const QString file = m_config.filePath(u"ui-kbd.json"_s);
    // Takes the place of the file dialog and always names the same file. Saving and both restores
    // therefore work on one path, and the case changes the content in between.
    setBackupFilePicker([file](QWidget *, bool, QString) -> QCoro::Task<std::optional<QString>> {
        co_return file;
    });
    DeviceSettingsScreen *settings = openSettings(serial);
    QVERIFY(settings);
    const DevicePtr shown = settings->device();
    const MessageCatalogue &catalogue = m_app->root().catalogue();
    // Builds the expected banner field by field, because these texts come from the catalogue with
    // the device or file filled in. All fields set here count in bannerShown().
    const auto banner = [&shown, &catalogue](BannerIcon icon, const QString &text) {
        BannerMessage message;
        message.icon = icon;
        message.text = text;
        message.dismissText = catalogue.dismissButton();
        message.device = shown->serialNumber;
        return message;
    };

    QTest::mouseClick(settings->entryRow(Entry::saveConfiguration), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        bannerShown(banner(BannerIcon::success,
                           catalogue.configurationSaved(deviceIdentity(*shown), file))),
        kOperationMs);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray content = saved.readAll();
    saved.close();
    QVERIFY2(content.contains("\"serialNumber\": \"UI-KBD\""), content.constData());
    // Taken from the record and not written out, since the keyboard case has already saved this
    // device. The space after the colon matches the file's layout.
    const QByteArray currentName = "\"dnsName\": \"" + shown->configuration->dnsName.toUtf8() + '"';
    QVERIFY2(content.contains(currentName), content.constData());

    // Damaged: refused, and the page stays as it is.
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The change is made on a copy, so `content` stays intact for the good file below. "255.255"
    // is no complete subnet mask, which is what the refusal has to name.
    damaged.write(QByteArray(content).replace("\"255.255.0.0\"", "\"255.255\""));
    damaged.close();
    QTest::mouseClick(settings->entryRow(Entry::restoreConfiguration), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            // Looks only for the setting's path in the text, so the case does not depend on the
            // rest of the wording.
            const auto queued = m_app->root().window().banners()->queued();
            for (const BannerMessage &m : queued) {
                if (m.text.contains(u"network.subnetMask"_s))
                    return true;
            }
            return false;
        }(),
        kOperationMs);
    // No question may be open: either none was made so far, or it is closed.
    QVERIFY(!openRestoreQuestion() || !openRestoreQuestion()->isOpen());

    QFile edited(file);
    QVERIFY(edited.open(QIODevice::WriteOnly));
    // Starts from the saved content and changes only the name, so the question must list exactly
    // one difference.
    edited.write(QByteArray(content).replace(currentName, "\"dnsName\": \"from-backup\""));
    edited.close();
    QTest::mouseClick(settings->entryRow(Entry::restoreConfiguration), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(openRestoreQuestion() && openRestoreQuestion()->isOpen(), kOperationMs);
    auto *changes = openRestoreQuestion()->findChild<QLabel *>(u"restoreChanges"_s);
    QVERIFY(changes);
    // Old value, arrow, new value. With the device's name from the keyboard case this reads
    // "dnsName: warehouse-gateway-01 → from-backup".
    QCOMPARE(changes->text(), u"dnsName: %1 \u2192 from-backup"_s.arg(shown->configuration->dnsName));
    QTest::mouseClick(openRestoreQuestion()->findChild<QPushButton *>(u"restoreButton"_s),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        bannerShown(banner(BannerIcon::success, catalogue.restoreSucceeded(deviceIdentity(*shown)))),
        kOperationMs);
    const DevicePtr read = probe(serial);
    QCOMPARE(finish(loadConfiguration(m_probeClient, read)), std::optional(DeviceRead::read));
    QCOMPARE(read->configuration->dnsName, u"from-backup"_s);

    // Built only to read its text and never opened. As a local it is destroyed before the settings
    // page that is its parent.
    DeviceInfoDialog info(*shown, catalogue, settings);
    QVERIFY2(info.lastChanges().contains(u"restore  succeeded  dnsName:"_s), qPrintable(info.lastChanges()));
    // The picker was set for the whole program and not for this case, so it is cleared again.
    setBackupFilePicker({});
}

// Written out in place of QTEST_MAIN so that enterLab() can run before the QApplication is
// created.
int main(int argc, char *argv[])
{
    LabTest::enterLab(argv);
    QApplication app(argc, argv);
    // Declared after the QApplication and so destroyed before it, as anything that holds widgets
    // must be.
    TestSettingsLab test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings_lab.moc"
