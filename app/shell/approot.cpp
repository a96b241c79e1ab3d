#include "approot.h"

#include "aeskeycheckcontroller.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "changeaeskeycontroller.h"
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
#include "rebootcontroller.h"
#include "resetcontroller.h"
#include "scanwatchsetting.h"
#include "searchaddressesdialog.h"
#include "searchaddresslist.h"
#include "securitykeydialog.h"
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
    auto picked = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [picked](const QString &file) { *picked = file; });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result != QDialog::Accepted || picked->isEmpty())
        co_return std::nullopt;
    co_return *picked;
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

AppRoot::AppRoot(DeviceRepository &repository, const ThemeColors &colors, LicenseRegistry licenses,
                 std::shared_ptr<KeyStore> keyStore, DefaultKeys defaultKeys, QObject *parent)
    : QObject(parent), m_repository(repository), m_colors(colors), m_licenses(std::move(licenses)),
      m_keyStore(std::move(keyStore)), m_defaultKeys(std::move(defaultKeys)),
      m_searchAddresses(std::make_unique<SearchAddressList>(m_keyStore->folder(), repository.client()))
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Theme::applyDarkTheme(*app, m_colors);
        app->installEventFilter(this);
    }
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
    if (!m_deviceList) {
        m_deviceList = std::make_unique<DeviceListController>(m_repository);
        m_deviceList->setOrder(readDeviceOrder(m_keyStore->folder()));
    }
    return *m_deviceList;
}

RebootController &AppRoot::rebootController()
{
    if (!m_reboot)
        m_reboot = std::make_unique<RebootController>(m_repository);
    return *m_reboot;
}

NetworkSettingsController &AppRoot::networkSettingsController()
{
    if (!m_networkSettings)
        m_networkSettings = std::make_unique<NetworkSettingsController>(m_repository);
    return *m_networkSettings;
}

ResetController &AppRoot::resetController()
{
    if (!m_reset)
        m_reset = std::make_unique<ResetController>(m_repository);
    return *m_reset;
}

AesKeyCheckController &AppRoot::aesKeyCheckController()
{
    if (!m_aesKeyCheck)
        m_aesKeyCheck = std::make_unique<AesKeyCheckController>(*m_keyStore);
    return *m_aesKeyCheck;
}

SpecificSettingsController &AppRoot::specificSettingsController()
{
    if (!m_specificSettings)
        m_specificSettings = std::make_unique<SpecificSettingsController>(m_repository);
    return *m_specificSettings;
}

FirmwareUploadController &AppRoot::firmwareUploadController()
{
    if (!m_firmwareUpload) {
        m_firmwareUpload = std::make_unique<FirmwareUploadController>(
            m_repository, [self = QPointer<AppRoot>(this)] { return pickFirmwareFile(self); });
    }
    return *m_firmwareUpload;
}

ChangeAesKeyController &AppRoot::changeAesKeyController()
{
    if (!m_changeAesKey)
        m_changeAesKey = std::make_unique<ChangeAesKeyController>(m_repository);
    return *m_changeAesKey;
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
    connect(screen, &MainScreen::clearStoredKeysRequested, m_keyStore.get(),
            &KeyStore::clearStoredKeys);
    connect(screen, &MainScreen::aboutClosed, this,
            [this] { m_catalogue.load(m_catalogue.locale()); });
    connect(screen, &MainScreen::searchAddressesRequested, this, &AppRoot::openSearchAddresses);
    screen->showOrder(deviceList.order());
    connect(screen, &MainScreen::orderChosen, this, &AppRoot::chooseOrder);
    connect(screen, &MainScreen::exportRequested, this, &AppRoot::exportDeviceList);
    connect(screen, &MainScreen::watchToggled, this, &AppRoot::setWatching);
    m_window->setHomePage(screen);
    applyWatching(readScanWatch(m_keyStore->folder()));

    // The outcome listeners live as long as the main screen.
    m_feedback = new OperationFeedback(m_catalogue, *m_window->banners(), progressDialog(), screen);
    connect(&rebootController(), &RebootController::stateChanged, m_feedback,
            &OperationFeedback::showRebootState);
    connect(&resetController(), &ResetController::stateChanged, m_feedback,
            &OperationFeedback::showResetState);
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
    connect(m_feedback, &OperationFeedback::configurationRequested, &deviceList,
            &DeviceListController::configurationRequested);
}

void AppRoot::openSearchAddresses()
{
    auto *dialog = new SearchAddressesDialog(m_searchAddresses->entries(), m_catalogue,
                                             m_mainScreen.data());
    connect(dialog, &OverlayDialog::finished, this, [this, dialog](int result) {
        if (result != OverlayDialog::Accepted)
            return;
        m_searchAddresses->setEntries(dialog->entries());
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
    if (m_keyStore->hasOpened()) {
        deviceListController().scanRequested();
        return;
    }
    if (std::exchange(m_scanWaitsForStore, true))
        return;
    connect(
        m_keyStore.get(), &KeyStore::openFinished, this,
        [this] {
            m_scanWaitsForStore = false;
            deviceListController().scanRequested();
        },
        Qt::SingleShotConnection);
}

void AppRoot::chooseOrder(DeviceOrder order)
{
    deviceListController().setOrder(order);
    if (!writeDeviceOrder(m_keyStore->folder(), order))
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
    writeScanWatch(m_keyStore->folder(), on);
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
