/*
 * Supplies the interface texts in the chosen language. load() settles the language from a locale
 * name and fills m_tables, the wanted language first and English behind it; the message methods
 * then ask text() for their key. text() walks the tables in that order and falls back on the
 * English wording written beside the key, so a message has words even with no table loaded.
 * Methods with parameters put their values into the numbered markers afterwards, which is why a
 * marker has to mean the same in the tables and in the English wording here.
 */
#include "messagecatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

// Only remembers the directory and loads no table. Until load() is called, text() answers with the
// English wording given in this file.
MessageCatalogue::MessageCatalogue(QString tableDirectory, QObject *parent)
    : QObject(parent), m_tableDirectory(std::move(tableDirectory))
{
}

// Defined here because destroying the tables needs the complete QTranslator type, which this file
// includes.
MessageCatalogue::~MessageCatalogue() = default;

QString MessageCatalogue::defaultTableDirectory()
{
    // The tables are looked for relative to the program, not to the working directory: a program
    // in /usr/bin looks in /usr/share/kelvarion/translations. applicationDirPath() needs the
    // application object, so that has to exist before this is called.
    const QString installed =
        QDir(QCoreApplication::applicationDirPath())
            .absoluteFilePath(QStringLiteral("../share/kelvarion/translations"));
    // The English table stands for the whole set. When it is there this directory is used alone,
    // so a German table absent from it is not taken from the built-in resources; German then falls
    // back to English.
    if (QFileInfo::exists(installed + QStringLiteral("/kelvarion_en.qm")))
        return QDir::cleanPath(installed);
    // The path into the resources compiled into the program, used when no installed English table
    // is found.
    return QStringLiteral(":/i18n");
}

// Reads the table of one language from m_tableDirectory and hands its ownership to the caller, or
// gives null when it cannot be loaded. load() leaves a null table out, so m_tables holds only
// usable ones.
std::unique_ptr<QTranslator> MessageCatalogue::loadTable(Language language) const
{
    auto table = std::make_unique<QTranslator>();
    // Whatever is not German gets the English file, so a language added to the enum needs its own
    // file name here.
    const QString file = language == Language::german ? QStringLiteral("kelvarion_de")
                                                      : QStringLiteral("kelvarion_en");
    // The name carries no ending because QTranslator tries ".qm" by itself.
    if (!table->load(file, m_tableDirectory))
        return nullptr;
    return table;
}

// Replaces the current language. The canonical name is kept in m_locale even when no table serves
// it, while m_language is then empty and the texts come from the wording in this file. May be
// called again to switch languages.
void MessageCatalogue::load(const QString &localeName)
{
    m_locale = canonicalLocaleName(localeName);
    m_language = catalogueLanguage(localeName);
    // Drops the tables of the previous language; otherwise they would stay in front and go on
    // answering first.
    m_tables.clear();
    if (m_language) {
        // A table that does not load is passed over without an error, and the next source in line
        // answers instead.
        if (auto table = loadTable(*m_language))
            m_tables.push_back(std::move(table));
        // English goes behind the other language to fill the gaps in its table. For English itself
        // a second copy would add nothing.
        if (*m_language != Language::english) {
            if (auto english = loadTable(Language::english))
                m_tables.push_back(std::move(english));
        }
    }
    // Comes last, so that a receiver that reads its texts again on this signal gets them from the
    // new tables. It is sent even if no table was loaded.
    Q_EMIT loaded();
}

// Looks a message up by its key, with `english` as the last resort. For "sortBy" in German the
// order is the German table, the English table, then "Sort by" from this file. The key has to be
// the message id of the tables exactly: a misspelt one raises no error and shows the English
// wording in either language.
QString MessageCatalogue::text(const char *key, QStringView english) const
{
    for (const auto &table : m_tables) {
        // Id-based tables file every message under the empty context.
        QString found = table->translate(nullptr, key);
        // An empty result counts as not translated, so a message left blank in one table is taken
        // from the next.
        if (!found.isEmpty())
            return found;
    }
    // The markers such as %1 are still in the returned text; the calling method fills them.
    return english.toString();
}

QString MessageCatalogue::encParameterInfo(const QString &parameterName) const
{
    return text("encParameterInfo", u"Encrypted parameter %1. Current value may not be visible")
        .arg(parameterName);
}

QString MessageCatalogue::ipConflictWith(const QString &serialNumber) const
{
    // Names one serial number or several alike, since the value is put in as it comes.
    return text("ipConflictWith", u"IP address also used by %1").arg(serialNumber);
}

QString MessageCatalogue::confirmAddressInUse(const QString &address,
                                              const QString &serialNumbers) const
{
    // Both values go in with a single arg() call, which replaces the markers in one pass. With two
    // calls in a row, a "%2" inside the first value would be taken for a marker by the second.
    return text("confirmAddressInUse", u"%1 is already used by %2. Save anyway?")
        .arg(address, serialNumbers);
}

QString MessageCatalogue::deviceAtAddress(const QString &identity, const QString &address) const
{
    // The markers go by number, not by position, so a table may name the address before the
    // identity.
    return text("deviceAtAddress", u"%1 at %2").arg(identity, address);
}

QString MessageCatalogue::lastSeen(const QString &time) const
{
    return text("lastSeen", u"Last seen %1").arg(time);
}

QString MessageCatalogue::exportDone(const QString &file) const
{
    return text("exportDone", u"Device list saved as %1").arg(file);
}

QString MessageCatalogue::searchAddressesTooMany(const QString &count) const
{
    // The count arrives as text, so the caller decides how its digits are grouped. The limit of
    // 65,536 is part of the wording: if the scan's limit changes, this text, searchAddressesUnused
    // and the tables have to change with it.
    return text("searchAddressesTooMany", u"%1 addresses in all, more than a scan may ask (65,536)")
        .arg(count);
}

QString MessageCatalogue::searchAddressesUnused(const QString &count) const
{
    // Says outright that none of the addresses is searched, not just those above the limit, so the
    // wording has to follow the way the scan treats a list that is too long.
    return text("searchAddressesUnused",
                u"The search addresses in settings.ini name %1 addresses, more than a scan may ask "
                u"(65,536): none of them is searched until the list is shorter")
        .arg(count);
}

QString MessageCatalogue::ipAddressIsSubnetBroadcast(const QString &subnet) const
{
    return text("ipAddressIsSubnetBroadcast", u"This is the broadcast address of the subnet %1").arg(subnet);
}

QString MessageCatalogue::ipAddressIsSubnetAddress(const QString &subnet) const
{
    return text("ipAddressIsSubnetAddress", u"This is the address of the subnet %1 itself").arg(subnet);
}

QString MessageCatalogue::gatewayOutsideSubnet(const QString &subnet) const
{
    return text("gatewayOutsideSubnet", u"The gateway lies outside the device's subnet %1").arg(subnet);
}

QString MessageCatalogue::exportFailed(const QString &file) const
{
    return text("exportFailed", u"The device list could not be written to %1").arg(file);
}

QString MessageCatalogue::folderMissing(const QString &folder) const
{
    // Worded as a reason in lower case and without a full stop, to read on after other words.
    // notAFolder, writeNotPermitted, isAFolder and diskFull keep the same form.
    return text("folderMissing", u"the folder %1 does not exist").arg(folder);
}

QString MessageCatalogue::notAFolder(const QString &path) const
{
    return text("notAFolder", u"%1 is not a folder").arg(path);
}

QString MessageCatalogue::writeNotPermitted(const QString &path) const
{
    return text("writeNotPermitted", u"no permission to write to %1").arg(path);
}

QString MessageCatalogue::dnsNameCharacter(const QString &character) const
{
    // Puts no quotes around the value itself. dnsNameProblemText passes either a quoted character
    // or the words for a space, and quotes added here would double the first and enclose the
    // second.
    return text("dnsNameCharacter", u"Not allowed here: %1. Use only letters a\u2013z, digits, - and _")
        .arg(character);
}

QString MessageCatalogue::quoted(const QString &quotedText) const
{
    // The quotation marks are part of the message, so a table can use the marks of its own
    // language.
    return text("quoted", u"\u201C%1\u201D").arg(quotedText);
}

QString MessageCatalogue::tooLongCharacters(int length, int limit) const
{
    // Each arg() call fills the lowest-numbered marker still in the text: 70 and 63 give "Too
    // long: 70 of 63 characters". A translation therefore needs both markers, since without %1 the
    // length would land in the place of the limit.
    return text("tooLongCharacters", u"Too long: %1 of %2 characters").arg(length).arg(limit);
}

QString MessageCatalogue::numberRange(quint64 smallest, quint64 largest) const
{
    // Both ends belong to the range. The numbers are written without grouping, as in 65535, unless
    // a table asks for the locale's form with %L1.
    return text("numberRange", u"A whole number from %1 to %2").arg(smallest).arg(largest);
}

QString MessageCatalogue::tooLongBytes(qsizetype length, qsizetype limit) const
{
    // Kept apart from tooLongCharacters because the two counts differ: in UTF-8 an "ä" is one
    // character but two bytes.
    return text("tooLongBytes", u"Too long: %1 of %2 bytes").arg(length).arg(limit);
}

QString MessageCatalogue::byteCount(qsizetype length, qsizetype limit) const
{
    // The short form of a running count: 12 and 32 give "12/32 bytes".
    return text("byteCount", u"%1/%2 bytes").arg(length).arg(limit);
}

QString MessageCatalogue::noDevicesHint(const QString &menuEntry) const
{
    // The menu entry is passed in, so the hint can name it by the very label the menu shows; with
    // searchAddresses() it reads "through Search addresses… in the menu". The key F5 is written
    // into the text and has to follow the shortcut if that changes.
    return text("noDevicesHint",
                u"Check that the devices are switched on and connected to this computer\u2019s "
                u"network, then refresh the list (F5). Devices behind a router are found through "
                u"%1 in the menu.")
        .arg(menuEntry);
}

QString MessageCatalogue::noDeviceMatches(const QString &filter) const
{
    return text("noDeviceMatches", u"No device matches %1").arg(filter);
}

QString MessageCatalogue::moreProblems(int count) const
{
    // Takes the number of problems left over, not the total: with 2 of 5 already listed, the value
    // to pass is 3.
    return text("moreProblems", u"and %1 more").arg(count);
}

// One line per key keeps the table readable against the .ts files.
// clang-format off
QString MessageCatalogue::about() const { return text("about", u"Info"); }
QString MessageCatalogue::aesKey() const { return text("aesKey", u"Security key"); }
QString MessageCatalogue::aesKeyCheckInvalidKey() const { return text("aesKeyCheckInvalidKey", u"The security key is invalid."); }
QString MessageCatalogue::aesKeyCheckTitle() const { return text("aesKeyCheckTitle", u"Enter security key"); }
QString MessageCatalogue::aesKeyEnterNew() const { return text("aesKeyEnterNew", u"New security key"); }
QString MessageCatalogue::aesKeyReEnterNew() const { return text("aesKeyReEnterNew", u"Re-type new security key"); }
QString MessageCatalogue::appName() const { return text("appName", u"Kelvarion"); }
QString MessageCatalogue::cancelButton() const { return text("cancelButton", u"CANCEL"); }
QString MessageCatalogue::changeAesKey() const { return text("changeAesKey", u"Change security key"); }
QString MessageCatalogue::changeDeviceSpecificConfig() const { return text("changeDeviceSpecificConfig", u"Change device specific settings"); }
QString MessageCatalogue::changeNetworkSettings() const { return text("changeNetworkSettings", u"Change network settings"); }
QString MessageCatalogue::closeButton() const { return text("closeButton", u"CLOSE"); }
// The question has its own key beside rebootDevice, the same words without the question mark, so
// the two can be translated independently.
QString MessageCatalogue::confirmRebootDevice() const { return text("confirmRebootDevice", u"Restart device?"); }
QString MessageCatalogue::confirmRestoreFactorySettings() const { return text("confirmRestoreFactorySettings", u"Restore to factory settings?"); }
QString MessageCatalogue::deviceAlternativeDNSServer() const { return text("deviceAlternativeDNSServer", u"Alternative DNS Server"); }
QString MessageCatalogue::deviceAutoIP() const { return text("deviceAutoIP", u"Auto IP"); }
QString MessageCatalogue::deviceDHCP() const { return text("deviceDHCP", u"DHCP"); }
QString MessageCatalogue::deviceDNSName() const { return text("deviceDNSName", u"DNS Name"); }
QString MessageCatalogue::deviceDefaultGateway() const { return text("deviceDefaultGateway", u"Default Gateway"); }
QString MessageCatalogue::deviceDeviceType() const { return text("deviceDeviceType", u"Device Type"); }
QString MessageCatalogue::deviceEncryptionEnabled() const { return text("deviceEncryptionEnabled", u"Network encryption"); }
QString MessageCatalogue::deviceFirmwareVersion() const { return text("deviceFirmwareVersion", u"Firmware Version"); }
QString MessageCatalogue::deviceInfoTitle() const { return text("deviceInfoTitle", u"Device Info"); }
QString MessageCatalogue::deviceIpAddress() const { return text("deviceIpAddress", u"IP Address"); }
QString MessageCatalogue::deviceNetworkSettings() const { return text("deviceNetworkSettings", u"Network settings"); }
QString MessageCatalogue::devicePreferredDNSServer() const { return text("devicePreferredDNSServer", u"Preferred DNS Server"); }
QString MessageCatalogue::deviceSerialNumber() const { return text("deviceSerialNumber", u"Serial Number"); }
QString MessageCatalogue::deviceSettings() const { return text("deviceSettings", u"Device settings"); }
QString MessageCatalogue::deviceSpecificConfig() const { return text("deviceSpecificConfig", u"Device specific settings"); }
QString MessageCatalogue::deviceSubnetMask() const { return text("deviceSubnetMask", u"Subnet Mask"); }
QString MessageCatalogue::dismissButton() const { return text("dismissButton", u"DISMISS"); }
QString MessageCatalogue::dnsNameValidationErrorText() const { return text("dnsNameValidationErrorText", u"Please enter valid DNS name"); }
QString MessageCatalogue::encParameterTooltip() const { return text("encParameterTooltip", u"Changes only possible with network encryption enabled"); }
// Has no full stop because firmwareDoneText sets it after the type and serial number and follows
// it with a line break.
QString MessageCatalogue::firmwareDone() const { return text("firmwareDone", u"Firmware successfully uploaded"); }
QString MessageCatalogue::firmwareError() const { return text("firmwareError", u"Error uploading firmware"); }
QString MessageCatalogue::firmwareUpload() const { return text("firmwareUpload", u"Upload firmware"); }
// The reasons from here to firmwareLastBlock are what firmwareFailureText chooses between. They
// start in lower case, to follow a heading or a name.
QString MessageCatalogue::firmwareNotAsked() const { return text("firmwareNotAsked", u"the device could not be asked into its bootloader"); }
QString MessageCatalogue::firmwareNoBootloader() const { return text("firmwareNoBootloader", u"the device did not answer from its bootloader after the wait"); }
QString MessageCatalogue::firmwareUpdateRefused() const { return text("firmwareUpdateRefused", u"the bootloader did not take the update"); }
// Expects the block counted from 1; firmwareFailureText has already added the one. The wording
// covers silence as well as an answer for the wrong block, because both arrive as the same failure
// value.
QString MessageCatalogue::firmwareBlockUnanswered(qsizetype block, qsizetype count) const
{
    return text("firmwareBlockUnanswered", u"block %1 of %2 got no answer, or an answer for another block").arg(block).arg(count);
}
// Two outcomes share this text, as FirmwareFailure::lastBlock does not tell a missing answer from
// a missing restart.
QString MessageCatalogue::firmwareLastBlock() const { return text("firmwareLastBlock", u"the last block got no answer, or the device did not restart after it"); }
// The three texts for a stopped upload go by how far it came: nothing sent, no block written yet,
// or the block it was not let past.
QString MessageCatalogue::firmwareStoppedBeforeSending() const { return text("firmwareStoppedBeforeSending", u"stopped before anything was sent"); }
QString MessageCatalogue::firmwareStoppedBeforeBlocks() const { return text("firmwareStoppedBeforeBlocks", u"stopped before the first block"); }
QString MessageCatalogue::firmwareStoppedBeforeBlock(qsizetype block, qsizetype count) const
{
    // Names the block that was not sent: stopped before block 17 means that 16 blocks came before
    // it.
    return text("firmwareStoppedBeforeBlock", u"stopped before block %1 of %2").arg(block).arg(count);
}
// The stage texts are chosen by firmwareStageText. They describe work in progress, so each can
// replace the one before it while the upload runs.
QString MessageCatalogue::firmwareStageEntering() const { return text("firmwareStageEntering", u"Asking the device into its bootloader"); }
QString MessageCatalogue::firmwareStageWaiting() const { return text("firmwareStageWaiting", u"Waiting for the bootloader"); }
QString MessageCatalogue::firmwareStageFinding() const { return text("firmwareStageFinding", u"Looking for the bootloader"); }
QString MessageCatalogue::firmwareStageAnnouncing() const { return text("firmwareStageAnnouncing", u"Announcing the update"); }
QString MessageCatalogue::firmwareStageWriting(qsizetype block, qsizetype count) const
{
    return text("firmwareStageWriting", u"Writing block %1 of %2").arg(block).arg(count);
}
// Used in two places: as the stage after the upload is done, and as the second line of
// firmwareDoneText while the device has not yet been heard of. A new wording has to suit both.
QString MessageCatalogue::firmwareStageRestarting() const { return text("firmwareStageRestarting", u"Waiting for the device to restart"); }
QString MessageCatalogue::firmwareNowVersion(const QString &version) const
{
    // A full sentence with its full stop, as it stands on a line of its own in firmwareDoneText.
    return text("firmwareNowVersion", u"It now runs version %1.").arg(version);
}
// The counterpart of firmwareNowVersion when the device did not answer in time. Like noDevicesHint
// it names the F5 key in its wording.
QString MessageCatalogue::firmwareNotBack() const { return text("firmwareNotBack", u"The device has not answered since its restart; F5 scans again."); }
QString MessageCatalogue::firmwareInBootloader() const { return text("firmwareInBootloader", u"It now waits in its bootloader; uploading again brings it back."); }
QString MessageCatalogue::hideButton() const { return text("hideButton", u"HIDE"); }
// The batch reasons in lower case are worded to fill the marker of batchFailed or batchSkipped,
// while the capitalised batch texts stand alone as a state.
QString MessageCatalogue::batchConfigurationUnreadable() const { return text("batchConfigurationUnreadable", u"the network configuration could not be read"); }
QString MessageCatalogue::batchKeyRefused() const { return text("batchKeyRefused", u"no usable security key"); }
QString MessageCatalogue::batchAlreadyAtVersion(const QString &version) const
{
    // As a reason for batchSkipped this gives "Skipped: already at version 2.1".
    return text("batchAlreadyAtVersion", u"already at version %1").arg(version);
}
QString MessageCatalogue::batchRestartRefused() const { return text("batchRestartRefused", u"the device did not confirm the restart"); }
QString MessageCatalogue::batchResetRefused() const { return text("batchResetRefused", u"the device did not confirm the factory reset"); }
// Worded as a reason, with its cause; batchStopped is the short state for the same situation.
QString MessageCatalogue::batchNotStarted() const { return text("batchNotStarted", u"not started: the run was stopped"); }
QString MessageCatalogue::batchWaitsInBootloader() const { return text("batchWaitsInBootloader", u"waits in its bootloader"); }
QString MessageCatalogue::batchWaiting() const { return text("batchWaiting", u"Waiting"); }
QString MessageCatalogue::batchUpdated() const { return text("batchUpdated", u"Updated"); }
QString MessageCatalogue::batchUpdatedTo(const QString &version) const
{
    // The form for a known version; batchUpdated says the same without one.
    return text("batchUpdatedTo", u"Updated to version %1").arg(version);
}
QString MessageCatalogue::batchRestarted() const { return text("batchRestarted", u"Restarted"); }
QString MessageCatalogue::batchReset() const { return text("batchReset", u"Reset to factory settings"); }
QString MessageCatalogue::batchRestarting() const { return text("batchRestarting", u"Restarting"); }
QString MessageCatalogue::batchFailed(const QString &reason) const
{
    // With batchRestartRefused as the reason it reads "Failed: the device did not confirm the
    // restart".
    return text("batchFailed", u"Failed: %1").arg(reason);
}
QString MessageCatalogue::batchSkipped(const QString &reason) const
{
    return text("batchSkipped", u"Skipped: %1").arg(reason);
}
QString MessageCatalogue::batchStopped() const { return text("batchStopped", u"Not started"); }
QString MessageCatalogue::batchFirmwareTitle(qsizetype count) const
{
    // One wording serves every count, because text() gives the translator no number by which it
    // could choose a plural form.
    return text("batchFirmwareTitle", u"Updating the firmware of %1 devices").arg(count);
}
QString MessageCatalogue::batchRestartTitle(qsizetype count) const
{
    return text("batchRestartTitle", u"Restarting %1 devices").arg(count);
}
QString MessageCatalogue::batchSummary(qsizetype succeeded, qsizetype failed, qsizetype other) const
{
    // The three counts fill %1, %2 and %3 in the order of the calls: 5, 1 and 2 give "5 done, 1
    // failed, 2 skipped or not started". Skipped and not started devices share the last number, so
    // the caller adds them up.
    return text("batchSummary", u"%1 done, %2 failed, %3 skipped or not started").arg(succeeded).arg(failed).arg(other);
}
// Tells the user that a stop is not immediate: requests already under way are still finished.
QString MessageCatalogue::batchStopping() const { return text("batchStopping", u"Stopping after the requests in flight…"); }
QString MessageCatalogue::stopButton() const { return text("stopButton", u"STOP"); }
QString MessageCatalogue::selectedDevices(qsizetype count) const
{
    return text("selectedDevices", u"%1 devices selected").arg(count);
}
QString MessageCatalogue::updateFirmwareAction() const { return text("updateFirmwareAction", u"Update firmware…"); }
QString MessageCatalogue::restartAction() const { return text("restartAction", u"Restart"); }
QString MessageCatalogue::confirmBatchRestart(qsizetype count) const
{
    // Asks about the count alone and names no device, so the devices meant have to be visible from
    // where it is shown.
    return text("confirmBatchRestart", u"Restart these %1 devices?").arg(count);
}
QString MessageCatalogue::restartButton() const { return text("restartButton", u"RESTART"); }
// Describes what closing does to running work, so it has to be kept in step with the code that
// handles the closing.
QString MessageCatalogue::closeDuringWork() const { return text("closeDuringWork", u"Devices are still being updated or restarted. Closing now stops after the requests in flight and may leave devices in their bootloader."); }
QString MessageCatalogue::closeAnywayButton() const { return text("closeAnywayButton", u"CLOSE ANYWAY"); }
QString MessageCatalogue::hideKey() const { return text("hideKey", u"Hide key"); }
QString MessageCatalogue::ipValidationErrorText() const { return text("ipValidationErrorText", u"Please enter valid IPv4 address"); }
QString MessageCatalogue::networkName() const { return text("networkName", u"Network interface"); }
QString MessageCatalogue::noSettingsAvailable() const { return text("noSettingsAvailable", u"No settings available for this device"); }
QString MessageCatalogue::okButton() const { return text("okButton", u"OK"); }
QString MessageCatalogue::pleaseWait() const { return text("pleaseWait", u"Please wait..."); }
// Has no subject of its own: this and the similar endings such as rebootFailed, resetFailed and
// updateFailed need the name of a device or setting in front.
QString MessageCatalogue::readFailed() const { return text("readFailed", u"could not be read"); }
QString MessageCatalogue::rebootDevice() const { return text("rebootDevice", u"Restart device"); }
QString MessageCatalogue::rebootFailed() const { return text("rebootFailed", u"could not be restarted"); }
QString MessageCatalogue::rebootedSuccessfully() const { return text("rebootedSuccessfully", u"was restarted successfully"); }
QString MessageCatalogue::refreshButtonTooltip() const { return text("refreshButtonTooltip", u"Refresh device list"); }
QString MessageCatalogue::refreshDevices() const { return text("refreshDevices", u"Please reload the device list in a few seconds"); }
QString MessageCatalogue::resetFailed() const { return text("resetFailed", u"could not be reset"); }
QString MessageCatalogue::resetKeys() const { return text("resetKeys", u"Reset stored keys"); }
QString MessageCatalogue::resetSuccessfully() const { return text("resetSuccessfully", u"was reset successfully"); }
QString MessageCatalogue::restoreFactorySettings() const { return text("restoreFactorySettings", u"Restore to factory settings"); }
QString MessageCatalogue::saveKey() const { return text("saveKey", u"Save key permanently"); }
QString MessageCatalogue::saveTooltip() const { return text("saveTooltip", u"Save"); }
QString MessageCatalogue::sendEmpty() const { return text("sendEmpty", u"Send empty value"); }
// Explains why sendEmpty has to be chosen: an empty encrypted value is normally held back, so that
// it does not overwrite the stored one by accident.
QString MessageCatalogue::sendEmptyTooltip() const { return text("sendEmptyTooltip", u"Empty values are normally not sent with encrypted parameters to prevent accidental overwriting"); }
QString MessageCatalogue::showKey() const { return text("showKey", u"Show key"); }
QString MessageCatalogue::updateFailed() const { return text("updateFailed", u"could not be updated"); }
QString MessageCatalogue::valueRequired() const { return text("valueRequired", u"Please enter a value"); }
QString MessageCatalogue::valuesDoNotMatch() const { return text("valuesDoNotMatch", u"Values do not match"); }
// The forms for one and for several are separate keys, and the caller picks between this and
// wereSuccessfullyUpdated.
QString MessageCatalogue::wasSuccessfullyUpdated() const { return text("wasSuccessfullyUpdated", u"was successfully updated"); }
QString MessageCatalogue::wereSuccessfullyUpdated() const { return text("wereSuccessfullyUpdated", u"were successfully updated"); }
QString MessageCatalogue::searchAddresses() const { return text("searchAddresses", u"Search addresses…"); }
// Shows the three accepted ways to write an entry: a single address, a range with a hyphen and a
// block with a prefix length. The examples have to stay valid input, as users will copy their
// form.
QString MessageCatalogue::searchAddressesHint() const { return text("searchAddressesHint", u"One address, range or block per line, for example 198.19.5.7, 198.19.5.1-198.19.5.254 or 198.19.5.0/24. Every scan also asks these addresses directly, for devices behind a router."); }
QString MessageCatalogue::searchEntryMalformed() const { return text("searchEntryMalformed", u"Not an address, a range or a block"); }
QString MessageCatalogue::searchEntryNotUnicast() const { return text("searchEntryNotUnicast", u"Not a device address"); }
QString MessageCatalogue::searchEntryReversed() const { return text("searchEntryReversed", u"The range ends before it starts"); }
// A /16 leaves 16 bits free, which makes 65,536 addresses, and a block of just that size is still
// allowed. This is about a single entry; searchAddressesTooMany is about the sum of the list.
QString MessageCatalogue::searchEntryTooLarge() const { return text("searchEntryTooLarge", u"Larger than a /16 (65,536 addresses)"); }
// The interval is part of both the key and the wording, so a different one needs a new text here.
QString MessageCatalogue::scanEvery30Seconds() const { return text("scanEvery30Seconds", u"Scan every 30 seconds"); }
QString MessageCatalogue::exportDeviceList() const { return text("exportDeviceList", u"Export device list…"); }
// A file dialog reads the pattern in the brackets, so "(*.csv)" has to survive translation. The
// chosen filter also settles the export's format when the file name ends in neither .csv nor
// .json.
QString MessageCatalogue::csvFiles() const { return text("csvFiles", u"CSV files (*.csv)"); }
QString MessageCatalogue::jsonFiles() const { return text("jsonFiles", u"JSON files (*.json)"); }
QString MessageCatalogue::isAFolder() const { return text("isAFolder", u"a folder of that name is already there"); }
QString MessageCatalogue::diskFull() const { return text("diskFull", u"the disk is full"); }
// Takes the place of a quoted character in dnsNameCharacter, where a blank between quotation marks
// would not be seen.
QString MessageCatalogue::spaceCharacter() const { return text("spaceCharacter", u"a space"); }
QString MessageCatalogue::discardChanges() const { return text("discardChanges", u"Discard your changes?"); }
QString MessageCatalogue::discardButton() const { return text("discardButton", u"DISCARD"); }
QString MessageCatalogue::saveAnywayButton() const { return text("saveAnywayButton", u"SAVE ANYWAY"); }
QString MessageCatalogue::noDevicesFound() const { return text("noDevicesFound", u"No devices found"); }
QString MessageCatalogue::noDeviceMatchesHint() const { return text("noDeviceMatchesHint", u"The filter looks at serial numbers, types, versions and addresses. Clear it to see every device."); }
QString MessageCatalogue::sortBy() const { return text("sortBy", u"Sort by"); }
QString MessageCatalogue::orderFound() const { return text("orderFound", u"Order found"); }
// States both results of the failure: the new key was not stored, and the store no longer holds a
// key for this device.
QString MessageCatalogue::newKeyNotStored() const { return text("newKeyNotStored", u"The key store could not take the new key; the device's key is no longer stored"); }
QString MessageCatalogue::subnetMaskNotContiguous() const { return text("subnetMaskNotContiguous", u"A subnet mask is a run of ones followed by zeros, such as 255.255.255.0"); }
QString MessageCatalogue::ipAddressMulticast() const { return text("ipAddressMulticast", u"A multicast address cannot be a device's address"); }
QString MessageCatalogue::ipAddressLoopback() const { return text("ipAddressLoopback", u"A loopback address (127.x.x.x) never leaves the device"); }
QString MessageCatalogue::ipAddressReserved() const { return text("ipAddressReserved", u"This address is reserved and cannot be a device's address"); }
// Applies only with both DHCP and Auto IP off, since the device then has no other way to get an
// address.
QString MessageCatalogue::ipAddressMissing() const { return text("ipAddressMissing", u"Without DHCP or Auto IP the device needs an address other than 0.0.0.0"); }
QString MessageCatalogue::dnsNameHyphen() const { return text("dnsNameHyphen", u"A DNS name cannot start or end with a hyphen"); }
QString MessageCatalogue::saveAnyway() const { return text("saveAnyway", u"Save anyway?"); }
QString MessageCatalogue::readNeedsKey() const { return text("readNeedsKey", u"The device protects its settings; without its security key they cannot be read"); }
// Warns that the list may be incomplete: a device not on it may simply not have been reached in
// time.
QString MessageCatalogue::scanCutShort() const { return text("scanCutShort", u"The scan was cut short at its time limit: the list shows the devices found until then"); }
QString MessageCatalogue::keyIgnored() const { return text("keyIgnored", u"The device ignored the security key, which is wrong and no longer used"); }
// clang-format on

QString MessageCatalogue::saveConfiguration() const { return text("saveConfiguration", u"Save configuration…"); }
QString MessageCatalogue::restoreConfiguration() const { return text("restoreConfiguration", u"Restore configuration…"); }
// As with csvFiles, the bracketed pattern is for the file dialog and has to stay as it is in a
// translation.
QString MessageCatalogue::backupFileFilter() const { return text("backupFileFilter", u"Configuration backup (*.json)"); }
QString MessageCatalogue::configurationSaved(const QString &device, const QString &path) const
{
    // Device and path are filled in one pass, so a percent sign followed by a digit in a file name
    // stays as it is.
    return text("configurationSaved", u"Configuration of %1 saved to %2").arg(device, path);
}
QString MessageCatalogue::configurationNotSaved(const QString &device, const QString &path,
                                                const QString &reason) const
{
    // The values go in the order device, path, reason. The reason follows a colon, which suits the
    // lower-case texts such as diskFull.
    return text("configurationNotSaved", u"Configuration of %1 not saved to %2: %3")
        .arg(device, path, reason);
}
QString MessageCatalogue::backupFileRefused(const QString &reason) const
{
    // The reason comes after a full stop, so it should be a sentence of its own, unlike those for
    // configurationNotSaved.
    return text("backupFileRefused", u"Nothing was restored. %1").arg(reason);
}
QString MessageCatalogue::restoreQuestion(const QString &device) const
{
    return text("restoreQuestion", u"Write these changes to %1?").arg(device);
}
QString MessageCatalogue::restoreOtherType(const QString &backupType) const
{
    // Only a remark on where the backup comes from; it does not say that the restore is refused.
    return text("restoreOtherType", u"The backup was taken from a device of type %1.").arg(backupType);
}
QString MessageCatalogue::restoreSkipped(const QString &parameter) const
{
    // One parameter is left out and keeps its present value; the message does not speak for the
    // rest of the restore.
    return text("restoreSkipped", u"%1: does not fit this device; left as it is").arg(parameter);
}
QString MessageCatalogue::restoreSecretSkipped(const QString &parameter) const
{
    // Kept apart from restoreSkipped because the cause differs: the backup holds no value for an
    // encrypted parameter, so there is nothing to write.
    return text("restoreSecretSkipped", u"%1: encrypted, not kept in a backup; left as it is")
        .arg(parameter);
}
QString MessageCatalogue::restoreButton() const { return text("restoreButton", u"RESTORE"); }
QString MessageCatalogue::restoreUnchanged(const QString &device) const
{
    // One of four outcomes of a restore, next to succeeded, partly and failed. This one says that
    // there was nothing to change.
    return text("restoreUnchanged", u"%1 already has the configuration of the backup").arg(device);
}
QString MessageCatalogue::restoreSucceeded(const QString &device) const
{
    return text("restoreSucceeded", u"Configuration of %1 was successfully restored.").arg(device);
}
QString MessageCatalogue::restorePartly(const QString &device) const
{
    // Holds only when the parameters were written and the network settings were not; the opposite
    // case has no wording here.
    return text("restorePartly",
                u"%1: the parameters were restored, the network settings were not.")
        .arg(device);
}
QString MessageCatalogue::restoreFailed(const QString &device) const
{
    return text("restoreFailed", u"Configuration of %1 could not be restored.").arg(device);
}
QString MessageCatalogue::lastChanges() const { return text("lastChanges", u"Last changes"); }
