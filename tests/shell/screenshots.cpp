// kelvarion-screenshots OUTPUT_DIR
//
// Drives the real window inside the lab (scripts/screenshot starts it there
// under Xvfb) and saves PNGs of what the user sees: the main screen after
// the first scan and scrolled to its end, a filter that matches nothing, a
// device's info, the key prompt, a result banner, the device pages
// (settings menu, a restart's confirmation, network settings with fields in
// error and the question when leaving them edited, a device that is offered
// nothing, device-specific settings with an encrypted parameter and a
// refused paste), the firmware banner mid-upload, the about box, a device
// greyed while the network is watched, the key prompt in German, the
// application menu with the watch on and "Sort by" open, the search
// addresses dialog and, once those addresses are searched, an address
// conflict in the list sorted by address with its sign's tooltip. At 200 %:
// the network settings and the search addresses with refused lines, in
// German. Each scene leaves the window as it found it, so scenes can be
// added or reordered freely.

#include "aboutbox.h"
#include "application.h"
#include "approot.h"
#include "appwindow.h"
#include "bannerqueue.h"
#include "devicelistcontroller.h"
#include "devicelistview.h"
#include "devicesettingsscreen.h"
#include "menurow.h"
#include "networksettingsscreen.h"
#include "mainscreen.h"
#include "overlaydialog.h"
#include "rebootcontroller.h"
#include "searchaddressesdialog.h"
#include "securitykey.h"
#include "securitykeydialog.h"
#include "settingspages.h"
#include "specificsettingsscreen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <cstdio>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int kScanTimeoutMs = 30000;
constexpr int kSettleMs = 400; // animations and the spinner's next frame

class Shooter
{
public:
    Shooter(AppRoot &root, QString folder) : m_root(root), m_folder(std::move(folder)) {}

    bool save(const QString &name, int settleMs = kSettleMs)
    {
        QTest::qWait(settleMs);
        const QString file = QDir(m_folder).filePath(name + u".png"_s);
        const bool saved = m_root.window().grab().save(file);
        std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(file));
        m_ok = m_ok && saved;
        return saved;
    }

    // Menus and tooltips are windows of their own: taken from the screen.
    bool saveScreen(const QString &name, int settleMs = kSettleMs)
    {
        QTest::qWait(settleMs);
        const QString file = QDir(m_folder).filePath(name + u".png"_s);
        AppWindow &window = m_root.window();
        const QRect area = window.geometry();
        const bool saved = window.screen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .save(file);
        std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(file));
        m_ok = m_ok && saved;
        return saved;
    }

    OverlayDialog *topDialog()
    {
        const auto dialogs =
            m_root.window().findChildren<OverlayDialog *>(Qt::FindDirectChildrenOnly);
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
            if ((*it)->isOpen())
                return *it;
        }
        return nullptr;
    }

    bool ok() const { return m_ok; }
    void failed(const char *why)
    {
        std::fprintf(stderr, "%s\n", why);
        m_ok = false;
    }

private:
    AppRoot &m_root;
    QString m_folder;
    bool m_ok = true;
};

// Opens the settings page the way a row's settings button does.
DeviceSettingsScreen *openSettings(AppRoot &root, const QString &prefix)
{
    QListView *list = root.mainScreen().deviceList()->listView();
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        if (!index.data().toString().startsWith(prefix))
            continue;
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          DeviceTilePainter::geometry(list->visualRect(index), false)
                              .settings.center());
        auto *page = qobject_cast<DeviceSettingsScreen *>(root.window().currentPage());
        // The configuration read the button started; the key gate needs it.
        if (page)
            (void)QTest::qWaitFor([page] { return page->device()->configuration.has_value(); },
                                  5000);
        return page;
    }
    return nullptr;
}

void backToMainScreen(AppWindow &window)
{
    while (window.pageCount() > 1)
        window.popPage();
}

DevicePtr deviceBySerial(AppRoot &root, const QString &prefix)
{
    const DeviceList devices = root.deviceListController().state().devices;
    for (const auto &device : devices) {
        if (device->serialNumber.startsWith(prefix))
            return device;
    }
    return devices.isEmpty() ? nullptr : devices.first();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Kelvarion"_s);
    QApplication::setApplicationVersion(u"0.1.0"_s);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvarion-screenshots OUTPUT_DIR [--scaled]\n");
        return 2;
    }
    // Run again under QT_SCALE_FACTOR=2 for the one picture at 200 %.
    const bool scaled = argc > 2 && qstrcmp(argv[2], "--scaled") == 0;
    if (qEnvironmentVariableIsEmpty("KELVARION_LAB_DIR")) {
        std::fprintf(stderr, "kelvarion-screenshots scans: run it inside scripts/lab\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // A key store of its own, so the run leaves the user's keys alone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    Application kelvarion;
    AppRoot &root = kelvarion.root();
    installSettingsPages(root);
    root.chooseLanguage({scaled ? u"de-DE"_s : u"en-US"_s});
    AppWindow &window = root.window();
    if (scaled)
        window.resize(640, 760);
    else
        window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Shooter shoot(root, folder);

    // The scan starts by itself; wait for its end.
    if (!QTest::qWaitFor(
            [&] {
                return root.deviceListController().state().status == DeviceListStatus::upToDate;
            },
            kScanTimeoutMs)) {
        std::fprintf(stderr, "the scan did not end\n");
        return 1;
    }
    if (scaled) {
        // The page with the most rows, in the longer German texts.
        if (DeviceSettingsScreen *settings = openSettings(root, u"METER"_s)) {
            QTest::mouseClick(settings->entryRow(DeviceSettingsScreen::Entry::networkSettings),
                              Qt::LeftButton);
            if (qobject_cast<NetworkSettingsScreen *>(window.currentPage()))
                shoot.save(u"network-settings-200"_s);
            else
                shoot.failed("the network settings did not open");
        } else {
            shoot.failed("no settings page");
        }
        backToMainScreen(window);
        // Refused lines on the smallest window a 1280x720 screen at 200 %
        // leaves: the reasons stay beside the buttons.
        window.resize(640, 360);
        root.mainScreen().searchAddressesAction()->trigger();
        if (auto *dialog = qobject_cast<SearchAddressesDialog *>(shoot.topDialog())) {
            dialog->editor()->setPlainText(u"198.19.130.11\n198.19.131.0/28\n10.0.0.0/8\n198.19.140"_s);
            shoot.save(u"search-addresses-200"_s);
            dialog->reject();
        } else {
            shoot.failed("no search addresses dialog");
        }
        return shoot.ok() ? 0 : 1;
    }
    shoot.save(u"main-screen"_s);

    // Scrolled to its end, the last row stands clear of the refresh button.
    {
        QListView *rows = root.mainScreen().deviceList()->listView();
        rows->scrollToBottom();
        shoot.save(u"main-screen-end"_s);
        rows->scrollToTop();
    }

    // A filter that matches nothing says so, and what to try.
    {
        FilterField *filter = root.mainScreen().deviceList()->filterField();
        QTest::keyClicks(filter->lineEdit(), u"hall-9"_s);
        shoot.save(u"empty-filter"_s);
        filter->clearButton()->click();
    }

    // A device's info, opened with its row's information button.
    QListView *list = root.mainScreen().deviceList()->listView();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      DeviceTilePainter::geometry(row, false).info.center());
    shoot.save(u"device-info"_s);
    if (auto *dialog = shoot.topDialog())
        dialog->reject();

    // The key prompt, as the key gate shows it.
    const DevicePtr protectedDevice = deviceBySerial(root, u"HUB3"_s);
    auto prompt = root.keyPrompt()(protectedDevice);
    if (auto *dialog = qobject_cast<SecurityKeyDialog *>(shoot.topDialog())) {
        QTest::keyClicks(dialog->keyField(), u"hall-3!"_s);
        shoot.save(u"key-prompt"_s);
        dialog->cancelButton()->click();
    }

    // A real outcome: restart one device and wait for its banner.
    if (const DevicePtr device = deviceBySerial(root, u"TILE"_s)) {
        root.rebootController().restart(device);
        const bool shown = QTest::qWaitFor(
            [&] { return window.banners()->visibleBanner() && !window.banners()->isAnimating(); },
            10000);
        if (shown)
            shoot.save(u"banner"_s);
        else
            std::fprintf(stderr, "no banner for the restart\n");
        window.banners()->dismiss();
        (void)QTest::qWaitFor([&] { return window.banners()->queued().isEmpty(); }, 2000);
    }

    // The settings menu of a device that is offered every entry.
    if (DeviceSettingsScreen *settings = openSettings(root, u"METER"_s)) {
        shoot.save(u"settings-menu"_s);

        // The restart's confirmation names the device it is about.
        QTest::mouseClick(settings->entryRow(DeviceSettingsScreen::Entry::restart),
                          Qt::LeftButton);
        if (auto *dialog = shoot.topDialog()) {
            shoot.save(u"restart-confirm"_s);
            dialog->reject();
        } else {
            shoot.failed("no restart confirmation");
        }

        // Its network settings, with an address and a name typed wrong.
        QTest::mouseClick(settings->entryRow(DeviceSettingsScreen::Entry::networkSettings),
                          Qt::LeftButton);
        if (auto *form = qobject_cast<NetworkSettingsScreen *>(window.currentPage())) {
            QLineEdit *address = form->field(u"ipAddress"_s);
            address->selectAll();
            QTest::keyClicks(address, u"198.18.6.300"_s);
            QLineEdit *name = form->field(u"dnsName"_s);
            name->selectAll();
            QTest::keyClicks(name, u"meter hall"_s);
            shoot.save(u"network-settings"_s);
            // Leaving with those edits asks first (what Escape does).
            window.goBack();
            if (form->discardQuestion()) {
                shoot.save(u"discard-changes"_s);
                form->discardQuestion()->reject();
            } else {
                shoot.failed("no question when leaving an edited page");
            }
        } else {
            shoot.failed("the network settings did not open");
        }
        backToMainScreen(window);
    } else {
        shoot.failed("no settings page");
    }

    // Device-specific settings with an encrypted parameter: the hub's key is
    // lent to it as if the prompt had been answered.
    if (const DevicePtr hub = deviceBySerial(root, u"HUB3-"_s)) {
        // The configuration read brings the parameters' structure.
        root.deviceListController().configurationRequested(hub);
        (void)QTest::qWaitFor([&] { return !hub->parameters.isEmpty(); }, 10000);
        hub->aesKey = keyFromText(u"hub secret"_s);
        hub->keyVerified = true;
        root.deviceListController().specificValuesRequested(hub);
        const bool read = QTest::qWaitFor(
            [&] {
                return root.deviceListController().state().kind ==
                       DeviceListStateKind::SpecificValuesLoaded;
            },
            10000);
        if (read) {
            root.window().pushPage(makeSpecificSettingsScreen(root, hub));
            shoot.save(u"specific-settings"_s);
            // A name too long for the parameter is refused whole, saying why.
            auto *form = qobject_cast<SpecificSettingsScreen *>(window.currentPage());
            auto *location = form ? qobject_cast<QLineEdit *>(form->editor(5)) : nullptr;
            if (location) {
                location->setFocus();
                location->end(false);
                QApplication::clipboard()->setText(u" next to the big hall by the north gate"_s);
                QTest::keyClick(location, Qt::Key_V, Qt::ControlModifier);
                shoot.save(u"specific-settings-refused"_s);
            } else {
                shoot.failed("the hub has no Location parameter");
            }
        } else {
            shoot.failed("the hub's parameters could not be read");
        }
        backToMainScreen(window);
    }

    // The firmware banner while an upload runs.
    if (DeviceSettingsScreen *settings = openSettings(root, u"TILE-000202"_s)) {
        QTest::mouseClick(settings->entryRow(DeviceSettingsScreen::Entry::firmwareUpload),
                          Qt::LeftButton);
        QFileDialog *picker = nullptr;
        (void)QTest::qWaitFor([&] { return (picker = window.findChild<QFileDialog *>()); }, 5000);
        if (picker) {
            picker->selectFile(QStringLiteral(KELVARION_SCREENSHOT_FIRMWARE));
            static_cast<QDialog *>(picker)->accept();
            BannerQueue *banners = window.banners();
            const bool midway = QTest::qWaitFor(
                [&] {
                    const auto content = banners->firmwareContent();
                    return content.kind == FirmwareBannerContent::Kind::progress &&
                           content.percent >= 40;
                },
                20000);
            // At once: the simulated upload is over in well under a second.
            if (midway)
                shoot.save(u"firmware-banner"_s, 0);
            else
                shoot.failed("the upload did not get halfway");
            (void)QTest::qWaitFor(
                [&] {
                    return banners->firmwareContent().kind == FirmwareBannerContent::Kind::text;
                },
                20000);
            banners->dismiss();
            (void)QTest::qWaitFor([&] { return banners->queued().isEmpty(); }, 2000);
        } else {
            shoot.failed("no file dialog for the firmware");
        }
        backToMainScreen(window);
    }

    // A device whose type offers nothing says so. (Opening it reads its
    // configuration again, which would race the parameter scene above.)
    if (openSettings(root, u"HUB3-000101"_s)) {
        shoot.save(u"no-settings"_s);
        backToMainScreen(window);
    }

    root.mainScreen().aboutAction()->trigger();
    shoot.save(u"about"_s);
    if (auto *dialog = shoot.topDialog())
        dialog->reject();

    // Watching, with the second segment's fleet silent: its device stays
    // listed, greyed, at the end of the list.
    QFile pidFile(qEnvironmentVariable("KELVARION_LAB_DIR") + u"/demo-2.pid"_s);
    const pid_t silentFleet = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toLong()) : 0;
    if (silentFleet > 0 && ::kill(silentFleet, SIGSTOP) == 0) {
        QAction *watch = root.mainScreen().watchAction();
        watch->trigger();
        root.backgroundScanDue();
        const bool scanned = QTest::qWaitFor(
            [&] { return !root.deviceListController().isScanning(); }, kScanTimeoutMs);
        ::kill(silentFleet, SIGCONT);
        if (scanned && !root.deviceListController().state().absentLastSeen.isEmpty()) {
            list->scrollToBottom();
            shoot.save(u"greyed-device"_s);
        } else {
            shoot.failed("no device went silent");
        }
        watch->trigger();
    } else {
        shoot.failed("cannot pause the second fleet's simulator");
    }

    // The same prompt in German.
    root.chooseLanguage({u"de-DE"_s});
    auto germanPrompt = root.keyPrompt()(protectedDevice);
    if (auto *dialog = qobject_cast<SecurityKeyDialog *>(shoot.topDialog())) {
        QTest::keyClicks(dialog->keyField(), u"0A1B"_s);
        dialog->modeButton()->click();
        shoot.save(u"key-prompt-de"_s);
        dialog->cancelButton()->click();
    }
    root.chooseLanguage({u"en-US"_s});

    // The application menu with its "Sort by" open.
    QToolButton *menuButton = nullptr;
    for (QToolButton *button : window.findChildren<QToolButton *>()) {
        if (button->defaultAction() && button->defaultAction()->objectName() == u"menuAction")
            menuButton = button;
    }
    auto *orders = root.mainScreen().findChild<QMenu *>(u"orderMenu"_s);
    if (menuButton && orders && menuButton->defaultAction()->menu()) {
        // With the watch on, as its check mark shows.
        QAction *watch = root.mainScreen().watchAction();
        watch->trigger();
        QMenu *menu = menuButton->defaultAction()->menu();
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
        (void)QTest::qWaitForWindowExposed(menu);
        menu->setActiveAction(orders->menuAction());
        QTest::keyClick(menu, Qt::Key_Right);
        (void)QTest::qWaitForWindowExposed(orders);
        shoot.saveScreen(u"list-menu"_s);
        orders->close();
        menu->close();
        watch->trigger();
    } else {
        shoot.failed("no application menu");
    }

    // The search addresses: the router's segment (routed-segment.json),
    // where two tiles claim one address.
    root.mainScreen().searchAddressesAction()->trigger();
    if (auto *dialog = qobject_cast<SearchAddressesDialog *>(shoot.topDialog())) {
        dialog->editor()->setPlainText(u"198.19.130.11\n198.19.131.0/28\n198.19.140.1-198.19.140.40"_s);
        shoot.save(u"search-addresses"_s);
        dialog->okButton()->click();
        root.deviceListController().scanRequested();
        const bool scanned = QTest::qWaitFor(
            [&] {
                return root.deviceListController().state().status == DeviceListStatus::upToDate;
            },
            kScanTimeoutMs);
        if (scanned) {
            MainScreen &screen = root.mainScreen();
            screen.orderAction(DeviceOrder::ipAddress)->trigger();
            QLineEdit *filter = screen.deviceList()->filterField()->lineEdit();
            QTest::keyClicks(filter, u"tile"_s);
            // The pointer on the first conflict sign shows whom it is with.
            QListView *rows = screen.deviceList()->listView();
            for (int i = 0; i < rows->model()->rowCount(); ++i) {
                const QModelIndex index = rows->model()->index(i, 0);
                if (index.data(Qt::ToolTipRole).toString().isEmpty())
                    continue;
                const QPoint at = DeviceTilePainter::geometry(rows->visualRect(index), false)
                                      .conflictSign.center();
                QTest::mouseMove(rows->viewport(), at);
                QHelpEvent help(QEvent::ToolTip, at, rows->viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(rows->viewport(), &help);
                break;
            }
            shoot.saveScreen(u"address-conflict"_s);
            QToolTip::hideText();
            screen.deviceList()->filterField()->clearButton()->click();
            screen.orderAction(DeviceOrder::found)->trigger();
        } else {
            shoot.failed("the scan of the search addresses did not end");
        }
    } else {
        shoot.failed("no search addresses dialog");
    }
    return shoot.ok() ? 0 : 1;
}
