// The edit filters at work in real text fields: what typing and pasting
// leave in the field.
#include "fieldfilter.h"
#include "validators.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks what the filters leave in a live QLineEdit after typing and after pasting. QTest tables
// need copyable column values, so a row names its filter by enumerator, and filterOf() turns that
// name into the callable that installFieldFilter() puts on the field. Each test puts the start
// text in first, installs the filter, then sends real key events or a clipboard paste and reads
// the text back. A refused edit has to leave the earlier text exactly as it was, so the expected
// value in such rows is the start text or the last accepted one.
enum class Filter
{
    keyText,
    promptText,
    promptHex,
    uInt8,
    uInt16,
    uInt32,
    dnsName,  // at most 15 characters
    textOfTen // a text parameter of at most 10 UTF-8 bytes
};

// Binds the extra argument some filters take, so that each result has the same two-argument form:
// the value before the edit and the value proposed.
FieldFilterValidator::Filter filterOf(Filter filter)
{
    switch (filter) {
    case Filter::keyText:
        return keyTextFilter;
    case Filter::promptText:
    case Filter::promptHex:
        // Both prompt kinds share this branch; hex is captured by value because the parameter is
        // gone when the filter runs.
        return [hex = filter == Filter::promptHex](const FieldValue &previous,
                                                   const FieldValue &proposed) {
            return keyPromptFilter(previous, proposed, hex);
        };
    case Filter::uInt8:
    case Filter::uInt16:
    case Filter::uInt32: {
        // Works out the data type once, outside the lambda, which then carries its own copy.
        const DataType type = filter == Filter::uInt8    ? DataType::uInt8
                              : filter == Filter::uInt16 ? DataType::uInt16
                                                         : DataType::uInt32;
        return [type](const FieldValue &previous, const FieldValue &proposed) {
            return numericParameterFilter(previous, proposed, type);
        };
    }
    case Filter::dnsName:
        return [](const FieldValue &previous, const FieldValue &proposed) {
            return characterLimitFilter(previous, proposed, kDnsNameMaxLength);
        };
    case Filter::textOfTen:
        return [](const FieldValue &previous, const FieldValue &proposed) {
            return utf8LimitFilter(previous, proposed, 10);
        };
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // enum. A new enumerator needs its own case, or its rows get this empty filter.
    return {};
}

} // namespace

// Lets QTest store the enum in a column and fetch it again. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Filter)

class TestInputFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
    void pasting_data();
    void pasting();
    void deletingTheLastCharacterEmptiesTheField_data();
    void deletingTheLastCharacterEmptiesTheField();
};

void TestInputFilters::typing_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys");  // typed one after the other at the end
    QTest::addColumn<QStringList>("shown"); // the field after each

    // Judged at each key: 3 and 30 fit into 0 to 255, 300 does not, so the second 0 is dropped and
    // 30 stays.
    QTest::newRow("uInt8 300 is refused at its last digit")
        << Filter::uInt8 << QString() << QStringList{u"3"_s, u"0"_s, u"0"_s}
        << QStringList{u"3"_s, u"30"_s, u"30"_s};
    QTest::newRow("uInt8 letter changes nothing")
        << Filter::uInt8 << u"12"_s << QStringList{u"a"_s} << QStringList{u"12"_s};
    // The value counts, not the spelling: 07 is 7 and in range, and the zero is kept as typed.
    QTest::newRow("uInt8 0 then 7") << Filter::uInt8 << QString() << QStringList{u"0"_s, u"7"_s}
                                    << QStringList{u"0"_s, u"07"_s};
    // 65536 is one too many, so the 6 is refused; the 5 typed next still goes in after 6553 and
    // makes 65535, the largest value allowed.
    QTest::newRow("uInt16 beyond 65535")
        << Filter::uInt16 << u"6553"_s << QStringList{u"6"_s, u"5"_s}
        << QStringList{u"6553"_s, u"65535"_s};
    QTest::newRow("key text takes umlauts and sharp s")
        << Filter::keyText << QString() << QStringList{u"\u00c4"_s, u"\u00df"_s, u"-"_s}
        << QStringList{u"\u00c4"_s, u"\u00c4\u00df"_s, u"\u00c4\u00df-"_s};
    QTest::newRow("key text refuses space, #, / and e acute")
        << Filter::keyText << u"ab"_s << QStringList{u" "_s, u"#"_s, u"/"_s, u"\u00e9"_s}
        << QStringList{u"ab"_s, u"ab"_s, u"ab"_s, u"ab"_s};
    QTest::newRow("hex prompt refuses g") << Filter::promptHex << u"0a"_s
                                          << QStringList{u"g"_s, u"F"_s}
                                          << QStringList{u"0a"_s, u"0aF"_s};
    QTest::newRow("text prompt refuses a space")
        << Filter::promptText << u"key"_s << QStringList{u" "_s} << QStringList{u"key"_s};
    // The start has 14 characters: w makes 15 and is taken, a would make 16 and is not.
    QTest::newRow("DNS name stops at 15")
        << Filter::dnsName << u"warehouse-gate"_s << QStringList{u"w"_s, u"a"_s}
        << QStringList{u"warehouse-gatew"_s, u"warehouse-gatew"_s};
    // The start is 8 bytes long, as the umlaut takes two. The euro sign takes three and would make
    // 11; x takes one and makes 9.
    QTest::newRow("ten bytes: the euro would cross, a letter fits")
        << Filter::textOfTen << u"Z\u00e4hler "_s << QStringList{u"\u20ac"_s, u"x"_s}
        << QStringList{u"Z\u00e4hler "_s, u"Z\u00e4hler x"_s};
}

// Compares after each key and not just at the end, so a character wrongly taken and later lost
// still shows. The shown list needs one entry for each key, since both are read with the same
// index.
void TestInputFilters::typing()
{
    QFETCH(Filter, filter);
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, shown);

    QLineEdit field(start);
    installFieldFilter(&field, filterOf(filter));
    field.setCursorPosition(int(start.size()));
    for (int i = 0; i < keys.size(); ++i) {
        // One keystroke each, as the user types it; the text carries the
        // character, as for keys beyond ASCII.
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, keys[i], Qt::NoModifier);
        QCOMPARE(field.text(), shown[i]);
    }
}

void TestInputFilters::pasting_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");

    QTest::newRow("uInt16 99999 refused") << Filter::uInt16 << QString() << u"99999"_s << QString();
    QTest::newRow("uInt16 a value that fits") << Filter::uInt16 << u"1"_s << u"2345"_s
                                              << u"12345"_s;
    // The largest value is 4294967295.
    QTest::newRow("uInt32 one past the largest")
        << Filter::uInt32 << QString() << u"4294967296"_s << QString();
    // With 24 digits the number overflows even a 64-bit conversion, which has to count as too
    // large and not wrap round to something that fits.
    QTest::newRow("uInt32 more digits than 64 bits hold")
        << Filter::uInt32 << QString() << u"123456789012345678901234"_s << QString();
    QTest::newRow("text with digits is refused, not picked apart")
        << Filter::uInt8 << QString() << u"1a2 b"_s << QString();
    QTest::newRow("leading zeros stay") << Filter::uInt16 << QString() << u"007"_s << u"007"_s;
    QTest::newRow("key text with one refused character")
        << Filter::keyText << u"ab"_s << u"cd ef"_s << u"ab"_s;
    QTest::newRow("key text accepted whole") << Filter::keyText << u"ab"_s << u"c(d)!"_s
                                             << u"abc(d)!"_s;
    QTest::newRow("hex prompt with a non-hex digit")
        << Filter::promptHex << QString() << u"00ffzz"_s << QString();
    // 3 characters and 20 pasted make 23; the field does not fill up to 15 with the first part of
    // the paste.
    QTest::newRow("DNS name: a paste past the limit is refused whole")
        << Filter::dnsName << u"gw-"_s << u"warehouse-gateway-01"_s << u"gw-"_s;
    QTest::newRow("DNS name: a paste that fits") << Filter::dnsName << u"gw-"_s << u"hall-2"_s
                                                 << u"gw-hall-2"_s;
    // 8 bytes and 5 more make 13. The a alone would fit, but nothing of the paste is taken.
    QTest::newRow("ten bytes: a paste that does not fit is refused whole")
        << Filter::textOfTen << u"Z\u00e4hler "_s << u"a\u20acb"_s << u"Z\u00e4hler "_s;
}

void TestInputFilters::pasting()
{
    QFETCH(Filter, filter);
    QFETCH(QString, start);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);

    QLineEdit field(start);
    installFieldFilter(&field, filterOf(filter));
    field.setCursorPosition(int(start.size()));
    // The clipboard is shared by the whole application, so each row sets it just before its paste.
    QApplication::clipboard()->setText(pasted);
    field.paste();
    QCOMPARE(field.text(), shown);
}

void TestInputFilters::deletingTheLastCharacterEmptiesTheField_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::newRow("hex prompt") << Filter::promptHex;
    QTest::newRow("key text") << Filter::keyText;
    QTest::newRow("uInt8") << Filter::uInt8;
}

// An empty field has to be acceptable to the filter, although it is neither a number nor a key;
// otherwise the last character could not be removed. 7 is a valid start for a hex key and for a
// number alike.
void TestInputFilters::deletingTheLastCharacterEmptiesTheField()
{
    QFETCH(Filter, filter);
    QLineEdit field(u"7"_s);
    installFieldFilter(&field, filterOf(filter));
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), QString());
}

// Creates the QApplication that the line edits and the clipboard need.
QTEST_MAIN(TestInputFilters)
#include "tst_inputfilters.moc"
