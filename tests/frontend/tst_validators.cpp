/*
 * Checks the input rules of text fields, which come in two kinds. Filters take a field's previous
 * and proposed value, each a text with its cursor, and answer with one of the two, so an edit is
 * taken whole or refused whole. Judgements look at a finished text and say whether it is valid, or
 * for a DNS name what is wrong with it. The tests are tables of inputs and expected answers, many
 * placed just inside and just outside a limit or written in characters that resemble allowed ones.
 * They share no state and can run in any order.
 */
#include "validators.h"

#include <QObject>
#include <QTest>

// Lets QCOMPARE print both sides of a failed FieldValue comparison.
char *toString(const FieldValue &value)
{
    return QTest::toString(QStringLiteral("\"%1\" cursor %2").arg(value.text).arg(value.cursor));
}

// Qt Test finds this overload through the argument's type, so it has to stay in the same namespace
// as DnsNameJudgement. The buffer comes from QTest::toString, and Qt Test frees it after printing.
char *toString(const DnsNameJudgement &judgement)
{
    return QTest::toString(QStringLiteral("problem %1, \"%2\", length %3")
                               .arg(int(judgement.problem))
                               .arg(judgement.character)
                               .arg(judgement.length));
}

namespace {

// The value a field holds after typing or pasting at its end. The cursor counts UTF-16 units, as
// QString::size() does, so a character beyond the BMP moves it by two.
FieldValue atEnd(const QString &text)
{
    return {text, static_cast<int>(text.size())};
}

// Characters next to the allowed ones in code-point order, plus look-alikes of
// allowed letters, so a wrongly written range or a missing anchor shows up.
const QString &charactersOutsideKeyText()
{
    // '/' sits just before '0', '@' and '[' enclose A to Z, '`' and '{' enclose a to z, and ','
    // lies between the allowed '+' and '-'. The final line break catches an end anchor that would
    // also match before it.
    static const QString chars = QStringLiteral(" #/\"$&',<>@[\\]^_`{|}~") + QChar(u'\u00E9') +
                                 QChar(u'\u00C9') + QChar(u'\u1E9E') + QChar(u'\u0308') +
                                 QChar(u'\u0661') + QChar(u'\t') + QChar(u'\n');
    return chars;
}

} // namespace

// Several slots bear the name of the function they test and hide it inside the class, which is why
// the calls are written with a leading "::".
class TestValidators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patternsCompile_data();
    void patternsCompile();
    void keyTextFilter_data();
    void keyTextFilter();
    void keyPromptFilter_data();
    void keyPromptFilter();
    void isValidDnsName_data();
    void isValidDnsName();
    void judgeDnsName_data();
    void judgeDnsName();
    void isValidIpv4_data();
    void isValidIpv4();
    void numericParameterFilter_data();
    void numericParameterFilter();
    void utf8LimitFilter_data();
    void utf8LimitFilter();
    void characterLimitFilter_data();
    void characterLimitFilter();
};

void TestValidators::patternsCompile_data()
{
    QTest::addColumn<QRegularExpression>("pattern");
    QTest::newRow("KeyTextPattern") << KeyTextPattern();
    QTest::newRow("HexKeyPattern") << HexKeyPattern();
    QTest::newRow("DnsNamePattern") << DnsNamePattern();
    QTest::newRow("Ipv4Pattern") << Ipv4Pattern();
}

// An invalid QRegularExpression matches nothing, so the rows that expect a refusal would still
// pass with a broken pattern. Checking the patterns by themselves reports the syntax error
// directly.
void TestValidators::patternsCompile()
{
    QFETCH(QRegularExpression, pattern);
    QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));
}

void TestValidators::keyTextFilter_data()
{
    QTest::addColumn<FieldValue>("previous");
    QTest::addColumn<FieldValue>("proposed");
    QTest::addColumn<bool>("accepted");

    const FieldValue ab = atEnd(QStringLiteral("ab"));

    QTest::newRow("letters and digits") << ab << atEnd(QStringLiteral("abXZ09")) << true;
    QTest::newRow("punctuation") << ab << atEnd(QStringLiteral("ab.=!?%()+:;*-")) << true;
    QTest::newRow("umlauts and sharp s")
        << ab << atEnd(QStringLiteral("ab\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF")) << true;
    // The cursor stands behind the inserted character, not at the end, and must come back as 2.
    QTest::newRow("typed in the middle") << ab << FieldValue{QStringLiteral("a\u00C4b"), 2} << true;
    // The empty text has to be accepted, or the last character of a field could not be deleted.
    QTest::newRow("deleted to empty") << FieldValue{QStringLiteral("a"), 1} << FieldValue{} << true;

    for (const QChar c : charactersOutsideKeyText()) {
        // The code point, padded to four hex digits, names the row: the space gives "refused
        // U+0020". Tabs and line breaks would be unreadable if put into the name themselves.
        const QString name = QStringLiteral("refused U+%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        QTest::newRow(qPrintable(name)) << ab << atEnd(ab.text + c) << false;
    }

    // The space is not dropped to save the rest. A shortened key would look accepted while
    // differing from what was pasted.
    QTest::newRow("paste with one refused character")
        << ab << atEnd(QStringLiteral("abcdef12 34")) << false;
    // U followed by a combining diaeresis looks like the allowed U+00DC but is two code points.
    // The filter does not compose them, so the text is refused.
    QTest::newRow("decomposed umlaut") << ab << atEnd(QStringLiteral("abU\u0308")) << false;
}

void TestValidators::keyTextFilter()
{
    QFETCH(FieldValue, previous);
    QFETCH(FieldValue, proposed);
    QFETCH(bool, accepted);

    // Compares text and cursor together: a refusal has to put back the previous cursor as well as
    // the previous text.
    QCOMPARE(::keyTextFilter(previous, proposed), accepted ? proposed : previous);
}

// The same previous value is tried in both modes, and some proposals appear twice: "abg" and the
// umlaut are refused as hex and accepted as text.
void TestValidators::keyPromptFilter_data()
{
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<FieldValue>("previous");
    QTest::addColumn<FieldValue>("proposed");
    QTest::addColumn<bool>("accepted");

    const FieldValue ab = atEnd(QStringLiteral("ab"));

    QTest::newRow("hex: digits of both cases")
        << true << ab << atEnd(QStringLiteral("ab09AFaf")) << true;
    QTest::newRow("hex: g") << true << ab << atEnd(QStringLiteral("abg")) << false;
    QTest::newRow("hex: G") << true << ab << atEnd(QStringLiteral("abG")) << false;
    // The zero would pass; it is the 'x' that refuses the paste. Keys are entered as bare hex
    // digits without a prefix.
    QTest::newRow("hex: 0x prefix")
        << true << FieldValue{} << atEnd(QStringLiteral("0x1F")) << false;
    // The hyphen is allowed in key text, so this fails if hex mode falls back on the wider
    // pattern.
    QTest::newRow("hex: key-text character") << true << ab << atEnd(QStringLiteral("ab-")) << false;
    QTest::newRow("hex: umlaut") << true << ab << atEnd(QStringLiteral("ab\u00E4")) << false;
    QTest::newRow("hex: line break") << true << ab << atEnd(QStringLiteral("ab\n")) << false;
    QTest::newRow("hex: last digit deleted")
        << true << FieldValue{QStringLiteral("a"), 1} << FieldValue{} << true;

    QTest::newRow("text: g") << false << ab << atEnd(QStringLiteral("abg")) << true;
    QTest::newRow("text: umlaut") << false << ab << atEnd(QStringLiteral("ab\u00E4")) << true;
    QTest::newRow("text: punctuation") << false << ab << atEnd(QStringLiteral("ab?(-)")) << true;
    QTest::newRow("text: #") << false << ab << atEnd(QStringLiteral("ab#")) << false;
    QTest::newRow("text: space") << false << ab << atEnd(QStringLiteral("a b")) << false;
    QTest::newRow("text: last character deleted")
        << false << FieldValue{QStringLiteral("x"), 1} << FieldValue{} << true;
}

void TestValidators::keyPromptFilter()
{
    QFETCH(bool, hexMode);
    QFETCH(FieldValue, previous);
    QFETCH(FieldValue, proposed);
    QFETCH(bool, accepted);

    // The mode comes last in the call although it is the first column of the table.
    QCOMPARE(::keyPromptFilter(previous, proposed, hexMode), accepted ? proposed : previous);
}

void TestValidators::isValidDnsName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("hyphen and digits") << QStringLiteral("gateway-01") << true;
    QTest::newRow("underscore") << QStringLiteral("gate_way") << true;
    QTest::newRow("upper case") << QStringLiteral("GATEWAY") << true;
    // Only the characters and the text not being empty count here, so a lone hyphen passes. Rules
    // about where a hyphen may stand are not part of this pattern.
    QTest::newRow("single hyphen") << QStringLiteral("-") << true;
    QTest::newRow("single underscore") << QStringLiteral("_") << true;
    QTest::newRow("single digit") << QStringLiteral("9") << true;

    // A pattern that asks for at least one character refuses this, while judgeDnsName reports no
    // problem for the same text.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral("gate.way") << false;
    QTest::newRow("space") << QStringLiteral("gate way") << false;
    // In these regular expressions a plain '$' also matches just before a final line break, so
    // this row needs an anchor that insists on the very end.
    QTest::newRow("trailing line break") << QStringLiteral("name\n") << false;
    QTest::newRow("leading line break") << QStringLiteral("\nname") << false;
    QTest::newRow("umlaut") << QStringLiteral("\u00FC") << false;
    // A digit by Unicode's reckoning, but not one of 0 to 9. It would slip through if \d were used
    // with Unicode properties switched on.
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("gate\u0661") << false;
    // Characters between '9' and '_' would slip in if "0-9-_" were read as a range.
    QTest::newRow("colon") << QStringLiteral("gate:way") << false;
    QTest::newRow("at sign") << QStringLiteral("gate@way") << false;
    QTest::newRow("bracket") << QStringLiteral("gate[way") << false;
    QTest::newRow("backslash") << QStringLiteral("gate\\way") << false;
    QTest::newRow("caret") << QStringLiteral("gate^way") << false;
    QTest::newRow("comma") << QStringLiteral("gate,way") << false;
    QTest::newRow("slash") << QStringLiteral("gate/way") << false;
}

void TestValidators::isValidDnsName()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(::isValidDnsName(text), valid);
}

// A judgement holds the problem, the character to blame and the length. The length is filled in
// whatever the problem, and the character is empty unless it is the cause.
void TestValidators::judgeDnsName_data()
{
    using Problem = DnsNameJudgement::Problem;
    QTest::addColumn<QString>("name");
    QTest::addColumn<DnsNameJudgement>("judgement");

    // Exactly twenty characters, so that cutting it gives names of fifteen and sixteen, on either
    // side of the limit.
    const QString twenty = QStringLiteral("warehouse-gateway-01");
    QTest::newRow("good") << QStringLiteral("Gate_way-01") << DnsNameJudgement{Problem::none, {}, 11};
    QTest::newRow("fifteen") << twenty.left(15) << DnsNameJudgement{Problem::none, {}, 15};
    QTest::newRow("sixteen") << twenty.left(16) << DnsNameJudgement{Problem::tooLong, {}, 16};
    QTest::newRow("twenty") << twenty << DnsNameJudgement{Problem::tooLong, {}, 20};
    // An empty name is a legitimate choice, meaning the device has none, and so is not a problem.
    QTest::newRow("empty: no name") << QString() << DnsNameJudgement{Problem::none, {}, 0};
    // The first character refused is named, before the length.
    QTest::newRow("dot, too long") << QStringLiteral("warehouse.gateway-01")
                                   << DnsNameJudgement{Problem::character, QStringLiteral("."), 20};
    // Both the space and the dot are refused characters. The space comes first and is the one
    // named, while the length still counts the entire text: 5.
    QTest::newRow("space then dot") << QStringLiteral("a b.c")
                                    << DnsNameJudgement{Problem::character, QStringLiteral(" "), 5};
    QTest::newRow("umlaut") << QStringLiteral("k\u00FCche")
                            << DnsNameJudgement{Problem::character, QStringLiteral("\u00FC"), 5};
    // The key symbol takes two UTF-16 units, so the length is 2 + 2 = 4. The character reported
    // must hold both units, since half a surrogate pair cannot be displayed.
    QTest::newRow("beyond the BMP, named whole")
        << QString::fromUtf8("gw\xF0\x9F\x94\x91")
        << DnsNameJudgement{Problem::character, QString::fromUtf8("\xF0\x9F\x94\x91"), 4};
    QTest::newRow("trailing line break")
        << QStringLiteral("gw\n") << DnsNameJudgement{Problem::character, QStringLiteral("\n"), 3};
}

void TestValidators::judgeDnsName()
{
    QFETCH(QString, name);
    QFETCH(DnsNameJudgement, judgement);
    QCOMPARE(::judgeDnsName(name), judgement);
    // The judgement and the pattern agree about the characters of a name.
    if (!name.isEmpty())
        QCOMPARE(judgement.problem != DnsNameJudgement::Problem::character,
                 ::isValidDnsName(name));
}

void TestValidators::isValidIpv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << QStringLiteral("1.2.3.4") << true;
    QTest::newRow("all 255") << QStringLiteral("255.255.255.255") << true;
    QTest::newRow("all zero") << QStringLiteral("0.0.0.0") << true;
    // Up to three digits are allowed in a group, and leading zeros do not make it invalid.
    QTest::newRow("leading zeros") << QStringLiteral("001.002.003.004") << true;
    QTest::newRow("leading zero on 255") << QStringLiteral("10.0.0.025") << true;
    QTest::newRow("mixed widths") << QStringLiteral("192.168.1.10") << true;

    QTest::newRow("256 first") << QStringLiteral("256.1.1.1") << false;
    QTest::newRow("256 second") << QStringLiteral("1.256.1.1") << false;
    QTest::newRow("300 third") << QStringLiteral("1.1.300.1") << false;
    QTest::newRow("999 last") << QStringLiteral("1.1.1.999") << false;
    QTest::newRow("three groups") << QStringLiteral("1.2.3") << false;
    QTest::newRow("five groups") << QStringLiteral("1.2.3.4.5") << false;
    QTest::newRow("empty group") << QStringLiteral("1..3.4") << false;
    QTest::newRow("trailing dot") << QStringLiteral("1.2.3.4.") << false;
    QTest::newRow("leading dot") << QStringLiteral(".1.2.3.4") << false;
    QTest::newRow("four digits") << QStringLiteral("1234.1.1.1") << false;
    // The value would be 1, but four digits are too many: the width of a group is limited as well
    // as its value.
    QTest::newRow("four digits with zeros") << QStringLiteral("0001.1.1.1") << false;
    QTest::newRow("leading space") << QStringLiteral(" 1.2.3.4") << false;
    QTest::newRow("trailing space") << QStringLiteral("1.2.3.4 ") << false;
    QTest::newRow("trailing line break") << QStringLiteral("1.2.3.4\n") << false;
    QTest::newRow("leading line break") << QStringLiteral("\n1.2.3.4") << false;
    // Guards against anchors that work line by line, with which the first line alone would make
    // the text valid.
    QTest::newRow("two lines") << QStringLiteral("1.2.3.4\n5.6.7.8") << false;
    QTest::newRow("commas") << QStringLiteral("1,2,3,4") << false;
    QTest::newRow("sign") << QStringLiteral("+1.2.3.4") << false;
    QTest::newRow("hex group") << QStringLiteral("1.2.3.a") << false;
    // Looks like a number and is a Unicode digit, but only ASCII digits form an address. The
    // fullwidth row below tests the same at the other end.
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661.2.3.4") << false;
    QTest::newRow("fullwidth digit") << QStringLiteral("1.2.3.\uFF14") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestValidators::isValidIpv4()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(::isValidIpv4(text), valid);
}

void TestValidators::numericParameterFilter_data()
{
    QTest::addColumn<DataType>("type");
    QTest::addColumn<FieldValue>("previous");
    QTest::addColumn<FieldValue>("proposed");
    QTest::addColumn<FieldValue>("expected");

    // About 10^25, well beyond the 1.8 * 10^19 that 64 bits can hold, so converting it to an
    // integer fails.
    const QString nines25(25, u'9');

    // Typing into an uInt8 field one key at a time: what does not fit is
    // refused, never lowered to the largest value.
    QTest::newRow("uInt8: 3") << DataType::uInt8 << FieldValue{} << atEnd(QStringLiteral("3"))
                              << atEnd(QStringLiteral("3"));
    QTest::newRow("uInt8: 30") << DataType::uInt8 << atEnd(QStringLiteral("3"))
                               << atEnd(QStringLiteral("30")) << atEnd(QStringLiteral("30"));
    // 30 is fine and 300 exceeds 255, so the field stays at 30. Lowering it to 255 would leave a
    // number nobody typed.
    QTest::newRow("uInt8: 300 refused") << DataType::uInt8 << atEnd(QStringLiteral("30"))
                                        << atEnd(QStringLiteral("300")) << atEnd(QStringLiteral("30"));
    QTest::newRow("uInt8: letter refused") << DataType::uInt8 << atEnd(QStringLiteral("30"))
                                           << atEnd(QStringLiteral("30a"))
                                           << atEnd(QStringLiteral("30"));
    // A 1 typed between 2 and 5 gives 215, still within range, and the cursor stays behind the new
    // digit instead of jumping to the end.
    QTest::newRow("uInt8: typed in the middle keeps the cursor")
        << DataType::uInt8 << FieldValue{QStringLiteral("25"), 1}
        << FieldValue{QStringLiteral("215"), 2} << FieldValue{QStringLiteral("215"), 2};
    // Leading zeros stay as typed: 07 is seven.
    QTest::newRow("uInt8: 07") << DataType::uInt8 << atEnd(QStringLiteral("0"))
                               << atEnd(QStringLiteral("07")) << atEnd(QStringLiteral("07"));
    // Six digits, but the value is 255. The limit applies to the value and not to the number of
    // digits.
    QTest::newRow("uInt8: zeros then 255")
        << DataType::uInt8 << FieldValue{} << atEnd(QStringLiteral("000255"))
        << atEnd(QStringLiteral("000255"));
    // The empty text is no number, yet it has to be accepted so that a field can be cleared and
    // typed anew.
    QTest::newRow("uInt8: last digit deleted")
        << DataType::uInt8 << atEnd(QStringLiteral("3")) << FieldValue{} << FieldValue{};

    // Limits of each numeric type, just inside and just outside.
    QTest::newRow("uInt8: 255") << DataType::uInt8 << FieldValue{} << atEnd(QStringLiteral("255"))
                                << atEnd(QStringLiteral("255"));
    // The previous value is empty here, so a refusal shows as an empty field.
    QTest::newRow("uInt8: 256") << DataType::uInt8 << FieldValue{} << atEnd(QStringLiteral("256"))
                                << FieldValue{};
    QTest::newRow("uInt16: 65535")
        << DataType::uInt16 << FieldValue{} << atEnd(QStringLiteral("65535"))
        << atEnd(QStringLiteral("65535"));
    // 99999 is above 65535; the field keeps its 12 and does not take part of the paste.
    QTest::newRow("uInt16: paste 99999")
        << DataType::uInt16 << atEnd(QStringLiteral("12")) << atEnd(QStringLiteral("99999"))
        << atEnd(QStringLiteral("12"));
    QTest::newRow("uInt16: paste with letters refused whole")
        << DataType::uInt16 << FieldValue{} << atEnd(QStringLiteral("7a0")) << FieldValue{};
    QTest::newRow("uInt32: 4294967295")
        << DataType::uInt32 << FieldValue{} << atEnd(QStringLiteral("4294967295"))
        << atEnd(QStringLiteral("4294967295"));
    QTest::newRow("uInt32: 4294967296")
        << DataType::uInt32 << FieldValue{} << atEnd(QStringLiteral("4294967296")) << FieldValue{};
    // This is 2^64. Arithmetic that wrapped around would turn it into 0, which is in range, so an
    // overflow has to count as a refusal.
    QTest::newRow("uInt32: just over 64 bits")
        << DataType::uInt32 << FieldValue{} << atEnd(QStringLiteral("18446744073709551616"))
        << FieldValue{};
    QTest::newRow("uInt32: 25 nines") << DataType::uInt32 << FieldValue{} << atEnd(nines25)
                                      << FieldValue{};
    // Other scripts' digits, a sign and a space are no digits here.
    QTest::newRow("uInt32: Arabic-Indic digit") << DataType::uInt32 << atEnd(QStringLiteral("1"))
                                                << atEnd(QStringLiteral("1\u0661"))
                                                << atEnd(QStringLiteral("1"));
    QTest::newRow("uInt32: sign") << DataType::uInt32 << FieldValue{}
                                  << atEnd(QStringLiteral("+12")) << FieldValue{};
    QTest::newRow("uInt32: space") << DataType::uInt32 << atEnd(QStringLiteral("1"))
                                   << atEnd(QStringLiteral("1 ")) << atEnd(QStringLiteral("1"));

    // Types without a numeric range take any run of digits.
    QTest::newRow("string: 25 nines") << DataType::string << FieldValue{} << atEnd(nines25)
                                      << atEnd(nines25);
    // No numeric range does not mean no rule: letters are still refused.
    QTest::newRow("Bool: letter") << DataType::Bool << atEnd(QStringLiteral("1"))
                                  << atEnd(QStringLiteral("1x")) << atEnd(QStringLiteral("1"));
}

void TestValidators::numericParameterFilter()
{
    QFETCH(DataType, type);
    QFETCH(FieldValue, previous);
    QFETCH(FieldValue, proposed);
    QFETCH(FieldValue, expected);

    QCOMPARE(::numericParameterFilter(previous, proposed, type), expected);
}

void TestValidators::utf8LimitFilter_data()
{
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<FieldValue>("previous");
    QTest::addColumn<FieldValue>("proposed");
    QTest::addColumn<FieldValue>("kept");

    // Z, h, l, e, r and the space take one byte each and the umlaut two, which makes 8. The limits
    // of 9, 10 and 11 below leave one, two and three bytes free.
    const QString zaehler = QStringLiteral("Z\u00E4hler "); // 8 bytes
    const QString key = QString::fromUtf8("\xF0\x9F\x94\x91"); // 4 bytes, 2 UTF-16 units

    // K, c, h and e take one byte each and the umlaut two: 6 bytes for five characters, exactly
    // the limit.
    QTest::newRow("K\u00fcche fills 6 bytes")
        << 6 << atEnd(QStringLiteral("K\u00FCch")) << atEnd(QStringLiteral("K\u00FCche"))
        << atEnd(QStringLiteral("K\u00FCche"));
    QTest::newRow("a seventh byte is refused")
        << 6 << atEnd(QStringLiteral("K\u00FCche")) << atEnd(QStringLiteral("K\u00FCchen"))
        << atEnd(QStringLiteral("K\u00FCche"));
    // The euro sign takes three bytes, and 8 + 3 = 11 just fits. The next row has a limit of 10
    // and refuses the same edit.
    QTest::newRow("euro fits exactly")
        << 11 << atEnd(zaehler) << atEnd(zaehler + u'\u20AC') << atEnd(zaehler + u'\u20AC');
    QTest::newRow("euro would cross the limit")
        << 10 << atEnd(zaehler) << atEnd(zaehler + u'\u20AC') << atEnd(zaehler);
    QTest::newRow("umlaut with one byte left")
        << 9 << atEnd(zaehler) << atEnd(zaehler + u'\u00E4') << atEnd(zaehler);
    // The paste is 1 + 3 + 1 = 5 bytes and only 2 are free. The 'a' would fit alone, but a part of
    // a paste is not kept.
    QTest::newRow("a paste that does not fit is refused whole")
        << 10 << atEnd(zaehler) << atEnd(zaehler + QStringLiteral("a\u20ACb")) << atEnd(zaehler);
    QTest::newRow("a paste that fits is taken")
        << 11 << atEnd(zaehler) << atEnd(zaehler + QStringLiteral("a\u00E4")) << atEnd(zaehler + QStringLiteral("a\u00E4"));
    // 4 + 4 = 8 bytes against a limit of 7. Cutting at the limit would leave a broken character,
    // so the text stays "abcd".
    QTest::newRow("pair outside the BMP is never split")
        << 7 << atEnd(QStringLiteral("abcd")) << atEnd(QStringLiteral("abcd") + key)
        << atEnd(QStringLiteral("abcd"));
    QTest::newRow("typed in the middle")
        << 5 << atEnd(QStringLiteral("abcd")) << FieldValue{QStringLiteral("abXcd"), 3}
        << FieldValue{QStringLiteral("abXcd"), 3};
    // Two umlauts add 4 bytes to 4, over the limit of 6. Room is not made by dropping the "cd"
    // behind the cursor.
    QTest::newRow("paste in the middle that does not fit is refused")
        << 6 << atEnd(QStringLiteral("abcd")) << FieldValue{QStringLiteral("ab\u00E4\u00F6cd"), 4}
        << atEnd(QStringLiteral("abcd"));
    // 5 bytes are still over the limit of 4, but fewer than the 6 before. An edit passes if the
    // result fits or takes no more bytes than the previous value; otherwise such a text could only
    // be deleted in one go.
    QTest::newRow("a too long value from the device may shrink")
        << 4 << atEnd(QStringLiteral("abcdef")) << atEnd(QStringLiteral("abcde"))
        << atEnd(QStringLiteral("abcde"));
    QTest::newRow("but not grow")
        << 4 << atEnd(QStringLiteral("abcdef")) << atEnd(QStringLiteral("abcdefg"))
        << atEnd(QStringLiteral("abcdef"));
    QTest::newRow("but may swap a character")
        << 4 << atEnd(QStringLiteral("abcdef")) << atEnd(QStringLiteral("abcdeX"))
        << atEnd(QStringLiteral("abcdeX"));
    // The number of characters stays at six, but the umlaut makes it 7 bytes instead of 6. Bytes
    // are what is compared.
    QTest::newRow("unless the new one takes more bytes")
        << 4 << atEnd(QStringLiteral("abcdef")) << atEnd(QStringLiteral("abcde\u00E4"))
        << atEnd(QStringLiteral("abcdef"));
}

void TestValidators::utf8LimitFilter()
{
    QFETCH(int, maxBytes);
    QFETCH(FieldValue, previous);
    QFETCH(FieldValue, proposed);
    QFETCH(FieldValue, kept);
    const FieldValue result = ::utf8LimitFilter(previous, proposed, maxBytes);
    // A refusal answers with the previous value, whatever its cursor.
    if (kept.text == previous.text)
        QCOMPARE(result.text, previous.text);
    else
        QCOMPARE(result, kept);
}

// Here the limit counts characters, not bytes, and a text already over the limit may again shrink
// but not grow.
void TestValidators::characterLimitFilter_data()
{
    QTest::addColumn<FieldValue>("previous");
    QTest::addColumn<FieldValue>("proposed");
    QTest::addColumn<QString>("kept");

    const QString fifteen = QStringLiteral("warehouse-gate1");
    const QString twenty = QStringLiteral("warehouse-gateway-01");
    QTest::newRow("15th character") << atEnd(fifteen.left(14)) << atEnd(fifteen) << fifteen;
    QTest::newRow("16th character refused") << atEnd(fifteen) << atEnd(fifteen + u'x') << fifteen;
    // 3 + 20 = 23 characters do not fit, and the paste is not cut down to the first fifteen.
    QTest::newRow("paste past 15 refused whole")
        << atEnd(QStringLiteral("gw-")) << atEnd(QStringLiteral("gw-") + twenty)
        << QStringLiteral("gw-");
    // 19 is still above 15 but less than the 20 before, so the name can be shortened one key at a
    // time.
    QTest::newRow("20 from the device, one deleted")
        << atEnd(twenty) << atEnd(twenty.left(19)) << twenty.left(19);
    QTest::newRow("20 from the device, one typed") << atEnd(twenty) << atEnd(twenty + u'2')
                                                   << twenty;
}

void TestValidators::characterLimitFilter()
{
    QFETCH(FieldValue, previous);
    QFETCH(FieldValue, proposed);
    QFETCH(QString, kept);
    // Only the text is compared, so these rows say nothing about the cursor. They are written for
    // a limit of 15, and a change to kDnsNameMaxLength means new rows.
    QCOMPARE(::characterLimitFilter(previous, proposed, kDnsNameMaxLength).text, kept);
}

// Runs without any application object: the functions tested here are plain calls on values and
// need no event loop.
QTEST_APPLESS_MAIN(TestValidators)
#include "tst_validators.moc"
