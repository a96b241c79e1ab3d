/*
 * Turns a fleet description in JSON into checked device models and throws a FleetError naming the
 * place at the first thing it refuses. loadFleet reads the file and parseFleet takes its bytes;
 * for each entry the defaults are merged in, a generator entry is unrolled, and readDevice builds
 * one model per resulting object. Each JSON object goes through an ObjectReader, which remembers
 * the keys it was asked for, so refuseUnknown has to come after the last read. Later sections take
 * defaults from earlier ones, which fixes the order inside readDevice. Serials, addresses and the
 * firmware cache are shared across the whole fleet.
 */
#include "fleet.h"

#include "firmwarefile.h"
#include "protocolconstants.h"
#include "securitykey.h"
#include "simtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Upper bound for every delay a fleet can set: the answer delay, the bootloader entry and the
// restart. Ten minutes fits an int, which the casts after reading rely on.
constexpr int kMaxTimeMs = 600'000;
// Bounds the count of one generator entry, not of the whole fleet; several entries may add up to
// more.
constexpr int kMaxGenerated = 65'000;
// A real gateway's identify answer may not leave the bootloader window of 5 s;
// longer values are allowed on purpose, to play a device that misses it.
constexpr int kDefaultBootloaderEntryMs = 2000;
constexpr int kDefaultRestartMs = 3000;

// The lab's whole address range: 198.18.0.0/15.
bool inLabRange(Ipv4Address a)
{
    return (a.value & 0xFFFE0000u) == 0xC6120000u;
}

bool inLoopbackRange(Ipv4Address a)
{
    return (a.value >> 24) == 127;
}

// One byte per character on the wire, and no terminator inside.
bool isStructureText(const QString &text)
{
    // Works on UTF-16 units: a character beyond U+FFFF arrives as two surrogates, both above 0xFF,
    // and is refused. An empty text passes, so a caller that needs content has to check for it.
    for (QChar c : text) {
        if (c.unicode() < 0x01 || c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Accepts space to tilde. As with the structure text, an empty string passes and the caller has to
// refuse it.
bool isPrintableAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Where an error is, for the message: the file, the device and the field.
struct Context
{
    QString file;
    QString device; // empty for fleet-level fields

    // Builds the message from the outside in and leaves out the parts that are empty, for example:
    // fleet.json: device "GW-7" (devices[3]): field "faults.delayMs": must be a whole number from
    // 0 to 600000. Being noreturn, it lets the readers go on after a failed check without a return
    // of their own.
    [[noreturn]] void fail(const QString &field, const QString &problem) const
    {
        QString message = file + u": "_s;
        if (!device.isEmpty())
            message += device + u": "_s;
        if (!field.isEmpty())
            message += u"field \""_s + field + u"\": "_s;
        throw FleetError(message + problem);
    }
};

QString jsonTypeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a boolean"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a text"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Undefined:
        // An undefined value is what a lookup of an absent key gives, so it is worded as missing;
        // JSON null is a value of its own and has its own case.
        break;
    }
    return u"missing"_s;
}

// Reads the members of one JSON object and refuses anything it did not ask
// for, so a misspelt switch is an error instead of a silently ignored one.
class ObjectReader
{
public:
    // Keeps a reference to the context, not a copy, so the context must outlive the reader. The
    // prefix is the path of a nested object, such as "parameters[2]", and is empty for the
    // outermost one.
    ObjectReader(const Context &context, QJsonObject object, QString prefix = {})
        : m_context(context), m_object(std::move(object)), m_prefix(std::move(prefix))
    {
    }

    // With the prefix "parameters[2]" and the key "id" this gives "parameters[2].id". An empty key
    // names the object itself, which suits an error about the section as a whole.
    QString field(const QString &key) const
    {
        if (m_prefix.isEmpty() || key.isEmpty())
            return m_prefix.isEmpty() ? key : m_prefix;
        return m_prefix + u'.' + key;
    }
    [[noreturn]] void fail(const QString &key, const QString &problem) const
    {
        m_context.fail(field(key), problem);
    }

    // Marks the key as known even when it is absent, so a mere test for presence is enough to keep
    // refuseUnknown from rejecting it. A member set to null counts as present.
    bool has(const QString &key)
    {
        m_seen.insert(key);
        return m_object.contains(key);
    }

    QJsonValue value(const QString &key)
    {
        m_seen.insert(key);
        return m_object.value(key);
    }

    // Without a fallback the field is required. Just an absent key takes the fallback: null or a
    // number is an error, so a wrong type can't pass for a default.
    QString text(const QString &key, const std::optional<QString> &fallback = std::nullopt)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined()) {
            if (fallback)
                return *fallback;
            fail(key, u"is required"_s);
        }
        if (!v.isString())
            fail(key, u"must be a text, not "_s + jsonTypeName(v));
        return v.toString();
    }

    // The fallback is returned without a range check. Callers use that to tell "not given" from
    // any value a file can hold: maxLength falls back to -1 though the file may give 0 to 1900.
    qint64 integer(const QString &key, qint64 min, qint64 max, std::optional<qint64> fallback)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined()) {
            if (fallback)
                return *fallback;
            fail(key, u"is required"_s);
        }
        return integerOf(key, v, min, max);
    }

    // Separate from integer() for values already fetched, such as a parameter's value, whose range
    // depends on its type. 2.0 passes and 2.5 does not. The range is checked before the cast
    // because converting a double that does not fit the integer type is undefined.
    qint64 integerOf(const QString &key, const QJsonValue &v, qint64 min, qint64 max) const
    {
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || std::floor(d) != d || d < double(min) || d > double(max)) {
            fail(key, u"must be a whole number from %1 to %2"_s.arg(min).arg(max));
        }
        return static_cast<qint64>(d);
    }

    // Strict about the type: 0, 1 and "true" are refused rather than converted.
    bool boolean(const QString &key, bool fallback)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(key, u"must be true or false, not "_s + jsonTypeName(v));
        return v.toBool();
    }

    // An absent section comes back as an empty object, so its reader still runs and fills in every
    // default. Where absent and empty must differ, as for "key", the caller asks has() first.
    QJsonObject object(const QString &key)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(key, u"must be an object, not "_s + jsonTypeName(v));
        return v.toObject();
    }

    QJsonArray array(const QString &key)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(key, u"must be an array, not "_s + jsonTypeName(v));
        return v.toArray();
    }

    // Walks the object, not the seen keys, so asking for an absent key does no harm. A field read
    // after this call would be refused here as unknown, so a new field has to be read above it.
    void refuseUnknown() const
    {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!m_seen.contains(it.key()))
                fail(it.key(), u"is not a known field"_s);
        }
    }

    const Context &context() const { return m_context; }

private:
    const Context &m_context;
    QJsonObject m_object;
    QString m_prefix;
    // Every key asked for, whether or not the object holds it.
    QSet<QString> m_seen;
};

// Later values win; nested objects are merged member by member, so
// "defaults" can set one configuration field and a device another.
QJsonObject merged(const QJsonObject &base, const QJsonObject &over)
{
    QJsonObject result = base;
    for (auto it = over.begin(); it != over.end(); ++it) {
        // Defaults {"faults": {"delayMs": 5}} under a device's {"faults": {"silent": true}} give
        // both switches. Arrays are replaced whole, so a device that lists parameters loses the
        // default ones. A null does not remove a default: it replaces it and is then refused by
        // the field's reader.
        const QJsonValue old = result.value(it.key());
        if (old.isObject() && it.value().isObject())
            result.insert(it.key(), merged(old.toObject(), it.value().toObject()));
        else
            result.insert(it.key(), it.value());
    }
    return result;
}

// The range for addresses a device reports about itself. It is wider than the segment, so a device
// on segment 1 may name a gateway in 198.19.x.x; the address it is reached at goes through
// segmentContains instead.
struct AddressRules
{
    Segment segment;

    bool allowedReported(Ipv4Address a) const
    {
        if (a.value == 0)
            return true; // "none", as a device without gateway or DNS reports it
        return segment == Segment::loopback ? inLoopbackRange(a) : inLabRange(a);
    }
    QString reportedRange() const
    {
        return segment == Segment::loopback ? u"127.0.0.0/8"_s : u"198.18.0.0/15"_s;
    }
};

// The fallback is returned as it is, without asking the rules; callers pass zero, the device's
// checked address or a value already read through here.
Ipv4Address readAddress(ObjectReader &in, const QString &key, const AddressRules &rules,
                        std::optional<Ipv4Address> fallback)
{
    if (!in.has(key) && fallback)
        return *fallback;
    const QString text = in.text(key);
    const auto address = Ipv4Address::fromString(text);
    if (!address)
        in.fail(key, u"\""_s + text + u"\" is not an IPv4 address"_s);
    if (!rules.allowedReported(*address))
        in.fail(key, u"%1 lies outside %2"_s.arg(text, rules.reportedRange()));
    return *address;
}

Ipv4Address readMask(ObjectReader &in, const QString &key, Ipv4Address fallback)
{
    if (!in.has(key))
        return fallback;
    const QString text = in.text(key);
    const auto mask = Ipv4Address::fromString(text);
    // A mask is a run of ones followed by zeros: its inverse plus one is a power of two.
    if (!mask || (((~mask->value) + 1) & ~mask->value) != 0)
        in.fail(key, u"\""_s + text + u"\" is not a subnet mask"_s);
    return *mask;
}

// Serves two fields with different rules: for "protect" the text "all" is accepted, and identify
// and crypt are left out of it or refused by name; for the opcodes of the faults just an array
// will do and any known opcode may be listed. An absent field gives an empty list.
QList<UdpOpcode> readOpcodeList(ObjectReader &in, const QString &key, bool forProtection)
{
    const QJsonValue v = in.value(key);
    QList<UdpOpcode> opcodes;
    if (v.isUndefined())
        return opcodes;
    if (forProtection && v.isString() && v.toString() == u"all"_s) {
        for (UdpOpcode op : allOpcodes()) {
            if (op != UdpOpcode::identify && op != UdpOpcode::crypt)
                opcodes.append(op);
        }
        return opcodes;
    }
    if (!v.isArray()) {
        in.fail(key, forProtection ? u"must be an array of opcode names or \"all\""_s
                                   : u"must be an array of opcode names"_s);
    }
    const QJsonArray items = v.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // An item that is no text turns into an empty string here, so the check below tests the
        // item's type as well as the name.
        const QString name = items[i].toString();
        const auto op = opcodeFromName(name);
        const QString where = key + u'[' + QString::number(i) + u']';
        if (!items[i].isString() || !op)
            in.fail(where, u"\""_s + name + u"\" is not an opcode name"_s);
        // Discovery must always work, and an envelope cannot ask for another one.
        if (forProtection && (*op == UdpOpcode::identify || *op == UdpOpcode::crypt))
            in.fail(where, name + u" cannot be protected"_s);
        // A name listed twice is kept once, at its first position.
        if (!opcodes.contains(*op))
            opcodes.append(*op);
    }
    return opcodes;
}

// Called with the address the device is reached at, which is what it reports unless the section
// says otherwise. Gateway and DNS default to zero, the mask to 255.255.0.0.
NetworkAddress readNetworkAddress(ObjectReader &in, Ipv4Address real, const AddressRules &rules)
{
    NetworkAddress a;
    a.ipAddress = readAddress(in, u"ipAddress"_s, rules, real);
    a.defaultGateway = readAddress(in, u"defaultGateway"_s, rules, Ipv4Address{});
    a.subnetMask = readMask(in, u"subnetMask"_s, Ipv4Address::fromOctets(255, 255, 0, 0));
    a.preferredDNS = readAddress(in, u"preferredDNS"_s, rules, Ipv4Address{});
    a.alternativeDNS = readAddress(in, u"alternativeDNS"_s, rules, Ipv4Address{});
    in.refuseUnknown();
    return a;
}

// Each address left out follows what the device reports, so the configuration agrees with
// networkAddress unless a fleet sets them apart on purpose.
NetworkConfiguration readConfiguration(ObjectReader &in, const NetworkAddress &reported,
                                       bool protectsSomething, const AddressRules &rules)
{
    NetworkConfiguration c;
    c.ipAddress = readAddress(in, u"ipAddress"_s, rules, reported.ipAddress);
    c.defaultGateway = readAddress(in, u"defaultGateway"_s, rules, reported.defaultGateway);
    c.subnetMask = readMask(in, u"subnetMask"_s, reported.subnetMask);
    c.preferredDNS = readAddress(in, u"preferredDNS"_s, rules, reported.preferredDNS);
    c.alternativeDNS = readAddress(in, u"alternativeDNS"_s, rules, reported.alternativeDNS);
    c.dhcp = in.boolean(u"dhcp"_s, false);
    c.autoIp = in.boolean(u"autoIp"_s, false);
    // On by default as soon as the device protects any opcode; a fleet may still set it to false.
    c.networkEncryption = in.boolean(u"networkEncryption"_s, protectsSomething);
    c.defaultKeyActive = in.boolean(u"defaultKeyActive"_s, true);
    c.extraByte = static_cast<quint8>(in.integer(u"extraByte"_s, 0, 255, 0));
    const QString name = in.text(u"dnsName"_s, QString());
    const QByteArray bytes = name.toUtf8();
    if (bytes.contains('\0'))
        in.fail(u"dnsName"_s, u"must not contain a NUL character"_s);
    // The limit counts UTF-8 bytes, not characters: 100 times "ü" makes 200 bytes and passes, 101
    // times makes 202 and fails.
    if (bytes.size() > 200)
        in.fail(u"dnsName"_s, u"is longer than 200 bytes"_s);
    // Makes one character of each UTF-8 byte, so "ü" is held as U+00C3 U+00BC. Code that sends one
    // byte per character then puts the UTF-8 form on the wire.
    c.dnsName = QString::fromLatin1(bytes);
    in.refuseUnknown();
    return c;
}

ParameterModel readParameter(ObjectReader &in)
{
    ParameterModel model;
    DeviceConfigurationParameter &p = model.parameter;
    p.name = in.text(u"name"_s);
    // Any byte the structure text can carry, control characters included: a
    // fleet can play a device whose names try to steer a terminal.
    if (p.name.isEmpty() || !isStructureText(p.name) || p.name.contains(u',') ||
        p.name.contains(u';')) {
        in.fail(u"name"_s, u"must be characters U+0001 to U+00FF without \",\" and \";\""_s);
    }
    // The range is that of a signed 16-bit number, and the id has no default: it is what
    // readDevice tells parameters apart by.
    p.id = static_cast<int>(in.integer(u"id"_s, -32768, 32767, std::nullopt));
    const QString typeName = in.text(u"type"_s);
    const auto type = dataTypeFromName(typeName);
    if (!type)
        in.fail(u"type"_s, u"\""_s + typeName + u"\" is not a data type"_s);
    p.dataType = *type;
    // The structure text spells the type as the fleet does, so a fleet can
    // play a device that writes "UINT8" or "StringEnc".
    model.typeText = typeName;
    // -1 stands for "not given" and switches off the length check below; a given 0 is a real limit
    // that admits just the empty text.
    p.maxLength = static_cast<int>(in.integer(u"maxLength"_s, 0, 1900, -1));

    // Fetched before the type is looked at, so "value" counts as known for every type and can be
    // told from an absent one.
    const QJsonValue v = in.value(u"value"_s);
    switch (p.dataType) {
    case DataType::uInt8:
    case DataType::uInt16:
    case DataType::uInt32:
        // The value was fetched above, so it goes straight to integerOf with the type's own
        // maximum; a value too large is an error and is not cut down to fit.
        p.data = v.isUndefined()
                     ? 0u
                     : static_cast<quint32>(in.integerOf(
                           u"value"_s, v, 0, static_cast<qint64>(*dataTypeMaximum(p.dataType))));
        break;
    case DataType::Bool:
        p.data = in.boolean(u"value"_s, false);
        break;
    case DataType::string:
    case DataType::stringenc: {
        const QByteArray bytes = in.text(u"value"_s, QString()).toUtf8();
        if (bytes.contains('\0'))
            in.fail(u"value"_s, u"must not contain a NUL character"_s);
        // Compares bytes: "ü" needs a maxLength of 2.
        if (p.maxLength >= 0 && bytes.size() > p.maxLength)
            in.fail(u"value"_s, u"is longer than maxLength (%1 bytes)"_s.arg(p.maxLength));
        p.data = QString::fromLatin1(bytes);
        break;
    }
    }
    in.refuseUnknown();
    return model;
}

QByteArray readKey(ObjectReader &in)
{
    const bool hasText = in.has(u"text"_s);
    const bool hasHex = in.has(u"hex"_s);
    // True when both are given and when neither is. Defaults merge member by member, so a default
    // key written as text and a device key written as hex end up together and are refused here
    // too.
    if (hasText == hasHex)
        in.fail(QString(), u"needs exactly one of \"text\" and \"hex\""_s);
    QByteArray key;
    if (hasText) {
        key = keyFromText(in.text(u"text"_s));
    } else {
        // The message never repeats the digits: they are the key.
        const auto decoded = keyFromHex(in.text(u"hex"_s));
        if (!decoded)
            in.fail(u"hex"_s, u"must be 32, 48 or 64 hexadecimal digits"_s);
        key = *decoded;
    }
    in.refuseUnknown();
    return key;
}

FaultSwitches readFaults(ObjectReader &in)
{
    FaultSwitches f;
    f.silent = in.boolean(u"silent"_s, false);
    f.answerError = in.boolean(u"answerError"_s, false);
    f.delayMs = static_cast<int>(in.integer(u"delayMs"_s, 0, kMaxTimeMs, 0));
    f.successInsteadOfReboot = in.boolean(u"successInsteadOfReboot"_s, false);
    f.wrongBlockIndex = in.boolean(u"wrongBlockIndex"_s, false);
    // The fallback 0 lies outside the accepted range, so a 0 in the model means the field was left
    // out; writing 0 in the file is an error. vanishAfterBlocks works the same way.
    f.dropEvery = static_cast<int>(in.integer(u"dropEvery"_s, 1, 1'000'000, 0));
    const QString malformed = in.text(u"malformed"_s, u"none"_s);
    // The table is both the check and the conversion. A new kind also has to be added to the
    // message below, which spells the names out.
    static const QHash<QString, MalformedReply> kinds = {
        {u"none"_s, MalformedReply::none},
        {u"truncated"_s, MalformedReply::truncated},
        {u"unterminated"_s, MalformedReply::unterminated},
        {u"unknownResultCode"_s, MalformedReply::unknownResultCode},
        {u"protocol1"_s, MalformedReply::protocol1},
    };
    if (!kinds.contains(malformed)) {
        in.fail(u"malformed"_s, u"must be one of none, truncated, unterminated, "
                                u"unknownResultCode, protocol1"_s);
    }
    f.malformed = kinds.value(malformed);
    f.answerTwice = in.boolean(u"answerTwice"_s, false);
    f.vanishAfterBlocks = static_cast<int>(in.integer(u"vanishAfterBlocks"_s, 1, 65535, 0));
    f.opcodes = readOpcodeList(in, u"opcodes"_s, false);
    in.refuseUnknown();
    return f;
}

// Firmware files are read once however many devices expect them.
using FirmwareCache = QHash<QString, QList<QByteArray>>;

// Needs the device's version already read, as the bootloader reports the same one unless told
// otherwise. With neither a file nor a count, the block fields keep the model's own defaults.
BootloaderModel readBootloader(ObjectReader &in, const QString &deviceVersion,
                               const QString &baseDir, FirmwareCache &cache)
{
    BootloaderModel b;
    b.entryMs =
        static_cast<int>(in.integer(u"entryMs"_s, 0, kMaxTimeMs, kDefaultBootloaderEntryMs));
    b.version = in.text(u"version"_s, deviceVersion);
    if (!isStructureText(b.version))
        in.fail(u"version"_s, u"must be characters U+0001 to U+00FF"_s);
    b.versionAfterUpdate = in.text(u"versionAfterUpdate"_s, QString());
    if (!isStructureText(b.versionAfterUpdate))
        in.fail(u"versionAfterUpdate"_s, u"must be characters U+0001 to U+00FF"_s);
    const bool hasFile = in.has(u"firmwareFile"_s);
    const bool hasCount = in.has(u"blockCount"_s);
    if (hasFile && hasCount)
        in.fail(u"blockCount"_s, u"is taken from firmwareFile; give only one of them"_s);
    if (hasFile) {
        const QString name = in.text(u"firmwareFile"_s);
        // A relative name is taken from baseDir and an absolute one stays as it is. The resulting
        // path is also the cache key, so two spellings of one file are loaded separately.
        b.firmwareFile = QDir(baseDir).filePath(name);
        if (!cache.contains(b.firmwareFile)) {
            try {
                cache.insert(b.firmwareFile, loadFirmwareFile(b.firmwareFile));
            } catch (const ProtocolError &e) {
                // Turns the loader's error into one that names the device and the field. It ends
                // the whole parse, so a file that failed to load is not entered in the cache.
                in.fail(u"firmwareFile"_s, QString::fromStdString(e.what()));
            }
        }
        // QList shares its data on copy, so thousands of devices with the same firmware hold one
        // set of blocks between them.
        b.expectedBlocks = cache.value(b.firmwareFile);
        if (b.expectedBlocks.isEmpty())
            in.fail(u"firmwareFile"_s, u"holds no blocks"_s);
        b.blockCount = static_cast<int>(b.expectedBlocks.size());
    } else if (hasCount) {
        // Here just the number of blocks is known; expectedBlocks is left untouched.
        b.blockCount = static_cast<int>(in.integer(u"blockCount"_s, 1, 1'000'000, std::nullopt));
    }
    in.refuseUnknown();
    return b;
}

// An upper bound for one reply with all values, used by readDevice. A uInt16 counts 5 + 4 = 9
// bytes; a text with maxLength 40 counts 5 + 2 * 40 + 1 = 86, provided kHiddenTextLength is no
// larger than 40.
qsizetype valuesPayloadSize(const QList<ParameterModel> &parameters)
{
    qsizetype size = 0;
    for (const auto &p : parameters) {
        // Worst case: every byte escaped, plus the record end.
        size += 2 * 2 + 1;
        switch (p.parameter.dataType) {
        case DataType::uInt8:
        case DataType::Bool:
            size += 2;
            break;
        case DataType::uInt16:
            size += 4;
            break;
        case DataType::uInt32:
            size += 8;
            break;
        case DataType::string:
        case DataType::stringenc: {
            // Measures a text at its maxLength rather than at its present value, so the bound
            // holds for any value up to that length. Without a maxLength the present value is all
            // there is to go by.
            const qsizetype longest = p.parameter.maxLength >= 0
                                          ? p.parameter.maxLength
                                          : p.parameter.data.toString().size();
            size += 2 * std::max<qsizetype>(longest, kHiddenTextLength) + 1;
            break;
        }
        }
    }
    return size;
}

// The object has its defaults merged in and its generator fields removed. The order of the reads
// matters: networkAddress needs the address, configuration needs networkAddress and the protected
// opcodes, and the bootloader needs the version.
DeviceModel readDevice(const QJsonObject &object, const Context &context, Segment segment,
                       const QString &baseDir, FirmwareCache &cache)
{
    const AddressRules rules{segment};
    ObjectReader in(context, object);
    DeviceModel d;

    d.deviceType = in.text(u"deviceType"_s);
    d.serialNumber = in.text(u"serialNumber"_s);
    // The serial number names the device in traces and messages, so it stays
    // printable; type and version may hold anything one byte per character
    // can carry, so a fleet can play a device whose texts try to break what
    // shows or exports them.
    for (const QString &key : {u"deviceType"_s, u"serialNumber"_s}) {
        // One loop checks both names; they share the length limit and the ban on "*" and differ in
        // the characters allowed.
        const bool type = key == u"deviceType"_s;
        const QString value = type ? d.deviceType : d.serialNumber;
        if (value.isEmpty() || value.size() > 64
            || !(type ? isStructureText(value) : isPrintableAscii(value)))
            in.fail(key, type ? u"must be 1 to 64 characters U+0001 to U+00FF"_s
                              : u"must be 1 to 64 printable ASCII characters"_s);
        if (value.contains(u'*'))
            in.fail(key, u"must not contain \"*\", which means any device"_s);
    }
    d.version = in.text(u"version"_s, u"1.0.0"_s);
    if (!isStructureText(d.version) || d.version.size() > 64)
        in.fail(u"version"_s, u"must be up to 64 characters U+0001 to U+00FF"_s);
    d.protocolVersion = static_cast<quint8>(in.integer(u"protocolVersion"_s, 0, 255, 2));

    const QString addressText = in.text(u"address"_s);
    const auto address = Ipv4Address::fromString(addressText);
    if (!address)
        in.fail(u"address"_s, u"\""_s + addressText + u"\" is not an IPv4 address"_s);
    // Stricter than the rules for reported addresses: it also refuses network and broadcast
    // addresses and, except on loopback, the lab's own address.
    if (!segmentContains(segment, *address)) {
        in.fail(u"address"_s,
                u"%1 is not a device address of segment %2 (%3)"_s.arg(
                    addressText, segmentName(segment),
                    segment == Segment::first    ? u"198.18.0.2 to 198.18.255.254"_s
                    : segment == Segment::second ? u"198.19.0.2 to 198.19.125.255"_s
                    : segment == Segment::routed ? u"198.19.128.2 to 198.19.255.254"_s
                                                 : u"127.0.0.1 to 127.255.255.254"_s));
    }
    d.address = *address;

    const QJsonArray services = in.array(u"services"_s);
    for (qsizetype i = 0; i < services.size(); ++i) {
        const Context &c = in.context();
        const QString prefix = u"services["_s + QString::number(i) + u']';
        if (!services[i].isObject())
            c.fail(prefix, u"must be an object"_s);
        ObjectReader s(c, services[i].toObject(), prefix);
        ServiceEntry entry;
        // Protocol 0 ends the list on the wire, so it cannot be announced.
        entry.protocol = static_cast<quint16>(s.integer(u"protocol"_s, 1, 65535, std::nullopt));
        entry.port = static_cast<quint16>(s.integer(u"port"_s, 0, 65535, std::nullopt));
        s.refuseUnknown();
        d.services.append(entry);
    }

    // Asked with has() because an absent key is fine while an empty "key" object is an error that
    // readKey reports.
    if (in.has(u"key"_s)) {
        ObjectReader k(context, in.object(u"key"_s), u"key"_s);
        d.key = readKey(k);
    }
    d.protectedOpcodes = readOpcodeList(in, u"protect"_s, true);
    // Works one way: a key without protected opcodes is accepted.
    if (!d.protectedOpcodes.isEmpty() && !d.key)
        in.fail(u"key"_s, u"is required when \"protect\" names opcodes"_s);

    {
        ObjectReader a(context, in.object(u"networkAddress"_s), u"networkAddress"_s);
        d.networkAddress = readNetworkAddress(a, d.address, rules);
    }
    {
        ObjectReader c(context, in.object(u"configuration"_s), u"configuration"_s);
        d.configuration =
            readConfiguration(c, d.networkAddress, !d.protectedOpcodes.isEmpty(), rules);
    }

    const QJsonArray parameters = in.array(u"parameters"_s);
    // Maps each id to the index that took it first, so the message about a duplicate can point at
    // both entries.
    QHash<int, qsizetype> ids;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QString prefix = u"parameters["_s + QString::number(i) + u']';
        if (!parameters[i].isObject())
            context.fail(prefix, u"must be an object"_s);
        ObjectReader p(context, parameters[i].toObject(), prefix);
        ParameterModel model = readParameter(p);
        if (ids.contains(model.parameter.id)) {
            context.fail(prefix + u".id"_s,
                         u"%1 is already used by parameters[%2]"_s.arg(model.parameter.id)
                             .arg(ids.value(model.parameter.id)));
        }
        ids.insert(model.parameter.id, i);
        d.parameters.append(model);
    }

    d.restartMs = static_cast<int>(in.integer(u"restartMs"_s, 0, kMaxTimeMs, kDefaultRestartMs));
    {
        ObjectReader b(context, in.object(u"bootloader"_s), u"bootloader"_s);
        d.bootloader = readBootloader(b, d.version, baseDir, cache);
    }
    {
        ObjectReader f(context, in.object(u"faults"_s), u"faults"_s);
        d.faults = readFaults(f);
    }
    // Comes after the last section because each of them is a key of this object. The nested
    // readers have already checked their own members.
    in.refuseUnknown();

    // Every reply has to fit one datagram; find out now rather than at the
    // first request.
    const qsizetype header = replyHeaderSize(d.deviceType + u"Bl"_s, d.serialNumber);
    // Counts 16 bytes per parameter on top of its name and its type text. Structure and values are
    // held to the limit separately, each together with the header, as they are not added up into
    // one reply.
    qsizetype structure = 0;
    for (const auto &p : d.parameters)
        structure += p.parameter.name.size() + p.typeText.size() + 16;
    if (header + structure > kMaxDatagramSize ||
        header + valuesPayloadSize(d.parameters) > kMaxDatagramSize)
        context.fail(u"parameters"_s, u"do not fit one reply datagram"_s);
    // Each service adds 4 bytes, two for its protocol and two for its port. A long version takes
    // room here as well, though the message names the services.
    if (header + d.version.size() + 3 + 4 * d.services.size() > kMaxDatagramSize)
        context.fail(u"services"_s, u"do not fit one reply datagram"_s);
    return d;
}

// Works on the raw JSON, so a device can be named in errors before its fields are checked. Gives
// device "GW-7" (devices[3]), or just device devices[3] when the serial is absent, empty or no
// text.
QString deviceLabel(const QJsonObject &object, const QString &where)
{
    const QJsonValue serial = object.value(u"serialNumber"_s);
    if (serial.isString() && !serial.toString().isEmpty())
        return u"device \""_s + serial.toString() + u"\" ("_s + where + u')';
    return u"device "_s + where;
}

// Replaces every {n} in the text. The width is a minimum filled with zeros: 7 at width 3 gives
// 007, and 1234 stays 1234.
QString numbered(QString text, qint64 number, int width)
{
    return text.replace(u"{n}"_s, u"%1"_s.arg(number, width, 10, QChar(u'0')));
}

} // namespace

QString segmentName(Segment segment)
{
    switch (segment) {
    case Segment::first:
        return u"1"_s;
    case Segment::second:
        return u"2"_s;
    case Segment::routed:
        return u"3"_s;
    case Segment::loopback:
        break;
    }
    return u"loopback"_s;
}

// The address taken by the lab itself, which segmentContains keeps devices from using on the three
// numbered segments.
Ipv4Address segmentHostAddress(Segment segment)
{
    switch (segment) {
    case Segment::first:
        return Ipv4Address::fromOctets(198, 18, 0, 1);
    case Segment::second:
        return Ipv4Address::fromOctets(198, 19, 0, 1);
    case Segment::routed:
        return Ipv4Address::fromOctets(198, 19, 128, 1); // the router
    case Segment::loopback:
        break;
    }
    return Ipv4Address::fromOctets(127, 0, 0, 1);
}

bool segmentContains(Segment segment, Ipv4Address a)
{
    const quint32 network = segment == Segment::first    ? 0xC6120000u
                            : segment == Segment::second ? 0xC6130000u
                            : segment == Segment::routed ? 0xC6138000u
                                                         : 0x7F000000u;
    // /8 for loopback, /17 for the routed segment and /16 for the other two. Segment 2's mask
    // therefore covers segment 3 as well, which is why it needs the extra cut below: its last
    // address is 198.19.125.255.
    const quint32 mask = segment == Segment::loopback ? 0xFF000000u
                         : segment == Segment::routed ? 0xFFFF8000u
                                                      : 0xFFFF0000u;
    if ((a.value & mask) != network)
        return false;
    // The upper part of segment 2's range is the router's link and the
    // routed segment; the application reaches those addresses through it.
    if (segment == Segment::second && a.value >= 0xC6137E00u)
        return false;
    const quint32 host = a.value & ~mask;
    // Neither the network nor its broadcast address, nor the lab's own
    // address; on loopback 127.0.0.1 is fine, the lab is not there.
    if (host == 0 || host == ~mask)
        return false;
    return segment == Segment::loopback || a != segmentHostAddress(segment);
}

// Counts one byte per character, which holds for texts that passed isStructureText. A type of 4
// and a serial of 6 characters give 5 + 4 + 1 + 6 + 1 + 3 = 20.
qsizetype replyHeaderSize(const QString &deviceType, const QString &serialNumber)
{
    return 5 + deviceType.size() + 1 + serialNumber.size() + 1 + 3;
}

// The path is used for messages and kept in the fleet; nothing is read from it here. baseDir is
// where relative firmware names start. The result is a complete fleet or an exception.
Fleet parseFleet(const QByteArray &json, const QString &path, const QString &baseDir)
{
    const Context fleetContext{path, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        fleetContext.fail(
            {}, u"not valid JSON at offset %1: %2"_s.arg(error.offset).arg(error.errorString()));
    }
    if (!document.isObject())
        fleetContext.fail({}, u"the top level must be an object"_s);

    ObjectReader top(fleetContext, document.object());
    Fleet fleet;
    fleet.path = path;
    const QJsonValue segment = top.value(u"segment"_s);
    // Compares type and value together, so the text "1" does not stand for the number 1.
    if (segment == QJsonValue(1))
        fleet.segment = Segment::first;
    else if (segment == QJsonValue(2))
        fleet.segment = Segment::second;
    else if (segment == QJsonValue(3))
        fleet.segment = Segment::routed;
    else if (segment == QJsonValue(u"loopback"_s))
        fleet.segment = Segment::loopback;
    else
        top.fail(u"segment"_s, u"must be 1, 2, 3 or \"loopback\""_s);

    const QJsonObject defaults = top.object(u"defaults"_s);
    const QJsonArray devices = top.array(u"devices"_s);
    // An absent list arrives as an empty array and is refused here too.
    if (devices.isEmpty())
        top.fail(u"devices"_s, u"must list at least one device"_s);
    top.refuseUnknown();

    FirmwareCache cache;
    // Serials and addresses must be unique over all entries, generated devices included. The
    // values are the labels of the first users, for the message.
    QHash<QString, QString> serials;
    QHash<quint32, QString> addresses;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QString where = u"devices["_s + QString::number(i) + u']';
        if (!devices[i].isObject())
            fleetContext.fail(where, u"must be an object"_s);
        QJsonObject entry = merged(defaults, devices[i].toObject());

        // A generator entry stands for `count` devices with consecutive
        // addresses and numbered serials, so big fleets need no big files.
        const Context entryContext{path, deviceLabel(entry, where)};
        // Goes by presence, not by number: an entry with a count of 1 is still a generator and
        // needs {n}, while without a count {n} stays in the serial as plain text. The count may
        // also come from the defaults.
        const bool generated = entry.contains(u"count"_s);
        ObjectReader generator(entryContext, entry);
        const qint64 count = generator.integer(u"count"_s, 1, kMaxGenerated, 1);
        const int width = static_cast<int>(generator.integer(u"numberWidth"_s, 0, 10, 0));
        const qint64 first = generator.integer(u"firstNumber"_s, 0, 1'000'000'000, 1);
        // These fields belong to the generator, and readDevice would refuse them as unknown. The
        // generator's reader has its own copy of the object and skips refuseUnknown, since the
        // other fields are not its to judge.
        entry.remove(u"count"_s);
        entry.remove(u"numberWidth"_s);
        entry.remove(u"firstNumber"_s);
        const QString serialPattern = entry.value(u"serialNumber"_s).toString();
        if (generated && !serialPattern.contains(u"{n}"_s))
            generator.fail(u"serialNumber"_s, u"must contain {n} when \"count\" is given"_s);
        // An address that does not parse is not reported here: the text stays in the object and
        // readDevice refuses it with the proper message.
        const auto firstAddress = Ipv4Address::fromString(entry.value(u"address"_s).toString());

        for (qint64 k = 0; k < count; ++k) {
            QJsonObject one = entry;
            QString label = where;
            if (generated) {
                label += u", number "_s + QString::number(first + k);
                // With the pattern "GW-{n}", firstNumber 8 and numberWidth 3, the devices become
                // GW-008, GW-009, GW-010 and so on.
                one.insert(u"serialNumber"_s, numbered(serialPattern, first + k, width));
                if (firstAddress) {
                    one.insert(u"address"_s,
                               Ipv4Address{firstAddress->value + quint32(k)}.toString());
                }
                // A configuration or dnsName of the wrong type is left as it was, so that
                // readDevice finds it and reports it.
                QJsonObject configuration = one.value(u"configuration"_s).toObject();
                if (configuration.value(u"dnsName"_s).isString()) {
                    configuration.insert(
                        u"dnsName"_s,
                        numbered(configuration.value(u"dnsName"_s).toString(), first + k, width));
                    one.insert(u"configuration"_s, configuration);
                }
            }
            const Context context{path, deviceLabel(one, label)};
            DeviceModel device = readDevice(one, context, fleet.segment, baseDir, cache);
            if (serials.contains(device.serialNumber)) {
                // Both texts go in through one arg() call, which fills the places in a single
                // pass; a serial that itself contains "%2" is therefore shown unchanged.
                context.fail(u"serialNumber"_s,
                             u"\"%1\" is already used by %2"_s.arg(
                                 device.serialNumber, serials.value(device.serialNumber)));
            }
            if (addresses.contains(device.address.value)) {
                context.fail(u"address"_s,
                             u"%1 is already used by %2"_s.arg(
                                 device.address.toString(), addresses.value(device.address.value)));
            }
            serials.insert(device.serialNumber, label);
            addresses.insert(device.address.value, label);
            // Must stay last: the device is moved from here, and its serial and address are needed
            // for the two tables above.
            fleet.devices.append(std::move(device));
        }
    }
    return fleet;
}

Fleet loadFleet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FleetError(path + u": cannot be read: "_s + file.errorString());
    // Firmware names are resolved against the folder of the fleet file, not the working directory,
    // so a fleet loads the same from anywhere.
    return parseFleet(file.readAll(), path, QFileInfo(path).absolutePath());
}
