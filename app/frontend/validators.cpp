#include "validators.h"

#include "deviceconfigurationparameter.h"

#include <algorithm>
#include <optional>

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool matchesWhole(const QRegularExpression &pattern, QStringView text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

// Non-ASCII letters are written as \x{..} escapes so the patterns do not depend on
// the source encoding. [0-9] instead of \d keeps other scripts' digits out.

const QRegularExpression &KeyTextPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A[a-zA-Z0-9.=!?%()+:;*\x{DF}\x{DC}\x{C4}\x{D6}\x{FC}\x{E4}\x{F6}-]*\z)"));
    return pattern;
}

const QRegularExpression &HexKeyPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\A[0-9A-Fa-f]+\z)"));
    return pattern;
}

const QRegularExpression &DnsNamePattern()
{
    // Hyphen last in the class so it cannot be read as a range.
    static const QRegularExpression pattern(QStringLiteral(R"(\A[a-zA-Z0-9_-]+\z)"));
    return pattern;
}

const QRegularExpression &Ipv4Pattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\z)"));
    return pattern;
}

FieldValue keyTextFilter(const FieldValue &previous, const FieldValue &proposed)
{
    return matchesWhole(KeyTextPattern(), proposed.text) ? proposed : previous;
}

FieldValue keyPromptFilter(const FieldValue &previous, const FieldValue &proposed, bool hexMode)
{
    if (proposed.text.isEmpty())
        return proposed;
    const QRegularExpression &pattern = hexMode ? HexKeyPattern() : KeyTextPattern();
    return matchesWhole(pattern, proposed.text) ? proposed : previous;
}

bool isValidDnsName(QStringView text)
{
    return matchesWhole(DnsNamePattern(), text);
}

bool isValidIpv4(QStringView text)
{
    const QRegularExpressionMatch match = Ipv4Pattern().match(text);
    if (!match.hasMatch())
        return false;
    for (int group = 1; group <= 4; ++group) {
        if (match.capturedView(group).toInt() > 255)
            return false;
    }
    return true;
}

FieldValue digitsFilter(const FieldValue &proposed)
{
    FieldValue result;
    result.text.reserve(proposed.text.size());
    int removedBeforeCursor = 0;
    for (qsizetype i = 0; i < proposed.text.size(); ++i) {
        const QChar c = proposed.text.at(i);
        if (isAsciiDigit(c))
            result.text.append(c);
        else if (i < proposed.cursor)
            ++removedBeforeCursor;
    }
    result.cursor =
        std::clamp(proposed.cursor - removedBeforeCursor, 0, static_cast<int>(result.text.size()));
    return result;
}

FieldValue clampToDataType(const FieldValue &previous, const FieldValue &proposed, DataType type)
{
    if (proposed.text.isEmpty())
        return proposed;
    if (!std::all_of(proposed.text.cbegin(), proposed.text.cend(), isAsciiDigit))
        return previous;

    QStringView digits(proposed.text);
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);

    QString text;
    // Bool and the text types have no numeric range, so their digits are not limited.
    if (const std::optional<quint64> largest = dataTypeMaximum(type)) {
        // Digits beyond 64 bits fail to convert; they are still far above any limit.
        bool ok = false;
        const quint64 value = digits.toULongLong(&ok, 10);
        text = QString::number(ok ? std::min(value, *largest) : *largest);
    } else {
        text = digits.toString();
    }
    return {text, static_cast<int>(text.size())};
}

FieldValue numericParameterFilter(const FieldValue &previous, const FieldValue &proposed,
                                  DataType type)
{
    const FieldValue digits = digitsFilter(proposed);
    // A keystroke that only brought non-digits is refused outright, so the
    // cursor stays where the user left it.
    if (digits.text == previous.text)
        return previous;
    return clampToDataType(previous, digits, type);
}

namespace {

// Where an edit put new text: proposed = kept head + inserted + kept tail.
struct Insertion
{
    qsizetype start = 0;
    qsizetype length = 0;
};

Insertion findInsertion(const QString &previous, const FieldValue &proposed)
{
    const QString &text = proposed.text;
    const qsizetype shorter = std::min(previous.size(), text.size());
    qsizetype head = 0;
    // The cursor ends the inserted text, so the head cannot reach past it;
    // this places a letter typed into a run of the same letters correctly.
    const qsizetype headLimit = std::clamp<qsizetype>(proposed.cursor, 0, shorter);
    while (head < headLimit && previous[head] == text[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head
           && previous[previous.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    return {head, text.size() - head - tail};
}

template <typename Measure>
FieldValue limitFilter(const FieldValue &previous, const FieldValue &proposed, qsizetype limit,
                       Measure measure)
{
    const Insertion insertion = findInsertion(previous.text, proposed);
    if (insertion.length <= 0 || measure(QStringView(proposed.text)) <= limit)
        return proposed;

    const QStringView text(proposed.text);
    const QStringView head = text.left(insertion.start);
    const QStringView inserted = text.mid(insertion.start, insertion.length);
    const QStringView tail = text.mid(insertion.start + insertion.length);
    const qsizetype room = limit - measure(head) - measure(tail);
    qsizetype kept = 0;
    qsizetype used = 0;
    while (kept < inserted.size()) {
        const bool pair = inserted[kept].isHighSurrogate() && kept + 1 < inserted.size()
                          && inserted[kept + 1].isLowSurrogate();
        const qsizetype step = pair ? 2 : 1;
        const qsizetype cost = measure(inserted.mid(kept, step));
        if (used + cost > room)
            break;
        used += cost;
        kept += step;
    }
    if (kept == 0)
        return previous;
    QString result = head.toString();
    result.append(inserted.left(kept));
    result.append(tail);
    return {std::move(result), static_cast<int>(insertion.start + kept)};
}

} // namespace

FieldValue characterLimitFilter(const FieldValue &previous, const FieldValue &proposed,
                                int maxCharacters)
{
    return limitFilter(previous, proposed, maxCharacters,
                       [](QStringView text) { return text.size(); });
}

FieldValue utf8LimitFilter(const FieldValue &previous, const FieldValue &proposed, int maxBytes)
{
    return limitFilter(previous, proposed, maxBytes, utf8Length);
}
