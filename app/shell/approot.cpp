#include "approot.h"

#include "aeskeycheckcontroller.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "batchactions.h"
#include "changeaeskeycontroller.h"
#include "changelog.h"
#include "deviceinfodialog.h"
#include "devicelistcontroller.h"
#include "devicelistformats.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "diagnostics.h"
#include "dialogresult.h"
#include "firmwareuploadcontroller.h"
#include "icons.h"
#include "keystore.h"
#include "mainscreen.h"
#include "networksettingscontroller.h"
#include "operationfeedback.h"
#include "progressdialog.h"
#include "restartcontroller.h"
#include "scanwatchsetting.h"
#include "searchaddressesdialog.h"
#include "searchaddresslist.h"
#include "securitykeydialog.h"
#include "session.h"
#include "specificsettingscontroller.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>

namespace {

QCoro::Task<bool> askForKey(QPointer<AppRoot> root, std::shared_ptr<UdpDevice> device)
{
    if (!root)
        co_return false;
    // Over whatever lies on top of the window now (a confirmation, say).
    auto *dialog = new SecurityKeyDialog(device, root->aesKeyCheckController(), root->catalogue(),
                                         &root->window());
    dialog->open();
    co_return co_await dialogResult(dialog) == OverlayDialog::Accepted;
}

QCoro::Task<std::optional<QString>> pickFirmwareFile(QPointer<AppRoot> root)
{
    if (!root)
        co_return std::nullopt;
    auto *dialog = new QFileDialog(&root->window(), root->catalogue().firmwareUpload(), QString(),
                                   QStringLiteral("Firmware (*.efw *.orvu);;* (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    co_return co_await chosenFile(dialog);
}

// Writes what the list shows, filtered and in its order, at the moment the
// file is chosen.
QCoro::Task<> exportShownList(QPointer<AppRoot> root, ExportFilePicker picker)
{
    if (!root)
        co_return;
    auto pick = picker(&root->window(), root->catalogue());
    const std::optional<ExportChoice> choice = co_await pick;
    if (!root || !choice)
        co_return;
    const DeviceListTarget target = deviceListTarget(choice->path, choice->filter);
    const DeviceList shown = root->mainScreen().deviceList()->model()->devices();
    const std::optional<WriteFailure> failure = writeDeviceList(target, shown);
    root->window().banners()->enqueue(exportBanner(target.path, failure, root->catalogue()));
}

} // namespace

AppRoot::AppRoot(Session &session, const ThemeColors &colors, LicenseRegistry licenses,
                 QObject *parent)
    : QObject(parent), m_session(session), m_colors(colors), m_licenses(std::move(licenses))
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Theme::applyDarkTheme(*app, m_colors);
        app->installEventFilter(this);
    }
    m_session.deviceList().setOrder(readDeviceOrder(m_session.folder()));
    m_session.deviceList().setForgetAfter(readForgetAfter(m_session.folder()));
    m_session.firmwareUpload().setFilePicker(
        [self = QPointer<AppRoot>(this)] { return pickFirmwareFile(self); });
    // A device that protects its reads is asked its key when its settings
    // are read, not only when something is written.
    m_session.deviceList().setKeyPrompt(keyPrompt());
    // The window shows the device as it answers after its new firmware
    // started, not as its bootloader did.
    m_session.firmwareUpload().setAwaitRestart(true);
    // The info dialogs show a device's last five changes from the log.
    DeviceInfoDialog::setChangeHistory([log = &m_session.changeLog()](const QString &serial) {
        QStringList lines;
        for (const ChangeEntry &entry : log->entries()) {
            if (entry.serialNumber != serial)
                continue;
            QString line = QStringLiteral("%1  %2  %3").arg(
                entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                changeOperationName(entry.operation), changeOutcomeName(entry.outcome));
            if (const QString summary = changesSummary(entry); !summary.isEmpty())
                line += QStringLiteral("  ") + summary;
            lines << line;
        }
        return lines.mid(qMax(qsizetype(0), lines.size() - 5));
    });
    m_watchTimer.setInterval(kWatchInterval);
    connect(&m_watchTimer, &QTimer::timeout, this, &AppRoot::backgroundScanDue);
}

// The window goes before the controllers its screens are connected to.
AppRoot::~AppRoot()
{
    m_window.reset();
    m_progress.reset();
}

DeviceListController &AppRoot::deviceListController()
{
    return m_session.deviceList();
}

RestartController &AppRoot::rebootController()
{
    return m_session.reboot();
}

NetworkSettingsController &AppRoot::networkSettingsController()
{
    return m_session.networkSettings();
}

RestartController &AppRoot::resetController()
{
    return m_session.reset();
}

AesKeyCheckController &AppRoot::aesKeyCheckController()
{
    return m_session.aesKeyCheck();
}

SpecificSettingsController &AppRoot::specificSettingsController()
{
    return m_session.specificSettings();
}

FirmwareUploadController &AppRoot::firmwareUploadController()
{
    return m_session.firmwareUpload();
}

ChangeAesKeyController &AppRoot::changeAesKeyController()
{
    return m_session.changeAesKey();
}

KeyStore &AppRoot::keyStore()
{
    return m_session.keyStore();
}

const DefaultKeys &AppRoot::defaultKeys() const
{
    return m_session.defaultKeys();
}

SearchAddressList &AppRoot::searchAddresses()
{
    return m_session.searchAddresses();
}

ProgressDialog &AppRoot::progressDialog()
{
    if (!m_progress)
        m_progress = std::make_unique<ProgressDialog>();
    return *m_progress;
}

KeyPrompt AppRoot::keyPrompt()
{
    return [self = QPointer<AppRoot>(this)](std::shared_ptr<UdpDevice> device) {
        return askForKey(self, std::move(device));
    };
}

void AppRoot::chooseLanguage(const QStringList &preferredLocales)
{
    // The catalogue first: the toolkit's change makes every widget refresh
    // its texts, and they must find the new table by then.
    m_catalogue.load(chooseInterfaceLocale(preferredLocales));
    m_toolkitTexts.install(m_catalogue.language().value_or(Language::english));
}

bool AppRoot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        chooseLanguage(QLocale::system().uiLanguages());
    return QObject::eventFilter(watched, event);
}

AppWindow &AppRoot::window()
{
    if (!m_window)
        buildWindow();
    return *m_window;
}

MainScreen &AppRoot::mainScreen()
{
    window();
    return *m_mainScreen;
}

void AppRoot::buildWindow()
{
    m_window = std::make_unique<AppWindow>();
    m_window->setWindowTitle(QStringLiteral("Kelvarion"));
    m_window->setWindowIcon(applicationIcon());

    auto *screen = new MainScreen(m_catalogue, m_colors, m_licenses);
    m_mainScreen = screen;
    DeviceListController &deviceList = deviceListController();
    screen->showState(deviceList.state());
    connect(&deviceList, &DeviceListController::stateChanged, screen, &MainScreen::showState);
    connect(screen, &MainScreen::scanRequested, this, &AppRoot::scanOnceStoreOpen);
    connect(screen, &MainScreen::filterChanged, &deviceList, &DeviceListController::filterChanged);
    connect(screen, &MainScreen::configurationRequested, &deviceList,
            &DeviceListController::configurationRequested);
    connect(screen, &MainScreen::deviceSettingsRequested, this, &AppRoot::openDeviceSettings);
    connect(screen, &MainScreen::clearStoredKeysRequested, &keyStore(),
            &KeyStore::clearStoredKeys);
    connect(screen, &MainScreen::aboutClosed, this,
            [this] { m_catalogue.load(m_catalogue.locale()); });
    connect(screen, &MainScreen::searchAddressesRequested, this, &AppRoot::openSearchAddresses);
    screen->showOrder(deviceList.order());
    connect(screen, &MainScreen::orderChosen, this, &AppRoot::chooseOrder);
    connect(screen, &MainScreen::exportRequested, this, &AppRoot::exportDeviceList);
    connect(screen, &MainScreen::watchToggled, this, &AppRoot::setWatching);
    m_window->setHomePage(screen);
    applyWatching(readScanWatch(m_session.folder()));
    // A remembered search list over the bound is kept but not searched; said
    // once, until the user shortens it in the dialog that shows it.
    if (searchAddresses().isOverCap()) {
        m_window->banners()->enqueue(
            {BannerIcon::warning,
             m_catalogue.searchAddressesUnused(QString::number(searchAddresses().count())),
             m_catalogue.dismissButton(), false, {}});
    }

    // The outcome listeners live as long as the main screen.
    m_feedback = new OperationFeedback(m_catalogue, *m_window->banners(), progressDialog(), screen);
    for (RestartController *restart : {&rebootController(), &resetController()}) {
        connect(restart, &RestartController::stateChanged, m_feedback,
                [feedback = m_feedback, kind = restart->kind()](const RestartState &state) {
                    feedback->showRestartState(kind, state);
                });
    }
    connect(&networkSettingsController(), &NetworkSettingsController::stateChanged, m_feedback,
            &OperationFeedback::showNetworkSettingsState);
    connect(&deviceList, &DeviceListController::stateChanged, m_feedback,
            &OperationFeedback::showDeviceListState);
    connect(&specificSettingsController(), &SpecificSettingsController::stateChanged, m_feedback,
            &OperationFeedback::showSpecificSettingsState);
    connect(&changeAesKeyController(), &ChangeAesKeyController::stateChanged, m_feedback,
            &OperationFeedback::showChangeAesKeyState);
    connect(&firmwareUploadController(), &FirmwareUploadController::stateChanged, m_feedback,
            &OperationFeedback::showFirmwareUploadState);
    connect(&m_session.restore(), &RestoreController::stateChanged, m_feedback,
            &OperationFeedback::showRestoreState);
    connect(m_feedback, &OperationFeedback::configurationRequested, &deviceList,
            &DeviceListController::configurationRequested);
    connect(m_feedback, &OperationFeedback::deviceChanged, screen,
            [screen](const DevicePtr &device) { screen->deviceList()->model()->deviceChanged(device); });
    installBatchActions(*this);
}

void AppRoot::openSearchAddresses()
{
    auto *dialog = new SearchAddressesDialog(searchAddresses().entries(), m_catalogue,
                                             m_mainScreen.data());
    connect(dialog, &OverlayDialog::finished, this, [this, dialog](int result) {
        if (result != OverlayDialog::Accepted)
            return;
        searchAddresses().setEntries(dialog->entries());
        // The user wants to see what the new list finds, not to wait for
        // the next refresh.
        scanOnceStoreOpen();
    });
    dialog->open();
}

void AppRoot::exportDeviceList()
{
    exportShownList(QPointer<AppRoot>(this), m_exportPicker);
}

// A scan gives each device it lists the key stored for it, and until the
// store has opened it holds none: a scan started before that would list the
// devices without their keys, and the user would be asked for keys already
// stored. Opening also reaches the secret service, whose first answer then
// falls before the scan instead of into its busiest moments.
void AppRoot::scanOnceStoreOpen()
{
    if (keyStore().hasOpened()) {
        deviceListController().scanRequested();
        return;
    }
    if (std::exchange(m_scanWaitsForStore, true))
        return;
    connect(
        &keyStore(), &KeyStore::openFinished, this,
        [this] {
            m_scanWaitsForStore = false;
            deviceListController().scanRequested();
        },
        Qt::SingleShotConnection);
}

void AppRoot::chooseOrder(DeviceOrder order)
{
    deviceListController().setOrder(order);
    if (!writeDeviceOrder(m_session.folder(), order))
        diagnostic(QStringLiteral("the list's order could not be written to settings.ini; it "
                                  "holds until the window closes"));
}

void AppRoot::openDeviceSettings(const DevicePtr &device)
{
    if (!m_devicePage || !device)
        return;
    if (QWidget *page = m_devicePage(*this, device))
        window().pushPage(page);
}

void AppRoot::setWatching(bool on)
{
    writeScanWatch(m_session.folder(), on);
    applyWatching(on);
}

void AppRoot::applyWatching(bool on)
{
    if (m_mainScreen)
        m_mainScreen->watchAction()->setChecked(on);
    deviceListController().setWatching(on);
    if (on)
        m_watchTimer.start();
    else
        m_watchTimer.stop();
}

bool AppRoot::deviceWorkInProgress() const
{
    // The list is visible and nothing lies over it, or the user is at work.
    const bool listFree = m_mainScreen && m_mainScreen->isVisible() && m_mainScreen->isEnabled();
    return !listFree || (m_progress && m_progress->isShowing());
}

void AppRoot::backgroundScanDue()
{
    if (deviceWorkInProgress())
        return;
    deviceListController().backgroundScanRequested();
}
