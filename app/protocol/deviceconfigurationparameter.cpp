/*
 * Translates device-specific parameters between their wire forms and the typed values in a
 * ParameterMap. parseParameterStructure() builds the map first; applyParameterValues() then fills
 * in the values, because a record holds just an id and bytes, and the map's type tells how to read
 * them. Encoding goes the other way, one parameter at a time. Within the records 0xFD is the end
 * mark and 0xFC the escape, so data bytes with those values are escaped on writing and restored by
 * splitValueRecords().
 */
#include "deviceconfigurationparameter.h"

#include "bytereader.h"
#include "protocolerror.h"

#include <QStringDecoder>

namespace {
constexpr char kEscape = char(0xFC);
constexpr char kRecordEnd = char(0xFD);

// Clears the top bit of the two reserved bytes and puts 0xFC in front: FC becomes FC 7C and FD
// becomes FC 7D. Any other byte goes out unchanged, so a bare 0xFD in the output is always an end
// mark.
void appendEscaped(QByteArray &out, quint8 byte)
{
    if (byte == 0xFC || byte == 0xFD) {
        out.append(kEscape);
        out.append(static_cast<char>(byte & 0x7F));
    } else {
        out.append(static_cast<char>(byte));
    }
}

// Negative ids travel in two's complement, -2 as FF FE. The id is escaped like any data: -3 is FF
// FD and goes out as FF FC 7D.
void appendId(QByteArray &out, int id)
{
    const auto bits = static_cast<quint16>(id);
    appendEscaped(out, bits >> 8);
    appendEscaped(out, bits & 0xFF);
}

// The text's bytes escaped, then its unescaped terminator.
void appendTextBytes(QByteArray &out, QByteArrayView bytes)
{
    for (const char b : bytes)
        appendEscaped(out, static_cast<quint8>(b));
    out.append('\0');
}

int parseDecimalInt(const QString &text, const char *what, const QString &piece)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) {
        throw FormatError(std::string(what) + " is not a decimal number in \""
                          + piece.toStdString() + "\"");
    }
    return value;
}

// Recognises a piece made up of zero bytes alone, such as padding after the last ';', which would
// otherwise fail for having too few fields.
bool isAllNul(QStringView piece)
{
    for (QChar c : piece) {
        if (c != QChar(u'\0'))
            return false;
    }
    return true;
}

// Decodes a text without its terminator as UTF-8, or as Latin-1 when it is not valid UTF-8: a lone
// E9 reads as "é".
QString textValue(QByteArrayView bytes)
{
    // A leading byte order mark is text like any other here, not a hint.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // Older tools stored each character's low 8 bits. Refusing such a value
    // would lock the device's settings form for good; as Latin-1 it reads
    // back as it was meant and the next save stores it as UTF-8.
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    // A text of exactly kHiddenTextLength question marks stands for a hidden value and is given
    // back as empty.
    if (text.size() == kHiddenTextLength && text == QString(kHiddenTextLength, u'?'))
        return QString();
    return text;
}

quint64 decimalData(const DeviceConfigurationParameter &p)
{
    const QString text = p.data.toString();
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok) {
        throw FormatError("the value of parameter " + std::to_string(p.id)
                          + " is not a decimal number");
    }
    return value;
}
} // namespace

// The first parameter with an id wins; a later one is turned away with false and the stored one is
// left alone.
bool ParameterMap::insert(const DeviceConfigurationParameter &parameter)
{
    if (contains(parameter.id))
        return false;
    m_items.append(parameter);
    return true;
}

DeviceConfigurationParameter *ParameterMap::find(int id)
{
    for (auto &p : m_items) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const DeviceConfigurationParameter *ParameterMap::find(int id) const
{
    // The cast adds no write: the other overload only searches, and the result is const again on
    // return.
    return const_cast<ParameterMap *>(this)->find(id);
}

QString textForm(const DeviceConfigurationParameter &p)
{
    return QStringLiteral("DeviceConfigurationParameter{name: ") + p.name
           + QStringLiteral(", id: ") + QString::number(p.id) + QStringLiteral(", dataType: ")
           + textForm(p.dataType) + QStringLiteral(", data: ")
           + (p.data.isValid() ? p.data.toString() : QStringLiteral("null"))
           + QStringLiteral(", maxLength: ") + QString::number(p.maxLength) + u'}';
}

// Reads "name,id,type" or "name,id,type,maxLength" pieces separated by ';'. "Level,5,uInt8;" gives
// one parameter with id 5. A malformed piece throws, so no partial map is returned.
ParameterMap parseParameterStructure(QByteArrayView payload)
{
    ParameterMap map;
    const QString text = QString::fromLatin1(payload);
    for (const QString &piece : text.split(u';')) {
        if (piece.isEmpty() || isAllNul(piece))
            continue;
        const QStringList fields = piece.split(u',');
        if (fields.size() < 3)
            throw FormatError("parameter \"" + piece.toStdString() + "\" has fewer than three fields");
        DeviceConfigurationParameter p;
        p.name = fields[0];
        p.id = parseDecimalInt(fields[1], "the id", piece);
        const auto type = dataTypeFromName(fields[2]);
        if (!type)
            throw FormatError("unknown data type \"" + fields[2].toStdString() + "\"");
        p.dataType = *type;
        // The fourth field is optional; without it maxLength keeps its default. Further fields are
        // ignored.
        if (fields.size() > 3)
            p.maxLength = parseDecimalInt(fields[3], "the maximum length", piece);
        // The result is not looked at, so a repeated id is dropped and the first entry stays.
        map.insert(p);
    }
    return map;
}

QByteArray parameterStructurePayload(const ParameterMap &parameters)
{
    QString text;
    for (const auto &p : parameters) {
        text += p.name + u',' + QString::number(p.id) + u',' + dataTypeName(p.dataType);
        // A negative maxLength means no limit and is written by leaving the field out, the form
        // the parser accepts.
        if (p.maxLength >= 0)
            text += u',' + QString::number(p.maxLength);
        text += u';';
    }
    return text.toLatin1();
}

// Splits and unescapes in one pass, which is needed because an end mark counts only when it is not
// part of an escape. 00 05 FC 7D FD gives the single record 00 05 FD. Bytes after the last 0xFD
// are not returned.
QList<QByteArray> splitValueRecords(QByteArrayView payload)
{
    QList<QByteArray> records;
    QByteArray current;
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const char b = payload[i];
        if (b == kRecordEnd) {
            records.append(current);
            current.clear();
        } else if (b == kEscape) {
            // An escape as the very last byte has nothing to escape; the
            // unterminated tail is dropped anyway.
            if (++i < payload.size())
                current.append(static_cast<char>(payload[i] | 0x80));
        } else {
            current.append(b);
        }
    }
    return records;
}

// Records may come in any order, and parameters without one keep their data. A record too short
// for its id or value throws, and the values set before it stay in the map.
void applyParameterValues(ParameterMap &parameters, QByteArrayView payload)
{
    for (const QByteArray &record : splitValueRecords(payload)) {
        ByteReader in(record);
        // Read back as signed, so that FF FE finds the parameter with id -2 and not 65534.
        const auto id = static_cast<qint16>(in.u16be());
        DeviceConfigurationParameter *p = parameters.find(id);
        // An id the structure does not list is skipped, since without a type its bytes cannot be
        // read.
        if (!p)
            continue;
        switch (p->dataType) {
        case DataType::uInt8:
            p->data = static_cast<quint32>(in.u8());
            break;
        case DataType::uInt16:
            p->data = static_cast<quint32>(in.u16be());
            break;
        case DataType::uInt32:
            p->data = in.u32be();
            break;
        case DataType::Bool:
            p->data = in.u8() != 0;
            break;
        case DataType::string:
        case DataType::stringenc: {
            // The record's last byte is the text's terminator.
            if (in.remaining() < 1)
                throw OutOfRangeError("text record of parameter " + std::to_string(id) + " is empty");
            // Cuts off the two id bytes in front and the terminator behind: 00 05 41 42 00 has
            // five bytes, and the two from offset 2 are "AB".
            p->data = textValue(QByteArrayView(record).sliced(2, record.size() - 3));
            break;
        }
        }
    }
}

// Returns the escaped id and value without the closing 0xFD.
QByteArray encodeParameterValue(const DeviceConfigurationParameter &p)
{
    if (p.id < -32768 || p.id > 32767)
        throw OutOfRangeError("parameter id " + std::to_string(p.id) + " does not fit 16 bits");
    QByteArray out;
    appendId(out, p.id);
    switch (p.dataType) {
    case DataType::uInt8:
        appendEscaped(out, static_cast<quint8>(decimalData(p)));
        break;
    case DataType::uInt16: {
        const auto v = static_cast<quint16>(decimalData(p));
        appendEscaped(out, v >> 8);
        appendEscaped(out, v & 0xFF);
        break;
    }
    case DataType::uInt32: {
        const auto v = static_cast<quint32>(decimalData(p));
        for (int shift = 24; shift >= 0; shift -= 8)
            appendEscaped(out, (v >> shift) & 0xFF);
        break;
    }
    case DataType::Bool:
        // Neither 0 nor 1 is a reserved byte, so no escaping is needed.
        out.append(p.data.toBool() ? '\x01' : '\x00');
        break;
    case DataType::string:
    case DataType::stringenc: {
        const QString text = p.data.toString();
        // The limit applies to the text's own UTF-8 bytes; the terminator and any escapes added
        // later do not count.
        if (!fitsMaxLength(p, text)) {
            throw OutOfRangeError("the text of parameter " + std::to_string(p.id) + " has "
                                  + std::to_string(utf8Length(text)) + " bytes, more than its "
                                  + std::to_string(p.maxLength));
        }
        appendTextBytes(out, text.toUtf8());
        break;
    }
    }
    return out;
}

// For bytes that are already encoded: no parameter is looked up and no maxLength is checked, only
// the id's range.
QByteArray encodeTextRecord(int id, QByteArrayView bytes)
{
    if (id < -32768 || id > 32767)
        throw OutOfRangeError("parameter id " + std::to_string(id) + " does not fit 16 bits");
    QByteArray out;
    appendId(out, id);
    appendTextBytes(out, bytes);
    return out;
}

// Counts what toUtf8() would produce without building it: "aé€" is 1 + 2 + 3 = 6 bytes.
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()
                   && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair is one character of four bytes, so its second half is stepped over.
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate goes out as "?", as the encoder writes it.
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

bool fitsMaxLength(const DeviceConfigurationParameter &parameter, QStringView text)
{
    return parameter.maxLength < 0 || utf8Length(text) <= parameter.maxLength;
}

// Brings a value to quint32, bool or QString by its type, and gives an invalid QVariant for one
// that does not fit. Values that mean the same thereby compare equal, whether they came as text or
// as a number.
QVariant normalParameterValue(DataType type, const QVariant &data)
{
    if (!data.isValid())
        return {};
    switch (type) {
    case DataType::uInt8:
    case DataType::uInt16:
    case DataType::uInt32: {
        bool ok = false;
        // Going through text takes numbers and typed input alike and refuses "-1" and "1.5"; the
        // comparison below then refuses 70000 for a uInt16.
        const qulonglong n = data.toString().toULongLong(&ok, 10);
        if (!ok || n > *dataTypeMaximum(type))
            return {};
        return quint32(n);
    }
    case DataType::Bool: {
        if (data.metaType() == QMetaType::fromType<bool>())
            return data.toBool();
        // " TRUE " and "1" both count as true; a word such as "yes" is neither and gives an
        // invalid value rather than false.
        const QString text = data.toString().trimmed().toLower();
        if (text == QStringLiteral("true") || text == QStringLiteral("1"))
            return true;
        if (text == QStringLiteral("false") || text == QStringLiteral("0"))
            return false;
        return {};
    }
    case DataType::string:
    case DataType::stringenc:
        break;
    }
    return data.toString();
}
