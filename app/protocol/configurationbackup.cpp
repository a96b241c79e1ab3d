/*
 * Turns a device's record into a backup, a backup into JSON, and JSON back into a checked backup.
 * Writing goes from backupOf() to backupDocument(); reading goes from loadBackupFile() to
 * readBackupDocument(), which takes the objects apart through Members readers. A failed check
 * while reading throws BackupFileError, so the caller gets a complete backup or none. Encrypted
 * values are dropped when the backup is made, left out when it is written and refused when it is
 * read.
 */
#include "configurationbackup.h"

#include "deviceconfigurationparameter.h"
#include "protocolconstants.h"
#include "udpdevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QHash>

#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace {
// setConfig carries the name in the device's 2,048-byte buffer after the
// two switch bytes and before its terminator.
constexpr qsizetype kMaxDnsNameBytes = kMaxDatagramSize - 3;
// maxLength counts bytes of a text that must fit one datagram.
constexpr int kMaxParameterLength = int(kMaxDatagramSize);

// Never returns, so a caller may use the value it has just checked without an else branch, as
// address() does when it dereferences its result.
[[noreturn]] void refuse(const QString &member, const QString &why)
{
    throw BackupFileError((member + u": "_s + why).toStdString());
}

// Words the type that was found, for the "found ..." part of a refusal. QJsonObject::value() gives
// Undefined for an absent member, so that case falls through to "missing".
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a truth value"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a text"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"missing"_s;
}

// Reads the members of one object, each named by its path for the message.
class Members
{
public:
    Members(const QJsonObject &object, QString path) : m_object(object), m_path(std::move(path)) {}

    // Inside "network" the name "subnetMask" becomes "network.subnetMask"; the top object has an
    // empty path, so its members go by their bare names.
    QString path(const QString &name) const
    {
        return m_path.isEmpty() ? name : m_path + u'.' + name;
    }

    QJsonValue value(const QString &name) const { return m_object.value(name); }

    QString text(const QString &name) const
    {
        const QJsonValue v = value(name);
        if (!v.isString())
            refuse(path(name), u"expected a text, found %1"_s.arg(describe(v)));
        return v.toString();
    }

    bool flag(const QString &name) const
    {
        const QJsonValue v = value(name);
        if (!v.isBool())
            refuse(path(name), u"expected true or false, found %1"_s.arg(describe(v)));
        return v.toBool();
    }

    qint64 integer(const QString &name, qint64 lowest, qint64 highest) const
    {
        return integerValue(value(name), path(name), lowest, highest);
    }

    // Goes through text() first, so a member of the wrong type is reported as such and only a real
    // text is tried as an address.
    Ipv4Address address(const QString &name) const
    {
        const QString dotted = text(name);
        const auto parsed = Ipv4Address::fromString(dotted);
        if (!parsed)
            refuse(path(name), u"\"%1\" is not an IPv4 address (four numbers 0 to 255)"_s.arg(dotted));
        return *parsed;
    }

    QJsonObject object(const QString &name) const
    {
        const QJsonValue v = value(name);
        if (!v.isObject())
            refuse(path(name), u"expected an object, found %1"_s.arg(describe(v)));
        return v.toObject();
    }

    QJsonArray array(const QString &name) const
    {
        const QJsonValue v = value(name);
        if (!v.isArray())
            refuse(path(name), u"expected an array, found %1"_s.arg(describe(v)));
        return v.toArray();
    }

    static qint64 integerValue(const QJsonValue &v, const QString &path, qint64 lowest,
                               qint64 highest)
    {
        // JSON numbers are doubles; every whole number in these ranges is
        // one exactly.
        const double number = v.toDouble();
        if (!v.isDouble() || std::trunc(number) != number || number < double(lowest)
            || number > double(highest)) {
            refuse(path, u"expected a whole number from %1 to %2, found %3"_s.arg(lowest)
                             .arg(highest)
                             .arg(v.isDouble() ? QString::number(number) : describe(v)));
        }
        return qint64(number);
    }

private:
    QJsonObject m_object;
    QString m_path;
};

// Every member is required; the first one missing or malformed ends the read with its path in the
// message.
NetworkConfiguration readNetwork(const Members &in)
{
    NetworkConfiguration c;
    c.ipAddress = in.address(u"ipAddress"_s);
    c.subnetMask = in.address(u"subnetMask"_s);
    c.defaultGateway = in.address(u"defaultGateway"_s);
    c.preferredDNS = in.address(u"preferredDNS"_s);
    c.alternativeDNS = in.address(u"alternativeDNS"_s);
    c.dhcp = in.flag(u"dhcp"_s);
    c.autoIp = in.flag(u"autoIp"_s);
    c.networkEncryption = in.flag(u"networkEncryption"_s);
    c.defaultKeyActive = in.flag(u"defaultKeyActive"_s);
    c.extraByte = quint8(in.integer(u"extraByte"_s, 0, 255));
    c.dnsName = in.text(u"dnsName"_s);
    // The limit counts UTF-8 bytes, not characters, so a name with accented letters reaches it
    // sooner than its length suggests.
    if (utf8Length(c.dnsName) > kMaxDnsNameBytes)
        refuse(in.path(u"dnsName"_s), u"longer than the %1 bytes a device can be sent"_s.arg(kMaxDnsNameBytes));
    return c;
}

// Reads one value by the type, limit and secret flag already set in p. An invalid QVariant means
// that the backup holds no value for the parameter.
QVariant readValue(const QJsonValue &v, const BackupParameter &p, const QString &path)
{
    // Must come before the secret check: an encrypted parameter is written without a value, so an
    // absent or null one has to pass, and only a value really present is refused.
    if (v.isUndefined() || v.isNull())
        return {};
    if (p.secret) {
        refuse(path, u"an encrypted parameter's value is never kept in a backup; it is given "
                     u"when the backup is restored"_s);
    }
    switch (p.dataType) {
    case DataType::uInt8:
    case DataType::uInt16:
    case DataType::uInt32:
        // Only the three numeric types get here and each of them has a maximum, so the optional is
        // never empty. A uInt8 takes 0 to 255.
        return quint32(Members::integerValue(v, path, 0, qint64(*dataTypeMaximum(p.dataType))));
    case DataType::Bool:
        if (!v.isBool())
            refuse(path, u"expected true or false for a bool parameter, found %1"_s.arg(describe(v)));
        return v.toBool();
    case DataType::string:
    case DataType::stringenc:
        break;
    }
    if (!v.isString())
        refuse(path, u"expected a text for a string parameter, found %1"_s.arg(describe(v)));
    const QString text = v.toString();
    // A maxLength of -1 turns the check off, while 0 allows nothing but an empty text.
    if (p.maxLength >= 0 && utf8Length(text) > p.maxLength) {
        refuse(path, u"%1 bytes, more than the parameter's maxLength of %2"_s.arg(utf8Length(text))
                         .arg(p.maxLength));
    }
    return text;
}

QList<BackupParameter> readParameters(const Members &top)
{
    const QJsonArray array = top.array(u"parameters"_s);
    QList<BackupParameter> parameters;
    // Maps each id to the index where it first appeared, so that a refusal of a duplicate can name
    // both places.
    QHash<int, qsizetype> seen;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString path = u"parameters[%1]"_s.arg(i);
        if (!array[i].isObject())
            refuse(path, u"expected an object, found %1"_s.arg(describe(array[i])));
        const Members in(array[i].toObject(), path);
        BackupParameter p;
        // Value records carry the id in 16 signed bits.
        p.id = int(in.integer(u"id"_s, -32768, 32767));
        if (seen.contains(p.id))
            refuse(in.path(u"id"_s), u"%1 is given twice (first in parameters[%2])"_s.arg(p.id).arg(seen.value(p.id)));
        seen.insert(p.id, i);
        p.name = in.text(u"name"_s);
        const QString type = in.text(u"dataType"_s);
        const auto dataType = dataTypeFromName(type);
        if (!dataType) {
            refuse(in.path(u"dataType"_s), u"\"%1\" is none of uInt8, uInt16, uInt32, bool, string, "
                                          u"stringenc"_s.arg(type));
        }
        p.dataType = *dataType;
        p.maxLength = int(in.integer(u"maxLength"_s, -1, kMaxParameterLength));
        // Secrecy follows from the type alone. The file's own flag may be absent, but when present
        // it must be a bool that agrees, so editing it cannot make an encrypted parameter look
        // like a plain one.
        p.secret = p.dataType == DataType::stringenc;
        if (const QJsonValue secret = in.value(u"secret"_s); !secret.isUndefined()) {
            if (!secret.isBool() || secret.toBool() != p.secret) {
                refuse(in.path(u"secret"_s), p.secret ? u"an encrypted parameter is secret"_s
                                                      : u"only an encrypted parameter is secret"_s);
            }
        }
        // Has to follow the lines that set dataType, maxLength and secret, since readValue()
        // decides by all three.
        p.value = readValue(in.value(u"value"_s), p, in.path(u"value"_s));
        parameters.append(p);
    }
    return parameters;
}

// The counterpart of readValue(): a parameter without a value becomes null, which is read back as
// no value.
QJsonValue valueJson(const BackupParameter &p)
{
    if (!p.value.isValid())
        return QJsonValue::Null;
    switch (p.dataType) {
    case DataType::uInt8:
    case DataType::uInt16:
    case DataType::uInt32:
        // The detour through 64 bits keeps the upper half of the uInt32 range positive: 4294967295
        // does not fit a signed 32-bit int.
        return qint64(p.value.toULongLong());
    case DataType::Bool:
        return p.value.toBool();
    case DataType::string:
    case DataType::stringenc:
        break;
    }
    return p.value.toString();
}

} // namespace

ConfigurationBackup backupOf(const UdpDevice &device, const QString &toolVersion,
                             const QDateTime &time)
{
    // Checked before anything is copied, as the configuration is dereferenced below.
    if (!device.configuration)
        throw FormatError("the device's network configuration was never read");
    ConfigurationBackup backup;
    backup.toolVersion = toolVersion;
    backup.time = time;
    backup.deviceType = device.deviceType;
    backup.serialNumber = device.serialNumber;
    backup.firmwareVersion = device.version;
    backup.network = *device.configuration;
    for (const DeviceConfigurationParameter &p : device.parameters) {
        const bool secret = p.dataType == DataType::stringenc;
        // Values are brought to one form per type, so the text "42" of a uInt8 is kept as the
        // number 42. One that does not fit, such as "300" for a uInt8, becomes invalid and is
        // written as null.
        const BackupParameter kept{p.id, p.name, p.dataType, p.maxLength,
                                   secret ? QVariant() : normalParameterValue(p.dataType, p.data),
                                   secret};
        backup.parameters.append(kept);
    }
    return backup;
}

QByteArray backupDocument(const ConfigurationBackup &backup)
{
    const NetworkConfiguration &n = backup.network;
    // QJsonObject keeps its members sorted by key, so the order of these lines does not decide the
    // order in the document. The keys must match those readNetwork() asks for.
    const QJsonObject network{
        {u"ipAddress"_s, n.ipAddress.toString()},
        {u"subnetMask"_s, n.subnetMask.toString()},
        {u"defaultGateway"_s, n.defaultGateway.toString()},
        {u"preferredDNS"_s, n.preferredDNS.toString()},
        {u"alternativeDNS"_s, n.alternativeDNS.toString()},
        {u"dhcp"_s, n.dhcp},
        {u"autoIp"_s, n.autoIp},
        {u"networkEncryption"_s, n.networkEncryption},
        {u"defaultKeyActive"_s, n.defaultKeyActive},
        {u"extraByte"_s, int(n.extraByte)},
        {u"dnsName"_s, n.dnsName},
    };
    QJsonArray parameters;
    for (const BackupParameter &p : backup.parameters) {
        QJsonObject parameter{
            {u"id"_s, p.id},
            {u"name"_s, p.name},
            {u"dataType"_s, dataTypeName(p.dataType)},
            {u"maxLength"_s, p.maxLength},
        };
        // A secret parameter gets the marker and no "value" member at all; readValue() then sees
        // an undefined value and accepts it.
        if (p.secret)
            parameter.insert(u"secret"_s, true);
        else
            parameter.insert(u"value"_s, valueJson(p));
        parameters.append(parameter);
    }
    // Pins the time to its current offset from UTC, because Qt writes a local time in ISO form
    // without any offset and the moment would be ambiguous on another machine. Qt::ISODate also
    // leaves out the milliseconds.
    const QDateTime time = backup.time.toOffsetFromUtc(backup.time.offsetFromUtc());
    const QJsonObject document{
        {u"formatVersion"_s, backup.formatVersion},
        {u"toolVersion"_s, backup.toolVersion},
        {u"time"_s, time.toString(Qt::ISODate)},
        {u"deviceType"_s, backup.deviceType},
        {u"serialNumber"_s, backup.serialNumber},
        {u"firmwareVersion"_s, backup.firmwareVersion},
        {u"network"_s, network},
        {u"parameters"_s, parameters},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// Checks from the outside in: JSON syntax, then the top object, the layout version, the members,
// the network and last the parameters. The first problem found is the one reported.
ConfigurationBackup readBackupDocument(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw BackupFileError(u"not a whole JSON document: %1 at byte offset %2"_s
                                  .arg(error.errorString())
                                  .arg(error.offset)
                                  .toStdString());
    }
    // A JSON array parses without an error too, so the kind of document needs a check of its own.
    if (!document.isObject())
        throw BackupFileError("the document is not a JSON object");
    const Members top(document.object(), QString());
    ConfigurationBackup backup;
    // Checked first: a later layout may have changed any member below.
    backup.formatVersion = int(top.integer(u"formatVersion"_s, 1, 1'000'000));
    // integer() has already refused anything below 1 and the known layout is 1, so a number that
    // differs here can only be a later one.
    if (backup.formatVersion != kBackupFormatVersion) {
        refuse(u"formatVersion"_s, u"%1 is a later layout than this version reads (%2)"_s
                                       .arg(backup.formatVersion)
                                       .arg(kBackupFormatVersion));
    }
    backup.toolVersion = top.text(u"toolVersion"_s);
    const QString time = top.text(u"time"_s);
    // This format reads times with and without a fraction of a second, so the whole seconds that
    // backupDocument() writes are accepted.
    backup.time = QDateTime::fromString(time, Qt::ISODateWithMs);
    if (!backup.time.isValid())
        refuse(u"time"_s, u"\"%1\" is not a date and time (ISO 8601)"_s.arg(time));
    backup.deviceType = top.text(u"deviceType"_s);
    if (backup.deviceType.isEmpty())
        refuse(u"deviceType"_s, u"empty"_s);
    backup.serialNumber = top.text(u"serialNumber"_s);
    if (backup.serialNumber.isEmpty())
        refuse(u"serialNumber"_s, u"empty"_s);
    backup.firmwareVersion = top.text(u"firmwareVersion"_s);
    // The second argument becomes the prefix of the paths, so a bad mask is reported as
    // "network.subnetMask".
    backup.network = readNetwork(Members(top.object(u"network"_s), u"network"_s));
    backup.parameters = readParameters(top);
    return backup;
}

ConfigurationBackup loadBackupFile(const QString &path)
{
    // Adds the file's name to a message and throws; every failure in this function leaves through
    // here.
    const auto fail = [&path](const QString &why) {
        throw BackupFileError((u"backup file \"%1\": "_s.arg(path) + why).toStdString());
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(u"cannot be opened: "_s + file.errorString());
    // One byte more than a backup may hold tells a file too large, or one
    // without end, without reading on.
    const QByteArray bytes = file.read(kMaxBackupFileBytes + 1);
    // Looked at before the size and the content, so that a read broken off halfway is not reported
    // as damaged JSON.
    if (file.error() != QFileDevice::NoError)
        fail(u"cannot be read: "_s + file.errorString());
    if (bytes.size() > kMaxBackupFileBytes)
        fail(u"larger than %1 bytes, far more than any backup; not read on"_s.arg(kMaxBackupFileBytes));
    // readBackupDocument() knows only bytes, so its refusal is caught and thrown again with the
    // file's name in front.
    try {
        return readBackupDocument(bytes);
    } catch (const BackupFileError &e) {
        fail(QString::fromUtf8(e.what()));
    }
    // Not reached, since fail() always throws; it is here because the lambda's type does not tell
    // the compiler so.
    return {};
}

// Type "A/B" with serial "12" gives "A_B-12.json". The hyphen is always there, so the part before
// ".json" is never empty, even when both texts are.
QString backupFileName(const QString &deviceType, const QString &serialNumber)
{
    QString name = deviceType + u'-' + serialNumber;
    for (QChar &c : name) {
        // Covers control characters, DEL, both path separators and the other reserved characters;
        // each is replaced one for one, so the length stays the same.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || u"/\\:*?\"<>|"_s.contains(c))
            c = u'_';
    }
    // A leading dot would hide the file.
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return name + u".json"_s;
}
