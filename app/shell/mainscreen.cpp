/*
 * Builds the home page and connects its parts: user actions on the list, batch bar, refresh
 * button, menu and shortcuts leave as signals, and controller states come in through showState().
 * That call keeps the full device list for resetting keys, updates the refresh button when the
 * status changes and hands the state on to the list view. Menu entries are created without text;
 * retranslate() fills them in, at the end of construction and again on each LanguageChange.
 */
#include "mainscreen.h"

#include "aboutbox.h"
#include "batchbar.h"
#include "deviceinfodialog.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "floatingbutton.h"
#include "icons.h"
#include "keygate.h"
#include "messagecatalogue.h"
#include "resetkeysdialog.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

// The catalogue and the licences are kept by reference and must outlive the page. The colours are
// read during construction only.
MainScreen::MainScreen(const MessageCatalogue &catalogue, const ThemeColors &colors,
                       const LicenseRegistry &licenses, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue), m_licenses(licenses)
{
    setObjectName(QStringLiteral("mainScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    m_list = new DeviceListView(this);
    column->addWidget(m_list);
    m_batchBar = new BatchBar(catalogue, this);
    column->addWidget(m_batchBar);
    connect(m_list, &DeviceListView::selectionCountChanged, m_batchBar, &BatchBar::setCount);
    // The selection is read when the button is pressed, so the signal carries the devices selected
    // at that moment.
    connect(m_batchBar, &BatchBar::firmwareRequested, this,
            [this] { Q_EMIT batchFirmwareRequested(m_list->selectedDevices()); });
    connect(m_batchBar, &BatchBar::restartRequested, this,
            [this] { Q_EMIT batchRestartRequested(m_list->selectedDevices()); });
    // These two callbacks ask the catalogue each time they run, so retranslate() need not set them
    // again.
    m_list->model()->setConflictTooltip([this](const QStringList &others) {
        return m_catalogue.ipConflictWith(others.join(QStringLiteral(", ")));
    });
    m_list->model()->setLastSeenText([this](const QDateTime &lastSeen) {
        // Shown in local time: 12:05 UTC reads "14:05" where the clock is two hours ahead.
        return m_catalogue.lastSeen(lastSeen.toLocalTime().toString(QStringLiteral("HH:mm")));
    });
    connect(m_list, &DeviceListView::scanRequested, this, &MainScreen::scanRequested);
    connect(m_list, &DeviceListView::filterChanged, this, &MainScreen::filterChanged);
    connect(m_list, &DeviceListView::infoRequested, this, &MainScreen::openDeviceInfo);
    connect(m_list, &DeviceListView::settingsRequested, this, [this](const DevicePtr &device) {
        Q_EMIT configurationRequested(device);
        Q_EMIT deviceSettingsRequested(device);
    });

    // Not part of the column layout, so it can float over the list; resizeEvent() gives it its
    // place.
    m_refresh = new FloatingButton(colors.brand, colors.text, this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(themedIcon(u"refresh", colors.text));
    connect(m_refresh, &FloatingButton::clicked, this, &MainScreen::scanRequested);

    const QColor iconColor = colors.text;
    auto *menu = new QMenu(this);
    m_searchAddresses = menu->addAction(themedIcon(u"lan", iconColor), QString());
    m_searchAddresses->setObjectName(QStringLiteral("searchAddressesAction"));
    connect(m_searchAddresses, &QAction::triggered, this, &MainScreen::searchAddressesRequested);
    // No icon: in the theme's menu an entry with an icon shows it in place
    // of the check mark, and the on and off states would look alike.
    m_watch = menu->addAction(QString());
    m_watch->setObjectName(QStringLiteral("watchAction"));
    m_watch->setCheckable(true);
    // triggered, unlike toggled, is not sent by setChecked(), so setting the check mark from code
    // does not come back as watchToggled.
    connect(m_watch, &QAction::triggered, this, &MainScreen::watchToggled);
    addListEntries(menu, iconColor);
    m_resetKeys = menu->addAction(themedIcon(u"key_off", iconColor), QString());
    m_resetKeys->setObjectName(QStringLiteral("resetKeysAction"));
    connect(m_resetKeys, &QAction::triggered, this, &MainScreen::openResetKeys);
    m_about = menu->addAction(themedIcon(u"info", iconColor), QString());
    m_about->setObjectName(QStringLiteral("aboutAction"));
    connect(m_about, &QAction::triggered, this, &MainScreen::openAbout);
    m_menu = new QAction(themedIcon(u"more_vert", iconColor), QString(), this);
    m_menu->setObjectName(QStringLiteral("menuAction"));
    m_menu->setMenu(menu);
    addAction(m_menu);

    addShortcuts();
    updateRefreshButton(DeviceListStatus::initial);
    // Last, because it uses every action made above, the sort entries included.
    retranslate();
}

namespace {
// The entries of "Sort by", top to bottom.
constexpr std::array kOrders{DeviceOrder::found, DeviceOrder::serialNumber,
                             DeviceOrder::deviceType, DeviceOrder::version,
                             DeviceOrder::ipAddress};
} // namespace

// Adds the export entry and the "Sort by" submenu with one checkable action per entry of kOrders.
// retranslate() names each order through orderAction() and uses the result directly, so every
// order it names has to be in kOrders.
void MainScreen::addListEntries(QMenu *menu, const QColor &iconColor)
{
    m_export = menu->addAction(themedIcon(u"file_download", iconColor), QString());
    m_export->setObjectName(QStringLiteral("exportAction"));
    connect(m_export, &QAction::triggered, this, &MainScreen::exportRequested);

    m_orderMenu = menu->addMenu(themedIcon(u"sort", iconColor), QString());
    m_orderMenu->setObjectName(QStringLiteral("orderMenu"));
    m_orders = new QActionGroup(this);
    // Checking one order unchecks the one before it, so showOrder() need not clear anything.
    m_orders->setExclusive(true);
    for (const DeviceOrder order : kOrders) {
        QAction *action = m_orderMenu->addAction(QString());
        action->setObjectName(u"order-"_s + deviceOrderName(order));
        action->setCheckable(true);
        // The key by which orderAction() finds this action again.
        action->setData(int(order));
        m_orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, order] { Q_EMIT orderChosen(order); });
    }
    // Marks the starting order without sending orderChosen, since setChecked() does not trigger
    // the action.
    showOrder(DeviceOrder::found);
}

// Returns null for an order that has no entry in the submenu.
QAction *MainScreen::orderAction(DeviceOrder order) const
{
    const auto actions = m_orders->actions();
    for (QAction *action : actions) {
        if (action->data().toInt() == int(order))
            return action;
    }
    return nullptr;
}

void MainScreen::showOrder(DeviceOrder order)
{
    if (QAction *action = orderAction(order))
        action->setChecked(true);
}

void MainScreen::addShortcuts()
{
    // Window-wide, but only while this page is the one shown and no dialog
    // lies over it (the window then disables everything under the dialog).
    auto add = [this](const QKeySequence &keys, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The action is copied into the connection, because the local lambdas passed in are gone
        // once addShortcuts() returns.
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            if (isVisible() && isEnabled())
                action();
        });
    };
    auto focusFilter = [this] {
        QLineEdit *filter = m_list->filterField()->lineEdit();
        filter->setFocus(Qt::ShortcutFocusReason);
        // With the old filter selected, the first typed character replaces it.
        filter->selectAll();
    };
    // A slash typed into a text field stays there: fields take printable
    // keys before shortcuts.
    add(QKeySequence(QKeySequence::Find), focusFilter);
    add(QKeySequence(Qt::Key_Slash), focusFilter);
    auto scan = [this] {
        // The shortcut does not pass through the button, so the button being disabled while busy
        // would not stop a second scan; this check does.
        if (!m_refresh->isBusy())
            Q_EMIT scanRequested();
    };
    add(QKeySequence(Qt::Key_F5), scan);
    add(QKeySequence(Qt::CTRL | Qt::Key_R), scan);
}

void MainScreen::showState(const DeviceListState &state)
{
    // Kept for openResetKeys(), which needs the devices the filter hides as well.
    m_devices = state.devices;
    // States with an unchanged status, such as one that only brings new devices, leave the button
    // alone. The list gets every state.
    if (m_shownStatus != state.status)
        updateRefreshButton(state.status);
    m_list->showState(state);
}

void MainScreen::updateRefreshButton(DeviceListStatus status)
{
    m_shownStatus = status;
    const bool loading = status == DeviceListStatus::loading;
    m_refresh->setBusy(loading);
    // While loading the tooltip is empty, but the accessible name stays, so a screen reader can
    // still name the button.
    m_refresh->setToolTip(loading ? QString() : m_catalogue.refreshButtonTooltip());
    m_refresh->setAccessibleName(m_catalogue.refreshButtonTooltip());
}

void MainScreen::openDeviceInfo(const DevicePtr &device)
{
    (new DeviceInfoDialog(*device, m_catalogue, this))->open();
}

// Asks first and acts only on Accepted; any other result changes nothing. The handler reads
// m_devices when the dialog finishes, not when it opens, so devices that arrived in between lose
// their keys too.
void MainScreen::openResetKeys()
{
    auto *dialog = new ResetKeysDialog(m_catalogue, this);
    connect(dialog, &OverlayDialog::finished, this, [this](int result) {
        if (result != OverlayDialog::Accepted)
            return;
        Q_EMIT clearStoredKeysRequested();
        // Hidden devices too: the full list, not the filtered one. The list
        // and its status stay as they are.
        forgetKeys(m_devices);
    });
    dialog->open();
}

void MainScreen::openAbout()
{
    auto *about = new AboutBox(m_licenses, this);
    // Sent however the box was closed, as the result is not looked at.
    connect(about, &OverlayDialog::finished, this, &MainScreen::aboutClosed);
    about->open();
}

void MainScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The corner is worked out from the page's current size, so the button has to be placed again
    // after each resize.
    m_refresh->placeInCorner();
}

void MainScreen::changeEvent(QEvent *event)
{
    // Qt sends this when a translator is installed or removed, which is what ToolkitTexts does on
    // a change of language.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sets every text the page holds itself, so a new menu entry needs a line here or it stays blank.
void MainScreen::retranslate()
{
    setWindowTitle(m_catalogue.appName());
    m_resetKeys->setText(m_catalogue.resetKeys());
    m_about->setText(m_catalogue.about());
    m_searchAddresses->setText(m_catalogue.searchAddresses());
    m_export->setText(m_catalogue.exportDeviceList());
    m_orderMenu->setTitle(m_catalogue.sortBy());
    // The field names of the device info, which the rows show.
    orderAction(DeviceOrder::found)->setText(m_catalogue.orderFound());
    orderAction(DeviceOrder::serialNumber)->setText(m_catalogue.deviceSerialNumber());
    orderAction(DeviceOrder::deviceType)->setText(m_catalogue.deviceDeviceType());
    orderAction(DeviceOrder::version)->setText(m_catalogue.deviceFirmwareVersion());
    orderAction(DeviceOrder::ipAddress)->setText(m_catalogue.deviceIpAddress());
    m_watch->setText(m_catalogue.scanEvery30Seconds());
    // This text comes through tr() and the installed translators, unlike its neighbours, which
    // come from the catalogue.
    m_menu->setToolTip(tr("Show menu"));
    m_list->setButtonTexts(m_catalogue.deviceInfoTitle(), m_catalogue.deviceSettings());
    // The hint quotes the menu entry's own text, so the two always match. The no-match text is a
    // function because it contains the filter, which is known only when the text is shown.
    m_list->setEmptyTexts(
        {m_catalogue.noDevicesFound(), m_catalogue.noDevicesHint(m_catalogue.quoted(
                                           m_catalogue.searchAddresses())),
         [this](const QString &filter) {
             return m_catalogue.noDeviceMatches(m_catalogue.quoted(filter));
         },
         m_catalogue.noDeviceMatchesHint()});
    // Runs the update again with the same status, so the button's tooltip and name change language
    // while its busy state stays.
    if (m_shownStatus)
        updateRefreshButton(*m_shownStatus);
}
