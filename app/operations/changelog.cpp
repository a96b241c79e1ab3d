/*
 * Turns each write to a device into one line of JSON and reads such lines back into entries. Reads
 * leave a copy of the settings and values per serial number; a network or parameter write is
 * compared with that copy to find what changed, is logged, and on success updates the copy for the
 * next write. A read therefore has to be reported before the write it is the base of. A restore
 * brings its old values in its plan and refreshes the copies afterwards.
 */
#include "changelog.h"

#include "diagnostics.h"
#include "specificsettingsoperation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#ifdef Q_OS_WIN
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <array>

using namespace Qt::StringLiterals;

namespace {
// Indexed by the enum's value, so the order must stay that of ChangeOperation: keyChange is 2 and
// gives "change-key". The words are also what stands in the log; after renaming one,
// changeEntryFromJson turns down the lines that hold the old word.
constexpr std::array kOperationNames = {u"network", u"parameters", u"change-key", u"restart",
                                        u"factory-reset", u"firmware", u"restore"};
constexpr std::array kOutcomeNames = {u"succeeded", u"failed", u"partial"};

QString userName()
{
#ifndef Q_OS_WIN
    // The account, not what the environment claims: sudo and su keep USER.
    if (const passwd *account = ::getpwuid(::geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    // On other systems than Windows this is reached only when the account lookup finds no name.
    // The first variable that is not empty wins; with none set the user stays empty.
    for (const char *variable : {"USERNAME", "USER", "LOGNAME"}) {
        if (const QString name = qEnvironmentVariable(variable); !name.isEmpty())
            return name;
    }
    return {};
}

QString programName()
{
    // applicationFilePath needs the application object. The constructor asks once, so a log made
    // before that object keeps this fallback until setProgram is called.
    if (!QCoreApplication::instance())
        return u"kelvarion"_s;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QJsonValue settingJson(const QVariant &value)
{
    // Anything but a truth value becomes text, and an invalid value would become an empty text.
    // That is why settingItem leaves an unknown old value out instead of passing it here.
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    return value.toString();
}

// Numbers as numbers, truth values as such, texts as texts.
QJsonValue parameterJson(DataType type, const QVariant &data)
{
    const QVariant value = normalParameterValue(type, data);
    // Null, not undefined: itemJson still writes the key, and the summary shows the value as "?".
    if (!value.isValid())
        return QJsonValue::Null;
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    // Widened to 64 bits because a plain int would turn 4294967295 into -1.
    if (value.metaType() == QMetaType::fromType<quint32>())
        return qint64(value.toUInt());
    return value.toString();
}

ChangeItem settingItem(const NetworkSettingChange &change, bool oldKnown)
{
    ChangeItem item;
    item.setting = networkSettingName(change.setting);
    if (oldKnown)
        item.oldValue = settingJson(change.current);
    item.newValue = settingJson(change.planned);
    return item;
}

ChangeItem parameterItem(int id, const QString &name)
{
    ChangeItem item;
    item.parameter = id;
    item.name = name;
    return item;
}

QHash<int, QVariant> valuesOf(const ParameterMap &parameters)
{
    QHash<int, QVariant> values;
    // Values are kept in their normal form, the same one parametersWritten compares in. An id left
    // out here counts there as never read.
    for (const DeviceConfigurationParameter &p : parameters) {
        // A secret reads back masked: nothing to remember.
        if (p.dataType != DataType::stringenc && p.data.isValid())
            values.insert(p.id, normalParameterValue(p.dataType, p.data));
    }
    return values;
}

QJsonObject itemJson(const ChangeItem &item)
{
    QJsonObject object;
    if (item.parameter) {
        object.insert(u"parameter"_s, *item.parameter);
        object.insert(u"name"_s, item.name);
    } else {
        object.insert(u"setting"_s, item.setting);
    }
    if (item.secret)
        object.insert(u"secret"_s, true);
    // Undefined leaves no key at all, and reading a missing key gives undefined again, so "not
    // known" survives the way through the file.
    if (!item.oldValue.isUndefined())
        object.insert(u"old"_s, item.oldValue);
    if (!item.newValue.isUndefined())
        object.insert(u"new"_s, item.newValue);
    return object;
}

// The position found is the enum's value; a word that is not in the table gives none, which makes
// the whole line no entry.
template <typename Names> std::optional<int> indexOf(const Names &names, const QString &name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == QStringView(names[i]))
            return int(i);
    }
    return std::nullopt;
}

QString jsonValueText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? u"on"_s : u"off"_s;
    // Quoted, so that the text "4" can be told from the number 4.
    if (value.isString())
        return u'"' + value.toString() + u'"';
    if (value.isDouble())
        return QString::number(value.toInteger());
    return u"?"_s;
}

} // namespace

QString changesSummary(const ChangeEntry &entry)
{
    QStringList items;
    for (const ChangeItem &item : entry.changes) {
        QString name = item.parameter ? u"%1 (%2)"_s.arg(*item.parameter).arg(item.name) : item.setting;
        // Leaves before either value is looked at, so a secret shows as *** even if an entry read
        // from the file carries values.
        if (item.secret) {
            items << name + u": ***"_s;
            continue;
        }
        const QString now = item.newValue.isUndefined() ? u"?"_s : jsonValueText(item.newValue);
        // Name and values are filled in by one arg call: chained calls would replace a "%2" that
        // happens to stand inside a value.
        items << (item.oldValue.isUndefined()
                      ? u"%1: %2"_s.arg(name, now)
                      : u"%1: %2 -> %3"_s.arg(name, jsonValueText(item.oldValue), now));
    }
    if (!entry.file.isEmpty())
        items << u"file %1"_s.arg(entry.file);
    return items.join(u", "_s);
}

QString changeOperationName(ChangeOperation operation)
{
    return QString::fromUtf16(kOperationNames.at(size_t(operation)));
}

QString changeOutcomeName(ChangeOutcome outcome)
{
    return QString::fromUtf16(kOutcomeNames.at(size_t(outcome)));
}

QJsonObject changeEntryJson(const ChangeEntry &entry)
{
    QJsonArray changes;
    for (const ChangeItem &item : entry.changes)
        changes.append(itemJson(item));
    // A local time is written in ISO form without its offset. Fixing the offset first adds it, as
    // in +02:00, so the moment stays the same when read in another time zone.
    const QDateTime time = entry.time.toOffsetFromUtc(entry.time.offsetFromUtc());
    QJsonObject object{
        {u"time"_s, time.toString(Qt::ISODateWithMs)},
        {u"user"_s, entry.user},
        {u"program"_s, entry.program},
        {u"deviceType"_s, entry.deviceType},
        {u"serialNumber"_s, entry.serialNumber},
        {u"operation"_s, changeOperationName(entry.operation)},
        {u"changes"_s, changes},
        {u"outcome"_s, changeOutcomeName(entry.outcome)},
    };
    if (!entry.file.isEmpty())
        object.insert(u"file"_s, entry.file);
    return object;
}

std::optional<ChangeEntry> changeEntryFromJson(const QJsonObject &object)
{
    ChangeEntry entry;
    entry.time = QDateTime::fromString(object.value(u"time"_s).toString(), Qt::ISODateWithMs);
    const auto operation = indexOf(kOperationNames, object.value(u"operation"_s).toString());
    const auto outcome = indexOf(kOutcomeNames, object.value(u"outcome"_s).toString());
    entry.serialNumber = object.value(u"serialNumber"_s).toString();
    // Time, operation, outcome and serial number are required; the other fields are simply empty
    // when absent.
    if (!entry.time.isValid() || !operation || !outcome || entry.serialNumber.isEmpty())
        return std::nullopt;
    entry.operation = ChangeOperation(*operation);
    entry.outcome = ChangeOutcome(*outcome);
    entry.user = object.value(u"user"_s).toString();
    entry.program = object.value(u"program"_s).toString();
    entry.deviceType = object.value(u"deviceType"_s).toString();
    entry.file = object.value(u"file"_s).toString();
    const QJsonArray changes = object.value(u"changes"_s).toArray();
    for (const QJsonValue &value : changes) {
        const QJsonObject o = value.toObject();
        ChangeItem item;
        // A numeric "parameter" decides the sort of item, the counterpart of the two branches in
        // itemJson.
        if (o.value(u"parameter"_s).isDouble()) {
            item.parameter = o.value(u"parameter"_s).toInt();
            item.name = o.value(u"name"_s).toString();
        } else {
            item.setting = o.value(u"setting"_s).toString();
        }
        item.secret = o.value(u"secret"_s).toBool();
        item.oldValue = o.value(u"old"_s);
        item.newValue = o.value(u"new"_s);
        entry.changes.append(item);
    }
    return entry;
}

// User and program are looked up once here; the time is asked of m_clock for each entry.
ChangeLog::ChangeLog(QString folder)
    : m_file(std::move(folder)), m_program(programName()), m_user(userName()),
      m_clock([] { return QDateTime::currentDateTime(); })
{
}

void ChangeLog::configurationRead(const UdpDevice &device)
{
    // A device without a configuration leaves an earlier copy in place.
    if (device.configuration)
        m_readConfigurations.insert(device.serialNumber, *device.configuration);
}

void ChangeLog::valuesRead(const UdpDevice &device)
{
    // Replaces the whole set, while a successful write only merges its values into it.
    m_readValues.insert(device.serialNumber, valuesOf(device.parameters));
}

ChangeEntry ChangeLog::entryFor(const QString &type, const QString &serialNumber,
                                ChangeOperation operation, bool succeeded) const
{
    ChangeEntry entry;
    entry.time = m_clock();
    entry.user = m_user;
    entry.program = m_program;
    entry.deviceType = type;
    entry.serialNumber = serialNumber;
    entry.operation = operation;
    entry.outcome = succeeded ? ChangeOutcome::succeeded : ChangeOutcome::failed;
    return entry;
}

void ChangeLog::append(const ChangeEntry &entry)
{
    // Compact JSON holds no line breaks, as those inside texts are escaped, so one entry is
    // exactly one line, which entries() relies on. A failed append is only reported as a
    // diagnostic, since the write to the device has already ended.
    const QByteArray line = QJsonDocument(changeEntryJson(entry)).toJson(QJsonDocument::Compact);
    if (!m_file.append(line))
        diagnostic(u"the change log %1 could not be written"_s.arg(m_file.path()));
}

void ChangeLog::networkWritten(const UdpDevice &device, const NetworkConfiguration &sent,
                               bool succeeded)
{
    ChangeEntry entry = entryFor(device.deviceType, device.serialNumber, ChangeOperation::network,
                                 succeeded);
    const auto read = m_readConfigurations.constFind(device.serialNumber);
    // Compared before the copy is replaced below. If nothing differs, the entry is still logged,
    // with no changes.
    if (read != m_readConfigurations.cend()) {
        for (const NetworkSettingChange &change : networkSettingChanges(*read, sent))
            entry.changes.append(settingItem(change, true));
    } else {
        // Nothing read to compare with: every setting as it was sent.
        for (const auto &[setting, value] : networkSettingValues(sent))
            entry.changes.append(settingItem({setting, QVariant(), value}, false));
    }
    append(entry);
    // Only a successful write becomes the base of the next comparison; after a failed one the last
    // known settings stay.
    if (succeeded)
        m_readConfigurations.insert(device.serialNumber, sent);
}

void ChangeLog::parametersWritten(const UdpDevice &device, const ParameterMap &sent, bool succeeded)
{
    ChangeEntry entry = entryFor(device.deviceType, device.serialNumber,
                                 ChangeOperation::parameters, succeeded);
    const auto read = m_readValues.constFind(device.serialNumber);
    const bool oldKnown = read != m_readValues.cend();
    QHash<int, QVariant> written;
    for (const DeviceConfigurationParameter &p : sent) {
        if (!isSentValue(p))
            continue;
        ChangeItem item = parameterItem(p.id, p.name);
        // A secret has no remembered value to compare with, so it is logged whenever it is sent,
        // changed or not.
        if (p.dataType == DataType::stringenc) {
            item.secret = true;
            entry.changes.append(item);
            continue;
        }
        const QVariant value = normalParameterValue(p.dataType, p.data);
        written.insert(p.id, value);
        // A write sends every value the form holds; the log names those
        // that change.
        if (oldKnown && read->contains(p.id) && read->value(p.id) == value)
            continue;
        // With 2 = 4 and 3 = 7 read, sending 2 = 9, 3 = 7 and 5 = 1 logs 2 as 4 -> 9, passes over
        // 3, and logs 5 without an old value.
        if (oldKnown && read->contains(p.id))
            item.oldValue = parameterJson(p.dataType, read->value(p.id));
        item.newValue = parameterJson(p.dataType, p.data);
        entry.changes.append(item);
    }
    append(entry);
    if (succeeded) {
        // Creates the set for a device never read, which then holds just the ids written. Hence
        // the test for each id above, besides the one for the device.
        QHash<int, QVariant> &values = m_readValues[device.serialNumber];
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            values.insert(it.key(), it.value());
    }
}

void ChangeLog::keyChanged(const UdpDevice &device, bool succeeded)
{
    append(entryFor(device.deviceType, device.serialNumber, ChangeOperation::keyChange, succeeded));
}

void ChangeLog::restarted(const UdpDevice &device, bool factoryReset, bool succeeded)
{
    append(entryFor(device.deviceType, device.serialNumber,
                    factoryReset ? ChangeOperation::factoryReset : ChangeOperation::restart,
                    succeeded));
    // Whatever was read is gone with the factory settings.
    if (factoryReset && succeeded) {
        // With the copies gone, the next write is logged without old values until the device is
        // read again.
        m_readConfigurations.remove(device.serialNumber);
        m_readValues.remove(device.serialNumber);
    }
}

void ChangeLog::firmwareUploaded(const QString &type, const UdpDevice &device,
                                 const QString &oldVersion, const FirmwareImage &firmware,
                                 bool succeeded)
{
    ChangeEntry entry = entryFor(type, device.serialNumber, ChangeOperation::firmware, succeeded);
    entry.file = firmware.path;
    ChangeItem version;
    version.setting = u"firmwareVersion"_s;
    version.oldValue = oldVersion;
    // An image without a version leaves the new value undefined, which the summary shows as "?".
    if (firmware.version)
        version.newValue = *firmware.version;
    entry.changes.append(version);
    append(entry);
}

void ChangeLog::restored(const UdpDevice &device, const RestorePlan &plan, RestoreOutcome outcome)
{
    // entryFor knows only success and failure; a partly restored device is first marked failed,
    // then corrected to partial.
    ChangeEntry entry = entryFor(device.deviceType, device.serialNumber, ChangeOperation::restore,
                                 outcome == RestoreOutcome::restored);
    if (outcome == RestoreOutcome::partlyRestored)
        entry.outcome = ChangeOutcome::partial;
    entry.file = plan.file;
    for (const ParameterChange &change : plan.parameterChanges) {
        ChangeItem item = parameterItem(change.id, change.name);
        if (change.secret) {
            item.secret = true;
        } else {
            item.oldValue = parameterJson(change.dataType, change.current);
            item.newValue = parameterJson(change.dataType, change.planned);
        }
        entry.changes.append(item);
    }
    for (const NetworkSettingChange &change : plan.networkChanges)
        entry.changes.append(settingItem(change, true));
    append(entry);
    // A partial restore has written its parameters but not its network settings, so only the
    // values are refreshed then. Both copies come from the device's record, which must already
    // hold the restored values when this is called.
    if (outcome != RestoreOutcome::failed && !plan.parameterChanges.isEmpty())
        valuesRead(device);
    if (outcome == RestoreOutcome::restored)
        configurationRead(device);
}

QList<ChangeEntry> ChangeLog::entries() const
{
    QList<ChangeEntry> entries;
    for (const QByteArray &line : m_file.lines()) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // A damaged line parses to a null document and is passed over here; the entries keep the
        // order of the file's lines.
        if (!document.isObject())
            continue;
        if (auto entry = changeEntryFromJson(document.object()))
            entries.append(*std::move(entry));
    }
    return entries;
}
