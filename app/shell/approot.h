#pragma once

#include "defaultkeys.h"
#include "devicelistexport.h"
#include "deviceorder.h"
#include "keygate.h"
#include "licenseregistry.h"
#include "messagecatalogue.h"
#include "theme.h"
#include "toolkittexts.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class AesKeyCheckController;
class AppWindow;
class ChangeAesKeyController;
class DeviceListController;
class FirmwareUploadController;
class KeyStore;
class MainScreen;
class NetworkSettingsController;
class OperationFeedback;
class ProgressDialog;
class RestartController;
class SearchAddressList;
class Session;
class SpecificSettingsController;

// How often the window scans while watching, as its menu says.
inline constexpr std::chrono::seconds kWatchInterval{30};

// The top of the interface, over the session's core: the theme, the
// languages with the message catalogue, the one progress dialog, and the
// window with the main screen as its home page. The screens share the
// session's controllers, one of each kind.
class AppRoot : public QObject
{
    Q_OBJECT

public:
    // Makes the page a device's settings button opens over the main screen.
    using DevicePageFactory = std::function<QWidget *(AppRoot &root, const DevicePtr &device)>;

    AppRoot(Session &session, const ThemeColors &colors, LicenseRegistry licenses,
            QObject *parent = nullptr);
    ~AppRoot() override;

    Session &session() { return m_session; }
    DeviceListController &deviceListController();
    RestartController &rebootController();
    NetworkSettingsController &networkSettingsController();
    RestartController &resetController();
    AesKeyCheckController &aesKeyCheckController();
    SpecificSettingsController &specificSettingsController();
    FirmwareUploadController &firmwareUploadController();
    ChangeAesKeyController &changeAesKeyController();

    const ThemeColors &colors() const { return m_colors; }
    MessageCatalogue &catalogue() { return m_catalogue; }
    ProgressDialog &progressDialog();
    KeyStore &keyStore();
    const DefaultKeys &defaultKeys() const;
    const LicenseRegistry &licenses() const { return m_licenses; }
    SearchAddressList &searchAddresses();

    // The security key prompt that ensureSecurityKey shows over the window.
    KeyPrompt keyPrompt();

    // English or German, whichever of the preferred locales names first;
    // the catalogue and the toolkit's own texts follow it.
    void chooseLanguage(const QStringList &preferredLocales);

    // Built at first use with the main screen, which sends the first scan
    // request when it is first shown.
    AppWindow &window();
    MainScreen &mainScreen();

    void setDevicePageFactory(DevicePageFactory factory) { m_devicePage = std::move(factory); }
    void openDeviceSettings(const DevicePtr &device);

    // What "Export device list…" asks for the file with (the file dialog
    // unless set).
    void setExportFilePicker(ExportFilePicker picker) { m_exportPicker = std::move(picker); }
    // The outcome banners of the operations, for the pages' own.
    OperationFeedback *feedback() const { return m_feedback; }
    // "Scan every 30 seconds": remembered in settings.ini, applied to the
    // device list controller and its timer.
    void setWatching(bool on);
    // The watch timer's turn: a background scan, unless the user is busy
    // with a device (a page, a dialog or an operation's progress over the
    // list); that turn is then skipped.
    void backgroundScanDue();
    bool deviceWorkInProgress() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void openSearchAddresses();
    void scanOnceStoreOpen();
    void exportDeviceList();
    void chooseOrder(DeviceOrder order);
    void applyWatching(bool on);

    Session &m_session;
    ThemeColors m_colors;
    LicenseRegistry m_licenses;
    bool m_scanWaitsForStore = false;
    MessageCatalogue m_catalogue;
    ToolkitTexts m_toolkitTexts;
    DevicePageFactory m_devicePage;
    ExportFilePicker m_exportPicker = pickExportFile;

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<AppWindow> m_window;
    QPointer<MainScreen> m_mainScreen;
    OperationFeedback *m_feedback = nullptr;
    QTimer m_watchTimer;
};
