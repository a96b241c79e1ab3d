#include "firmwarefile.h"

#include "hexcodec.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

[[noreturn]] void fail(const std::string &message)
{
    throw FirmwareFileError(message);
}

// Byte offset of the first byte that does not start a well-formed UTF-8
// sequence (overlong forms, surrogates and values past U+10FFFF included),
// or -1 when the whole text is valid.
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            // Firmware images are long runs of ASCII digits: eight bytes at
            // a time while none has its high bit set.
            quint64 word = 0;
            while (n - i >= 8 && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ULL) == 0))
                i += 8;
            continue;
        }
        qsizetype length = 0;
        uchar secondMin = 0x80;
        uchar secondMax = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b == 0xE0) {
            length = 3;
            secondMin = 0xA0;
        } else if (b == 0xED) {
            length = 3;
            secondMax = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            length = 3;
        } else if (b == 0xF0) {
            length = 4;
            secondMin = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length = 4;
        } else if (b == 0xF4) {
            length = 4;
            secondMax = 0x8F;
        } else {
            return i;
        }
        if (length > n - i || p[i + 1] < secondMin || p[i + 1] > secondMax)
            return i;
        for (qsizetype k = 2; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return -1;
}

void requireUtf8(QByteArrayView bytes)
{
    const qsizetype bad = firstInvalidUtf8(bytes);
    if (bad < 0)
        return;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uchar>(bytes[bad]));
    fail("byte offset " + std::to_string(bad) + ": the file is not valid UTF-8 text (byte " + hex +
         ")");
}

// Users see character offsets; the readers work on valid UTF-8 bytes.
qsizetype charOffset(QByteArrayView bytes, qsizetype byteOffset)
{
    qsizetype chars = 0;
    for (qsizetype i = 0; i < byteOffset && i < bytes.size(); ++i) {
        if ((static_cast<uchar>(bytes[i]) & 0xC0) != 0x80)
            ++chars;
    }
    return chars;
}

char32_t codePointAt(QByteArrayView validUtf8, qsizetype i)
{
    const auto *p = reinterpret_cast<const uchar *>(validUtf8.data()) + i;
    if (p[0] < 0x80)
        return p[0];
    if (p[0] < 0xE0)
        return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    if (p[0] < 0xF0)
        return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
}

char32_t codePointAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

// Invisible characters are the usual culprits (a trailing line break, a BOM
// from an editor), so they get a name instead of being printed raw.
std::string describeCodePoint(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    static const std::pair<char32_t, const char *> names[] = {
        {0x00, "NUL"},       {0x09, "tab"},
        {0x0A, "line feed"}, {0x0D, "carriage return"},
        {0x20, "space"},     {0xFEFF, "byte order mark"},
    };
    const char *name = nullptr;
    for (const auto &[point, label] : names) {
        if (point == c)
            name = label;
    }
    if (name)
        return std::string(code) + " (" + name + ")";
    if (QChar::isPrint(c))
        return "'" + QString::fromUcs4(&c, 1).toStdString() + "' (" + code + ")";
    return code;
}

// Digit value by byte, -1 for anything else: the block data of an image is
// megabytes of digits, and this keeps each one a single lookup.
constexpr std::array<signed char, 256> kHexDigitValue = [] {
    std::array<signed char, 256> values{};
    for (int b = 0; b < 256; ++b) {
        values[size_t(b)] = b >= '0' && b <= '9'   ? static_cast<signed char>(b - '0')
                            : b >= 'a' && b <= 'f' ? static_cast<signed char>(b - 'a' + 10)
                            : b >= 'A' && b <= 'F' ? static_cast<signed char>(b - 'A' + 10)
                                                   : static_cast<signed char>(-1);
    }
    return values;
}();

// Decodes the eight digits at `in` into four bytes, all lanes of one 64-bit
// word at once; false when any of the eight is not a digit. Every byte is
// below 0x80 before a lane is offset, so no sum carries into its neighbour.
bool decodeEightDigits(const uchar *in, char *out)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    quint64 w = 0;
    std::memcpy(&w, in, sizeof w);
    if (w & kHigh)
        return false;
    const quint64 digit = ((w + (0x80 - '0') * kOnes) & ~(w + (0x7F - '9') * kOnes)) & kHigh;
    const quint64 folded = w | (0x20 * kOnes); // 'A'..'F' to 'a'..'f'
    const quint64 letter =
        ((folded + (0x80 - 'a') * kOnes) & ~(folded + (0x7F - 'f') * kOnes)) & kHigh;
    if ((digit | letter) != kHigh)
        return false;
    // A digit's value is its low four bits, a letter's nine more.
    const quint64 nibbles = (w & (0x0F * kOnes)) + (letter >> 7) * 9;
    // Pairs of nibbles into bytes, then the four bytes side by side.
    constexpr quint64 kEvenBytes = 0x00FF00FF00FF00FFULL;
    quint64 packed = ((nibbles & kEvenBytes) << 4) | ((nibbles >> 8) & kEvenBytes);
    packed = (packed | (packed >> 8)) & 0x0000FFFF0000FFFFULL;
    const auto four = static_cast<quint32>(packed | (packed >> 16));
    std::memcpy(out, &four, sizeof four);
    return true;
}

// Decodes `count` bytes from the 2 * count digits at `in`; false at the
// first character that is not a digit, leaving the reporting to the
// careful reader.
bool decodeHexRun(const uchar *in, qsizetype count, char *out)
{
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= count; i += 4) {
            if (!decodeEightDigits(in + 2 * i, out + i))
                return false;
        }
    }
    for (; i < count; ++i) {
        const int high = kHexDigitValue[in[2 * i]];
        const int low = kHexDigitValue[in[2 * i + 1]];
        if ((high | low) < 0)
            return false;
        out[i] = static_cast<char>((high << 4) | low);
    }
    return true;
}

// The length field of a block: four digits at `digits`, or nothing when one
// of them is not a digit.
std::optional<int> blockLength(const uchar *digits)
{
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const int digit = kHexDigitValue[digits[k]];
        if (digit < 0)
            return std::nullopt;
        count = (count << 4) | digit;
    }
    return count;
}

int hexDigitAt(QByteArrayView bytes, qsizetype i)
{
    const auto b = static_cast<uchar>(bytes[i]);
    return b < 0x80 ? hexDigitValue(QChar(QLatin1Char(static_cast<char>(b)))) : -1;
}

[[noreturn]] void failNotHex(QByteArrayView bytes, qsizetype i, const std::string &where)
{
    fail("offset " + std::to_string(charOffset(bytes, i)) + ": not a hexadecimal digit in " +
         where + ": " + describeCodePoint(codePointAt(bytes, i)));
}

// A hex string in the file may be split by literal "\r" / "\n" escapes. Each
// pass removes every occurrence left to right without rescanning, and records
// where in its output a removal happened so parser offsets can be traced back.
QByteArray removeLiteralEscape(QByteArrayView in, char letter, QList<qsizetype> &removedAt)
{
    const char pair[2] = {'\\', letter};
    const QByteArrayView needle(pair, 2);
    QByteArray out;
    out.reserve(in.size());
    qsizetype from = 0;
    for (qsizetype hit = in.indexOf(needle); hit >= 0; hit = in.indexOf(needle, from)) {
        out.append(in.sliced(from, hit - from));
        removedAt.append(out.size());
        from = hit + 2;
    }
    out.append(in.sliced(from));
    return out;
}

qsizetype offsetBeforeRemoval(qsizetype offset, const QList<qsizetype> &removedAt)
{
    const auto removals =
        std::upper_bound(removedAt.cbegin(), removedAt.cend(), offset) - removedAt.cbegin();
    return offset + 2 * removals;
}

std::string quoted(QStringView text)
{
    return "\"" + text.toString().toStdString() + "\"";
}

std::string elementPath(const std::string &arrayPath, qsizetype index)
{
    return arrayPath + "[" + std::to_string(index) + "]";
}

[[noreturn]] void failMember(const std::string &path, const std::string &what)
{
    fail("member " + path + ": " + what);
}

// How a JSON number reads as text: whole numbers held exactly in decimal
// (4096 -> "4096"), everything else in its shortest round-trip form.
QString numberText(const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

std::string describeValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::Double:
        return "the number " + numberText(value).toStdString();
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}

// A member and the name it goes by in messages. Keys are flat: "version.major"
// is a single member name, not a path.
struct Member
{
    QJsonValue value;
    std::string path;
};

Member member(const QJsonObject &object, const char *name, const std::string &parentPath = {})
{
    std::string path =
        parentPath.empty() ? "\"" + std::string(name) + "\"" : parentPath + "." + name;
    return {object.value(QLatin1String(name)), std::move(path)};
}

Member requiredMember(const QJsonObject &object, const char *name,
                      const std::string &parentPath = {})
{
    Member m = member(object, name, parentPath);
    if (m.value.isUndefined())
        failMember(m.path, "missing");
    return m;
}

int readInteger(const Member &m)
{
    if (!m.value.isDouble() || m.value.toDouble() != std::floor(m.value.toDouble()))
        failMember(m.path, "expected a whole number, found " + describeValue(m.value));
    const double d = m.value.toDouble();
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        failMember(m.path, "whole number out of range, found " + describeValue(m.value));
    return static_cast<int>(d);
}

// A number written as "0x" + hex digits. The first two characters are a
// prefix the file format never checks, so they are skipped unseen.
quint64 readHexNumber(const Member &m)
{
    const QJsonValue &value = m.value;
    const std::string &path = m.path;
    if (!value.isString() && !value.isDouble()) {
        failMember(path,
                   "expected a hexadecimal number such as \"0x1F\", found " + describeValue(value));
    }
    // A JSON number counts by its text: 4096 -> "4096" -> digits "96" = 150.
    const QString text = value.isString() ? value.toString() : numberText(value);
    const QStringView view(text);

    qsizetype digitsFrom = 0;
    for (int skipped = 0; skipped < 2; ++skipped) {
        if (digitsFrom >= view.size()) {
            failMember(path, quoted(view) + " is too short: expected a two-character prefix "
                                            "such as \"0x\" followed by hexadecimal digits");
        }
        digitsFrom += codePointAt(view, digitsFrom) > 0xFFFF ? 2 : 1;
    }
    if (digitsFrom == view.size())
        failMember(path, "no hexadecimal digits after the prefix in " + quoted(view));

    quint64 result = 0;
    for (qsizetype i = digitsFrom; i < view.size(); ++i) {
        const int digit = hexDigitValue(view[i]);
        if (digit < 0) {
            // Everything before i is the prefix or hex digits, so this counts
            // characters rather than UTF-16 units.
            const qsizetype offset = 2 + (i - digitsFrom);
            failMember(path, "not a hexadecimal digit at offset " + std::to_string(offset) + ": " +
                                 describeCodePoint(codePointAt(view, i)));
        }
        if (result > (std::numeric_limits<quint64>::max() >> 4))
            failMember(path, "hexadecimal number does not fit in 64 bits");
        result = (result << 4) | static_cast<quint64>(digit);
    }
    return result;
}

// Two digits per byte. Every character is checked before the digit count so
// that a stray character is reported as such rather than as an odd length.
QByteArray readHexBytes(const Member &m)
{
    if (!m.value.isString()) {
        failMember(m.path,
                   "expected a string of hexadecimal digits, found " + describeValue(m.value));
    }
    const QString text = m.value.toString();
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0) {
            failMember(m.path, "not a hexadecimal digit at offset " + std::to_string(i) + ": " +
                                   describeCodePoint(codePointAt(text, i)));
        }
        if (i % 2 == 0)
            high = digit << 4;
        else
            bytes.append(static_cast<char>(high | digit));
    }
    if (text.size() % 2 != 0) {
        failMember(m.path, "odd number of hexadecimal digits (" + std::to_string(text.size()) +
                               "); each byte needs two");
    }
    return bytes;
}

// Absent and null both mean "not given" for the optional arrays.
std::optional<QJsonArray> optionalArray(const Member &m)
{
    if (m.value.isUndefined() || m.value.isNull())
        return std::nullopt;
    if (!m.value.isArray())
        failMember(m.path, "expected an array, found " + describeValue(m.value));
    return m.value.toArray();
}

// A sound hex block file read in pieces, never held whole: the text of a
// 1 MiB image is 2 MiB, and memory that large is new to the process each
// time, which costs more to touch than the text costs to decode. Nothing
// when the file is not sound: readHexBlockFirmware then reads it again to
// say what is wrong, and where.
std::optional<QList<QByteArray>> readHexBlocksInPieces(QFile &file)
{
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray text; // read, not yet decoded from `pos` on
    qsizetype pos = 0;
    // At least `count` bytes from `pos` on, reading more as needed; false
    // when the file ends (or fails) first.
    const auto have = [&](qsizetype count) {
        if (text.size() - pos >= count)
            return true;
        text.remove(0, pos);
        pos = 0;
        while (text.size() < count) {
            const qsizetype before = text.size();
            text.resize(before + std::max(kPiece, count - before));
            const qint64 got = file.read(text.data() + before, text.size() - before);
            text.resize(before + std::max<qint64>(got, 0));
            if (got <= 0)
                return false;
        }
        return true;
    };

    QList<QByteArray> blocks;
    for (;;) {
        if (!have(4)) {
            const bool ended = text.size() == pos && file.atEnd() && file.error() == QFile::NoError;
            return ended ? std::optional(std::move(blocks)) : std::nullopt;
        }
        const auto length = blockLength(reinterpret_cast<const uchar *>(text.constData()) + pos);
        if (!length)
            return std::nullopt;
        const int count = *length;
        pos += 4;
        if (!have(2 * count))
            return std::nullopt;
        QByteArray data(count, Qt::Uninitialized);
        if (!decodeHexRun(reinterpret_cast<const uchar *>(text.constData()) + pos, count,
                          data.data())) {
            return std::nullopt;
        }
        pos += 2 * count;
        blocks.append(std::move(data));
    }
}
} // namespace

QList<QByteArray> readHexBlockFirmware(QByteArrayView fileBytes)
{
    // The text is checked as UTF-8 only once something in it is wrong, and
    // before that is reported: a file read cleanly is hex digits only,
    // which is valid UTF-8, and the check costs a pass over megabytes.
    const qsizetype end = fileBytes.size();
    QList<QByteArray> blocks;
    qsizetype pos = 0;
    while (pos < end) {
        // Built only on failure: a file may hold a great many blocks.
        const auto block = [&] { return "block " + std::to_string(blocks.size() + 1); };

        const auto length =
            end - pos >= 4 ? blockLength(reinterpret_cast<const uchar *>(fileBytes.data()) + pos)
                           : std::nullopt;
        if (!length) {
            // Says which digit is missing or wrong; one of them is.
            requireUtf8(fileBytes);
            for (int k = 0; k < 4; ++k) {
                if (pos + k >= end) {
                    fail("offset " + std::to_string(charOffset(fileBytes, end)) +
                         ": the text ends inside the length field of " + block() + " (" +
                         std::to_string(k) + " of 4 digits present)");
                }
                if (hexDigitAt(fileBytes, pos + k) < 0)
                    failNotHex(fileBytes, pos + k, "the length field of " + block());
            }
        }
        const int count = *length;
        pos += 4;

        QByteArray data(count, Qt::Uninitialized);
        char *out = data.data();
        const auto *digits = reinterpret_cast<const uchar *>(fileBytes.data()) + pos;
        if (2 * count <= end - pos && decodeHexRun(digits, count, out)) {
            pos += 2 * count;
            blocks.append(std::move(data));
            continue;
        }
        requireUtf8(fileBytes);
        // Report the first fault in file order: a bad digit before the end of
        // the text is more useful than "too short".
        for (qsizetype i = 0; i < 2 * count; ++i) {
            if (pos + i >= end) {
                fail("offset " + std::to_string(charOffset(fileBytes, end)) +
                     ": the text ends inside the data of " + block() + ", which declares " +
                     std::to_string(count) + " bytes (" + std::to_string(2 * count) +
                     " digits) but has only " + std::to_string(i) + " digits");
            }
            const int digit = hexDigitAt(fileBytes, pos + i);
            if (digit < 0)
                failNotHex(fileBytes, pos + i, "the data of " + block());
            if (i % 2 == 0)
                out[i / 2] = static_cast<char>(digit << 4);
            else
                out[i / 2] = static_cast<char>(out[i / 2] | digit);
        }
        pos += 2 * count;
        blocks.append(std::move(data));
    }
    return blocks;
}

FirmwareFile readJsonFirmware(QByteArrayView fileBytes)
{
    requireUtf8(fileBytes);

    QList<qsizetype> removedCr;
    QList<qsizetype> removedLf;
    const QByteArray withoutCr = removeLiteralEscape(fileBytes, 'r', removedCr);
    const QByteArray json = removeLiteralEscape(withoutCr, 'n', removedLf);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const qsizetype byteOffset =
            offsetBeforeRemoval(offsetBeforeRemoval(parseError.offset, removedLf), removedCr);
        fail("offset " + std::to_string(charOffset(fileBytes, byteOffset)) +
             ": not valid JSON: " + parseError.errorString().toStdString());
    }
    if (!document.isObject()) {
        fail(document.isArray() ? "the top level of the file is an array, not a JSON object"
                                : "the top level of the file is not a JSON object");
    }
    const QJsonObject root = document.object();

    FirmwareFile file;
    file.format = readInteger(requiredMember(root, "format"));
    file.manufacturerCode = readHexNumber(requiredMember(root, "manufacturercode"));

    const Member devicesMember = member(root, "devices");
    if (const auto devices = optionalArray(devicesMember)) {
        QList<quint64> codes;
        codes.reserve(devices->size());
        for (qsizetype i = 0; i < devices->size(); ++i)
            codes.append(readHexNumber({devices->at(i), elementPath(devicesMember.path, i)}));
        file.devices = std::move(codes);
    }

    file.versionMajor = readInteger(requiredMember(root, "version.major"));
    file.versionMinor = readInteger(requiredMember(root, "version.minor"));
    file.versionPatch = readInteger(requiredMember(root, "version.patch"));

    file.startPage = readHexNumber(requiredMember(root, "startpage"));
    file.size = readHexNumber(requiredMember(root, "size"));

    file.mac = readHexBytes(requiredMember(root, "mac"));

    const Member chunksMember = member(root, "firmware");
    if (const auto chunks = optionalArray(chunksMember)) {
        file.chunks.reserve(chunks->size());
        for (qsizetype i = 0; i < chunks->size(); ++i) {
            const std::string chunkPath = elementPath(chunksMember.path, i);
            const QJsonValue element = chunks->at(i);
            if (!element.isObject())
                failMember(chunkPath, "expected an object, found " + describeValue(element));
            const QJsonObject chunk = element.toObject();
            FirmwareChunk parsed;
            parsed.data = readHexBytes(requiredMember(chunk, "data", chunkPath));
            parsed.mac = readHexBytes(requiredMember(chunk, "mac", chunkPath));
            file.chunks.append(std::move(parsed));
        }
    }
    return file;
}

QList<QByteArray> firmwareBlocks(const FirmwareFile &file)
{
    QList<QByteArray> blocks;
    blocks.reserve(file.chunks.size());
    for (const FirmwareChunk &chunk : file.chunks)
        blocks.append(chunk.data + chunk.mac);
    return blocks;
}

bool isJsonFirmwareName(QStringView fileName)
{
    const qsizetype separator = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const QStringView name = fileName.sliced(separator + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot marks a hidden file, not an extension.
    return dot > 0 && name.sliced(dot) == QStringView(u".efw");
}

QList<QByteArray> readFirmwareBlocks(QStringView fileName, QByteArrayView fileBytes)
{
    if (isJsonFirmwareName(fileName))
        return firmwareBlocks(readJsonFirmware(fileBytes));
    return readHexBlockFirmware(fileBytes);
}

namespace {
FirmwareImage imageOf(QString path, QList<QByteArray> blocks, std::optional<QString> version)
{
    FirmwareImage image;
    image.path = std::move(path);
    image.blocks = std::move(blocks);
    image.version = std::move(version);
    for (const QByteArray &block : std::as_const(image.blocks))
        image.bytes += block.size();
    return image;
}
} // namespace

FirmwareImage loadFirmwareImage(const QString &path)
{
    const std::string named = "firmware file \"" + path.toStdString() + "\"";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot open " + named + ": " + file.errorString().toStdString());
    const bool json = isJsonFirmwareName(path);
    if (!json) {
        if (auto blocks = readHexBlocksInPieces(file))
            return imageOf(path, *std::move(blocks), std::nullopt);
        // Something is wrong with it: read it whole, which tells what.
        if (!file.seek(0))
            fail("cannot read " + named + ": " + file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("cannot read " + named + ": " + file.errorString().toStdString());
    try {
        if (!json)
            return imageOf(path, readHexBlockFirmware(bytes), std::nullopt);
        const FirmwareFile contents = readJsonFirmware(bytes);
        return imageOf(path, firmwareBlocks(contents),
                       QStringLiteral("%1.%2.%3")
                           .arg(contents.versionMajor)
                           .arg(contents.versionMinor)
                           .arg(contents.versionPatch));
    } catch (const FirmwareFileError &e) {
        fail(named + ": " + e.what());
    }
}

QList<QByteArray> loadFirmwareFile(const QString &path)
{
    return loadFirmwareImage(path).blocks;
}
