#pragma once

#include "datatype.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// Input checks behind the settings screens, kept free of widgets so they can be
// tested directly. Filters run on every edit and return either the proposed value
// or `previous` to refuse the edit; validators judge a finished text.

// Text of an edit field together with its cursor position.
struct FieldValue
{
    QString text;
    int cursor = 0;

    friend bool operator==(const FieldValue &, const FieldValue &) = default;
};

// The patterns match the whole text only: they are anchored with \A and \z
// because `$` would also accept a text ending in a line break.
const QRegularExpression &KeyTextPattern(); // printable key text, may be empty
const QRegularExpression &HexKeyPattern();  // one or more hex digits, either case
const QRegularExpression &DnsNamePattern(); // letters, digits, '-' and '_'
const QRegularExpression &Ipv4Pattern();    // four dot-separated groups of 1-3 ASCII digits

FieldValue keyTextFilter(const FieldValue &previous, const FieldValue &proposed);

// An empty field is always allowed so the last hex digit can be deleted.
FieldValue keyPromptFilter(const FieldValue &previous, const FieldValue &proposed, bool hexMode);

// An address field takes ASCII digits and dots only; whether they make an
// address is the validator's to judge.
FieldValue ipv4InputFilter(const FieldValue &previous, const FieldValue &proposed);

bool isValidDnsName(QStringView text);

// The longest DNS name a device takes, in characters.
inline constexpr int kDnsNameMaxLength = 15;

// What keeps a text from being a DNS name the device takes: a character
// outside DnsNamePattern (the first such is named), else more than
// kDnsNameMaxLength characters. One judgement for a name read from the
// device and a name typed. The empty text is no name, which devices report,
// so it is no problem here (isValidDnsName still refuses it).
struct DnsNameJudgement
{
    enum class Problem
    {
        none,
        character,
        tooLong
    };

    Problem problem = Problem::none;
    QString character; // the first one refused, for Problem::character
    qsizetype length = 0;

    friend bool operator==(const DnsNameJudgement &, const DnsNameJudgement &) = default;
};
DnsNameJudgement judgeDnsName(QStringView text);

// Length limits as edit filters. An edit that would take the text past the
// limit is refused whole, a paste included: nothing is cut to fit unasked.
// An edit that does not make the text longer is always taken, so a text
// that came from the device longer than the limit is shown whole and can
// be corrected; it is never cut to the limit.
FieldValue characterLimitFilter(const FieldValue &previous, const FieldValue &proposed,
                                int maxCharacters);
// Counts as the device does (utf8Length): a text parameter's maxLength is
// in bytes of its UTF-8 form.
FieldValue utf8LimitFilter(const FieldValue &previous, const FieldValue &proposed, int maxBytes);

// Leading zeros are accepted and ignored: "010" is 10.
bool isValidIpv4(QStringView text);

// Whether a number field's text holds a value of `type`: ASCII digits only
// (leading zeros allowed), at most its largest value. Types without a range
// take any run of digits. The empty text is no value.
bool fitsDataType(QStringView text, DataType type);

// A number field's edit filter: the edit is taken when the field is emptied
// or its text fits the type, and refused whole otherwise (a letter, a sign,
// a value past the largest). Nothing is removed from a paste and nothing is
// lowered to the largest value: what the field shows is what was typed.
FieldValue numericParameterFilter(const FieldValue &previous, const FieldValue &proposed,
                                  DataType type);
