/*
 * Supplies the front end's user-visible texts, so that code such as the network rules and the
 * outcome texts picks a reason by calling an accessor instead of holding the wording. load() sets
 * the language state; the accessors are const and return strings by value, so a string fetched
 * earlier keeps its old wording until the caller asks again, and loaded() is the signal to hang
 * that on. Several texts are fragments that callers join into longer sentences, so word order and
 * closing punctuation are divided between the table and the calling code.
 */
#pragma once

#include "language.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// A forward declaration is enough for the unique_ptr members below, as long as code that destroys
// or resets one sees the full type.
class QTranslator;

// Every text of the application's own screens, looked up by key in the
// table of the current language (Qt Linguist files with the keys as ids).
// German falls back to English for a key its table lacks; a locale with no
// table, or a key no table has, gives the English text the accessor carries.
class MessageCatalogue : public QObject
{
    Q_OBJECT

public:
    // Tables are read from `tableDirectory` as kelvarion_<language>.qm.
    explicit MessageCatalogue(QString tableDirectory = defaultTableDirectory(),
                              QObject *parent = nullptr);
    // Defined out of line because destroying m_tables deletes QTranslator objects, which needs the
    // complete type that this header does not include.
    ~MessageCatalogue() override;

    // The installed tables when there are any, otherwise the built-in ones.
    static QString defaultTableDirectory();

    // Makes the table for `localeName` ("de_AT", "de-AT", "de") current.
    void load(const QString &localeName);
    QString locale() const { return m_locale; }
    // Can be empty, so test it before dereferencing.
    std::optional<Language> language() const { return m_language; }

    // The view does not own its characters, so the English text has to stay alive for the length
    // of the call.
    QString text(const char *key, QStringView english) const;

    QString about() const;
    // Also serves as the setting's name in the key-change outcomes, where outcomeText puts it
    // between the device's identity and the result.
    QString aesKey() const;
    QString aesKeyCheckInvalidKey() const;
    QString aesKeyCheckTitle() const;
    QString aesKeyEnterNew() const;
    QString aesKeyReEnterNew() const;
    QString appName() const;
    QString cancelButton() const;
    QString changeAesKey() const;
    QString changeDeviceSpecificConfig() const;
    QString changeNetworkSettings() const;
    QString closeButton() const;
    QString confirmRebootDevice() const;
    QString confirmRestoreFactorySettings() const;
    QString deviceAlternativeDNSServer() const;
    QString deviceAutoIP() const;
    QString deviceDHCP() const;
    QString deviceDNSName() const;
    QString deviceDefaultGateway() const;
    QString deviceDeviceType() const;
    QString deviceEncryptionEnabled() const;
    QString deviceFirmwareVersion() const;
    QString deviceInfoTitle() const;
    QString deviceIpAddress() const;
    QString deviceNetworkSettings() const;
    QString devicePreferredDNSServer() const;
    QString deviceSerialNumber() const;
    QString deviceSettings() const;
    QString deviceSpecificConfig() const;
    QString deviceSubnetMask() const;
    QString dismissButton() const;
    QString dnsNameValidationErrorText() const;
    QString encParameterInfo(const QString &parameterName) const;
    QString encParameterTooltip() const;
    QString firmwareDone() const;
    // firmwareFailedText puts this after "<identity>: " and adds nothing behind it, so any closing
    // punctuation has to be in the text itself.
    QString firmwareError() const;
    QString firmwareUpload() const;
    // Firmware uploads and runs over many devices.
    QString firmwareNotAsked() const;
    QString firmwareNoBootloader() const;
    QString firmwareUpdateRefused() const;
    // Block and count have the same type, so a swapped call still compiles: the block comes first,
    // here and in the other block texts.
    QString firmwareBlockUnanswered(qsizetype block, qsizetype count) const;
    QString firmwareLastBlock() const;
    QString firmwareStoppedBeforeSending() const;
    QString firmwareStoppedBeforeBlocks() const;
    QString firmwareStoppedBeforeBlock(qsizetype block, qsizetype count) const;
    QString firmwareStageEntering() const;
    QString firmwareStageWaiting() const;
    QString firmwareStageFinding() const;
    QString firmwareStageAnnouncing() const;
    QString firmwareStageWriting(qsizetype block, qsizetype count) const;
    QString firmwareStageRestarting() const;
    QString firmwareNowVersion(const QString &version) const;
    QString firmwareNotBack() const;
    QString firmwareInBootloader() const;
    QString hideButton() const;
    QString batchConfigurationUnreadable() const;
    QString batchKeyRefused() const;
    QString batchAlreadyAtVersion(const QString &version) const;
    QString batchRestartRefused() const;
    QString batchResetRefused() const;
    QString batchNotStarted() const;
    QString batchWaitsInBootloader() const;
    QString batchWaiting() const;
    QString batchUpdated() const;
    QString batchUpdatedTo(const QString &version) const;
    QString batchRestarted() const;
    QString batchReset() const;
    QString batchRestarting() const;
    QString batchFailed(const QString &reason) const;
    QString batchSkipped(const QString &reason) const;
    QString batchStopped() const;
    QString batchFirmwareTitle(qsizetype count) const;
    QString batchRestartTitle(qsizetype count) const;
    // Three counts of one type in a row; the compiler cannot catch a mix-up, so keep to the order
    // succeeded, failed, other.
    QString batchSummary(qsizetype succeeded, qsizetype failed, qsizetype other) const;
    QString batchStopping() const;
    QString stopButton() const;
    QString selectedDevices(qsizetype count) const;
    QString updateFirmwareAction() const;
    QString restartAction() const;
    QString confirmBatchRestart(qsizetype count) const;
    QString restartButton() const;
    QString closeDuringWork() const;
    QString closeAnywayButton() const;
    QString hideKey() const;
    QString ipValidationErrorText() const;
    QString networkName() const;
    QString noSettingsAvailable() const;
    QString okButton() const;
    QString pleaseWait() const;
    // Follows a setting's name, and outcomeText uses it for both the device-specific and the
    // network settings, so the wording has to fit either. The full stop is added there.
    QString readFailed() const;
    QString rebootDevice() const;
    // Follows the device's identity directly, with no colon, and gets its full stop from the
    // caller; the reset outcomes work the same way.
    QString rebootFailed() const;
    QString rebootedSuccessfully() const;
    QString refreshButtonTooltip() const;
    QString refreshDevices() const;
    QString resetFailed() const;
    QString resetKeys() const;
    QString resetSuccessfully() const;
    QString restoreFactorySettings() const;
    QString saveKey() const;
    QString saveTooltip() const;
    QString sendEmpty() const;
    QString sendEmptyTooltip() const;
    QString showKey() const;
    QString updateFailed() const;
    QString valueRequired() const;
    QString valuesDoNotMatch() const;
    // The singular form, used after the AES key; wereSuccessfullyUpdated is the plural one for the
    // two groups of settings. A translation has to keep both agreeing with those names.
    QString wasSuccessfullyUpdated() const;
    QString wereSuccessfullyUpdated() const;
    QString searchAddresses() const;
    QString searchAddressesHint() const;
    // This and the next three are the refusals searchEntryError chooses from, one for each kind of
    // problem the entry parser reports.
    QString searchEntryMalformed() const;
    QString searchEntryNotUnicast() const;
    QString searchEntryReversed() const;
    QString searchEntryTooLarge() const;
    QString scanEvery30Seconds() const;
    QString exportDeviceList() const;
    QString csvFiles() const;
    QString jsonFiles() const;
    QString sortBy() const;
    QString orderFound() const;
    QString ipConflictWith(const QString &serialNumber) const;
    // Address first, then the serial numbers, already joined into one string by the caller.
    QString confirmAddressInUse(const QString &address, const QString &serialNumbers) const;
    QString lastSeen(const QString &time) const;
    QString exportDone(const QString &file) const;
    QString searchAddressesUnused(const QString &count) const;
    // Takes the count as finished text: searchListError passes QString::number(count), so no digit
    // grouping is applied on that path.
    QString searchAddressesTooMany(const QString &count) const;
    // Added as a second sentence after the key's success text, and the caller supplies its full
    // stop, so the text should not end with one.
    QString newKeyNotStored() const;
    QString subnetMaskNotContiguous() const;
    QString ipAddressMulticast() const;
    QString ipAddressLoopback() const;
    QString ipAddressReserved() const;
    QString ipAddressMissing() const;
    QString ipAddressIsSubnetBroadcast(const QString &subnet) const;
    QString ipAddressIsSubnetAddress(const QString &subnet) const;
    // Names the subnet of the device's planned address, not the one the gateway lies in.
    QString gatewayOutsideSubnet(const QString &subnet) const;
    QString dnsNameHyphen() const;
    QString saveAnyway() const;
    // A whole clause rather than a result: it follows "<identity>: " without a setting's name.
    // keyIgnored is used the same way.
    QString readNeedsKey() const;
    QString keyIgnored() const;
    QString scanCutShort() const;
    QString exportFailed(const QString &file) const;
    QString folderMissing(const QString &folder) const;
    QString notAFolder(const QString &path) const;
    QString isAFolder() const;
    QString writeNotPermitted(const QString &path) const;
    QString diskFull() const;
    // A string and not a QChar, because a character beyond the Basic Multilingual Plane takes two
    // UTF-16 units; judgeDnsName hands over such a pair whole.
    QString dnsNameCharacter(const QString &character) const;
    QString spaceCharacter() const;
    // A character or text named in a sentence, in the language's quotes.
    QString quoted(const QString &text) const;
    QString tooLongCharacters(int length, int limit) const;
    // Unsigned 64-bit bounds, the same type that dataTypeMaximum gives for a parameter's largest
    // value.
    QString numberRange(quint64 smallest, quint64 largest) const;
    // Bytes and characters differ as soon as the text leaves ASCII: "ü" is one QChar but two bytes
    // in UTF-8, so pick this or tooLongCharacters by the unit the limit is counted in.
    QString tooLongBytes(qsizetype length, qsizetype limit) const;
    QString byteCount(qsizetype length, qsizetype limit) const;
    QString discardChanges() const;
    QString discardButton() const;
    QString noDevicesFound() const;
    QString noDevicesHint(const QString &menuEntry) const;
    QString noDeviceMatches(const QString &filter) const;
    QString noDeviceMatchesHint() const;
    QString saveAnywayButton() const;
    QString moreProblems(int count) const;
    // A device named with the address it answered from.
    QString deviceAtAddress(const QString &identity, const QString &address) const;

    // Keeping a device's configuration in a file and giving it back.
    QString saveConfiguration() const;
    QString restoreConfiguration() const;
    QString backupFileFilter() const;
    QString configurationSaved(const QString &device, const QString &path) const;
    // Three strings in a row, in the order device, path, reason; a swapped call compiles and only
    // reads wrongly.
    QString configurationNotSaved(const QString &device, const QString &path,
                                  const QString &reason) const;
    QString backupFileRefused(const QString &reason) const;
    QString restoreQuestion(const QString &device) const;
    QString restoreOtherType(const QString &backupType) const;
    QString restoreSkipped(const QString &parameter) const;
    QString restoreSecretSkipped(const QString &parameter) const;
    QString restoreButton() const;
    QString restoreUnchanged(const QString &device) const;
    QString restoreSucceeded(const QString &device) const;
    QString restorePartly(const QString &device) const;
    QString restoreFailed(const QString &device) const;
    QString lastChanges() const;

Q_SIGNALS:
    // Connect here to fetch displayed texts again, since strings already handed out do not change.
    void loaded();

private:
    // Hands ownership of the table to the caller. Being const, it cannot put the table into
    // m_tables itself.
    std::unique_ptr<QTranslator> loadTable(Language language) const;

    QString m_tableDirectory;
    QString m_locale;
    std::optional<Language> m_language;
    // The catalogue owns the tables through these pointers, so removing an entry deletes its
    // translator. The order decides which table wins when two have the same key: German has to
    // stand before English for the fallback to work.
    std::vector<std::unique_ptr<QTranslator>> m_tables; // most specific first
};
