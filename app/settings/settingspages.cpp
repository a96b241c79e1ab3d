/*
 * Builds the device pages and wires them to the controllers held by the application root. Each
 * maker creates its screen with a fresh PageContext, connects controller states to the screen and
 * the screen's requests to the controller, and draws a current state only after that. The settings
 * page is the entry point and pushes the other three onto the window. The coroutines here hold the
 * root by QPointer and test it again after a configuration read, since it may go while they wait.
 */
#include "settingspages.h"

#include "approot.h"
#include "appwindow.h"
#include "changeaeskeycontroller.h"
#include "changekeyscreen.h"
#include "configurationfiles.h"
#include "devicelistcontroller.h"
#include "devicesettingsscreen.h"
#include "firmwareuploadcontroller.h"
#include "keygate.h"
#include "networksettingscontroller.h"
#include "networksettingsscreen.h"
#include "restartcontroller.h"
#include "specificsettingscontroller.h"
#include "addressconflicts.h"
#include "devicelistcontroller.h"
#include "specificsettingsscreen.h"

namespace {

// Bundles what a page needs from the root. The catalogue and the progress dialog go in as
// references, so the root has to outlive the page's use of them; the two callbacks instead check
// for the root when called.
PageContext pageContext(AppRoot &root)
{
    const QPointer<AppRoot> alive(&root);
    SecurityKeyGate gate = [alive](DevicePtr device) -> QCoro::Task<bool> {
        if (!alive)
            co_return false;
        // Whether a key is needed is in the configuration: one never read
        // (the device protects its reads, or did not answer) is read now,
        // the key asked for where the device demands it. A read that fails
        // says so in its banner.
        if (!device->configuration) {
            DeviceListController &deviceList = alive->deviceListController();
            const DeviceRead read = co_await deviceList.readConfiguration(device);
            // The root may have gone during the read, so it is tested again before anything more
            // is asked of it. A failed read answers no, and the operation does not start.
            if (read != DeviceRead::read || !alive)
                co_return false;
        }
        // Named first: GCC 12 mishandles temporaries inside a co_await expression.
        const DefaultKeys keys = alive->defaultKeys();
        const KeyPrompt prompt = alive->keyPrompt();
        co_return co_await ensureSecurityKey(std::move(device), keys, prompt);
    };
    // Looks in the device list as it stands at the moment of the call, not as it was when the page
    // was made. With the root gone the answer is empty, which reads the same as a free address.
    AddressUsers users = [alive](const UdpDevice &device, Ipv4Address planned) {
        if (!alive)
            return QStringList();
        return devicesUsingAddress(alive->deviceListController().state().devices, planned, device);
    };
    return {root.catalogue(), root.colors(), root.progressDialog(), std::move(gate),
            std::move(users)};
}

// The network form shows the device's values. Without a configuration read
// it is read first (the key asked for where the device protects it), and
// the form opens only once it is there; a failed read says so in its banner.
QCoro::Task<> openNetworkSettings(QPointer<AppRoot> root, DevicePtr device)
{
    // Both parameters are taken by value, since a coroutine that suspends could be left with
    // references to objects its caller has already dropped.
    if (!root)
        co_return;
    if (!device->configuration) {
        DeviceListController &deviceList = root->deviceListController();
        const DeviceRead read = co_await deviceList.readConfiguration(device);
        if (read != DeviceRead::read || !root)
            co_return;
    }
    root->window().pushPage(makeNetworkSettingsScreen(*root, device));
}

} // namespace

QWidget *makeNetworkSettingsScreen(AppRoot &root, const DevicePtr &device)
{
    auto *screen = new NetworkSettingsScreen(device, pageContext(root));
    NetworkSettingsController &controller = root.networkSettingsController();
    QObject::connect(&controller, &NetworkSettingsController::stateChanged, screen,
                     &NetworkSettingsScreen::showState);
    QObject::connect(screen, &NetworkSettingsScreen::opened, &controller,
                     &NetworkSettingsController::open);
    QObject::connect(screen, &NetworkSettingsScreen::fieldValidityChanged, &controller,
                     &NetworkSettingsController::fieldValidity);
    QObject::connect(screen, &NetworkSettingsScreen::saveRequested, &controller,
                     &NetworkSettingsController::save);
    // State first, then start(), both after the connects: a signal the screen sends from either
    // call already has its receiver.
    screen->showState(controller.state());
    screen->start();
    return screen;
}

QWidget *makeSpecificSettingsScreen(AppRoot &root, const DevicePtr &device)
{
    auto *screen = new SpecificSettingsScreen(device, pageContext(root));
    SpecificSettingsController &controller = root.specificSettingsController();
    QObject::connect(&controller, &SpecificSettingsController::stateChanged, screen,
                     &SpecificSettingsScreen::showState);
    QObject::connect(screen, &SpecificSettingsScreen::saveRequested, &controller,
                     &SpecificSettingsController::save);
    screen->showState(controller.state());
    return screen;
}

QWidget *makeChangeKeyScreen(AppRoot &root, const DevicePtr &device)
{
    auto *screen = new ChangeKeyScreen(device, pageContext(root));
    ChangeAesKeyController &controller = root.changeAesKeyController();
    QObject::connect(&controller, &ChangeAesKeyController::stateChanged, screen,
                     &ChangeKeyScreen::showState);
    QObject::connect(screen, &ChangeKeyScreen::changeKeyRequested, &controller,
                     &ChangeAesKeyController::changeKey);
    screen->showState(controller.state());
    return screen;
}

QWidget *makeDeviceSettingsScreen(AppRoot &root, const DevicePtr &device)
{
    auto *screen = new DeviceSettingsScreen(device, pageContext(root));
    AppWindow &window = root.window();
    // Turns a page maker into a slot: push(makeChangeKeyScreen) gives a function that, on the
    // signal, builds that page for the device sent and pushes it. The page is thus made anew at
    // each request.
    auto push = [&root, &window](QWidget *(*make)(AppRoot &, const DevicePtr &)) {
        return [&root, &window, make](const DevicePtr &shown) {
            window.pushPage(make(root, shown));
        };
    };
    QObject::connect(screen, &DeviceSettingsScreen::networkSettingsRequested, &window,
                     [&root](const DevicePtr &shown) {
                         // Not made with push, because this page may have to wait for a
                         // configuration read. The returned task is dropped here; a QCoro task
                         // runs on without its handle.
                         openNetworkSettings(QPointer<AppRoot>(&root), shown);
                     });
    QObject::connect(screen, &DeviceSettingsScreen::securityKeyRequested, &window,
                     push(makeChangeKeyScreen));
    QObject::connect(screen, &DeviceSettingsScreen::specificSettingsRequested, &window,
                     push(makeSpecificSettingsScreen));

    const QPointer<AppRoot> alive(&root);
    const QPointer<DevicePage> page(screen);
    // The screen is the receiver, so the connection ends with it; the QPointers let the called
    // function notice a page or root that has gone.
    QObject::connect(screen, &DeviceSettingsScreen::configurationSaveRequested, screen,
                     [alive, page](const DevicePtr &shown) { saveConfigurationFile(alive, page, shown); });
    QObject::connect(screen, &DeviceSettingsScreen::configurationRestoreRequested, screen,
                     [alive, page](const DevicePtr &shown) {
                         restoreConfigurationFile(alive, page, shown);
                     });

    DeviceListController &deviceList = root.deviceListController();
    QObject::connect(&deviceList, &DeviceListController::stateChanged, screen,
                     &DeviceSettingsScreen::showDeviceListState);
    QObject::connect(screen, &DeviceSettingsScreen::specificValuesRequested, &deviceList,
                     &DeviceListController::specificValuesRequested);

    FirmwareUploadController &firmware = root.firmwareUploadController();
    QObject::connect(&firmware, &FirmwareUploadController::stateChanged, screen,
                     &DeviceSettingsScreen::showFirmwareUploadState);
    QObject::connect(screen, &DeviceSettingsScreen::firmwareUploadRequested, &firmware,
                     &FirmwareUploadController::startUpload);

    // Restart and factory reset use the same controller class through two separate accessors. Each
    // has its own signals and its own state slot on the screen, so a mix-up here would still
    // compile but run the wrong operation.
    RestartController &reboot = root.rebootController();
    QObject::connect(&reboot, &RestartController::stateChanged, screen,
                     &DeviceSettingsScreen::showRebootState);
    QObject::connect(screen, &DeviceSettingsScreen::rebootDeviceSelected, &reboot,
                     &RestartController::selectDevice);
    QObject::connect(screen, &DeviceSettingsScreen::restartRequested, &reboot,
                     &RestartController::run);

    RestartController &reset = root.resetController();
    QObject::connect(&reset, &RestartController::stateChanged, screen,
                     &DeviceSettingsScreen::showResetState);
    QObject::connect(screen, &DeviceSettingsScreen::resetDeviceSelected, &reset,
                     &RestartController::selectDevice);
    QObject::connect(screen, &DeviceSettingsScreen::factoryResetRequested, &reset,
                     &RestartController::run);

    // First drawing: the entries see where their controllers stand.
    screen->showRebootState(reboot.state());
    // Drawn only after the connects above, since a controller without a device may be answered
    // with a signal that offers this one.
    screen->showResetState(reset.state());
    return screen;
}

// Only hands over the maker; no page is built until the factory is called with a device.
void installSettingsPages(AppRoot &root)
{
    root.setDevicePageFactory(&makeDeviceSettingsScreen);
}
