#include "clisession.h"

#include "clioutput.h"
#include "keygate.h"
#include "keyprotection.h"
#include "networkinterfaces.h"
#include "scanrunner.h"
#include "settingsfile.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

namespace {
bool g_verbose = false;

// Diagnostics go to standard error as plain lines, and only when asked for;
// standard output carries results alone.
void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool diagnostic = context.category && qstrcmp(context.category, "kelvarion") == 0;
    if (!g_verbose && (diagnostic || type == QtDebugMsg || type == QtInfoMsg))
        return;
    const QByteArray line = diagnosticLine(message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// Installed before anything of the session is made: reading the settings
// may already have something to say, and only --verbose shows it.
bool installDiagnostics(bool verbose)
{
    g_verbose = verbose;
    qInstallMessageHandler(writeMessage);
    return true;
}

// Far beyond any scan: quiet ends it after seconds.
constexpr std::chrono::minutes kScanLimit{10};

} // namespace

CliSession::CliSession(bool verbose, KeySources keys)
    : m_diagnostics(installDiagnostics(verbose)), m_client(std::make_shared<UdpClient>()),
      m_keyStore(std::make_shared<KeyStore>(KeyStore::defaultFolder(), platformSecretVault())),
      m_defaultKeys(loadDefaultKeys(KeyStore::defaultFolder())), m_repository(m_client),
      m_deviceList(m_repository), m_keyCheck(*m_keyStore), m_networkSettings(m_repository),
      m_specificSettings(m_repository), m_changeAesKey(m_repository), m_reboot(m_repository),
      m_reset(m_repository), m_catalogue(), m_keys(std::move(keys))
{
    raiseOpenFileLimit();
    m_client->setKeyStore(m_keyStore);
    // The same language as the window: the first English or German one of
    // the system's preferred languages (LANG, LC_ALL, LANGUAGE), else English.
    m_catalogue.load(chooseInterfaceLocale(QLocale::system().uiLanguages()));
}

FirmwareUploadController &CliSession::firmwareUpload(const QString &file)
{
    m_firmwareUpload = std::make_unique<FirmwareUploadController>(
        m_repository, [file]() -> QCoro::Task<std::optional<QString>> { co_return file; });
    return *m_firmwareUpload;
}

QCoro::Task<> CliSession::openKeyStore()
{
    co_await m_keyStore->open();
}

void CliSession::setScanQuietTime(std::chrono::milliseconds quiet)
{
    m_deviceList.setScanInactivity(quiet);
    // A device that answers late is heard as long as the scan waits for it;
    // the searches never listen shorter than they always did.
    m_client->setSearchDuration(std::max(quiet, kSearchDuration));
}

QCoro::Task<DeviceList> CliSession::scan()
{
    ScanRunner runner(m_deviceList, m_repository);
    runner.start();
    const auto result = co_await qCoro(&runner, &ScanRunner::done, kScanLimit);
    co_return result ? *result : DeviceList{};
}

QCoro::Task<DevicePtr> CliSession::find(QString serialNumber)
{
    // Done early only on the exact spelling: another device may be spelt
    // so in other letter case, and only the whole list tells.
    ScanRunner runner(m_deviceList, m_repository, [serialNumber](const DeviceList &devices) {
        for (const auto &d : devices) {
            if (d->serialNumber == serialNumber && d->networkAddress)
                return true;
        }
        return false;
    });
    runner.start();
    const auto result = co_await qCoro(&runner, &ScanRunner::done, kScanLimit);
    if (!result)
        co_return DevicePtr{};
    co_return findListed(*result, serialNumber);
}

std::optional<std::pair<QString, bool>> CliSession::keyText(const UdpDevice &device)
{
    if (m_typedKey)
        return m_typedKey;
    const auto refuse = [this](KeyProblem problem, QString text) {
        m_keyProblem = problem;
        m_keyProblemText = std::move(text);
        return std::nullopt;
    };
    std::optional<std::pair<QString, bool>> key;
    if (!m_keys.keyFile.isEmpty() || !m_keys.hexKeyFile.isEmpty()) {
        const bool hex = m_keys.keyFile.isEmpty();
        m_keySource = hex ? m_keys.hexKeyFile : m_keys.keyFile;
        const LineRead read = readFirstLine(m_keySource);
        if (read.tooLong)
            return refuse(KeyProblem::unreadable, m_texts.lineTooLong(m_keySource));
        if (!read.line)
            return refuse(KeyProblem::unreadable,
                          m_texts.keyFileUnreadable(m_keySource, read.systemError));
        key = std::pair{*read.line, hex};
    } else if (qEnvironmentVariableIsSet("KELVARION_KEY")) {
        m_keySource = QStringLiteral("KELVARION_KEY");
        key = std::pair{qEnvironmentVariable("KELVARION_KEY"), false};
    } else if (qEnvironmentVariableIsSet("KELVARION_HEX_KEY")) {
        m_keySource = QStringLiteral("KELVARION_HEX_KEY");
        key = std::pair{qEnvironmentVariable("KELVARION_HEX_KEY"), true};
    } else if (!m_keys.noPrompt) {
        const LineRead typed = readHiddenLine(m_texts.keyPrompt(device));
        if (typed.tooLong)
            return refuse(KeyProblem::invalid, m_texts.typedKeyTooLong());
        if (typed.line) {
            m_keySource.clear();
            m_typedKey = std::pair{*typed.line, false};
            key = m_typedKey;
        }
    }
    if (!key)
        return refuse(KeyProblem::missing, m_texts.keyRequired(device));
    // The same rule as for a new key (change-key): one text, one key.
    if (!key->second && !isUsableKeyText(key->first))
        return refuse(KeyProblem::invalid, m_texts.keyRefused(m_keySource, m_texts.keyTextRule()));
    return key;
}

QCoro::Task<bool> CliSession::promptForKey(std::shared_ptr<UdpDevice> device)
{
    const auto key = keyText(*device);
    if (!key)
        co_return false;
    m_keyCheck.reset();
    m_keyCheck.hexModeChanged(key->second);
    // Storing is done here rather than by the key check, which starts the
    // write and goes on: a run must not end before the write does, and a
    // failed one must be told.
    m_keyCheck.savePermanentlyChanged(false);
    m_keyCheck.keyTextChanged(key->first);
    if (!m_keyCheck.checkKey(device, key->first)) {
        m_keyProblem = KeyProblem::invalid;
        m_keyProblemText = m_texts.keyRefused(m_keySource, m_texts.hexKeyRule());
        co_return false;
    }
    if (m_keys.saveKey && device->aesKey) {
        const auto task = saveKey(device->serialNumber, *device->aesKey);
        device->keyStored = co_await task;
    }
    co_return true;
}

QCoro::Task<bool> CliSession::saveKey(QString serialNumber, QByteArray key)
{
    const auto task = m_keyStore->storeKey(serialNumber, key);
    const bool stored = co_await task;
    if (!stored) {
        m_keySaveFailure = m_keyStore->isLocked() ? m_keyStore->lockedReason()
                           : m_keyStore->isOpen() ? m_texts.keyStoreNotWritten(m_keyStore->filePath())
                                                  : m_texts.keyStoreUnusable(m_keyStore->folder());
    }
    co_return stored;
}

QCoro::Task<bool> CliSession::passKeyGate(DevicePtr device)
{
    m_keyProblem = KeyProblem::none;
    m_keyProblemText.clear();
    // Without its default key a device of a family that ships with one
    // would just ask for a key; say where the default one was meant to be.
    if (device->configuration && device->configuration->defaultKeyActive
        && !defaultKeyFor(device->deviceType, m_defaultKeys) && !m_toldDefaultKey) {
        if (const auto setting = defaultKeySettingFor(device->deviceType)) {
            m_toldDefaultKey = true;
            printErr(m_texts.defaultKeyNotConfigured(*device, *setting,
                                                     settingsFilePath(KeyStore::defaultFolder())));
        }
    }
    const KeyPrompt prompt = [this](std::shared_ptr<UdpDevice> d) { return promptForKey(d); };
    co_return co_await ensureSecurityKey(device, m_defaultKeys, prompt);
}
