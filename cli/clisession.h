#pragma once

#include "clitexts.h"
#include "messagecatalogue.h"
#include "session.h"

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

// What every command works with: the session's core, as the window has it,
// and the command line's own ways of asking for keys and of speaking.
class CliSession
{
public:
    CliSession(bool verbose, KeySources keys);

    Session &core() { return m_core; }
    DeviceRepository &repository() { return m_core.repository(); }
    DeviceListController &deviceList() { return m_core.deviceList(); }
    KeyStore &keyStore() { return m_core.keyStore(); }
    SearchAddressList &searchAddresses() { return m_core.searchAddresses(); }
    const MessageCatalogue &catalogue() const { return m_catalogue; }
    const CliTexts &texts() const { return m_texts; }
    NetworkSettingsController &networkSettings() { return m_core.networkSettings(); }
    SpecificSettingsController &specificSettings() { return m_core.specificSettings(); }
    ChangeAesKeyController &changeAesKey() { return m_core.changeAesKey(); }
    RestartController &reboot() { return m_core.reboot(); }
    RestartController &reset() { return m_core.reset(); }
    FirmwareUploadController &firmwareUpload() { return m_core.firmwareUpload(); }

    QCoro::Task<> openKeyStore();

    // How long a scan waits for the network to stay quiet before it ends,
    // and at least as long for the answers to its identify requests.
    void setScanQuietTime(std::chrono::milliseconds quiet);

    // One full scan, until the network has been quiet for a while or the
    // scan's time limit has passed.
    QCoro::Task<DeviceList> scan();
    // Whether the last full scan ended at its time limit rather than in
    // quiet: its list may lack devices that had not answered yet.
    bool scanCutShort();
    // Scans until the device is listed with its address (or the scan ends).
    QCoro::Task<DevicePtr> find(QString serialNumber);

    // The key gate with the command line's key sources in place of the
    // dialog. False: see keyProblem() and keyProblemText(), which says what
    // to do about it.
    QCoro::Task<bool> passKeyGate(DevicePtr device);

    // Reads the device's configuration and parameter structure. A device
    // that protects its reads gets its family's default key first, where
    // one is configured, then the key from the command line's sources (or
    // the prompt), and is read again with it. keyNeeded: no key could be
    // had; see keyProblem().
    QCoro::Task<DeviceRead> readConfiguration(DevicePtr device);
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
    // A write of the key store failed elsewhere (a key change replacing the
    // stored key): remembered as above.
    void keyNotSaved();

private:
    QCoro::Task<bool> promptForKey(std::shared_ptr<UdpDevice> device);
    // Once a run, before its first scan.
    void tellUnusedSearchAddresses();
    std::optional<std::pair<QString, bool>> keyText(const UdpDevice &device);

    bool m_diagnostics; // first: the diagnostic lines' way out
    Session m_core;
    MessageCatalogue m_catalogue;
    CliTexts m_texts{m_catalogue};
    KeySources m_keys;
    KeyProblem m_keyProblem = KeyProblem::none;
    QString m_keyProblemText;
    // Where the key in use came from, as messages name it: the file or the
    // environment variable; empty for a typed one.
    QString m_keySource;
    std::optional<std::pair<QString, bool>> m_typedKey; // asked once per run
    QString m_keySaveFailure;
    bool m_toldUnusedSearchAddresses = false;
    bool m_toldDefaultKey = false;
    bool m_quiet = false;
};
