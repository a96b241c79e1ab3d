/*
 * Checks how firmware files turn into a list of byte blocks, in two formats chosen by file name:
 * hex blocks with a length in front, and JSON whose chunks carry data and mac. The tests climb
 * from the name check through the two readers to loading from disk, and the later ones reuse the
 * same builders for well-formed input. Malformed input has to raise FirmwareFileError, and the
 * tests read the message itself, since it must name the place of the fault. Offsets in it count
 * characters, except for broken UTF-8, where they count bytes. Most tests are tables, filled by
 * the _data slot of the same name.
 */
#include "firmwarefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

static_assert(std::is_base_of_v<FormatError, FirmwareFileError>,
              "callers catch FormatError for every unusable input");

namespace {

// Runs f and returns the FirmwareFileError message, or a null string when
// nothing was thrown. Any other exception type escapes and fails the test.
template <typename F> QString errorOf(F &&f)
{
    // Just FirmwareFileError is caught. Callers tell the two outcomes apart with isNull(), so the
    // string returned for success must be null and not merely empty.
    try {
        std::forward<F>(f)();
    } catch (const FirmwareFileError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Offset reported by a message of the form "offset N: ...".
qsizetype reportedOffset(const QString &message)
{
    // The word "offset" must open the message or follow a colon and a space, as it does behind a
    // path or a member name. "byte offset 4:" therefore does not match, which keeps byte positions
    // from being taken for character positions. Without a match the result is -1, which no real
    // position equals.
    static const QRegularExpression pattern(QStringLiteral("(?:^|: )offset (\\d+): "));
    const QRegularExpressionMatch match = pattern.match(message);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Fills a block with bytes that depend on position and seed. i * 31 alone repeats after 256 bytes;
// adding i >> 8 changes the sequence in each stretch of 256, so data displaced by exactly 256
// bytes is noticed too.
QByteArray repeatedPattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

// Writes a block in the file's form: its length in bytes as four hex digits, then two digits per
// byte. AB CD becomes "0002abcd". The size may be at most 0xFFFF, because rightJustified does not
// shorten a longer number and the reader would then take the extra digit for data.
QByteArray hexBlock(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16).rightJustified(4, '0') + data.toHex();
}

// A well-formed JSON firmware file with no "devices" and no "firmware".
// Each change replaces a member's raw JSON text, adds the member when it is
// absent, or removes it when the text is null.
QByteArray jsonFile(std::initializer_list<std::pair<const char *, const char *>> changes = {})
{
    // A list of pairs keeps the members in this order, so the generated text is the same on each
    // run. The values are raw JSON, quotation marks included, which lets a test put in a wrong
    // type or invalid text.
    QList<std::pair<QByteArray, QByteArray>> members = {
        {"format", "1"},         {"manufacturercode", R"("0x0010")"},
        {"version.major", "2"},  {"version.minor", "3"},
        {"version.patch", "4"},  {"startpage", R"("0x0020")"},
        {"size", R"("0x1000")"}, {"mac", R"("A1B2C3")"},
    };
    for (const auto &[name, text] : changes) {
        auto it = std::find_if(members.begin(), members.end(),
                               [&](const auto &m) { return m.first == name; });
        // A null pointer removes the member, while the text "null" writes a JSON null. The two
        // lead to different results for required members, so they must not be mixed up. Removing
        // an absent member has no effect.
        if (!text) {
            if (it != members.end())
                members.erase(it);
        } else if (it != members.end()) {
            it->second = text;
        } else {
            // New members go to the end, so "firmware" and "devices" follow the required ones.
            members.emplaceBack(name, text);
        }
    }
    QByteArray json = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The comma is written before each member but the first, since JSON allows none after the
        // last.
        if (i > 0)
            json += ",\n  ";
        json += '"' + members[i].first + "\": " + members[i].second;
    }
    return json + "}";
}

} // namespace

// The declarations are grouped by stage: name check, hex blocks, JSON, encoding, choice of reader
// and disk access. A failure in an early group usually explains the failures in the later ones.
class TestFirmwareFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNameSelectsFormat_data();
    void fileNameSelectsFormat();

    void hexBlockFile_data();
    void hexBlockFile();
    void hexBlockFileRejected_data();
    void hexBlockFileRejected();
    void hexBlockFileLargeBlocks();
    void hexDigitsInEveryPosition();

    void jsonBlocks_data();
    void jsonBlocks();
    void jsonFields();
    void jsonHexNumber_data();
    void jsonHexNumber();
    void jsonInteger_data();
    void jsonInteger();
    void jsonDevices_data();
    void jsonDevices();
    void jsonRejected_data();
    void jsonRejected();
    void jsonSyntaxErrorOffsetIsFileOffset_data();
    void jsonSyntaxErrorOffsetIsFileOffset();

    void invalidUtf8Rejected_data();
    void invalidUtf8Rejected();
    void multiByteTextAccepted();

    void readerChosenByName_data();
    void readerChosenByName();

    void loadFromDisk_data();
    void loadFromDisk();
    void loadErrorNamesPath_data();
    void loadErrorNamesPath();
};

void TestFirmwareFile::fileNameSelectsFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("json");

    QTest::newRow("plain") << QStringLiteral("a.efw") << true;
    // The extension is compared with case, so a.EFW is read as hex blocks.
    QTest::newRow("upper case") << QStringLiteral("a.EFW") << false;
    QTest::newRow("mixed case") << QStringLiteral("a.Efw") << false;
    // A name that consists of a dot and letters is a hidden file without an extension. ".a.efw"
    // below has a second dot and does have one.
    QTest::newRow("dot file") << QStringLiteral(".efw") << false;
    QTest::newRow("dot file in dir") << QStringLiteral("dir/.efw") << false;
    QTest::newRow("dir has the extension") << QStringLiteral("dir.efw/file") << false;
    QTest::newRow("no dot") << QStringLiteral("file") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("two extensions") << QStringLiteral("a.b.efw") << true;
    QTest::newRow("efw not last") << QStringLiteral("a.efw.hex") << false;
    QTest::newRow("hidden with extension") << QStringLiteral(".a.efw") << true;
    // The backslash counts as a separator on all platforms, so the dot in "x.efw" belongs to a
    // folder and not to the file "fw".
    QTest::newRow("windows dir has the extension") << QStringLiteral("C:\\x.efw\\fw") << false;
    QTest::newRow("windows path") << QStringLiteral("C:\\fw\\image.efw") << true;
    QTest::newRow("unix path") << QStringLiteral("/home/u/image.efw") << true;
    QTest::newRow("trailing separator") << QStringLiteral("a.efw/") << false;
    QTest::newRow("bare dot") << QStringLiteral("a.") << false;
    QTest::newRow("longer extension") << QStringLiteral("a.efwx") << false;
    QTest::newRow("no dot before efw") << QStringLiteral("aefw") << false;
}

void TestFirmwareFile::fileNameSelectsFormat()
{
    QFETCH(QString, name);
    QFETCH(bool, json);
    QCOMPARE(isJsonFirmwareName(name), json);
}

void TestFirmwareFile::hexBlockFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("blocks");

    // The length counts bytes, not digits: 0002 is followed by the four digits ABCD, and 0001 by
    // FF.
    QTest::newRow("two blocks") << QByteArray("0002ABCD0001FF")
                                << QByteArrayList{QByteArray::fromHex("ABCD"),
                                                  QByteArray::fromHex("FF")};
    // A length of zero stands for a block without data. It is kept in the list and does not end
    // the file, while an empty file gives a list without blocks.
    QTest::newRow("empty block") << QByteArray("0000") << QByteArrayList{QByteArray()};
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    QTest::newRow("lower case digits")
        << QByteArray("0003abcdef") << QByteArrayList{QByteArray::fromHex("abcdef")};
    // Split up, the text reads 0000, 0001 00, 0000, 0000: an empty block, one zero byte and two
    // more empty blocks.
    QTest::newRow("empty blocks around data")
        << QByteArray("000000010000000000")
        << QByteArrayList{QByteArray(), QByteArray(1, '\0'), QByteArray(), QByteArray()};
    // 0x1A2 is 418 bytes and uses both letters and digits in the length field, which a decimal
    // reading would get wrong.
    QTest::newRow("length uses all four digits")
        << hexBlock(QByteArray(0x1A2, 'x')) << QByteArrayList{QByteArray(0x1A2, 'x')};
}

void TestFirmwareFile::hexBlockFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, blocks);
    QCOMPARE(readHexBlockFirmware(text), blocks);
}

void TestFirmwareFile::hexBlockFileRejected_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QStringList>("mentions");

    // After 8 and 6 characters the line feed at offset 14 stands where the length of a third block
    // would begin. A line end is not skipped, not even at the end of the file. Blocks are counted
    // from 1 in the messages.
    QTest::newRow("trailing line feed")
        << QByteArray("0002ABCD0001FF\n") << qsizetype(14)
        << QStringList{QStringLiteral("block 3"), QStringLiteral("line feed")};
    QTest::newRow("trailing CRLF")
        << QByteArray("0001FF\r\n") << qsizetype(6)
        << QStringList{QStringLiteral("block 2"), QStringLiteral("carriage return")};
    // For text that ends too early the offset is the end of the text, here 10, and not the start
    // of the unfinished field at 8.
    QTest::newRow("truncated length field")
        << QByteArray("0002ABCD00") << qsizetype(10)
        << QStringList{QStringLiteral("ends inside the length field of block 2")};
    QTest::newRow("truncated first length field")
        << QByteArray("000") << qsizetype(3)
        << QStringList{QStringLiteral("ends inside the length field of block 1")};
    // Three bytes need six digits, but four are left. The end at 6 + 4 + 4 = 14 is reported.
    QTest::newRow("truncated data")
        << QByteArray("0001FF0003ABCD") << qsizetype(14)
        << QStringList{QStringLiteral("ends inside the data of block 2")};
    QTest::newRow("data ends mid byte")
        << QByteArray("0001F") << qsizetype(5)
        << QStringList{QStringLiteral("ends inside the data of block 1")};
    QTest::newRow("non-hex in length")
        << QByteArray("00g1FF") << qsizetype(2)
        << QStringList{QStringLiteral("length field of block 1"), QStringLiteral("'g'")};
    QTest::newRow("non-hex in data")
        << QByteArray("0001FF0002ABxD") << qsizetype(12)
        << QStringList{QStringLiteral("data of block 2"), QStringLiteral("'x'")};
    // Four bytes need eight digits and three characters are there, so both faults apply. The wrong
    // digit at offset 6 wins over the early end at 7, because it comes first in the file.
    QTest::newRow("bad digit reported before short data")
        << QByteArray("0004AB?") << qsizetype(6)
        << QStringList{QStringLiteral("data of block 1"), QStringLiteral("'?'")};
    QTest::newRow("sign in length")
        << QByteArray("-001FF") << qsizetype(0) << QStringList{QStringLiteral("'-'")};
    QTest::newRow("space between blocks")
        << QByteArray("0001FF 0001FF") << qsizetype(6) << QStringList{QStringLiteral("space")};
    // The two bytes C3 A9 are one character, and the message shows it whole with its code point
    // instead of a single byte.
    QTest::newRow("non-ASCII character")
        << QByteArray("0001F\xC3\xA9") << qsizetype(5)
        << QStringList{QString::fromUtf8("'\xC3\xA9'"), QStringLiteral("U+00E9")};
    // A byte order mark is valid UTF-8 and so gets past the encoding check. It is refused as the
    // first character of the length field, with a name in the message because it cannot be seen in
    // print.
    QTest::newRow("byte order mark") << QByteArray::fromHex("EFBBBF") + "0000" << qsizetype(0)
                                     << QStringList{QStringLiteral("byte order mark")};
}

void TestFirmwareFile::hexBlockFileRejected()
{
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, offset);
    QFETCH(QStringList, mentions);

    const QString message = errorOf([&] { readHexBlockFirmware(text); });
    QVERIFY2(!message.isNull(), "accepted a malformed file");
    QCOMPARE(reportedOffset(message), offset);
    for (const QString &m : mentions)
        QVERIFY2(message.contains(m), qPrintable(message));
}

// Block data is decoded eight digits at a time; every digit, and every
// character next to a digit range, must be read right in each of the eight
// places of such a group and in the digits left over after the groups.
void TestFirmwareFile::hexDigitsInEveryPosition()
{
    // All 22 ways to write a hex digit. The 36 digits per run make 18 bytes, hence the length
    // 0012: four groups of eight and four digits left over. Moving the start through all 22 digits
    // brings each of them to each place.
    const QByteArray digits("0123456789abcdefABCDEF");
    for (int shift = 0; shift < digits.size(); ++shift) {
        QByteArray data;
        for (int i = 0; i < 36; ++i)
            data.append(digits[(i + shift) % digits.size()]);
        const QByteArray text = "0012" + data;
        QCOMPARE(readHexBlockFirmware(text), QByteArrayList{QByteArray::fromHex(data)});
    }

    const QByteArray good(36, '7');
    // These are the neighbours of the digit ranges: / and : around 0 to 9, @ and G around A to F,
    // the backquote and g around a to f, and then the space and 0x7F. Being ASCII, they make byte
    // and character offsets agree.
    for (const char bad : QByteArray("/:@G`g \x7f")) {
        for (int i = 0; i < good.size(); ++i) {
            QByteArray text = "0012" + good;
            // The first four characters are the length field, so the data begins at 4.
            text[4 + i] = bad;
            const QString message = errorOf([&] { readHexBlockFirmware(text); });
            QVERIFY2(!message.isNull(), qPrintable(QStringLiteral("accepted 0x%1 at %2")
                                                      .arg(int(uchar(bad)), 2, 16, QLatin1Char('0'))
                                                      .arg(i)));
            QCOMPARE(reportedOffset(message), qsizetype(4 + i));
            QVERIFY2(message.contains(QStringLiteral("data of block 1")), qPrintable(message));
        }
    }
}

// Maximum-size blocks and many blocks: guards the 16-bit length and the
// position arithmetic, where a wrong step silently shifts every later block.
void TestFirmwareFile::hexBlockFileLargeBlocks()
{
    QByteArrayList expected;
    QByteArray text;
    // Lengths of 65535, 65534 and 65533 in turn: the largest that fits in four hex digits and two
    // just below, so that neighbouring blocks differ in length.
    for (int i = 0; i < 40; ++i)
        expected.append(repeatedPattern(0xFFFF - (i % 3), i));
    // Lengths from 0 to 4 leave groups of eight digits incomplete in different ways and mix empty
    // blocks with short ones.
    for (int i = 0; i < 20000; ++i)
        expected.append(repeatedPattern(i % 5, i));
    for (const QByteArray &block : expected)
        text += hexBlock(block);

    QCOMPARE(readHexBlockFirmware(text), expected);

    // The last block has 19999 % 5 = 4 bytes, so the missing digit belongs to its data and not to
    // a length field. It is number 40 + 20000 = 20040, which also shows that the count stays right
    // to the end.
    const QString message = errorOf([&] { readHexBlockFirmware(text.chopped(1)); });
    QCOMPARE(reportedOffset(message), text.size() - 1);
    QVERIFY2(message.contains(QStringLiteral("block 20040")), qPrintable(message));
}

void TestFirmwareFile::jsonBlocks_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArrayList>("blocks");

    // A chunk becomes one block: the data, directly followed by the mac.
    QTest::newRow("one chunk") << jsonFile({{"firmware", R"([{"data":"0102","mac":"AABB"}])"}})
                               << QByteArrayList{QByteArray::fromHex("0102AABB")};
    // The order of the members inside a chunk does not matter, as data still comes first in the
    // block. The order of the chunks is kept, and either part may be empty.
    QTest::newRow("chunks keep array order")
        << jsonFile(
               {{"firmware",
                 R"([{"mac":"11","data":"0A0B"}, {"data":"","mac":"2233"}, {"data":"0c","mac":""}])"}})
        << QByteArrayList{QByteArray::fromHex("0A0B11"), QByteArray::fromHex("2233"),
                          QByteArray::fromHex("0C")};
    // In a raw string \r and \n are a backslash and a letter each, so the file holds the escapes
    // as text. They are dropped and the digits on both sides join into bytes.
    QTest::newRow("hex broken by literal escapes")
        << jsonFile({{"firmware", R"([{"data":"01\r\n02\n03\r04","mac":"AA\r\nBB"}])"}})
        << QByteArrayList{QByteArray::fromHex("01020304AABB")};
    // Escapes between JSON tokens are not valid JSON. For this row to pass they must be gone
    // before the text reaches the parser.
    QTest::newRow("escapes outside strings removed too")
        << jsonFile({{"firmware", R"(\r\n[\r\n{"data":"01","mac":"02"}\n])"}})
        << QByteArrayList{QByteArray::fromHex("0102")};
    // A missing "firmware" member, a null and an empty array all mean that there are no blocks,
    // without an error. The other members used by jsonFile are required.
    QTest::newRow("no firmware") << jsonFile() << QByteArrayList{};
    QTest::newRow("firmware null") << jsonFile({{"firmware", "null"}}) << QByteArrayList{};
    QTest::newRow("firmware empty") << jsonFile({{"firmware", "[]"}}) << QByteArrayList{};
    QTest::newRow("unknown members ignored")
        << jsonFile({{"comment", R"({"x":[1,2]})"},
                     {"firmware", R"([{"data":"01","mac":"02","note":true}])"}})
        << QByteArrayList{QByteArray::fromHex("0102")};
}

void TestFirmwareFile::jsonBlocks()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArrayList, blocks);
    // The same text goes through the JSON reader directly and through the choice by file name, so
    // the two ways cannot come to differ.
    QCOMPARE(firmwareBlocks(readJsonFirmware(json)), blocks);
    QCOMPARE(readFirmwareBlocks(u"image.efw", json), blocks);
}

void TestFirmwareFile::jsonFields()
{
    // The version members are flat names that contain a dot, not objects. The values differ from
    // one another, so two fields read from each other's member would be noticed.
    const QByteArray json = jsonFile({
        {"format", "7"},
        {"manufacturercode", R"("0xBEEF")"},
        {"devices", R"(["0x0001", "0xffff"])"},
        {"version.major", "10"},
        {"version.minor", "0"},
        {"version.patch", "255"},
        {"startpage", R"("0x0040")"},
        {"size", R"("0x20000")"},
        {"mac", R"("00ff10")"},
        {"firmware", R"([{"data":"0102","mac":"AABB"},{"data":"03","mac":"CC"}])"},
    });
    const FirmwareFile file = readJsonFirmware(json);

    QCOMPARE(file.format, 7);
    QCOMPARE(file.manufacturerCode, quint64(0xBEEF));
    QVERIFY(file.devices.has_value());
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // in the braces.
    QCOMPARE(*file.devices, (QList<quint64>{0x0001, 0xFFFF}));
    QCOMPARE(file.versionMajor, 10);
    QCOMPARE(file.versionMinor, 0);
    QCOMPARE(file.versionPatch, 255);
    QCOMPARE(file.startPage, quint64(0x40));
    QCOMPARE(file.size, quint64(0x20000));
    QCOMPARE(file.mac, QByteArray::fromHex("00FF10"));
    QCOMPARE(file.chunks.size(), 2);
    QCOMPARE(file.chunks[0].data, QByteArray::fromHex("0102"));
    QCOMPARE(file.chunks[0].mac, QByteArray::fromHex("AABB"));
    QCOMPARE(file.chunks[1].data, QByteArray::fromHex("03"));
    QCOMPARE(file.chunks[1].mac, QByteArray::fromHex("CC"));
}

// Every member that holds a "0x..." number is read by the same rule; each row
// runs against all of them so none can drift.
void TestFirmwareFile::jsonHexNumber_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<quint64>("expected");

    // The first two characters are dropped without a look at them, and the rest is read as hex. So
    // "ab10" gives 0x10, and the JSON number 4096 is taken as its text, loses "40" and gives 0x96.
    // For -4096 the dropped part is "-4" and "096" remains. In the last row the emoji and the x
    // are the two characters; counting UTF-16 units would drop the emoji alone and leave "x12".
    // Leading zeros do not count towards the 64-bit limit.
    const std::tuple<const char *, QByteArray, quint64> rows[] = {
        {"prefixed", R"("0x0010")", 16},
        {"prefix not checked", R"("ab10")", 16},
        {"upper case", R"("0XABCDEF")", 0xABCDEF},
        {"mixed case digits", R"("0xaBcD")", 0xABCD},
        {"single digit", R"("0x7")", 7},
        {"leading zeros", R"("0x000000000000000000000001")", 1},
        {"largest value", R"("0xFFFFFFFFFFFFFFFF")", ~quint64(0)},
        {"number read as its text", "4096", 0x96},
        {"negative number read as its text", "-4096", 0x96},
        {"wide prefix character", "\"\xF0\x9F\x98\x80x12\"", 0x12},
    };
    for (const char *member : {"manufacturercode", "startpage", "size", "devices"}) {
        // Four members times ten rows. The member is part of the row name, so a failure tells
        // which of them has come to differ.
        for (const auto &[name, value, expected] : rows)
            QTest::addRow("%s: %s", member, name) << QByteArray(member) << value << expected;
    }
}

void TestFirmwareFile::jsonHexNumber()
{
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, value);
    QFETCH(quint64, expected);

    if (member == "devices") {
        // "devices" holds a list, so the value is put second behind a known 0x01. That shows that
        // both elements are read and in the right order.
        const QByteArray list = "[\"0x01\", " + value + "]";
        const FirmwareFile file = readJsonFirmware(jsonFile({{"devices", list.constData()}}));
        // With value_or a missing list turns up as a failed comparison with an empty one, instead
        // of an access to an empty optional.
        QCOMPARE(file.devices.value_or(QList<quint64>{}), (QList<quint64>{1, expected}));
        return;
    }
    const FirmwareFile file = readJsonFirmware(jsonFile({{member.constData(), value.constData()}}));
    // Any member other than the two named here falls through to size, so a new entry in the member
    // list of the table needs its own branch.
    const quint64 actual = member == "manufacturercode" ? file.manufacturerCode
                           : member == "startpage"      ? file.startPage
                                                        : file.size;
    QCOMPARE(actual, expected);
}

void TestFirmwareFile::jsonInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << QByteArray("42") << 42;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    // The value decides, not the spelling: 3.0 and 1e2 are whole numbers and are accepted, while
    // 1.5 is among the rejected rows.
    QTest::newRow("whole fraction") << QByteArray("3.0") << 3;
    QTest::newRow("exponent") << QByteArray("1e2") << 100;
    // The largest int. One more, 2147483648, is refused as out of range in the rejected rows.
    QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
}

void TestFirmwareFile::jsonInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    for (const char *member : {"format", "version.major", "version.minor", "version.patch"}) {
        const FirmwareFile file = readJsonFirmware(jsonFile({{member, value.constData()}}));
        // member is a plain pointer, so comparing it with a literal by == would compare addresses.
        // The string_view compares the characters.
        const int actual = member == std::string_view("format")          ? file.format
                           : member == std::string_view("version.major") ? file.versionMajor
                           : member == std::string_view("version.minor") ? file.versionMinor
                                                                         : file.versionPatch;
        QCOMPARE(actual, expected);
    }
}

void TestFirmwareFile::jsonDevices_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QList<quint64>>("devices");

    // An absent or null "devices" leaves the optional empty, while an empty array gives a list
    // without entries. Code that uses the file can tell "not stated" from "none".
    QTest::newRow("absent") << jsonFile() << false << QList<quint64>{};
    QTest::newRow("null") << jsonFile({{"devices", "null"}}) << false << QList<quint64>{};
    QTest::newRow("empty") << jsonFile({{"devices", "[]"}}) << true << QList<quint64>{};
    QTest::newRow("in order") << jsonFile({{"devices", R"(["0x0003", "0x0001", "0x0002"])"}})
                              << true << QList<quint64>{3, 1, 2};
}

void TestFirmwareFile::jsonDevices()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(QList<quint64>, devices);

    const FirmwareFile file = readJsonFirmware(json);
    QCOMPARE(file.devices.has_value(), present);
    if (present)
        QCOMPARE(*file.devices, devices);
}

void TestFirmwareFile::jsonRejected_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("mentions");

    // The texts are parts that must all occur in the message, not the full wording, so the
    // messages can be reworded around them.
    const auto row = [](const char *name, const QByteArray &json,
                        std::initializer_list<const char *> mentions) {
        QStringList texts;
        for (const char *m : mentions)
            texts.append(QString::fromUtf8(m));
        QTest::newRow(name) << json << texts;
    };

    for (const char *member : {"format", "manufacturercode", "version.major", "version.minor",
                               "version.patch", "startpage", "size", "mac"}) {
        const QByteArray json = jsonFile({{member, nullptr}});
        // Here the wording after the member name is fixed as well, since a missing member has to
        // be told apart from one of the wrong type.
        const QByteArray expected = "member \"" + QByteArray(member) + "\": missing";
        QTest::addRow("missing %s", member) << json << QStringList{QString::fromUtf8(expected)};
    }

    // Wrong JSON types.
    row("format as string", jsonFile({{"format", R"("1")"}}), {R"(member "format")", "a string"});
    row("format fractional", jsonFile({{"format", "1.5"}}), {R"(member "format")", "1.5"});
    row("format too large", jsonFile({{"format", "2147483648"}}), {R"(member "format")", "range"});
    row("version null", jsonFile({{"version.minor", "null"}}),
        {R"(member "version.minor")", "null"});
    row("version bool", jsonFile({{"version.patch", "true"}}),
        {R"(member "version.patch")", "true"});
    // With "version.major" removed, an object "version" with a "major" inside does not take its
    // place.
    row("nested version not accepted",
        jsonFile({{"version.major", nullptr}, {"version", R"({"major":1})"}}),
        {R"(member "version.major": missing)"});
    row("startpage null", jsonFile({{"startpage", "null"}}), {R"(member "startpage")", "null"});
    row("startpage object", jsonFile({{"startpage", "{}"}}),
        {R"(member "startpage")", "an object"});
    row("mac as number", jsonFile({{"mac", "12"}}), {R"(member "mac")", "number"});
    row("devices not array", jsonFile({{"devices", R"("0x01")"}}),
        {R"(member "devices")", "an array"});
    row("firmware object", jsonFile({{"firmware", R"({"data":"01","mac":"02"})"}}),
        {R"(member "firmware")", "an array"});
    // Array positions are counted from 0, unlike the block numbers of the hex format. The good
    // first chunk makes sure that the index is really that of the bad one.
    row("chunk not object", jsonFile({{"firmware", R"([{"data":"01","mac":"02"}, "0102"])"}}),
        {R"(member "firmware"[1])", "an object"});
    row("chunk without mac", jsonFile({{"firmware", R"([{"data":"01"}])"}}),
        {R"(member "firmware"[0].mac: missing)"});
    row("chunk without data", jsonFile({{"firmware", R"([{"mac":"01"}])"}}),
        {R"(member "firmware"[0].data: missing)"});
    row("chunk data null", jsonFile({{"firmware", R"([{"data":null,"mac":"01"}])"}}),
        {R"(member "firmware"[0].data)", "null"});

    // Hex byte strings.
    row("odd mac", jsonFile({{"mac", R"("ABC")"}}), {R"(member "mac")", "odd", "3"});
    // The offset counts within the member's text and not within the file: Z is at position 2 of
    // A1Z2.
    row("non-hex in mac", jsonFile({{"mac", R"("A1Z2")"}}), {R"(member "mac")", "offset 2", "'Z'"});
    row("odd chunk data",
        jsonFile({{"firmware", R"([{"data":"01","mac":"02"},{"data":"010","mac":"02"}])"}}),
        {R"(member "firmware"[1].data)", "odd"});
    row("non-hex in chunk data", jsonFile({{"firmware", R"([{"data":"0102x3","mac":"02"}])"}}),
        {R"(member "firmware"[0].data)", "offset 4", "'x'"});
    // The length is judged after the escapes are removed: AB and C leave three digits. With the
    // escapes still in place there would be seven characters.
    row("odd after joining escapes", jsonFile({{"mac", R"("AB\r\nC")"}}),
        {R"(member "mac")", "odd"});
    // This literal is not a raw one, so the file holds a real carriage return and line feed. Those
    // are not removed, unlike the written escapes, and the first of them is reported at position
    // 2.
    row("real line break not joined", jsonFile({{"mac", "\"AB\r\nCD\""}}),
        {R"(member "mac")", "offset 2", "carriage return"});
    // Byte strings have no prefix to drop, so the x of "0x" is a wrong digit at position 1.
    row("prefix in byte string", jsonFile({{"mac", R"("0xAB")"}}),
        {R"(member "mac")", "offset 1", "'x'"});

    // Number texts.
    row("number text too short", jsonFile({{"startpage", R"("0")"}}),
        {R"(member "startpage")", "\"0\"", "too short"});
    row("number text empty", jsonFile({{"size", R"("")"}}), {R"(member "size")", "too short"});
    row("number text without digits", jsonFile({{"manufacturercode", R"("0x")"}}),
        {R"(member "manufacturercode")", "no hexadecimal digits"});
    // The text "10" is used up by the two dropped characters. It fails as a number without digits,
    // not as one that is too short.
    row("two-digit number has no digits", jsonFile({{"size", "10"}}),
        {R"(member "size")", "no hexadecimal digits"});
    // The position includes the dropped prefix: in 12.5 the dot is at 2, directly behind it.
    row("fraction text is not hex", jsonFile({{"size", "12.5"}}),
        {R"(member "size")", "offset 2", "'.'"});
    // After the prefix a sign is an ordinary wrong character. The number -4096 passes in the
    // accepted rows because its minus sign falls into the dropped part.
    row("minus sign", jsonFile({{"startpage", R"("0x-10")"}}),
        {R"(member "startpage")", "offset 2", "'-'"});
    row("plus sign", jsonFile({{"startpage", R"("0x+10")"}}), {R"(member "startpage")", "'+'"});
    row("space", jsonFile({{"startpage", R"("0x 10")"}}), {R"(member "startpage")", "space"});
    row("trailing garbage", jsonFile({{"size", R"("0x10h")"}}),
        {R"(member "size")", "offset 4", "'h'"});
    // A 1 and sixteen zeros in hex is 2^64, the first value too large. It must be refused and not
    // wrap round to 0.
    row("does not fit 64 bits", jsonFile({{"size", R"("0x10000000000000000")"}}),
        {R"(member "size")", "64 bits"});
    row("bad device", jsonFile({{"devices", R"(["0x01", "0"])"}}),
        {R"(member "devices"[1])", "too short"});
    row("null device", jsonFile({{"devices", R"(["0x01", null])"}}),
        {R"(member "devices"[1])", "null"});

    // Document shape.
    row("top-level array", "[" + jsonFile() + "]", {"not a JSON object"});
    // Cutting the last character takes away the closing brace, so the document ends too early.
    row("invalid JSON", jsonFile().chopped(1), {"not valid JSON", "offset"});
    // An empty file is an error for the JSON reader, whereas the hex block reader returns an empty
    // list for it.
    row("empty file", QByteArray(), {"not valid JSON", "offset 0"});
    row("trailing comma", R"({"format": 1,})", {"not valid JSON"});
}

void TestFirmwareFile::jsonRejected()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, mentions);

    const QString message = errorOf([&] { readJsonFirmware(json); });
    QVERIFY2(!message.isNull(), "accepted a malformed file");
    for (const QString &m : mentions)
        QVERIFY2(message.contains(m), qPrintable(message));
}

// Syntax errors must point into the file as the user sees it: the removed
// escapes and multi-byte characters before the error count as they appear.
void TestFirmwareFile::jsonSyntaxErrorOffsetIsFileOffset_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("decorated");
    QTest::addColumn<int>("shift");

    // \r\n takes up four characters in the file, so the same error lies four places further on. An
    // offset into the cleaned text would show no shift.
    QTest::newRow("escapes before the error")
        << QByteArray(R"({"mac": "AABB" x})") << QByteArray(R"({"mac": "AA\r\nBB" x})") << 4;
    QTest::newRow("escapes right before the error")
        << QByteArray(R"({"mac": x})") << QByteArray(R"({"mac": \r\nx})") << 4;
    // Escapes behind the error must not be counted, so the two offsets are equal.
    QTest::newRow("escapes after the error")
        << QByteArray(R"({"mac": "AABB" x, "a": "CC"})")
        << QByteArray(R"({"mac": "AABB" x, "a": "C\r\nC"})") << 0;
    // The three letters are replaced by three characters of 2, 3 and 4 bytes. A shift of 0 means
    // that the offset counts characters: bytes would add 6, and UTF-16 units 1 for the emoji.
    QTest::newRow("multi-byte characters before the error")
        << QByteArray("{\"c\": \"abc\" x}")
        << QByteArray("{\"c\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" x}") << 0;
    // Two escapes of two characters each give the shift of 4, while the wide characters add none.
    QTest::newRow("both") << QByteArray(R"({"c": "abc", "m": "AB" x})")
                          << QByteArray("{\"c\": \"\xC3\xA9\\r\xE2\x82\xAC\\nc\", \"m\": \"AB\" x}")
                          << 4;
}

void TestFirmwareFile::jsonSyntaxErrorOffsetIsFileOffset()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, decorated);
    QFETCH(int, shift);

    // The test compares two messages instead of expecting a fixed number, so it does not depend on
    // which place the parser names for the plain error.
    const QString plainError = errorOf([&] { readJsonFirmware(plain); });
    const QString decoratedError = errorOf([&] { readJsonFirmware(decorated); });
    const qsizetype plainOffset = reportedOffset(plainError);
    // This rules out -1, the answer when no offset was found. Two messages without an offset would
    // otherwise agree in the rows with shift 0.
    QVERIFY2(plainOffset > 0, qPrintable(plainError));
    QCOMPARE(reportedOffset(decoratedError), plainOffset + shift);
}

void TestFirmwareFile::invalidUtf8Rejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("byteOffset");

    QTest::newRow("lone continuation") << QByteArray("0001\x80") << qsizetype(4);
    QTest::newRow("0xFF") << QByteArray("00\xFF") << qsizetype(2);
    // C0 AF spells the slash in two bytes where one is enough. UTF-8 permits the shortest form
    // alone, and the same goes for the three bytes in the next row.
    QTest::newRow("overlong slash") << QByteArray("0001\xC0\xAF") << qsizetype(4);
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << qsizetype(0);
    // ED A0 80 would be U+D800, half of a surrogate pair, which has no place in UTF-8. F4 90 80 80
    // in the next row would be U+110000, one past the last code point.
    QTest::newRow("surrogate") << QByteArray("0001\xED\xA0\x80") << qsizetype(4);
    QTest::newRow("past U+10FFFF") << QByteArray("0\xF4\x90\x80\x80") << qsizetype(1);
    // The offset is that of the first byte of the unfinished sequence, not of the end of the file.
    QTest::newRow("cut at end") << QByteArray("0001\xE2\x82") << qsizetype(4);
    // The two valid characters take 2 and 3 bytes, so the lone C3 is at byte 5. Counted in
    // characters it would be at 2.
    QTest::newRow("after valid multi-byte")
        << QByteArray("\xC3\xA9\xE2\x82\xAC\xC3") << qsizetype(5);
    QTest::newRow("bad continuation") << QByteArray("\xE2\x28\xA1") << qsizetype(0);
}

// Checked for the whole file before either reader looks at the content, so a
// JSON file and a hex block file report the same byte.
void TestFirmwareFile::invalidUtf8Rejected()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, byteOffset);

    // Text that cannot be decoded has no character positions, so this message counts bytes and
    // says so. startsWith also shows that nothing is put in front of it, since no file was opened.
    const QString expected = QStringLiteral("byte offset %1:").arg(byteOffset);
    for (const QString &name : {QStringLiteral("fw.hex"), QStringLiteral("fw.efw")}) {
        const QString message = errorOf([&] { readFirmwareBlocks(name, bytes); });
        QVERIFY2(message.startsWith(expected), qPrintable(name + QStringLiteral(": ") + message));
        QVERIFY2(message.contains(QStringLiteral("UTF-8")), qPrintable(message));
    }
}

void TestFirmwareFile::multiByteTextAccepted()
{
    // Characters of 2, 3 and 4 bytes, and U+FFFF at the end, which is a noncharacter but still
    // valid UTF-8. A check that is too strict would refuse the file.
    const QByteArray json =
        jsonFile({{"comment", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF\""},
                  {"firmware", R"([{"data":"01","mac":"02"}])"}});
    QCOMPARE(readJsonFirmware(json).chunks.size(), 1);
}

void TestFirmwareFile::readerChosenByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    const QByteArray json = jsonFile({{"firmware", R"([{"data":"01","mac":"02"}])"}});
    const QByteArray hex("0002ABCD");
    QTest::newRow("json as efw") << QStringLiteral("dir/a.efw") << json << true;
    // The name alone decides. The reader does not look at the content and try the other format, so
    // this JSON text is read as hex and fails, and the hex text named a.efw fails as JSON.
    QTest::newRow("json as EFW") << QStringLiteral("dir/a.EFW") << json << false;
    QTest::newRow("json as .efw") << QStringLiteral("dir/.efw") << json << false;
    QTest::newRow("hex as efw") << QStringLiteral("a.efw") << hex << false;
    QTest::newRow("hex as bin") << QStringLiteral("a.bin") << hex << true;
    QTest::newRow("hex without extension") << QStringLiteral("firmware") << hex << true;
}

void TestFirmwareFile::readerChosenByName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);

    const QString message = errorOf([&] { readFirmwareBlocks(name, bytes); });
    // A null message means that nothing was thrown, so it has to be null exactly when the row says
    // accepted.
    QVERIFY2(message.isNull() == accepted, qPrintable(message));
}

void TestFirmwareFile::loadFromDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArrayList>("blocks");

    QTest::newRow("hex block file")
        << QStringLiteral("image.hex") << QByteArray("0002ABCD0001FF")
        << QByteArrayList{QByteArray::fromHex("ABCD"), QByteArray::fromHex("FF")};
    QTest::newRow("json file") << QStringLiteral("image.efw")
                               << jsonFile({{"firmware", R"([{"data":"0102","mac":"AABB"}])"}})
                               << QByteArrayList{QByteArray::fromHex("0102AABB")};
    QTest::newRow("empty file") << QStringLiteral("empty") << QByteArray() << QByteArrayList{};
    // A hex block file is read in pieces of 64 KiB; blocks end and start
    // anywhere in them.
    const QByteArrayList large{repeatedPattern(0xFFFF, 1), repeatedPattern(3, 2),
                               repeatedPattern(0x8001, 3), repeatedPattern(0, 4),
                               repeatedPattern(0x7FFF, 5)};
    // The first block takes 4 + 2 * 65535 = 131074 characters, two more than two pieces of 65536.
    // Its last two digits thus come from the third piece, and the next length field starts at an
    // odd place within it.
    QByteArray largeText;
    for (const QByteArray &block : large)
        largeText += hexBlock(block);
    QTest::newRow("blocks across read pieces") << QStringLiteral("large.orvu") << largeText
                                               << large;
    // The literal is split because a hex escape takes in all hex digits that follow. Unsplit, the
    // f of "fung" would be read as part of \xBC.
    QTest::newRow("non-ASCII path") << QString::fromUtf8("pr\xC3\xBC"
                                                         "fung.efw")
                                    << jsonFile() << QByteArrayList{};
}

void TestFirmwareFile::loadFromDisk()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, blocks);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    // Closing flushes the buffered content, so the loader opens a complete file.
    file.close();

    QCOMPARE(loadFirmwareFile(path), blocks);
}

void TestFirmwareFile::loadErrorNamesPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("missing file") << QStringLiteral("missing.efw") << QByteArray() << false
                                  << QStringLiteral("cannot open");
    // The name ends in .efw but belongs to a folder. The test function recognises it by the start
    // "subdir" and creates it there, so that part of the name must stay.
    QTest::newRow("directory") << QStringLiteral("subdir.efw") << QByteArray() << false
                               << QStringLiteral("cannot open");
    QTest::newRow("bad hex content")
        << QStringLiteral("image.hex") << QByteArray("0001F") << true << QStringLiteral("offset 5");
    const QByteArray first = hexBlock(repeatedPattern(0xFFFF, 1));
    // The first block fills more than one read piece, and the wrong digit is 4 + 2 characters
    // behind it. The offset must count from the start of the file, not of the piece being read.
    QTest::newRow("bad digit past the first read piece")
        << QStringLiteral("image.hex") << first + "0002ABxD" << true
        << QStringLiteral("offset %1").arg(first.size() + 6);
    // Two of four length digits are present when the text ends, again beyond the first piece. The
    // end of the whole file is the place reported.
    QTest::newRow("text ends past the first read piece")
        << QStringLiteral("image.hex") << first + "00" << true
        << QStringLiteral("offset %1").arg(first.size() + 2);
    QTest::newRow("bad json content")
        << QStringLiteral("image.efw") << jsonFile({{"mac", R"("0")"}}) << true
        << QStringLiteral("member \"mac\"");
}

void TestFirmwareFile::loadErrorNamesPath()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, mentions);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // With create false, and a name that does not start with "subdir", nothing is made, so the
    // path really is missing.
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    } else if (name.startsWith(u"subdir")) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    }

    const QString message = errorOf([&] { loadFirmwareFile(path); });
    // Whatever goes wrong, the message names the full path in quotation marks, even for faults
    // that the readers find in the content without knowing the path.
    QVERIFY2(message.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(message));
    QVERIFY2(message.contains(mentions), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
