#pragma once

#include "devicelistcontroller.h"
#include "theme.h"

#include <QWidget>

class BatchBar;
class DeviceListView;
class FloatingButton;
class LicenseRegistry;
class MessageCatalogue;
class QAction;
class QActionGroup;
class QMenu;

// The home page: the device list with its filter, the floating refresh
// button and the app bar menu (reset stored keys, about). It owns no device
// data; it shows the device list controller's states and turns every user
// action into a signal the root connects to the controller.
class MainScreen : public QWidget
{
    Q_OBJECT

public:
    MainScreen(const MessageCatalogue &catalogue, const ThemeColors &colors,
               const LicenseRegistry &licenses, QWidget *parent = nullptr);

    // Every state of the device list controller, the current one first.
    void showState(const DeviceListState &state);

    DeviceListView *deviceList() const { return m_list; }
    BatchBar *batchBar() const { return m_batchBar; }
    FloatingButton *refreshButton() const { return m_refresh; }
    QAction *resetKeysAction() const { return m_resetKeys; }
    QAction *aboutAction() const { return m_about; }
    QAction *searchAddressesAction() const { return m_searchAddresses; }
    QAction *exportAction() const { return m_export; }
    QAction *orderAction(DeviceOrder order) const;
    // Checks the order the list is in; choosing one is orderChosen.
    void showOrder(DeviceOrder order);
    // Checkable: "Scan every 30 seconds".
    QAction *watchAction() const { return m_watch; }

Q_SIGNALS:
    void scanRequested();
    void filterChanged(const QString &text);
    // The settings button of a row: the configuration is requested first,
    // then the device's settings page is asked for.
    void configurationRequested(const DevicePtr &device);
    void deviceSettingsRequested(const DevicePtr &device);
    // "Reset stored keys" confirmed: the store is to be emptied; the keys
    // held by the listed devices are already forgotten.
    void clearStoredKeysRequested();
    // The about box has closed; the catalogue is loaded again.
    void aboutClosed();
    // "Search addresses…": the root opens the dialog over the list of
    // addresses it keeps.
    void searchAddressesRequested();
    // "Export device list…": the root asks for a file and writes the
    // shown list into it.
    void exportRequested();
    void orderChosen(DeviceOrder order);
    // The watch toggle was switched by the user.
    void watchToggled(bool on);
    // The action bar of several selected devices.
    void batchFirmwareRequested(const DeviceList &devices);
    void batchRestartRequested(const DeviceList &devices);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addShortcuts();
    void addListEntries(QMenu *menu, const QColor &iconColor);
    void retranslate();
    void updateRefreshButton(DeviceListStatus status);
    void openDeviceInfo(const DevicePtr &device);
    void openResetKeys();
    void openAbout();

    const MessageCatalogue &m_catalogue;
    const LicenseRegistry &m_licenses;
    DeviceListView *m_list = nullptr;
    BatchBar *m_batchBar = nullptr;
    FloatingButton *m_refresh = nullptr;
    QAction *m_menu = nullptr;
    QAction *m_resetKeys = nullptr;
    QAction *m_about = nullptr;
    QAction *m_searchAddresses = nullptr;
    QAction *m_export = nullptr;
    QMenu *m_orderMenu = nullptr;
    QActionGroup *m_orders = nullptr;
    QAction *m_watch = nullptr;
    DeviceList m_devices; // the full list of the current state
    std::optional<DeviceListStatus> m_shownStatus;
};
