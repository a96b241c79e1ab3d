#pragma once

#include "devicelistcontroller.h"
#include "devicepage.h"
#include "firmwareuploadcontroller.h"
#include "menuentries.h"
#include "restartcontroller.h"

#include <QCoro/QCoroTask>

class FactoryResetEntry;
class MenuRow;
class QLabel;
class RestartEntry;

// The page every change to one device starts from: the device's tile and
// the entries its type allows. Entries that edit open their page at once;
// the rest pass the key gate first.
class DeviceSettingsScreen : public DevicePage
{
    Q_OBJECT

public:
    enum class Entry
    {
        specificSettings,
        networkSettings,
        securityKey,
        firmwareUpload,
        restart,
        factoryReset,
        saveConfiguration,
        restoreConfiguration
    };

    DeviceSettingsScreen(DevicePtr device, PageContext context, QWidget *parent = nullptr);

    // The entry's row, or null when the device is not offered it.
    MenuRow *entryRow(Entry entry) const;
    // "No settings available for this device", or null when entries exist.
    QLabel *noSettingsRow() const { return m_noSettings; }
    MenuEntries shownEntries() const { return m_entries; }

    // Every state of the controllers the page listens to.
    void showDeviceListState(const DeviceListState &state);
    void showRebootState(const RestartState &state);
    void showResetState(const RestartState &state);
    void showFirmwareUploadState(const FirmwareUploadState &state);

Q_SIGNALS:
    void networkSettingsRequested(const DevicePtr &device);
    void securityKeyRequested(const DevicePtr &device);
    // The device's parameter values are to be read; the form follows them.
    void specificValuesRequested(const DevicePtr &device);
    void specificSettingsRequested(const DevicePtr &device);
    void firmwareUploadRequested(const DevicePtr &device);
    void rebootDeviceSelected(const DevicePtr &device);
    void restartRequested(const DevicePtr &device);
    void resetDeviceSelected(const DevicePtr &device);
    void factoryResetRequested(const DevicePtr &device);
    // The device's configuration is to be kept in a file, or given back
    // from one; the file is asked for first.
    void configurationSaveRequested(const DevicePtr &device);
    void configurationRestoreRequested(const DevicePtr &device);

protected:
    void retranslate() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildEntries(const MenuEntries &entries);
    MenuRow *addRow(QStringView iconName, bool forwardArrow, const char *objectName);
    QCoro::Task<> readSpecificValues();
    QCoro::Task<> uploadFirmware();

    MenuEntries m_entries;
    QList<QWidget *> m_rowWidgets;
    MenuRow *m_specific = nullptr;
    MenuRow *m_network = nullptr;
    MenuRow *m_key = nullptr;
    MenuRow *m_firmware = nullptr;
    MenuRow *m_saveConfiguration = nullptr;
    MenuRow *m_restoreConfiguration = nullptr;
    RestartEntry *m_restart = nullptr;
    FactoryResetEntry *m_reset = nullptr;
    QLabel *m_noSettings = nullptr;
    bool m_readPending = false; // this page asked for its device's values
    bool m_rebootWithoutDevice = false;
    bool m_resetWithoutDevice = false;
};
