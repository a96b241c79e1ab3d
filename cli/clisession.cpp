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
#include <utility>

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

// The controller ends every scan by its own time limit; this wait only
// bounds ours should that ever fail.
constexpr auto kScanWaitLimit = kScanTimeLimit + std::chrono::minutes(1);

} // namespace

CliSession::CliSession(bool verbose, KeySources keys)
    : m_diagnostics(installDiagnostics(verbose)),
      m_core(KeyStore::defaultFolder(), platformSecretVault()), m_keys(std::move(keys))
{
    // The same language as the window: the first English or German one of
    // the system's preferred languages (LANG, LC_ALL, LANGUAGE), else English.
    m_catalogue.load(chooseInterfaceLocale(QLocale::system().uiLanguages()));
    m_core.changeLog().setProgram(QStringLiteral("kelvarion-cli"));
}

QCoro::Task<> CliSession::openKeyStore()
{
    co_await m_core.openKeyStore();
}

void CliSession::setScanQuietTime(std::chrono::milliseconds quiet)
{
    deviceList().setScanInactivity(quiet);
    // A device that answers late is heard as long as the scan waits for it;
    // the searches never listen shorter than they always did.
    m_core.client()->setSearchDuration(std::max(quiet, kSearchDuration));
}

void CliSession::tellUnusedSearchAddresses()
{
    if (searchAddresses().isOverCap() && !std::exchange(m_toldUnusedSearchAddresses, true))
        printErr(m_catalogue.searchAddressesUnused(QString::number(searchAddresses().count())));
}

QCoro::Task<DeviceList> CliSession::scan()
{
    tellUnusedSearchAddresses();
    ScanRunner runner(deviceList(), repository());
    runner.start();
    const auto result = co_await qCoro(&runner, &ScanRunner::done, kScanWaitLimit);
    co_return result ? *result : deviceList().state().devices;
}

bool CliSession::scanCutShort()
{
    const DeviceListState &state = deviceList().state();
    return state.status != DeviceListStatus::upToDate || state.cutShort;
}

QCoro::Task<DevicePtr> CliSession::find(QString serialNumber)
{
    tellUnusedSearchAddresses();
    // Done early only on the exact spelling: another device may be spelt
    // so in other letter case, and only the whole list tells.
    ScanRunner runner(deviceList(), repository(), [serialNumber](const DeviceList &devices) {
        for (const auto &d : devices) {
            if (d->serialNumber == serialNumber && d->networkAddress)
                return true;
        }
        return false;
    });
    runner.start();
    const auto result = co_await qCoro(&runner, &ScanRunner::done, kScanWaitLimit);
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
    AesKeyCheckController &keyCheck = m_core.aesKeyCheck();
    keyCheck.reset();
    keyCheck.hexModeChanged(key->second);
    // Storing is done here rather than by the key check, which starts the
    // write and goes on: a run must not end before the write does, and a
    // failed one must be told.
    keyCheck.savePermanentlyChanged(false);
    keyCheck.keyTextChanged(key->first);
    if (!keyCheck.checkKey(device, key->first)) {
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
    KeyStore &store = keyStore();
    const auto task = store.storeKey(serialNumber, key);
    const bool stored = co_await task;
    if (!stored)
        keyNotSaved();
    co_return stored;
}

void CliSession::keyNotSaved()
{
    const KeyStore &store = keyStore();
    if (store.isLocked())
        m_keySaveFailure = store.lockedReason();
    else if (store.isOpen())
        m_keySaveFailure = m_texts.keyStoreNotWritten(store.filePath());
    else if (!store.unusableReason().isEmpty())
        m_keySaveFailure = store.unusableReason();
    else
        m_keySaveFailure = m_texts.keyStoreUnusable(store.folder());
}

QCoro::Task<DeviceRead> CliSession::readConfiguration(DevicePtr device)
{
    m_keyProblem = KeyProblem::none;
    m_keyProblemText.clear();
    DeviceRead read = co_await repository().loadConfiguration(device);
    if (read != DeviceRead::keyNeeded)
        co_return read;
    // A device fresh from the factory takes its family's key; one that does
    // not says so by ignoring it, and the key the user has comes next.
    if (auto key = defaultKeyFor(device->deviceType, m_core.defaultKeys()); key && !device->aesKey) {
        device->aesKey = std::move(key);
        read = co_await repository().loadConfiguration(device);
        if (read != DeviceRead::keyRefused)
            co_return read;
    }
    const bool given = co_await promptForKey(device);
    if (!given) {
        if (m_keyProblem == KeyProblem::none)
            m_keyProblem = KeyProblem::missing;
        co_return DeviceRead::keyNeeded;
    }
    co_return co_await repository().loadConfiguration(device);
}

QCoro::Task<bool> CliSession::passKeyGate(DevicePtr device)
{
    m_keyProblem = KeyProblem::none;
    m_keyProblemText.clear();
    // Without its default key a device of a family that ships with one
    // would just ask for a key; say where the default one was meant to be.
    if (device->configuration && device->configuration->defaultKeyActive
        && !defaultKeyFor(device->deviceType, m_core.defaultKeys()) && !m_toldDefaultKey) {
        if (const auto setting = defaultKeySettingFor(device->deviceType)) {
            m_toldDefaultKey = true;
            printErr(m_texts.defaultKeyNotConfigured(*device, *setting,
                                                     settingsFilePath(KeyStore::defaultFolder())));
        }
    }
    const KeyPrompt prompt = [this](std::shared_ptr<UdpDevice> d) { return promptForKey(d); };
    co_return co_await ensureSecurityKey(device, m_core.defaultKeys(), prompt);
}
