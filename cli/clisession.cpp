#include "clisession.h"

#include "clioutput.h"
#include "keygate.h"
#include "keyprotection.h"
#include "networkinterfaces.h"
#include "scanrunner.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>

#include <qcoro/qcorosignal.h>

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
    const bool diagnosticLine = context.category && qstrcmp(context.category, "kelvarion") == 0;
    if (!g_verbose && (diagnosticLine || type == QtDebugMsg || type == QtInfoMsg))
        return;
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// The controller ends every scan by its own time limit; this wait only
// bounds ours should that ever fail.
constexpr auto kScanWaitLimit = kScanTimeLimit + std::chrono::minutes(1);

} // namespace

CliSession::CliSession(bool verbose, KeySources keys)
    : m_core(KeyStore::defaultFolder(), platformSecretVault()), m_keys(std::move(keys))
{
    g_verbose = verbose;
    qInstallMessageHandler(writeMessage);
    // The same language as the window: the first English or German one of
    // the system's preferred languages (LANG, LC_ALL, LANGUAGE), else English.
    m_catalogue.load(chooseInterfaceLocale(QLocale::system().uiLanguages()));
}

QCoro::Task<> CliSession::openKeyStore()
{
    co_await m_core.openKeyStore();
}

void CliSession::setScanQuietTime(std::chrono::milliseconds quiet)
{
    deviceList().setScanInactivity(quiet);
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
    for (const auto &d : *result) {
        if (d->serialNumber == serialNumber)
            co_return d;
    }
    co_return DevicePtr{};
}

std::optional<std::pair<QString, bool>> CliSession::keyText(const UdpDevice &device)
{
    if (m_typedKey)
        return m_typedKey;
    if (!m_keys.keyFile.isEmpty() || !m_keys.hexKeyFile.isEmpty()) {
        const bool hex = m_keys.keyFile.isEmpty();
        const auto line = firstLine(hex ? m_keys.hexKeyFile : m_keys.keyFile);
        if (!line) {
            m_keyProblem = KeyProblem::unreadable;
            return std::nullopt;
        }
        return std::pair{*line, hex};
    }
    if (qEnvironmentVariableIsSet("KELVARION_KEY"))
        return std::pair{qEnvironmentVariable("KELVARION_KEY"), false};
    if (qEnvironmentVariableIsSet("KELVARION_HEX_KEY"))
        return std::pair{qEnvironmentVariable("KELVARION_HEX_KEY"), true};
    if (!m_keys.noPrompt) {
        if (auto typed = readHiddenLine(QStringLiteral("Security key for %1 %2: ")
                                            .arg(device.deviceType, device.serialNumber))) {
            m_typedKey = std::pair{*typed, false};
            return m_typedKey;
        }
    }
    m_keyProblem = KeyProblem::missing;
    return std::nullopt;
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
    if (keyStore().isOpen())
        m_keySaveFailure = QStringLiteral("%1 could not be written").arg(keyStore().filePath());
    else if (!keyStore().unusableReason().isEmpty())
        m_keySaveFailure = keyStore().unusableReason();
    else
        m_keySaveFailure =
            QStringLiteral("the key store in %1 cannot be used").arg(keyStore().folder());
}

QCoro::Task<bool> CliSession::passKeyGate(DevicePtr device)
{
    m_keyProblem = KeyProblem::none;
    const KeyPrompt prompt = [this](std::shared_ptr<UdpDevice> d) { return promptForKey(d); };
    co_return co_await ensureSecurityKey(device, m_core.defaultKeys(), prompt);
}
