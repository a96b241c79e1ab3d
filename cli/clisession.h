#pragma once

#include "aeskeycheckcontroller.h"
#include "changeaeskeycontroller.h"
#include "clitexts.h"
#include "defaultkeys.h"
#include "devicelistcontroller.h"
#include "devicerepository.h"
#include "firmwareuploadcontroller.h"
#include "keystore.h"
#include "messagecatalogue.h"
#include "networksettingscontroller.h"
#include "rebootcontroller.h"
#include "resetcontroller.h"
#include "searchaddresslist.h"
#include "specificsettingscontroller.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

// Where a needed key comes from on the command line; never the command line
// itself, where other users could read it.
struct KeySources
{
    QString keyFile;    // a text key, first line
    QString hexKeyFile; // hexadecimal digits, first line
    bool saveKey = false;
    bool noPrompt = false;
};

// Why the key gate said no.
enum class KeyProblem { none, missing, invalid, unreadable };

// What every command works with: one client, the key store, the repository
// and the controllers, as the window has them.
class CliSession
{
public:
    CliSession(bool verbose, KeySources keys);

    DeviceRepository &repository() { return m_repository; }
    DeviceListController &deviceList() { return m_deviceList; }
    KeyStore &keyStore() { return *m_keyStore; }
    SearchAddressList &searchAddresses() { return m_searchAddresses; }
    const MessageCatalogue &catalogue() const { return m_catalogue; }
    const CliTexts &texts() const { return m_texts; }
    NetworkSettingsController &networkSettings() { return m_networkSettings; }
    SpecificSettingsController &specificSettings() { return m_specificSettings; }
    ChangeAesKeyController &changeAesKey() { return m_changeAesKey; }
    RebootController &reboot() { return m_reboot; }
    ResetController &reset() { return m_reset; }
    FirmwareUploadController &firmwareUpload(const QString &file);

    QCoro::Task<> openKeyStore();

    // How long a scan waits for the network to stay quiet before it ends,
    // and at least as long for the answers to its identify requests.
    void setScanQuietTime(std::chrono::milliseconds quiet);

    // One full scan, until the network has been quiet for a while.
    QCoro::Task<DeviceList> scan();
    // Scans until the device is listed with its address (or the scan ends).
    QCoro::Task<DevicePtr> find(QString serialNumber);

    // The key gate with the command line's key sources in place of the
    // dialog. False: see keyProblem() and keyProblemText(), which says what
    // to do about it.
    QCoro::Task<bool> passKeyGate(DevicePtr device);
    KeyProblem keyProblem() const { return m_keyProblem; }
    QString keyProblemText() const { return m_keyProblemText; }

    // Stores a key as --save-key asks, waiting for the write. A failure is
    // remembered for keySaveFailure().
    QCoro::Task<bool> saveKey(QString serialNumber, QByteArray key);
    bool saveKeyRequested() const { return m_keys.saveKey; }
    bool promptAllowed() const { return !m_keys.noPrompt; }
    // --quiet: no success lines and no progress.
    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // Why a key could not be saved in this run; empty when none failed.
    QString keySaveFailure() const { return m_keySaveFailure; }

private:
    QCoro::Task<bool> promptForKey(std::shared_ptr<UdpDevice> device);
    std::optional<std::pair<QString, bool>> keyText(const UdpDevice &device);

    bool m_diagnostics; // first: the diagnostic lines' way out
    std::shared_ptr<UdpClient> m_client;
    std::shared_ptr<KeyStore> m_keyStore;
    DefaultKeys m_defaultKeys;
    DeviceRepository m_repository;
    DeviceListController m_deviceList;
    AesKeyCheckController m_keyCheck;
    NetworkSettingsController m_networkSettings;
    SpecificSettingsController m_specificSettings;
    ChangeAesKeyController m_changeAesKey;
    RebootController m_reboot;
    ResetController m_reset;
    std::unique_ptr<FirmwareUploadController> m_firmwareUpload;
    MessageCatalogue m_catalogue;
    CliTexts m_texts{m_catalogue};
    KeySources m_keys;
    KeyProblem m_keyProblem = KeyProblem::none;
    QString m_keyProblemText;
    // Where the key in use came from, as messages name it: the file or the
    // environment variable; empty for a typed one.
    QString m_keySource;
    std::optional<std::pair<QString, bool>> m_typedKey; // asked once per run
    SearchAddressList m_searchAddresses{KeyStore::defaultFolder(), m_client};
    QString m_keySaveFailure;
    bool m_toldDefaultKey = false;
    bool m_quiet = false;
};
