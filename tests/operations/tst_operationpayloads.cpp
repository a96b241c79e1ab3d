// What the device operations put on the wire, decided without a network:
// the parameter payloads and the progress values of an upload.
#include "firmwareupload.h"
#include "protocolerror.h"
#include "specificsettingsoperation.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds one parameter whose name follows from its id, so id 7 is called "p7". The id and the type
// decide the bytes on the wire, while sendEmpty matters in these tests for an encrypted text that
// is empty.
DeviceConfigurationParameter parameter(int id, DataType type, QVariant data, bool sendEmpty = false)
{
    DeviceConfigurationParameter p;
    p.name = u"p"_s + QString::number(id);
    p.id = id;
    p.dataType = type;
    p.data = std::move(data);
    p.sendEmpty = sendEmpty;
    return p;
}

// The A-to-E set: a number, an encrypted text, an empty plain text, an empty
// encrypted text and a parameter without a value.
ParameterMap aToE(bool dSendEmpty)
{
    ParameterMap map;
    map.insert(parameter(1, DataType::uInt8, 5));
    map.insert(parameter(2, DataType::stringenc, u"abc"_s));
    map.insert(parameter(3, DataType::string, u""_s));
    map.insert(parameter(4, DataType::stringenc, u""_s, dSendEmpty));
    map.insert(parameter(5, DataType::uInt16, QVariant()));
    return map;
}
} // namespace

// Each test slot pairs with a _data slot that fills its table. The columns are fetched by name and
// type, so a renamed column or a changed type has to be changed in both places.
class TestOperationPayloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void specificValues_data();
    void specificValues();
    void unencodableValues_data();
    void unencodableValues();
    void progressValues_data();
    void progressValues();
};

void TestOperationPayloads::specificValues_data()
{
    QTest::addColumn<ParameterMap>("parameters");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("full");

    // An entry is the id in two bytes, high byte first, then the value, then the separator 0xFD.
    // Here 00 01 is the id, 05 the number and FD the end.
    const QByteArray a = QByteArray::fromHex("000105fd");
    // Texts carry a terminating zero before the separator, so "abc" becomes 61 62 63 00. An empty
    // text, as in c and d, is therefore still one byte long and differs from a parameter that is
    // left out.
    const QByteArray b = QByteArray::fromHex("000261626300fd");
    const QByteArray c = QByteArray::fromHex("000300fd");
    const QByteArray d = QByteArray::fromHex("000400fd");

    // E has no value and appears in neither payload. D is an empty encrypted text without
    // sendEmpty, so it is missing from the full payload as well, whereas the empty plain text C is
    // sent in both.
    QTest::newRow("A to E: encrypted and valueless left out of plain") << aToE(false) << a + c << a + b + c;
    QTest::newRow("A to E, D sent empty: only in full") << aToE(true) << a + c << a + b + c + d;
    QTest::newRow("no parameters: empty payloads") << ParameterMap() << QByteArray() << QByteArray();

    ParameterMap escaped;
    // Escaping covers the id too. 0xFC goes out as FC 7C and 0xFD as FC 7D, so id 0x01FC becomes
    // 01 FC 7C and the value 0xFDFC becomes FC 7D FC 7C. The closing FD stays bare, which is what
    // lets a reader find the end of the entry.
    escaped.insert(parameter(0x01FC, DataType::uInt16, 0xFDFC));
    // Texts go as UTF-8, where 0xFC and 0xFD never occur: "ýü" is C3 BD C3 BC.
    escaped.insert(parameter(7, DataType::string, QString(QChar(0xFD)) + QChar(0xFC)));
    // The number is handed over as decimal text, as an input field would hold it, and must still
    // be encoded as four binary bytes.
    escaped.insert(parameter(8, DataType::uInt32, QString::number(0xFCFDFCFCu)));
    const QByteArray escapedBytes = QByteArray::fromHex("01fc7cfc7dfc7cfd"
                                                        "0007c3bdc3bc00fd"
                                                        "0008fc7cfc7dfc7cfc7cfd");
    QTest::newRow("0xFC and 0xFD escaped, separators not") << escaped << escapedBytes << escapedBytes;

    ParameterMap flags;
    flags.insert(parameter(1, DataType::Bool, true));
    flags.insert(parameter(2, DataType::Bool, u"false"_s));
    flags.insert(parameter(3, DataType::Bool, u"1"_s));
    const QByteArray flagBytes = QByteArray::fromHex("000101fd000200fd000301fd");
    QTest::newRow("truth values as bool or text") << flags << flagBytes << flagBytes;

    ParameterMap onlySecret;
    onlySecret.insert(parameter(9, DataType::stringenc, u"s"_s));
    QTest::newRow("only an encrypted value: plain payload empty")
        << onlySecret << QByteArray() << QByteArray::fromHex("00097300fd");
}

void TestOperationPayloads::specificValues()
{
    QFETCH(ParameterMap, parameters);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, full);

    const SpecificValuesPayloads payloads = specificValuesPayloads(parameters);
    // Comparing spaced hex text makes a failed row show the differing bytes.
    QCOMPARE(payloads.plain.toHex(' '), plain.toHex(' '));
    QCOMPARE(payloads.full.toHex(' '), full.toHex(' '));
}

void TestOperationPayloads::unencodableValues_data()
{
    QTest::addColumn<DeviceConfigurationParameter>("bad");

    // An empty text in a number field is an error, unlike the invalid QVariant of parameter 5
    // above, which is just left out.
    QTest::newRow("emptied number field") << parameter(1, DataType::uInt8, u""_s);
    QTest::newRow("letters in a number") << parameter(1, DataType::uInt16, u"12a"_s);
    QTest::newRow("negative number") << parameter(1, DataType::uInt32, u"-1"_s);
    QTest::newRow("uInt8 above 255") << parameter(1, DataType::uInt8, u"256"_s);
    QTest::newRow("uInt16 above 65535") << parameter(1, DataType::uInt16, 70000);
    // 4294967296 is 2^32, the first value that needs a 33rd bit. Cutting it to 32 bits would send
    // 0 without any notice.
    QTest::newRow("uInt32 above 32 bits") << parameter(1, DataType::uInt32, u"4294967296"_s);
    QTest::newRow("bool without truth value") << parameter(1, DataType::Bool, u"maybe"_s);
    QTest::newRow("bool from an empty text") << parameter(1, DataType::Bool, u""_s);
}

void TestOperationPayloads::unencodableValues()
{
    QFETCH(DeviceConfigurationParameter, bad);

    // A good value before and after: nothing half-built may come out.
    ParameterMap map;
    map.insert(parameter(100, DataType::string, u"kept"_s));
    map.insert(bad);
    map.insert(parameter(101, DataType::uInt8, 1));
    QVERIFY_THROWS_EXCEPTION(FormatError, specificValuesPayloads(map));
}

void TestOperationPayloads::progressValues_data()
{
    QTest::addColumn<qsizetype>("blocks");
    QTest::addColumn<QList<int>>("expected");

    // The values start at 10 and spread a span of 85 over the blocks: 10 + 85 * i / 17 grows by 5
    // and ends at 90 for i = 16.
    QTest::newRow("17 blocks") << qsizetype(17)
                               << QList<int>{10, 15, 20, 25, 30, 35, 40, 45, 50,
                                             55, 60, 65, 70, 75, 80, 85, 90};
    QTest::newRow("one block") << qsizetype(1) << QList<int>{10};
    // 85 / 3 is 28.33 and 170 / 3 is 56.67. Dropping the fractions gives 38 and 66, while rounding
    // would make the last value 67.
    QTest::newRow("three blocks cut, not rounded") << qsizetype(3) << QList<int>{10, 38, 66};
}

void TestOperationPayloads::progressValues()
{
    QFETCH(qsizetype, blocks);
    QFETCH(QList<int>, expected);

    QList<int> reported;
    for (qsizetype i = 0; i < blocks; ++i)
        reported.append(blockProgress(i, blocks));
    QCOMPARE(reported, expected);
    // The banner's bar never reaches the done value before the device says so.
    QVERIFY(blockProgress(2047, 2048) < 95);
}

QTEST_GUILESS_MAIN(TestOperationPayloads)
#include "tst_operationpayloads.moc"
