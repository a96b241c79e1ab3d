#pragma once

#include "outcometexts.h"

#include <QString>
#include <QStringList>

class MessageCatalogue;
struct SkippedParameter;
struct UdpDevice;

// What the command-line tool says beyond the outcomes it shares with the
// window: refusals, hints and warnings, in the catalogue's language (English
// defaults here, German in the table). Every text from a device, a file, the
// command line or the key store that goes into one passes displayText
// first, so nothing a device or a file holds can steer the terminal.
class CliTexts
{
public:
    explicit CliTexts(const MessageCatalogue &catalogue) : m_catalogue(catalogue) {}

    // A shared outcome sentence, escaped.
    QString outcomeLine(Outcome outcome, const UdpDevice &device) const;

    // Finding the device and reading it.
    QString deviceNotFound(const QString &serialNumber) const;
    QString configurationUnreadable(const UdpDevice &device) const;

    // Keys: where they come from and what they may be.
    QString keyRequired(const UdpDevice &device) const;
    QString keyIgnored(const UdpDevice &device) const;
    QString keyPrompt(const UdpDevice &device) const;
    QString keyFileUnreadable(const QString &path, const QString &reason) const;
    QString keyTextRule() const;
    QString hexKeyRule() const;
    // "<where>: <rule>": where = a file's name or the environment variable;
    // the rule alone for a typed key.
    QString keyRefused(const QString &where, const QString &rule) const;
    // A key file or a secret file whose first line is no key.
    QString lineTooLong(const QString &path) const;
    QString typedKeyTooLong() const;
    QString defaultKeyNotConfigured(const UdpDevice &device, const QString &setting,
                                    const QString &settingsFile) const;
    QString newKeyEmpty(const QString &path) const;
    QString keySaveWarning(const QString &reason) const;
    QString keyStoreNotWritten(const QString &path) const;
    QString keyStoreUnusable(const QString &folder) const;
    QString keyStoreNotChanged(const QString &path) const;
    QString noStoredKey(const QString &serialNumber) const;
    QString confirmClearKeys() const;
    // One line of `keys list`.
    QString storedKey(const QString &serialNumber) const;

    // Network settings.
    QString nothingToChange() const;
    QString alreadyAsGiven(const UdpDevice &device) const;
    QString forceSavesAnyway(const QString &line) const;
    QString savedAnyway(const QString &line) const;
    QString addressInUse(const UdpDevice &device, const QString &address,
                         const QStringList &users, bool force) const;

    // Plans.
    QString planUnreadable(const QString &path, const QString &reason) const;
    QString planEmpty(const QString &path) const;
    QString planTooLarge(const QString &path, qsizetype limit) const;
    QString planUnknownColumn(int row, const QString &column) const;
    QString planColumnTwice(int row, const QString &column, int first, int second) const;
    QString planNoSerialColumn(int row) const;
    QString planCellCount(int row, qsizetype cells, qsizetype columns) const;
    QString planSerialEmpty(int row) const;
    QString planSerialTwice(int first, int second, const QString &serialNumber) const;
    QString planAddressTwice(int first, int second, const QString &address) const;
    QString onOrOff() const;
    QString rowNotFound() const;
    QString rowUnreadable() const;
    QString rowNothingToChange() const;
    QString rowAddressInUse() const;
    QString rowKeyRequired() const;

    // Device parameters.
    QString expectedIdValue() const;
    QString expectedIdFile(const QString &entry) const;
    QString secretFileUnreadable(int id, const QString &path, const QString &reason) const;
    QString noSuchParameter(int id) const;
    QString numberRange(const QString &set, const QString &name, const QString &type,
                        quint64 largest) const;
    QString takesOnOrOff(const QString &set, const QString &name) const;
    QString textTooLong(const QString &where, const QString &name, int maxBytes) const;
    QString encryptedOnCommandLine(int id, const QString &name) const;
    QString notEncrypted(const QString &option, int id) const;
    QString noTerminalForSecret(int id) const;
    QString secretPrompt(const QString &name, int id, const UdpDevice &device) const;

    // Search addresses and the rest.
    QString searchEntryRefused(const QString &option, const QString &entry,
                               const QString &reason) const;
    QString searchAddressesNotWritten(const QString &folder) const;
    QString notASearchAddress(const QString &entry) const;
    QString confirmFactoryReset() const;
    QString noJsonOutput() const;
    // scan --watch --metrics: `reason` as writeFailureText gives it.
    QString metricsNotWritten(const QString &path, const QString &reason) const;
    // The upload's outcome, naming the device by its own type, not its
    // bootloader's; unlike the window's banner there is no list to reload.
    QString firmwareDone(const QString &deviceType, const QString &serialNumber) const;
    QString firmwareFailed(const QString &deviceType, const QString &serialNumber) const;
    QString bootloaderNotice(const UdpDevice &device) const;

    // Backups and restores.
    QString backupUsage() const;
    QString backupWritten(const UdpDevice &device, const QString &path) const;
    QString backupNotWritten(const QString &path, const QString &reason) const;
    QString backupFailed(const UdpDevice &device) const;
    QString watchCutShort() const;
    QString backupSummary(int written, int failed) const;
    // A backup file that is refused: the reader's own words name the member.
    QString backupRefused(const QString &reason) const;
    QString restoreOtherType(const UdpDevice &device, const QString &backupType) const;
    QString restorePlanned(const UdpDevice &device) const;
    QString restoreSecretGiven() const;
    QString restoreSkipped(const SkippedParameter &skipped) const;
    QString restoreUnchanged(const UdpDevice &device) const;
    QString restoreDryRun() const;
    QString restoreDone(const UdpDevice &device) const;
    QString restoreFailed(const UdpDevice &device, bool partly) const;

    // The change log.
    QStringList historyHeader() const;
    QString historyEmpty(const QString &path) const;
    QString historySinceRefused(const QString &given) const;
    // Commands over many devices.
    QString batchNotFound() const;
    QString noDeviceOfType(const QString &type) const;
    QString serialTwice(const QString &serial) const;
    QString serialEmpty() const;
    QString serialOrType() const;
    QString confirmFactoryResetMany(qsizetype count) const;
    QString askFactoryResetMany(qsizetype count) const;
    QString notConfirmed() const;
    QString stopping() const;
    QString retryCommand(const QString &command) const;
    QString inBootloader(const QString &device, const QString &serial) const;
    QString firmwareFileMissing() const;

private:
    QString text(const char *key, QStringView english) const;

    const MessageCatalogue &m_catalogue;
};
