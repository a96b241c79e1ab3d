// The root: one instance of each controller, the theme, the language of the
// whole window, the outcome banners over any page, and the key prompt as the
// key gate's question. The window is never shown, so nothing scans.
#include "taskrun.h"
#include "shelltest.h"

#include "approot.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "changeaeskeycontroller.h"
#include "devicelistformats.h"
#include "devicelistview.h"
#include "devicelistcontroller.h"
#include "devicerepository.h"
#include "keygate.h"
#include "keystore.h"
#include "mainscreen.h"
#include "progressdialog.h"
#include "restartcontroller.h"
#include "searchaddressesdialog.h"
#include "securitykeydialog.h"
#include "session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Drives a complete AppRoot over a temporary folder and checks what the user would meet: texts,
// banners, dialogs, written files and remembered settings. init() builds a folder, session and
// root for every test, and cleanup() takes them down again. A test acts through menu actions,
// controllers or dialog widgets, then reads the result from the window's banner queue, the
// controllers or the disk. Tests of remembered settings call start() a second time: the folder
// stays, while session and root are replaced. Export tests share showList() for the rows on
// screen, and some use pickWith() to skip the file dialog.
class TestAppRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds init() and cleanup() by name and runs them around each test function, once per
    // data row, so no row sees another row's files or banners.
    void init();
    void cleanup();

    void oneControllerOfEachKind();
    void darkThemeAlways();
    void languageReachesEveryScreen();
    void bannersAppearOverPushedPages();
    // A slot ending in _data is not a test: Qt Test calls it to fill the table of rows for the
    // function of the same name.
    void keyPromptAnswersTheKeyGate_data();
    void keyPromptAnswersTheKeyGate();
    void exportWritesWhatTheListShows_data();
    void exportWritesWhatTheListShows();
    void exportFromTheFileDialog();
    void orderRememberedAcrossStarts();
    void exportRefusalsSayWhy_data();
    void exportRefusalsSayWhy();
    void watchToggleRemembered();
    void searchListOverTheBound();

private:
    // The list as the screen shows it: filtered and sorted, so that an
    // export of the whole list or of another order would differ.
    DeviceList showList();
    // Answers "Export device list…" with `choice` instead of a dialog.
    void pickWith(std::optional<ExportChoice> choice);

    // Fresh for every test: settings.ini and the exported files with it.
    std::unique_ptr<QTemporaryDir> m_home;
    // The next start of the application over the same folder.
    void start();

    // Declared after the folder and before the root, so that even without cleanup() members are
    // destroyed in the order they need: root, then session, then folder.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<AppRoot> m_root;
};

// Pins the language to en-US after the start, since most tests compare English texts. start()
// itself sets no language, so a test that restarts and then reads texts has to choose one again.
void TestAppRoot::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    start();
    m_root->chooseLanguage({u"en-US"_s});
}

void TestAppRoot::start()
{
    // The old root was built on *m_session and has to go before the assignment below destroys that
    // session.
    m_root.reset();
    m_session = std::make_unique<Session>(m_home->path(), nullptr);
    m_root = std::make_unique<AppRoot>(*m_session, Theme::defaultColors(),
                                       LicenseRegistry::shipped());
}

// Tears down in reverse order of construction. The folder comes last because destroying a
// QTemporaryDir deletes it from disk, which should not happen under a live session.
void TestAppRoot::cleanup()
{
    m_root.reset();
    m_session.reset();
    m_home.reset();
}

void TestAppRoot::oneControllerOfEachKind()
{
    // Compares addresses, not values: a getter that built a new controller on each call would fail
    // here.
    QCOMPARE(&m_root->rebootController(), &m_root->rebootController());
    QCOMPARE(&m_root->deviceListController(), &m_root->deviceListController());
    QCOMPARE(&m_root->aesKeyCheckController(), &m_root->aesKeyCheckController());

    // A state published once reaches both the banners and anyone else who
    // asked for the same controller.
    const DevicePtr device = makeDevice(u"Orvu-Hub2"_s, u"H-9"_s);
    m_root->window();
    RestartState seen;
    // Sender and receiver live in the same thread, so the lambda runs inside succeeded() and
    // `seen` is filled by the time that call returns. No event loop is needed before the
    // comparison.
    connect(&m_root->rebootController(), &RestartController::stateChanged, this,
            [&seen](const RestartState &state) { seen = state; });
    m_root->rebootController().succeeded(device);
    QCOMPARE(seen.status, RestartStatus::succeeded);
    QCOMPARE(m_root->window().banners()->queued().size(), 1);
}

void TestAppRoot::darkThemeAlways()
{
    // The palette is read from the application, not from a widget, so it covers windows made later
    // too. lightness() runs from 0 to 255, so below 40 means nearly black.
    const QPalette palette = QApplication::palette();
    QVERIFY(palette.color(QPalette::Window).lightness() < 40);
    QCOMPARE(palette.color(QPalette::Text), QColor::fromRgba(Theme::kTextColor));
    QCOMPARE(palette.color(QPalette::Highlight), QColor::fromRgba(Theme::kAccentColor));
}

// The argument is a list of preferences, taken in order. With fr-FR before de-AT, French is passed
// over and the Austrian entry gets the German texts; with fr-FR alone the texts fall back to
// English.
void TestAppRoot::languageReachesEveryScreen()
{
    AppWindow &window = m_root->window();
    QCOMPARE(window.windowTitle(), u"Kelvarion"_s);
    MainScreen &screen = m_root->mainScreen();
    QCOMPARE(screen.windowTitle(), u"Kelvarion"_s);
    QCOMPARE(screen.resetKeysAction()->text(), u"Reset stored keys"_s);

    // Qt posts the change to every window; screens refresh their texts then.
    m_root->chooseLanguage({u"fr-FR"_s, u"de-AT"_s});
    // Only this first check has to wait. Once the reset action has its German text, the other
    // actions are expected to have theirs from the same refresh.
    QTRY_COMPARE(screen.resetKeysAction()->text(), u"Gespeicherte Schlüssel zurücksetzen"_s);
    QCOMPARE(screen.exportAction()->text(), u"Geräteliste exportieren…"_s);
    QCOMPARE(screen.orderAction(DeviceOrder::found)->text(), u"Fundreihenfolge"_s);
    QCOMPARE(screen.orderAction(DeviceOrder::ipAddress)->text(), u"IP-Adresse"_s);
    QCOMPARE(window.findChild<QLabel *>(u"appBarTitle"_s)->text(), u"Kelvarion"_s);

    m_root->chooseLanguage({u"fr-FR"_s});
    QTRY_COMPARE(screen.resetKeysAction()->text(), u"Reset stored keys"_s);
}

void TestAppRoot::bannersAppearOverPushedPages()
{
    AppWindow &window = m_root->window();
    auto *page = new QWidget;
    page->setWindowTitle(u"Device settings"_s);
    window.pushPage(page);
    QCOMPARE(window.findChild<QLabel *>(u"appBarTitle"_s)->text(), u"Device settings"_s);

    const DevicePtr device = makeDevice(u"Orvu-Tile"_s, u"T-5"_s);
    // Put up first so that the failure has something to close: a restart that ends must take the
    // progress dialog away as well as queue its banner.
    m_root->progressDialog().show(&window, m_root->catalogue().pleaseWait());
    m_root->rebootController().failed(device);
    QVERIFY(!m_root->progressDialog().isShowing());
    // The banner lies over the pushed page; reporting an outcome must not navigate away from it.
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(window.banners()->queued().first().text, u"Orvu-Tile T-5 could not be restarted."_s);

    m_root->changeAesKeyController().keyChanged(device);
    // The newest message has to be at the front: first() now gives the key change, no longer the
    // failed restart.
    QCOMPARE(window.banners()->queued().first().text,
             u"Orvu-Tile T-5: Security key was successfully updated."_s);

    window.popPage();
    QCOMPARE(window.currentPage(), &m_root->mainScreen());
}

// Both rows type the same key, so CANCEL also proves that text left in the field is not given to
// the device.
void TestAppRoot::keyPromptAnswersTheKeyGate_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("admitted");

    QTest::newRow("OK") << u"okButton"_s << true;
    QTest::newRow("CANCEL") << u"cancelButton"_s << false;
}

void TestAppRoot::keyPromptAnswersTheKeyGate()
{
    QFETCH(QString, button);
    QFETCH(bool, admitted);

    const DevicePtr device = makeDevice(u"Orvu-Sensor"_s, u"S-1"_s);
    NetworkConfiguration configuration;
    // Encryption switched on, on a device without a key, is the case in which the gate has to ask.
    configuration.networkEncryption = true;
    device->configuration = configuration;

    // The gate must have put its question by the time this call returns, because the open dialogs
    // are counted next with no event loop in between. The task stays pending until a button is
    // clicked.
    auto gate = ensureSecurityKey(device, m_root->defaultKeys(), m_root->keyPrompt());
    const auto dialogs = openDialogs(&m_root->window());
    QCOMPARE(dialogs.size(), 1);
    auto *prompt = qobject_cast<SecurityKeyDialog *>(dialogs.first());
    QVERIFY(prompt);
    QTest::keyClicks(prompt->keyField(), u"secret"_s);
    prompt->saveCheckBox()->click(); // keep the test's store empty
    QTest::mouseClick(prompt->findChild<QPushButton *>(button), Qt::LeftButton);

    // The task is moved in because it cannot be copied. The expected value is wrapped in an
    // optional, so an empty result matches neither row: CANCEL must yield an actual false.
    QCOMPARE(testsupport::runTask(std::move(gate)), std::optional<bool>(admitted));
    QCOMPARE(device->aesKey.has_value(), admitted);
}

DeviceList TestAppRoot::showList()
{
    const DeviceList all{makeDevice(u"Orvu-Tile"_s, u"T-2"_s, u"1.0"_s, u"198.18.0.20"_s),
                         makeDevice(u"Orvu-Hub3"_s, u"H-1"_s, u"3.1"_s, u"198.18.0.9"_s),
                         makeDevice(u"Orvu-Tile"_s, u"T-1"_s, u"1.1"_s, u"198.18.0.10"_s)};
    const DeviceList shown{all[2], all[0]};
    m_root->mainScreen().showState(listState(all, shown, u"tile"_s, DeviceListStatus::upToDate));
    return shown;
}

// Setting a picker again replaces the previous one, which exportRefusalsSayWhy() uses to turn a
// choice into a cancel. The picker belongs to the current root and is lost with it.
void TestAppRoot::pickWith(std::optional<ExportChoice> choice)
{
    m_root->setExportFilePicker([choice](QWidget *, const MessageCatalogue &)
                                    -> QCoro::Task<std::optional<ExportChoice>> {
        // The captured choice lives in the lambda object, not in the coroutine's frame, so the
        // picker must not be replaced before this line has run.
        co_return choice;
    });
}

// A bare name takes its suffix from the chosen filter: "devices" with the JSON filter becomes
// devices.json. A name that already has the suffix is kept, so "list.json" must not turn into
// list.json.json.
void TestAppRoot::exportWritesWhatTheListShows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written"); // the file that must appear

    QTest::newRow("CSV") << u"devices"_s << u"CSV files (*.csv)"_s << u"devices.csv"_s;
    QTest::newRow("JSON") << u"devices"_s << u"JSON files (*.json)"_s << u"devices.json"_s;
    QTest::newRow("JSON, named") << u"list.json"_s << u"JSON files (*.json)"_s << u"list.json"_s;
}

void TestAppRoot::exportWritesWhatTheListShows()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);

    const DeviceList shown = showList();
    const QString path = QDir(m_home->path()).filePath(written);
    // The picker returns the name as typed, while `path` above holds the name expected on disk.
    // The two differ in the rows without a suffix.
    pickWith(ExportChoice{QDir(m_home->path()).filePath(name), filter});
    m_root->mainScreen().exportAction()->trigger();

    BannerQueue *banners = m_root->window().banners();
    // The export is a coroutine behind the action, so its banner may come after trigger() returns;
    // the file is read only once the banner is there.
    QTRY_COMPARE(banners->queued().size(), 1);
    QCOMPARE(banners->queued().first().icon, BannerIcon::success);
    // The path as the user's system writes it.
    QCOMPARE(banners->queued().first().text,
             u"Device list saved as %1"_s.arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    // The match is case-sensitive and hits the pattern "*.json", not the word "JSON". JSON is
    // compared after parsing, so its layout is free, whereas CSV has to match byte for byte.
    if (filter.contains(u"json"))
        QCOMPARE(QJsonDocument::fromJson(bytes).array(), devicesJson(shown));
    else
        QCOMPARE(bytes, devicesCsv(shown).toUtf8());
}

void TestAppRoot::exportFromTheFileDialog()
{
    // The toolkit's own dialog, never the desktop's: a test must not wait
    // for a window outside the program.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // No pickWith() here: the root is new from init(), so the export still uses its own dialog.
    const DeviceList shown = showList();
    m_root->chooseLanguage({u"de-DE"_s});
    m_root->mainScreen().exportAction()->trigger();
    // The dialog must be open, yet trigger() must have returned: a dialog run with a blocking
    // exec() would hold the test on the line above.
    auto *dialog = m_root->window().findChild<QFileDialog *>(u"exportFileDialog"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->nameFilters(),
             (QStringList{u"CSV-Dateien (*.csv)"_s, u"JSON-Dateien (*.json)"_s}));
    // Has to be spelled exactly as in the German filter list checked above. It also decides the
    // suffix, since the file is named just "fleet".
    dialog->selectNameFilter(u"JSON-Dateien (*.json)"_s);
    dialog->selectFile(QDir(m_home->path()).filePath(u"fleet"_s));
    // accept() is protected in QFileDialog but public in QDialog. The cast makes it callable, and
    // being virtual it still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();

    const QString path = QDir(m_home->path()).filePath(u"fleet.json"_s);
    QTRY_COMPARE(m_root->window().banners()->queued().size(), 1);
    QCOMPARE(m_root->window().banners()->queued().first().text,
             u"Geräteliste gespeichert als %1"_s.arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).array(), devicesJson(shown));

    // Cancelled: nothing written, nothing said.
    m_root->mainScreen().exportAction()->trigger();
    dialog = m_root->window().findChild<QFileDialog *>(u"exportFileDialog"_s);
    QVERIFY(dialog);
    dialog->reject();
    // Gives a late banner time to arrive. The one still counted is from the first export.
    QTest::qWait(50);
    QCOMPARE(m_root->window().banners()->queued().size(), 1);
}

void TestAppRoot::orderRememberedAcrossStarts()
{
    MainScreen &screen = m_root->mainScreen();
    QVERIFY(screen.orderAction(DeviceOrder::found)->isChecked());
    QCOMPARE(m_root->deviceListController().order(), DeviceOrder::found);

    screen.orderAction(DeviceOrder::ipAddress)->trigger();
    QCOMPARE(m_root->deviceListController().order(), DeviceOrder::ipAddress);
    QVERIFY(!screen.orderAction(DeviceOrder::found)->isChecked());
    // Read while the root is still alive: the order has to reach the disk when it is chosen, not
    // at shutdown.
    QFile settings(QDir(m_home->path()).filePath(u"settings.ini"_s));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(settings.readAll());
    QVERIFY2(text.contains(u"[list]"_s) && text.contains(u"order=address"_s), qPrintable(text));

    // The next start, over the same folder.
    m_root.reset();
    // `screen` belonged to the root that is now gone, so everything below is fetched from m_root
    // again.
    start();
    QCOMPARE(m_root->deviceListController().order(), DeviceOrder::ipAddress);
    QVERIFY(m_root->mainScreen().orderAction(DeviceOrder::ipAddress)->isChecked());
    // Still the state before the first scan, which the window's first
    // showing answers with that scan.
    QCOMPARE(m_root->deviceListController().state().kind, DeviceListStateKind::DeviceListInitial);
}

// Each row gives a path below the test's folder and the whole banner expected for it, so the
// reason is checked along with the path, in both languages.
void TestAppRoot::exportRefusalsSayWhy_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("said"); // HOME stands for the test's folder

    QTest::newRow("folder missing")
        << u"en-GB"_s << u"missing/devices.csv"_s
        << u"The device list could not be written to HOME/missing/devices.csv: the folder "
           "HOME/missing does not exist"_s;
    QTest::newRow("a folder by that name")
        << u"en-GB"_s << u"taken.csv"_s
        << u"The device list could not be written to HOME/taken.csv: a folder of that name is "
           "already there"_s;
    QTest::newRow("a file where the folder should be")
        << u"en-GB"_s << u"plain/devices.csv"_s
        << u"The device list could not be written to HOME/plain/devices.csv: HOME/plain is not a "
           "folder"_s;
    QTest::newRow("German: folder missing")
        << u"de-DE"_s << u"missing/devices.csv"_s
        << u"Die Geräteliste konnte nicht nach HOME/missing/devices.csv geschrieben werden: der "
           "Ordner HOME/missing existiert nicht"_s;
    QTest::newRow("German: a folder by that name")
        << u"de-DE"_s << u"taken.csv"_s
        << u"Die Geräteliste konnte nicht nach HOME/taken.csv geschrieben werden: dort gibt es "
           "schon einen Ordner mit diesem Namen"_s;
}

void TestAppRoot::exportRefusalsSayWhy()
{
    QFETCH(QString, language);
    QFETCH(QString, place);
    QFETCH(QString, said);

    m_root->chooseLanguage({language});
    const QDir home(m_home->path());
    // Sets up the obstacles for all rows alike: a folder called taken.csv and an empty file called
    // plain. The folder "missing" is deliberately not created.
    QVERIFY(home.mkpath(u"taken.csv"_s));
    QFile plain(home.filePath(u"plain"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    showList();
    pickWith(ExportChoice{home.filePath(place), u"CSV files (*.csv)"_s});
    m_root->mainScreen().exportAction()->trigger();
    BannerQueue *banners = m_root->window().banners();
    QTRY_COMPARE(banners->queued().size(), 1);
    const BannerMessage banner = banners->queued().first();
    QCOMPARE(banner.icon, BannerIcon::warning);
    // HOME is filled in first and the separators converted afterwards, over the whole message, so
    // the inserted folder gets the system's form too. This works as long as slashes occur in the
    // expected texts only inside paths.
    QCOMPARE(banner.text, QDir::toNativeSeparators(QString(said).replace(u"HOME"_s, home.path())));
    // A refused export must not create the missing folder on its way to failing.
    QVERIFY(!QFile::exists(home.filePath(u"missing"_s)));

    // Cancelled: nothing written, nothing said.
    pickWith(std::nullopt);
    m_root->mainScreen().exportAction()->trigger();
    QTest::qWait(20);
    QCOMPARE(banners->queued().size(), 1);
}

void TestAppRoot::watchToggleRemembered()
{
    QAction *toggle = m_root->mainScreen().watchAction();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!m_root->deviceListController().isWatching());
    toggle->trigger();
    QVERIFY(m_root->deviceListController().isWatching());

    // The next start finds it on, and off again once switched off.
    for (const bool on : {true, false}) {
        // The first pass finds the toggle on, as left by the trigger above, and switches it off;
        // the second finds it off and leaves it. `toggle` died with the first root, hence the new
        // lookup in each pass.
        start();
        QAction *again = m_root->mainScreen().watchAction();
        QCOMPARE(again->isChecked(), on);
        QCOMPARE(m_root->deviceListController().isWatching(), on);
        if (on)
            again->trigger();
    }
}

// A remembered list that names too many addresses is not searched, and the
// window says so once; its dialog shows it refused until it is shortened.
void TestAppRoot::searchListOverTheBound()
{
    QStringList entries;
    for (int i = 0; i < 200; ++i)
        entries << u"10.%1.0.0/16"_s.arg(i);
    {
        // The inner block closes the file, and so flushes it, before start() reads it. WriteOnly
        // truncates, so the search list is all the new session finds.
        QFile settings(QDir(m_home->path()).filePath(u"settings.ini"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[search]\naddresses=" + entries.join(u", "_s).toUtf8() + '\n');
    }
    start();
    m_root->chooseLanguage({u"en-US"_s});
    // The list is refused as a whole, not cut down to the entries that would fit.
    QVERIFY(m_session->client()->searchAddresses().isEmpty());
    const QList<BannerMessage> banners = m_root->window().banners()->queued();
    QCOMPARE(banners.size(), 1);
    QCOMPARE(banners.first().icon, BannerIcon::warning);
    // Each /16 counts 65536 - 2 = 65534 addresses, without the network and broadcast ones; 200 of
    // them make 13106800.
    QVERIFY2(banners.first().text.contains(u"name 13106800 addresses, more than a scan may ask "
                                           "(65,536): none of them is searched"_s),
             qPrintable(banners.first().text));

    m_root->mainScreen().searchAddressesAction()->trigger();
    auto *dialog = m_root->window().findChild<SearchAddressesDialog *>();
    QVERIFY(dialog);
    // The refused entries are all still in the dialog, so the user can shorten the list instead of
    // typing it again.
    QCOMPARE(dialog->entries(), entries);
    QVERIFY(!dialog->okButton()->isEnabled());
    QCOMPARE(dialog->problems()->text(),
             u"13106800 addresses in all, more than a scan may ask (65,536)"_s);
    // A single /16 has 65534 addresses and stays within 65536; two would already be over. The
    // button must follow the text at once, as no event loop runs before the check.
    dialog->editor()->setPlainText(u"10.7.0.0/16"_s);
    QVERIFY(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Accepting the dialog has to reach the session's client immediately, without a restart.
    QCOMPARE(m_session->client()->searchAddresses().size(), quint64(65534));
    QCOMPARE(m_root->window().banners()->queued().size(), 1); // said once
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestAppRoot)
#include "tst_approot.moc"
