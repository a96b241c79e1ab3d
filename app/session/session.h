#pragma once

#include "aeskeycheckcontroller.h"
#include "batchcontroller.h"
#include "changeaeskeycontroller.h"
#include "changelog.h"
#include "defaultkeys.h"
#include "devicelistcontroller.h"
#include "devicerepository.h"
#include "firmwareuploadcontroller.h"
#include "keystore.h"
#include "networksettingscontroller.h"
#include "restartcontroller.h"
#include "restorecontroller.h"
#include "searchaddresslist.h"
#include "specificsettingscontroller.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class SecretVault;
class UdpClient;

// The core, composed once: one client with the key store behind it, the
// default keys, the change log, the repository, the remembered search
// addresses and one controller of each kind, all for the life of the
// program. The window and
// the command-line tool each take one and add only how they ask and show:
// dialogs and banners there, prompts and printed lines here.
class Session
{
public:
    // folder holds keys.ini and settings.ini; vault keeps the key store's
    // master key where the platform has one (null: the owner-only file).
    // Nothing is read from the key store before openKeyStore().
    Session(QString folder, std::shared_ptr<SecretVault> vault);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const QString &folder() const { return m_folder; }
    const std::shared_ptr<UdpClient> &client() const { return m_client; }
    KeyStore &keyStore() { return *m_keyStore; }
    const DefaultKeys &defaultKeys() const { return m_defaultKeys; }
    ChangeLog &changeLog() { return *m_changeLog; }
    DeviceRepository &repository() { return m_repository; }
    SearchAddressList &searchAddresses() { return m_searchAddresses; }

    DeviceListController &deviceList() { return m_deviceList; }
    AesKeyCheckController &aesKeyCheck() { return m_aesKeyCheck; }
    NetworkSettingsController &networkSettings() { return m_networkSettings; }
    SpecificSettingsController &specificSettings() { return m_specificSettings; }
    ChangeAesKeyController &changeAesKey() { return m_changeAesKey; }
    RestartController &reboot() { return m_reboot; }
    RestartController &reset() { return m_reset; }
    FirmwareUploadController &firmwareUpload() { return m_firmwareUpload; }
    RestoreController &restore() { return m_restore; }
    // Firmware, restarts and factory resets for many devices at once.
    BatchController &batch() { return m_batch; }

    // Reads the key store (and reaches the secret service). The window
    // starts it and goes on; a command waits for it before it scans, since
    // a scan applies the stored keys to what it finds.
    QCoro::Task<> openKeyStore();

private:
    QString m_folder;
    std::shared_ptr<KeyStore> m_keyStore;
    std::shared_ptr<UdpClient> m_client;
    DefaultKeys m_defaultKeys;
    std::shared_ptr<ChangeLog> m_changeLog;
    DeviceRepository m_repository;
    SearchAddressList m_searchAddresses;

    DeviceListController m_deviceList;
    AesKeyCheckController m_aesKeyCheck;
    NetworkSettingsController m_networkSettings;
    SpecificSettingsController m_specificSettings;
    ChangeAesKeyController m_changeAesKey;
    RestartController m_reboot;
    RestartController m_reset;
    FirmwareUploadController m_firmwareUpload;
    RestoreController m_restore;
    BatchController m_batch;
};
