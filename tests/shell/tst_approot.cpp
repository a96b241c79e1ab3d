// The root: one instance of each controller, the theme, the language of the
// whole window, the outcome banners over any page, and the key prompt as the
// key gate's question. The window is never shown, so nothing scans.
#include "shelltest.h"

#include "approot.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "changeaeskeycontroller.h"
#include "devicelistcontroller.h"
#include "devicerepository.h"
#include "keygate.h"
#include "keystore.h"
#include "mainscreen.h"
#include "progressdialog.h"
#include "rebootcontroller.h"
#include "securitykeydialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestAppRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void oneControllerOfEachKind();
    void darkThemeAlways();
    void languageReachesEveryScreen();
    void bannersAppearOverPushedPages();
    void keyPromptAnswersTheKeyGate_data();
    void keyPromptAnswersTheKeyGate();
    void watchToggleRemembered();

private:
    QTemporaryDir m_home;
    std::unique_ptr<DeviceRepository> m_repository;
    std::shared_ptr<KeyStore> m_store;
    std::unique_ptr<AppRoot> m_root;
};

void TestAppRoot::init()
{
    QVERIFY(m_home.isValid());
    m_repository = std::make_unique<DeviceRepository>(std::make_shared<UdpClient>());
    m_store = std::make_shared<KeyStore>(m_home.path(), nullptr);
    m_root = std::make_unique<AppRoot>(*m_repository, Theme::defaultColors(),
                                       LicenseRegistry::shipped(), m_store, DefaultKeys{});
    m_root->chooseLanguage({u"en-US"_s});
}

void TestAppRoot::cleanup()
{
    m_root.reset();
    m_store.reset();
    m_repository.reset();
}

void TestAppRoot::oneControllerOfEachKind()
{
    QCOMPARE(&m_root->rebootController(), &m_root->rebootController());
    QCOMPARE(&m_root->deviceListController(), &m_root->deviceListController());
    QCOMPARE(&m_root->aesKeyCheckController(), &m_root->aesKeyCheckController());

    // A state published once reaches both the banners and anyone else who
    // asked for the same controller.
    const DevicePtr device = makeDevice(u"Orvu-Hub2"_s, u"H-9"_s);
    m_root->window();
    RebootState seen;
    connect(&m_root->rebootController(), &RebootController::stateChanged, this,
            [&seen](const RebootState &state) { seen = state; });
    m_root->rebootController().restarted(device);
    QCOMPARE(seen.status, RebootStatus::lastRebootSuccessful);
    QCOMPARE(m_root->window().banners()->queued().size(), 1);
}

void TestAppRoot::darkThemeAlways()
{
    const QPalette palette = QApplication::palette();
    QVERIFY(palette.color(QPalette::Window).lightness() < 40);
    QCOMPARE(palette.color(QPalette::Text), QColor::fromRgba(Theme::kTextColor));
    QCOMPARE(palette.color(QPalette::Highlight), QColor::fromRgba(Theme::kAccentColor));
}

void TestAppRoot::languageReachesEveryScreen()
{
    AppWindow &window = m_root->window();
    QCOMPARE(window.windowTitle(), u"Kelvarion"_s);
    MainScreen &screen = m_root->mainScreen();
    QCOMPARE(screen.windowTitle(), u"Kelvarion"_s);
    QCOMPARE(screen.resetKeysAction()->text(), u"Reset stored keys"_s);

    // Qt posts the change to every window; screens refresh their texts then.
    m_root->chooseLanguage({u"fr-FR"_s, u"de-AT"_s});
    QTRY_COMPARE(screen.resetKeysAction()->text(), u"Gespeicherte Schlüssel zurücksetzen"_s);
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
    m_root->progressDialog().show(&window, m_root->catalogue().pleaseWait());
    m_root->rebootController().restartFailed(device);
    QVERIFY(!m_root->progressDialog().isShowing());
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(window.banners()->queued().first().text, u"Orvu-Tile T-5 could not be restarted."_s);

    m_root->changeAesKeyController().keyChanged(device);
    QCOMPARE(window.banners()->queued().last().text,
             u"Orvu-Tile T-5: Security key was successfully updated."_s);

    window.popPage();
    QCOMPARE(window.currentPage(), &m_root->mainScreen());
}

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
    configuration.networkEncryption = true;
    device->configuration = configuration;

    auto gate = ensureSecurityKey(device, m_root->defaultKeys(), m_root->keyPrompt());
    const auto dialogs = openDialogs(&m_root->window());
    QCOMPARE(dialogs.size(), 1);
    auto *prompt = qobject_cast<SecurityKeyDialog *>(dialogs.first());
    QVERIFY(prompt);
    QTest::keyClicks(prompt->keyField(), u"secret"_s);
    prompt->saveCheckBox()->click(); // keep the test's store empty
    QTest::mouseClick(prompt->findChild<QPushButton *>(button), Qt::LeftButton);

    QCOMPARE(QCoro::waitFor(gate), admitted);
    QCOMPARE(device->aesKey.has_value(), admitted);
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
        m_root = std::make_unique<AppRoot>(*m_repository, Theme::defaultColors(),
                                           LicenseRegistry::shipped(), m_store, DefaultKeys{});
        QAction *again = m_root->mainScreen().watchAction();
        QCOMPARE(again->isChecked(), on);
        QCOMPARE(m_root->deviceListController().isWatching(), on);
        if (on)
            again->trigger();
    }
}

QTEST_MAIN(TestAppRoot)
#include "tst_approot.moc"
