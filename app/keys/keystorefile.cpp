/*
 * Reads and writes a small ini file in the syntax of QSettings, mapping each serial number to one
 * text or a list of texts. Reading splits the bytes into lines, unescapes key and value and notes
 * a problem for lines it cannot use; writing is the reverse, and both sides must change together
 * or stored entries stop reading back. Keys carry two layers of escaping, one for the serial
 * number and one for the ini syntax. A change is a read, an edit and a replacement of the whole
 * file under a lock, so it starts from what is on disk.
 */
#include "keystorefile.h"

#include "hexcodec.h"
#include "keyprotection.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Stands for the empty serial number, which QSettings would not store. A
// lone '%' never comes out of the escaping otherwise.
const QString kEmptySerialKey = u"%"_s;

// A write holds the lock for one read and one write of a small file; a wait
// this long means the other program is stuck, and its stale lock is taken
// over once its process is gone.
constexpr std::chrono::milliseconds kLockWait{5000};
// Short, so that two programs storing in a loop take turns; QLockFile's own
// wait doubles its pause up to seconds and lets one starve the other.
constexpr unsigned long kLockRetryMs = 5;

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Narrows the view without copying, so the result is valid only as long as the caller's bytes.
QByteArrayView trimmedSpaces(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// The ini form of a key: '/' becomes '\', letters, digits and "_-." stay,
// everything else is %XX, or %UXXXX beyond Latin-1.
QByteArray escapedKey(const QString &key)
{
    // serialize passes keys that entryKeyFor has already escaped, so their '%' is escaped once
    // more: serial number "A/1" arrives as "A%2F1" and leaves as "A%252F1". A character beyond
    // Latin-1 such as U+20AC becomes "%U20AC".
    QByteArray out;
    out.reserve(key.size() * 3 / 2);
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

// Undoes escapedKey. Whatever is not a complete escape is kept literally, so no input fails: "%41"
// gives "A", while "%4" and "%zz" stay as they are.
QString unescapedKey(QByteArrayView raw)
{
    const QString text = QString::fromUtf8(raw);
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        // The test for the last position also keeps text.at(i + 1) below within range.
        if (c != u'%' || i == text.size() - 1) {
            key += c;
            ++i;
            continue;
        }
        const bool wide = text.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        // The length test has to come first, as sliced requires a range inside the text. When it
        // fails, ok stays false and the '%' is taken literally.
        const ushort value = first + digits <= text.size()
                                 ? QStringView(text).sliced(first, digits).toUShort(&ok, 16)
                                 : 0;
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(value);
        i = first + digits;
    }
    return key;
}

// One text of a value in the ini form: quoted when it holds ';', ',' or '='
// or starts or ends with a space; control characters as \x escapes (the
// next character escaped too when it is a hex digit, which the escape would
// otherwise swallow); the rest UTF-8.
void appendEscapedText(const QString &text, QByteArray &out)
{
    // out may already hold the key and earlier list items, so the checks for outer spaces and the
    // opening quote work from start.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        const bool hexDigit =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (escapeNextIfHexDigit && hexDigit) {
            // The flag stays set, because this escape would swallow a following hex digit too: a
            // zero character followed by "12" is written as \0\x31\x32.
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfHexDigit = true;
            } else {
                out += QString(qc).toUtf8();
            }
        }
    }
    // Without quotes, outer spaces would be trimmed on reading, a ',' would split the value and a
    // ';' would cut it off as a comment.
    if (needsQuotes ||
        (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A text starting with '@' is doubled, as QSettings keeps "@..." for types.
void appendValueText(const QString &text, QByteArray &out)
{
    appendEscapedText(text.startsWith(u'@') ? u'@' + text : text, out);
}

// limit marks the end of the text that must stay, such as a tab that came from an escape: a value
// of "a\t" and two plain spaces loses the spaces but keeps the tab.
void chopTrailingSpaces(QString &text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// With isList set, text is empty and list holds at least two items, because only a comma makes a
// list; otherwise text is the whole value.
struct RawValue
{
    QString text;
    QStringList list;
    bool isList = false;
};

// The value part of one line, already known to close every quote and to end
// in no lone backslash. Unquoted commas split it into a list.
RawValue unescapedValue(QByteArrayView str)
{
    // Each pair is the character after the backslash and what it turns into. \0 is not among them,
    // as the octal branch below reads it.
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                           {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                           {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    RawValue value;
    // Every item is built up in value.text. A comma moves it to the list; without any comma it is
    // already the result.
    QString &current = value.text;
    bool inQuotes = false;
    bool currentQuoted = false;
    qsizetype i = 0;
    qsizetype chopLimit = 0;
    const auto skipSpaces = [&] {
        while (i < str.size() && isSpace(str.at(i)))
            ++i;
        chopLimit = current.size();
    };
    skipSpaces();
    while (i < str.size()) {
        const char c = str.at(i);
        if (c == '\\') {
            if (i + 1 == str.size())
                break;
            const char e = str.at(i + 1);
            i += 2;
            bool simple = false;
            for (const auto &escape : kEscapes) {
                if (e == escape[0]) {
                    current += QLatin1Char(escape[1]);
                    simple = true;
                    break;
                }
            }
            if (!simple && (e == 'x' || (e >= '0' && e <= '7'))) {
                const int base = e == 'x' ? 16 : 8;
                // An octal escape's first digit is e itself, so it seeds the code, while hex
                // digits start after the 'x'. \x41 gives 4 * 16 + 1 = 65, an "A". Digits are taken
                // for as long as they fit the base, and the code keeps only its low 16 bits.
                char16_t code = e == 'x' ? 0 : char16_t(e - '0');
                while (i < str.size()) {
                    const int digit = hexDigitValue(QLatin1Char(str.at(i)));
                    if (digit < 0 || digit >= base)
                        break;
                    code = char16_t(code * base + digit);
                    ++i;
                }
                current += QChar(code);
            }
            // Any other escaped character is dropped, as QSettings does.
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            // Kept per item and not cleared by the closing quote, so that trailing spaces inside
            // the quotes are not chopped.
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (c == ',' && !inQuotes) {
            if (!currentQuoted)
                chopTrailingSpaces(current, chopLimit);
            value.isList = true;
            value.list.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
        } else {
            // Takes the run up to the next special byte at once, so that a multi-byte UTF-8
            // character is decoded whole. A comma inside quotes also lands here and starts a run
            // of its own.
            qsizetype j = i + 1;
            while (j < str.size() && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',')
                ++j;
            current += QString::fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!currentQuoted)
        chopTrailingSpaces(current, chopLimit);
    // The last item has no comma after it, so it is added here. "1, 2," therefore gives three
    // items, the last one empty.
    if (value.isList) {
        value.list.append(current);
        current.clear();
    }
    return value;
}

} // namespace

KeyStoreFile::KeyStoreFile(QString path) : m_path(std::move(path)) {}

// '/' separates groups in QSettings and so cannot stay in a key. '%' is escaped to keep the result
// reversible: "50%/A" becomes "50%25%2FA", and a serial number of just "%" becomes "%25", distinct
// from the mark for the empty one.
QString KeyStoreFile::entryKeyFor(const QString &serialNumber)
{
    if (serialNumber.isEmpty())
        return kEmptySerialKey;
    QString key;
    key.reserve(serialNumber.size());
    for (const QChar c : serialNumber) {
        if (c == u'%')
            key += u"%25"_s;
        else if (c == u'/')
            key += u"%2F"_s;
        else if (c == u'\\')
            key += u"%5C"_s;
        else
            key += c;
    }
    return key;
}

QString KeyStoreFile::serialNumberFor(const QString &entryKey)
{
    if (entryKey == kEmptySerialKey)
        return {};
    QString serial;
    serial.reserve(entryKey.size());
    for (qsizetype i = 0; i < entryKey.size(); ++i) {
        // mid shortens the view near the end, so a cut-off escape simply matches nothing. Each
        // escape is decoded once, in a single pass: "%252F" gives "%2F", not "/".
        const QStringView escape = QStringView(entryKey).mid(i, 3);
        if (escape.compare(u"%25", Qt::CaseInsensitive) == 0) {
            serial += u'%';
            i += 2;
        } else if (escape.compare(u"%2F", Qt::CaseInsensitive) == 0) {
            serial += u'/';
            i += 2;
        } else if (escape.compare(u"%5C", Qt::CaseInsensitive) == 0) {
            serial += u'\\';
            i += 2;
        } else {
            // Any other '%' was written by hand or by an older version: literal.
            serial += entryKey.at(i);
        }
    }
    return serial;
}

// Has no failure result: a line it cannot use adds to problems, and the lines after it are still
// read.
KeyStoreFile::Contents KeyStoreFile::parse(QByteArrayView text)
{
    Contents contents;
    bool inGeneral = true; // keys before any section belong to [General]
    qsizetype lineNumber = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != '\n' && text.at(end) != '\r')
            ++end;
        const QByteArrayView line = trimmedSpaces(text.sliced(pos, end - pos));
        // Counts \r\n as one line end; otherwise the \n would pass for an empty line and the line
        // numbers in problems would run ahead.
        if (end < text.size() && text.at(end) == '\r' && end + 1 < text.size() &&
            text.at(end + 1) == '\n') {
            ++end;
        }
        pos = end + 1;
        ++lineNumber;
        if (line.isEmpty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            // For "[General]" the bracket closes at index 8, giving 7 characters from index 1.
            // Without a closing bracket the rest of the line is the name.
            const QByteArrayView name =
                trimmedSpaces(line.sliced(1, (close < 0 ? line.size() : close) - 1));
            inGeneral = name.compare("general", Qt::CaseInsensitive) == 0;
            if (!inGeneral)
                contents.problems.append(u"line %1 starts a section other than [General], whose "
                                         "lines are ignored"_s.arg(lineNumber));
            continue;
        }
        if (!inGeneral)
            continue;

        // Where the key ends and the value's end: a ';' outside quotes
        // starts a comment.
        bool inQuotes = false;
        bool loneBackslash = false;
        // Only the first '=' outside quotes ends the key, so '=' padding at the end of a base64
        // value remains part of the value.
        qsizetype equals = -1;
        qsizetype valueEnd = line.size();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line.at(i);
            // Steps over the escaped character, so that \" does not toggle the quotes and \; does
            // not start a comment.
            if (c == '\\') {
                if (++i == line.size())
                    loneBackslash = true;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '=' && !inQuotes && equals < 0) {
                equals = i;
            } else if (c == ';' && !inQuotes) {
                valueEnd = i;
                break;
            }
        }
        const QByteArrayView rawKey =
            equals < 0 ? QByteArrayView() : trimmedSpaces(line.first(equals));
        if (rawKey.isEmpty()) {
            contents.problems.append(u"line %1 is not an entry"_s.arg(lineNumber));
            continue;
        }
        // The layers come off in the reverse of the order in which serialize put them on: ini
        // escapes first, then those of entryKeyFor.
        const QString serialNumber = serialNumberFor(unescapedKey(rawKey));
        if (inQuotes || loneBackslash) {
            contents.problems.append(
                u"entry for serial number %1 ignored: line %2 is damaged"_s.arg(serialNumber)
                    .arg(lineNumber));
            continue;
        }
        // Damaged lines have been turned away above, as unescapedValue requires. For "a=b;c",
        // equals is 1 and valueEnd is 3, so one byte from index 2 is decoded.
        const RawValue raw = unescapedValue(line.sliced(equals + 1, valueEnd - equals - 1));
        if (raw.isList) {
            contents.entries.insert(serialNumber, raw.list);
        } else if (raw.text == "@Invalid()"_L1) {
            // How QSettings writes an empty list.
            contents.entries.insert(serialNumber, QStringList());
        } else if (raw.text.startsWith("@@"_L1) || !raw.text.startsWith(u'@')) {
            // Takes one '@' off a doubled pair, undoing appendValueText. A single '@' in front
            // marks a QSettings type that is not read here and ends up in the branch below.
            contents.entries.insert(serialNumber,
                                    raw.text.startsWith(u'@') ? raw.text.mid(1) : raw.text);
        } else {
            contents.problems.append(
                u"entry for serial number %1 ignored: not in a known form"_s.arg(serialNumber));
        }
    }
    return contents;
}

// Writes nothing but the given entries, so comment lines, other sections and lines that parse
// skipped are gone after an update. Without entries the file becomes empty, with no section
// header.
QByteArray KeyStoreFile::serialize(const Entries &entries)
{
    if (entries.isEmpty())
        return {};
    QByteArray out = "[General]\n";
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        out += escapedKey(entryKeyFor(it.key()));
        out += '=';
        if (const auto *text = std::get_if<QString>(&it.value())) {
            appendValueText(*text, out);
        } else {
            const auto &list = std::get<QStringList>(it.value());
            // Without this marker an empty list would read back as an empty text.
            if (list.isEmpty())
                out += "@Invalid()";
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (i > 0)
                    out += ", ";
                appendValueText(list.at(i), out);
            }
        }
        out += '\n';
    }
    return out;
}

std::optional<KeyStoreFile::Contents> KeyStoreFile::read(QString *problem) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file counts as a store without entries, whereas one that exists but cannot be
        // opened is an error. Mixing them up would let update replace an unreadable file with a
        // nearly empty one.
        if (!QFileInfo::exists(m_path))
            return Contents{};
        *problem = file.errorString();
        return std::nullopt;
    }
    QByteArray text = file.readAll();
    // A read that broke off is not parsed, since update would write the shortened entries back and
    // lose the rest.
    const bool complete = file.error() == QFileDevice::NoError;
    std::optional<Contents> contents;
    if (complete)
        contents = parse(text);
    else
        *problem = file.errorString();
    // Entries in the unprotected form hold keys in the clear.
    wipeSecret(text);
    return contents;
}

bool KeyStoreFile::update(const std::function<void(Entries &)> &change, QString *problem) const
{
    // Held until this function returns, so that read, change and commit form one step among
    // programs that use this lock. Without it, two of them could start from the same contents and
    // the later commit would drop the other's entry.
    QLockFile lock(m_path + u".lock"_s);
    const QDeadlineTimer deadline(kLockWait);
    while (!lock.tryLock(0)) {
        // Only a lock held elsewhere is worth waiting for; other errors, such as missing write
        // permission in the folder, end the attempt at once.
        if (lock.error() != QLockFile::LockFailedError) {
            *problem = u"its lock file cannot be made"_s;
            return false;
        }
        if (deadline.hasExpired()) {
            *problem = u"another program holds its lock"_s;
            return false;
        }
        QThread::msleep(kLockRetryMs);
    }

    auto contents = read(problem);
    if (!contents)
        return false;
    change(contents->entries);
    const QByteArray text = serialize(contents->entries);

    // QSaveFile writes to a temporary file that replaces the old one only in commit, so a failure
    // before that leaves the previous entries in place.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly)) {
        *problem = out.errorString();
        return false;
    }
    // The values are protected anyway; owner-only keeps even the list of
    // serial numbers private.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure too. Returning without a commit makes QSaveFile discard
    // the temporary file.
    if (out.write(text) != text.size() || !out.commit()) {
        *problem = out.errorString();
        return false;
    }
    return true;
}
