/*
 * Builds the sentences, prompts and column headings of the command-line tool; nothing here prints
 * or chooses an exit code. A method typically asks the private text() for a pattern, by catalogue
 * key with an English default, and fills the numbered placeholders. Device names go in through
 * identity and foreign strings through shown, both of which escape, while option names, addresses
 * and ready-made sentences are inserted as the caller passes them. The object holds just a
 * reference to the catalogue, so the catalogue has to outlive it; there is no other state, and the
 * methods can be called in any order.
 */
#include "clitexts.h"

#include "clioutput.h"
#include "datatype.h"
#include "messagecatalogue.h"
#include "restoreplan.h"
#include "udpdevice.h"

using namespace Qt::StringLiterals;

namespace {
// How a message names a device: its type and serial number, escaped.
QString identity(const UdpDevice &device)
{
    // Type and serial number are escaped as one string, so neither part reaches a message raw.
    return displayText(deviceIdentity(device));
}

QString shown(const QString &text)
{
    return displayText(text);
}
} // namespace

// Returns the pattern with its placeholders still open; the calling method fills them with arg.
// Because they are numbered, a translation may put %2 before %1 and each value still lands in its
// place, but it has to give every number the same meaning as the English default does.
QString CliTexts::text(const char *key, QStringView english) const
{
    return m_catalogue.text(key, english);
}

QString CliTexts::outcomeLine(Outcome outcome, const UdpDevice &device) const
{
    // outcomeText returns one string with the device already worked in, so the escaping covers the
    // whole sentence instead of a single part.
    return displayText(outcomeText(outcome, device, m_catalogue));
}

QString CliTexts::deviceNotFound(const QString &serialNumber) const
{
    return text("cliDeviceNotFound",
                u"device %1 not found; \"kelvarion-cli scan\" lists the devices that answer, and "
                u"--address ENTRY searches a subnet that no broadcast reaches")
        .arg(shown(serialNumber));
}

QString CliTexts::configurationUnreadable(const UdpDevice &device) const
{
    return text("cliConfigurationUnreadable", u"%1: the network configuration could not be read")
        .arg(identity(device));
}

QString CliTexts::keyIgnored(const UdpDevice &device) const
{
    return text("cliKeyIgnored",
                u"%1 ignored the security key it was given, while it still answers requests "
                u"without one: the key is wrong, and is no longer used or stored")
        .arg(identity(device));
}

QString CliTexts::keyRequired(const UdpDevice &device) const
{
    return text("cliKeyRequired",
                u"%1 needs its security key: give it with --key-file FILE or --hex-key-file FILE, "
                u"the environment variable KELVARION_KEY or KELVARION_HEX_KEY, or type it at the "
                u"prompt (without --no-prompt)")
        .arg(identity(device));
}

QString CliTexts::keyPrompt(const UdpDevice &device) const
{
    // The pattern ends in a space because the answer is typed on the same line; a translation
    // should keep it.
    return text("cliKeyPrompt", u"Security key for %1: ").arg(identity(device));
}

QString CliTexts::keyFileUnreadable(const QString &path, const QString &reason) const
{
    // Both strings go into one arg call, which replaces the placeholders in a single pass: a path
    // that itself contains "%2" stays as written and does not take the reason's place.
    return text("cliKeyFileUnreadable", u"the key file %1 cannot be read: %2")
        .arg(shown(path), shown(reason));
}

QString CliTexts::keyTextRule() const
{
    return text("cliKeyTextRule",
                u"a key given as text is used as written, spaces included, and may hold any "
                u"characters but control characters such as tabs");
}

QString CliTexts::hexKeyRule() const
{
    // Two digits make one byte, so 32, 48 and 64 digits are the 16, 24 and 32 bytes of the three
    // AES key sizes.
    return text("cliHexKeyRule",
                u"a key given in hexadecimal is 32, 48 or 64 hexadecimal digits (16, 24 or 32 "
                u"bytes)");
}

// Just `where` is escaped. The rule is appended as passed, so it has to be a finished sentence,
// such as the ones keyTextRule and hexKeyRule return.
QString CliTexts::keyRefused(const QString &where, const QString &rule) const
{
    if (where.isEmpty())
        return rule;
    return shown(where) + QStringLiteral(": ") + rule;
}

QString CliTexts::lineTooLong(const QString &path) const
{
    // The limit comes from kMaxKeyLineBytes, which typedKeyTooLong quotes as well, so both
    // messages follow when the constant changes.
    return text("cliLineTooLong",
                u"%1: the first line is longer than %2 bytes, far more than a key or a secret; "
                u"refused without reading on")
        .arg(shown(path))
        .arg(kMaxKeyLineBytes);
}

QString CliTexts::typedKeyTooLong() const
{
    return text("cliTypedTooLong", u"what was typed is longer than %1 bytes").arg(kMaxKeyLineBytes);
}

QString CliTexts::defaultKeyNotConfigured(const UdpDevice &device, const QString &setting,
                                          const QString &settingsFile) const
{
    // `setting` lands directly before the "=", so that the user can copy the entry's name from the
    // message. It is inserted unescaped and must therefore be a name the program itself supplies.
    return text("cliDefaultKeyNotConfigured",
                u"%1 uses the default key of its family, which is not configured: set "
                u"[defaultKeys] %2= in %3 (32 hexadecimal digits)")
        .arg(identity(device), setting, shown(settingsFile));
}

QString CliTexts::newKeyEmpty(const QString &path) const
{
    return text("cliNewKeyEmpty",
                u"the new key file %1 holds an empty key; give --allow-empty-key if that is meant")
        .arg(shown(path));
}

QString CliTexts::keySaveWarning(const QString &reason) const
{
    return text("cliKeySaveWarning", u"warning: the key could not be saved: %1").arg(shown(reason));
}

QString CliTexts::keyStoreNotWritten(const QString &path) const
{
    return text("cliKeyStoreNotWritten", u"%1 could not be written").arg(shown(path));
}

QString CliTexts::keyStoreUnusable(const QString &folder) const
{
    return text("cliKeyStoreUnusable", u"the key store in %1 cannot be used").arg(shown(folder));
}

QString CliTexts::keyStoreNotChanged(const QString &path) const
{
    return text("cliKeyStoreNotChanged", u"the key store %1 could not be changed").arg(shown(path));
}

QString CliTexts::noStoredKey(const QString &serialNumber) const
{
    return text("cliNoStoredKey", u"no key is stored for %1; \"kelvarion-cli keys list\" lists the stored ones")
        .arg(shown(serialNumber));
}

QString CliTexts::confirmClearKeys() const
{
    return text("cliConfirmClearKeys", u"this removes every stored key; confirm with --yes");
}

QString CliTexts::storedKey(const QString &serialNumber) const
{
    // The method is given the serial number alone, so a line of the listing cannot reveal the key.
    return shown(serialNumber);
}

QString CliTexts::nothingToChange() const
{
    // The options are written out by hand here and in any translation; an option added to the
    // command has to be added to the text too.
    return text("cliNothingToChange",
                u"nothing to change: give at least one of --ip, --mask, --gateway, --dns1, "
                u"--dns2, --dhcp, --autoip, --encryption, --dns-name");
}

QString CliTexts::alreadyAsGiven(const UdpDevice &device) const
{
    return text("cliAlreadyAsGiven",
                u"%1: the network settings are already as given; nothing was sent")
        .arg(identity(device));
}

QString CliTexts::forceSavesAnyway(const QString &line) const
{
    // `line` is a finished sentence whose foreign parts are already escaped. It should have no
    // closing full stop, since "; " follows it. The same holds for savedAnyway.
    return text("cliForceSavesAnyway", u"%1; --force saves it anyway").arg(line);
}

QString CliTexts::savedAnyway(const QString &line) const
{
    return text("cliSavedAnyway", u"%1; saved anyway (--force)").arg(line);
}

QString CliTexts::addressInUse(const UdpDevice &device, const QString &address,
                               const QStringList &users, bool force) const
{
    // Each user is escaped before the join, so the separators between the names are this method's
    // own.
    QStringList others;
    for (const QString &user : users)
        others << shown(user);
    const QString line = text("cliAddressInUse", u"%1: %2 is already used by %3")
                             .arg(shown(device.serialNumber), address, others.join(u", "));
    // `force` changes the ending only: "; saved anyway (--force)" when it is set, otherwise ";
    // --force saves it anyway". Saving or refusing is up to the caller.
    return force ? savedAnyway(line) : forceSavesAnyway(line);
}

QString CliTexts::planUnreadable(const QString &path, const QString &reason) const
{
    return text("cliPlanUnreadable", u"cannot read the plan %1: %2").arg(shown(path), shown(reason));
}

QString CliTexts::planEmpty(const QString &path) const
{
    return text("cliPlanEmpty", u"the plan %1 is empty").arg(shown(path));
}

QString CliTexts::planTooLarge(const QString &path, qsizetype limit) const
{
    // The limit is a parameter, so the number is not repeated here and cannot drift from the one
    // the caller applies.
    return text("cliPlanTooLarge",
                u"the plan %1 is larger than %2 bytes, the most a plan may hold; split it")
        .arg(shown(path))
        .arg(limit);
}

QString CliTexts::planUnknownColumn(int row, const QString &column) const
{
    // Each arg call searches the whole string again. The row number therefore goes in first and
    // the foreign column name last, so nothing is substituted after it and a column called "%1" is
    // shown as it is.
    return text("cliPlanUnknownColumn", u"row %1, column \"%2\": not a known field")
        .arg(row)
        .arg(shown(column));
}

QString CliTexts::planColumnTwice(int row, const QString &column, int first, int second) const
{
    // The numbers are printed as passed, with no offset added, so the caller decides where
    // counting starts. Row 1, "ip", 2 and 5 give: row 1: column "ip" is named twice (columns 2 and
    // 5).
    return text("cliPlanColumnTwice", u"row %1: column \"%2\" is named twice (columns %3 and %4)")
        .arg(row)
        .arg(shown(column))
        .arg(first)
        .arg(second);
}

QString CliTexts::planNoSerialColumn(int row) const
{
    return text("cliPlanNoSerialColumn", u"row %1: the header has no column \"serial\"").arg(row);
}

QString CliTexts::planCellCount(int row, qsizetype cells, qsizetype columns) const
{
    // `cells` is what the row holds and `columns` what the header promises: 4, 5 and 6 read "row
    // 4: 5 cells for 6 columns". Both have the same type, so swapped arguments would still
    // compile.
    return text("cliPlanCellCount", u"row %1: %2 cells for %3 columns").arg(row).arg(cells).arg(columns);
}

QString CliTexts::planSerialEmpty(int row) const
{
    return text("cliPlanSerialEmpty", u"row %1, column serial: empty").arg(row);
}

QString CliTexts::planSerialTwice(int first, int second, const QString &serialNumber) const
{
    return text("cliPlanSerialTwice", u"rows %1 and %2, column serial: %3 appears twice")
        .arg(first)
        .arg(second)
        .arg(shown(serialNumber));
}

QString CliTexts::planAddressTwice(int first, int second, const QString &address) const
{
    // Unlike the serial number in planSerialTwice, the address is not escaped here; pass one the
    // program has formatted, not the raw cell.
    return text("cliPlanAddressTwice", u"rows %1 and %2, column ip: both give %3")
        .arg(first)
        .arg(second)
        .arg(address);
}

QString CliTexts::onOrOff() const
{
    return text("cliOnOrOff", u"on or off");
}

// The row texts name no device and no row, so the caller has to place them beside one.
// batchNotFound has the same English words under a key of its own, which lets a translation tell
// the two apart.
QString CliTexts::rowNotFound() const
{
    return text("cliRowNotFound", u"not found");
}

QString CliTexts::rowUnreadable() const
{
    return text("cliRowUnreadable", u"the network configuration could not be read");
}

QString CliTexts::rowNothingToChange() const
{
    return text("cliRowNothingToChange", u"nothing to change");
}

QString CliTexts::rowAddressInUse() const
{
    return text("cliRowAddressInUse", u"address in use");
}

QString CliTexts::rowKeyRequired() const
{
    return text("cliRowKeyRequired", u"key required");
}

QString CliTexts::expectedIdValue() const
{
    // The value is not repeated: it may well be a password typed in the
    // wrong place.
    return text("cliExpectedIdValue", u"--set: expected ID=VALUE");
}

QString CliTexts::expectedIdFile(const QString &entry) const
{
    // The entry is repeated here, unlike in expectedIdValue, because what belongs in it is an id
    // and a file name, not the secret itself.
    return text("cliExpectedIdFile", u"--secret-file %1: expected ID=FILE").arg(shown(entry));
}

QString CliTexts::secretFileUnreadable(int id, const QString &path, const QString &reason) const
{
    return text("cliSecretFileUnreadable", u"--secret-file %1: cannot read %2: %3")
        .arg(id)
        .arg(shown(path), shown(reason));
}

QString CliTexts::noSuchParameter(int id) const
{
    // One arg call replaces every %1, so the id 12 gives "--set 12: the device has no parameter
    // 12".
    return text("cliNoSuchParameter", u"--set %1: the device has no parameter %1").arg(id);
}

QString CliTexts::numberRange(const QString &set, const QString &name, const QString &type,
                              quint64 largest) const
{
    // The upper bound is an unsigned 64-bit number, so even the largest such value prints without
    // turning negative. The type name is inserted as passed.
    return text("cliNumberRange", u"--set %1: %2 (%3) takes a whole number from 0 to %4")
        .arg(shown(set), shown(name), type)
        .arg(largest);
}

QString CliTexts::takesOnOrOff(const QString &set, const QString &name) const
{
    return text("cliTakesOnOrOff", u"--set %1: %2 takes on or off").arg(shown(set), shown(name));
}

QString CliTexts::textTooLong(const QString &where, const QString &name, int maxBytes) const
{
    // The limit counts UTF-8 bytes, not characters: "ä" takes two, so a limit of 4 admits "ää" but
    // not "äää", which needs 6. `where` is inserted as passed, so foreign text in it has to be
    // escaped beforehand.
    return text("cliTextTooLong", u"%1: %2 takes at most %3 bytes of UTF-8 text")
        .arg(where, shown(name))
        .arg(maxBytes);
}

QString CliTexts::encryptedOnCommandLine(int id, const QString &name) const
{
    // The id fills all three %1 at once: 7 gives --set 7, --secret 7 and --secret-file 7=FILE. The
    // method does not receive the value that was typed, so the message cannot repeat it.
    return text("cliEncryptedOnCommandLine",
                u"--set %1: %2 is an encrypted parameter, whose value never goes on the command "
                u"line; give its value with --secret %1 (asked on the terminal) or "
                u"--secret-file %1=FILE (the file's first line)")
        .arg(id)
        .arg(shown(name));
}

QString CliTexts::notEncrypted(const QString &option, int id) const
{
    // `option` is the option as typed, dashes included: "--secret" and 7 begin the line with
    // "--secret 7:".
    return text("cliNotEncrypted", u"%1 %2: not an encrypted text parameter").arg(option).arg(id);
}

QString CliTexts::noTerminalForSecret(int id) const
{
    return text("cliNoTerminalForSecret",
                u"--secret %1: no terminal to ask on; give the value with --secret-file %1=FILE")
        .arg(id);
}

QString CliTexts::secretPrompt(const QString &name, int id, const UdpDevice &device) const
{
    // Reads like "Password (7) of 123: ", with the id in brackets to tell apart parameters of the
    // same name.
    return text("cliSecretPrompt", u"%1 (%2) of %3: ")
        .arg(shown(name))
        .arg(id)
        .arg(shown(device.serialNumber));
}

QString CliTexts::searchEntryRefused(const QString &option, const QString &entry,
                                     const QString &reason) const
{
    // The pattern holds only placeholders and punctuation, so it needs no catalogue entry. The
    // words come with `reason`, which has to arrive translated and ready to print.
    return QStringLiteral("%1 \"%2\": %3").arg(option, shown(entry), reason);
}

QString CliTexts::searchAddressesNotWritten(const QString &folder) const
{
    return text("cliSearchAddressesNotWritten",
                u"the search addresses could not be written to settings.ini in %1")
        .arg(shown(folder));
}

QString CliTexts::notASearchAddress(const QString &entry) const
{
    return text("cliNotASearchAddress", u"\"%1\" is not among the search addresses").arg(shown(entry));
}

QString CliTexts::confirmFactoryReset() const
{
    return text("cliConfirmFactoryReset",
                u"a factory reset erases the device's settings; confirm with --yes");
}

QString CliTexts::batchNotFound() const
{
    return text("cliBatchNotFound", u"not found");
}

QString CliTexts::noDeviceOfType(const QString &type) const
{
    return text("cliNoDeviceOfType", u"no device of type %1 found; \"kelvarion-cli scan\" lists the devices that answer").arg(shown(type));
}

QString CliTexts::serialTwice(const QString &serial) const
{
    return text("cliSerialTwice", u"%1 is named twice").arg(shown(serial));
}

QString CliTexts::serialEmpty() const
{
    return text("cliSerialEmpty", u"an empty serial number in the list (two commas, or one at an end)");
}

QString CliTexts::serialOrType() const
{
    return text("cliSerialOrType", u"name the devices: SERIAL[,SERIAL...] or --type TYPE, not both");
}

QString CliTexts::confirmFactoryResetMany(qsizetype count) const
{
    return text("cliConfirmFactoryResetMany", u"a factory reset of %1 devices erases their settings; confirm on a terminal or with --yes").arg(count);
}

QString CliTexts::askFactoryResetMany(qsizetype count) const
{
    // The word to type is part of the pattern, so a translation that changes it must still name an
    // answer the caller accepts.
    return text("cliAskFactoryResetMany", u"Restore the factory settings of %1 devices, erasing their settings? Type yes to go on: ").arg(count);
}

QString CliTexts::notConfirmed() const
{
    return text("cliNotConfirmed", u"not confirmed; nothing was sent");
}

QString CliTexts::stopping() const
{
    return text("cliStopping", u"stopping: what is in flight ends first");
}

QString CliTexts::retryCommand(const QString &command) const
{
    return text("cliRetryCommand", u"to try again: %1").arg(shown(command));
}

QString CliTexts::inBootloader(const QString &device, const QString &serial) const
{
    // %1 is the name for the reader and %2 the bare serial number, which the suggested command
    // needs: "X 123" and "123" end the line with "firmware 123 FILE".
    return text("cliInBootloader", u"%1 waits in its bootloader, where its configuration cannot be read; a firmware upload brings it back: kelvarion-cli firmware %2 FILE").arg(shown(device)).arg(shown(serial));
}

QString CliTexts::firmwareFileMissing() const
{
    return text("cliFirmwareFileMissing", u"name the firmware file: firmware SERIAL FILE or firmware --type TYPE FILE");
}

QString CliTexts::noJsonOutput() const
{
    return text("cliNoJsonOutput",
                u"--json: this command has no JSON output, or another form was chosen (--csv)");
}

QString CliTexts::metricsNotWritten(const QString &path, const QString &reason) const
{
    return text("cliMetricsNotWritten", u"the metrics could not be written to %1: %2")
        .arg(shown(path), shown(reason));
}

QString CliTexts::firmwareDone(const QString &deviceType, const QString &serialNumber) const
{
    // The catalogue supplies this sentence through an accessor of its own, so it is appended whole
    // and no key or English default appears here. firmwareFailed works the same way.
    return shown(deviceType + u' ' + serialNumber) + QStringLiteral(": ")
           + m_catalogue.firmwareDone();
}

QString CliTexts::firmwareFailed(const QString &deviceType, const QString &serialNumber) const
{
    return shown(deviceType + u' ' + serialNumber) + QStringLiteral(": ")
           + m_catalogue.firmwareError();
}

QString CliTexts::bootloaderNotice(const UdpDevice &device) const
{
    return text("cliBootloaderNotice",
                u"%1 now waits in its bootloader; running the same command again retries the "
                u"upload.")
        .arg(shown(device.serialNumber));
}

QString CliTexts::backupUsage() const
{
    return text("cliBackupUsage",
                u"backup: give SERIAL (and -o FILE, or the document on standard output), or --all "
                u"with -d DIR");
}

QString CliTexts::backupWritten(const UdpDevice &device, const QString &path) const
{
    return text("cliBackupWritten", u"%1: configuration saved to %2")
        .arg(identity(device), shown(path));
}

QString CliTexts::backupNotWritten(const QString &path, const QString &reason) const
{
    return text("cliBackupNotWritten", u"%1 could not be written; nothing was changed there: %2")
        .arg(shown(path), shown(reason));
}

QString CliTexts::backupFailed(const UdpDevice &device) const
{
    return text("cliBackupFailed", u"%1: no backup written").arg(identity(device));
}

QString CliTexts::watchCutShort() const
{
    // A device missing from an incomplete scan may simply not have been heard yet, so its absence
    // proves nothing.
    return text("cliWatchCutShort", u"A scan was cut short at its time limit: it is not compared, and no device is called gone for it");
}

QString CliTexts::backupSummary(int written, int failed) const
{
    return text("cliBackupSummary", u"%1 backed up, %2 failed").arg(written).arg(failed);
}

QString CliTexts::backupRefused(const QString &reason) const
{
    // The reason can quote names found in the backup file, so it is escaped like any other foreign
    // text.
    return text("cliBackupRefused", u"%1; nothing was sent").arg(shown(reason));
}

QString CliTexts::restoreOtherType(const UdpDevice &device, const QString &backupType) const
{
    return text("cliRestoreOtherType",
                u"%1: the backup is of a device of type %2; --force restores it anyway")
        .arg(identity(device), shown(backupType));
}

QString CliTexts::restorePlanned(const UdpDevice &device) const
{
    return text("cliRestorePlanned", u"%1: current -> planned").arg(identity(device));
}

QString CliTexts::restoreSecretGiven() const
{
    return text("cliRestoreSecretGiven", u"encrypted; the value given is written");
}

QString CliTexts::restoreSkipped(const SkippedParameter &skipped) const
{
    // Gives a label such as "12 (Name)", which becomes %1 in each message below. The id goes in
    // first, so the name is not searched for placeholders in this step.
    const QString name = u"%1 (%2)"_s.arg(skipped.id).arg(shown(skipped.name));
    // Without a default label a compiler can warn when a new SkipReason has no case. Such a value
    // would otherwise end in the message about secrets below.
    switch (skipped.reason) {
    case SkipReason::notOnDevice:
        return text("cliRestoreSkippedMissing", u"%1: the device has no such parameter; skipped")
            .arg(name);
    case SkipReason::otherDataType:
        // The order matters: `kept` is the type in the backup, `onDevice` the type the device
        // reports.
        return text("cliRestoreSkippedType", u"%1: %2 in the backup, %3 on the device; skipped")
            .arg(name, dataTypeName(skipped.kept), dataTypeName(skipped.onDevice));
    case SkipReason::tooLongForDevice:
        return text("cliRestoreSkippedLength",
                    u"%1: longer than the device's limit of %2 bytes; skipped")
            .arg(name)
            .arg(skipped.deviceMaxLength);
    // Leaves the switch for the return after it, which also gives the function a result on every
    // path.
    case SkipReason::secretNotGiven:
        break;
    }
    return text("cliRestoreSkippedSecret",
                u"%1: encrypted, and no value given (--secret %2 or --secret-file %2=FILE); skipped")
        .arg(name)
        .arg(skipped.id);
}

QString CliTexts::restoreUnchanged(const UdpDevice &device) const
{
    return text("cliRestoreUnchanged",
                u"%1: unchanged; the device already holds the backup's configuration")
        .arg(identity(device));
}

QString CliTexts::restoreDryRun() const
{
    return text("cliRestoreDryRun", u"dry run: nothing was sent");
}

QString CliTexts::restoreDone(const UdpDevice &device) const
{
    return text("cliRestoreDone", u"%1: configuration restored").arg(identity(device));
}

QString CliTexts::restoreFailed(const UdpDevice &device, bool partly) const
{
    // True means the parameters are already on the device and only the network settings failed.
    // The other message promises that nothing was written, so false must not be passed once any
    // parameter has gone through.
    if (partly) {
        return text("cliRestorePartly",
                    u"%1: the parameters were restored, the network settings were not")
            .arg(identity(device));
    }
    return text("cliRestoreFailed", u"%1: the restore failed; nothing was written")
        .arg(identity(device));
}

QStringList CliTexts::historyHeader() const
{
    // The order is the column order from left to right; a row printed under this header needs
    // seven cells in the same order.
    return {text("cliHistoryTime", u"TIME"),       text("cliHistoryUser", u"USER"),
            text("cliHistoryProgram", u"PROGRAM"), text("cliHistoryDevice", u"DEVICE"),
            text("cliHistoryOperation", u"OPERATION"), text("cliHistoryOutcome", u"OUTCOME"),
            text("cliHistoryChanges", u"CHANGES")};
}

QString CliTexts::historyEmpty(const QString &path) const
{
    return text("cliHistoryEmpty", u"no changes logged in %1").arg(shown(path));
}

QString CliTexts::historySinceRefused(const QString &given) const
{
    // The accepted forms are spelled out by hand and have to stay in step with what the parser of
    // --since takes.
    return text("cliHistorySinceRefused",
                u"--since %1: expected a date and time such as 2026-12-18T07:30, a date, or a "
                u"span back from now such as 90m, 12h or 7d")
        .arg(shown(given));
}
