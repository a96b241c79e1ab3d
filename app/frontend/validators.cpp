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

FieldValue ipv4InputFilter(const FieldValue &previous, const FieldValue &proposed)
{
    const bool addressCharacters =
        std::all_of(proposed.text.cbegin(), proposed.text.cend(),
                    [](QChar c) { return isAsciiDigit(c) || c == u'.'; });
    return addressCharacters ? proposed : previous;
}

bool isValidDnsName(QStringView text)
{
    return matchesWhole(DnsNamePattern(), text);
}

DnsNameJudgement judgeDnsName(QStringView text)
{
    using Problem = DnsNameJudgement::Problem;
    DnsNameJudgement judgement;
    judgement.length = text.size();
    static const QRegularExpression refused(QStringLiteral(R"([^a-zA-Z0-9_-])"));
    const QRegularExpressionMatch match = refused.match(text);
    if (match.hasMatch()) {
        judgement.problem = Problem::character;
        // A character beyond the Basic Multilingual Plane is named whole.
        const qsizetype at = match.capturedStart();
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size();
        judgement.character = text.mid(at, pair ? 2 : 1).toString();
        return judgement;
    }
    if (text.size() > kDnsNameMaxLength)
        judgement.problem = Problem::tooLong;
    return judgement;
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

bool fitsDataType(QStringView text, DataType type)
{
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), isAsciiDigit))
        return false;
    const std::optional<quint64> largest = dataTypeMaximum(type);
    if (!largest)
        return true;
    // Past 64 bits the conversion fails; such a value is past every limit.
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    return ok && value <= *largest;
}

FieldValue numericParameterFilter(const FieldValue &previous, const FieldValue &proposed,
                                  DataType type)
{
    if (proposed.text.isEmpty() || fitsDataType(proposed.text, type))
        return proposed;
    return previous;
}

namespace {

template <typename Measure>
FieldValue limitFilter(const FieldValue &previous, const FieldValue &proposed, qsizetype limit,
                       Measure measure)
{
    const qsizetype size = measure(QStringView(proposed.text));
    // An edit that does not grow the text is taken even past the limit, so
    // a longer value from the device can be corrected a character at a time.
    if (size <= limit || size <= measure(QStringView(previous.text)))
        return proposed;
    return previous;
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
