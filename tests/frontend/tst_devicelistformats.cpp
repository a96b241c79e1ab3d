// The device list as files: the CSV and JSON forms that scan --csv/--json
// print and the window exports, the file dialog's choice turned into a name
// and a format, and the write that leaves nothing half done.
#include "devicelistformats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest stores table columns through the meta-type system, so both enums are declared to it for
// addColumn and QFETCH. The macro has to stand at global scope, hence ahead of the anonymous
// namespace.
Q_DECLARE_METATYPE(DeviceListFormat)
Q_DECLARE_METATYPE(WriteFailure::Reason)

namespace {

// The eighteen column names in the order the rows must follow. There is no line break at the end:
// csvRows compares this with a line already split off, and adds the '\n' itself for the empty
// list.
const QString kHeader =
    u"serialNumber,deviceType,version,identifyFrom,networkInterface,reachableByBroadcast,"
    "reachableByMulticast,sameSubnet,protocolVersion,services,ipAddress,subnetMask,"
    "defaultGateway,preferredDNS,alternativeDNS,keyStored,ipConflict,ipConflictWith"_s;

// The parse result is dereferenced unchecked, so pass only well-formed literals; a mistyped
// address is undefined behaviour here rather than a failed test.
Ipv4Address address(const char *text)
{
    return *Ipv4Address::fromString(QString::fromLatin1(text));
}

// A hub with everything filled in, and a tile known only by its answer,
// reporting the hub's address as its own.
DeviceList fleet()
{
    // Each call builds new devices behind shared pointers. A test may therefore alter its own list
    // while another call to fleet(), as in writesTheForms, still gives the values below.
    auto hub = std::make_shared<UdpDevice>();
    hub->serialNumber = u"HUB3-000101"_s;
    hub->deviceType = u"Orvu-Hub3"_s;
    hub->version = u"3.1.4"_s;
    hub->identifyFrom = address("198.18.0.11");
    hub->networkInterface = NetworkInterfaceInfo{u"lab0"_s, 2, address("198.18.0.1")};
    hub->reachableByBroadcast = true;
    hub->sameSubnet = true;
    hub->protocolVersion = 4;
    // The pairs come out in one CSV cell as "1:80 2:443". The space between them keeps the cell
    // free of commas, so it needs no quotes.
    hub->services = {{1, 80}, {2, 443}};
    hub->networkAddress =
        NetworkAddress{address("198.18.0.11"), address("198.18.0.1"), address("255.255.0.0"),
                       address("198.18.0.2"), address("0.0.0.0")};
    hub->keyStored = true;

    auto tile = std::make_shared<UdpDevice>();
    tile->serialNumber = u"TILE-000202"_s;
    // Both a leading '=' and inner quotes, so a single cell has to pass through the formula guard
    // and the doubling of quotes.
    tile->deviceType = u"=HYPERLINK(\"x\")"_s;
    tile->version = u"1.0, beta"_s;
    tile->identifyFrom = address("198.18.0.21");
    // Interface, services and network address stay unset. They must come out as empty cells in the
    // CSV, and the interface as null in the JSON.
    tile->protocolVersion = 3;
    return {hub, tile};
}

} // namespace

// Qt Test runs a slot once for each row of the table filled by the slot of the same name ending in
// _data, and once if there is no such slot. The class has no members; each test builds its own
// fleet or folder.
class TestDeviceListFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvCells_data();
    void csvCells();
    void csvRows();
    void csvReadBySemicolonsRunsNoFormula();
    void jsonCarriesConflicts();
    void targetFromTheDialog_data();
    void targetFromTheDialog();
    void writesTheForms_data();
    void writesTheForms();
    void refusedWrites_data();
    void refusedWrites();
};

// Pairs a raw text with the exact cell expected. Two steps show in the rows: an apostrophe goes
// before a character that would start a formula, then the text is quoted if it holds a separator,
// a quote or a line break.
void TestDeviceListFormats::csvCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain") << u"Orvu-Hub3"_s << u"Orvu-Hub3"_s;
    QTest::newRow("empty") << QString() << QString();
    // A spreadsheet would run these as formulas.
    QTest::newRow("equals") << u"=1+2"_s << u"'=1+2"_s;
    // Harmless numbers are guarded as well: the first character alone decides, not whether the
    // rest would work as a formula.
    QTest::newRow("plus") << u"+49"_s << u"'+49"_s;
    QTest::newRow("minus") << u"-2"_s << u"'-2"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
    // A carriage return needs both treatments, being a possible formula start and a line break.
    // The tab in the row above gets the apostrophe but no quotes.
    QTest::newRow("carriage return") << u"\r=1"_s << u"\"'\r=1\""_s;
    QTest::newRow("inside is harmless") << u"a=b-c"_s << u"a=b-c"_s;
    QTest::newRow("comma") << u"1.0, beta"_s << u"\"1.0, beta\""_s;
    QTest::newRow("quote") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
    QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s;
    // Shows the order of the steps: =A1,"x" first becomes '=A1,"x" and is then wrapped with its
    // quotes doubled, so the apostrophe ends up inside the outer quotes.
    QTest::newRow("guarded and quoted") << u"=A1,\"x\""_s << u"\"'=A1,\"\"x\"\"\""_s;
    // A spreadsheet that separates by ';' starts a cell after each one.
    QTest::newRow("semicolon") << u"1.0;beta"_s << u"\"1.0;beta\""_s;
    QTest::newRow("formula after a semicolon")
        << u"INJ;=HYPERLINK(1)"_s << u"\"INJ;'=HYPERLINK(1)\""_s;
    // The text after the semicolon starts with a quote, which doubling turns into "" followed by
    // =1. A reader splitting at ';' could take that as an empty quoted text running on into a
    // formula, so the apostrophe goes before the quotes.
    QTest::newRow("quote after a semicolon") << u"a;\"=1\""_s << u"\"a;'\"\"=1\"\"\""_s;
    // A leading quote with no formula character behind it gets no apostrophe, only the doubling
    // and the outer quotes.
    QTest::newRow("quote at the start") << u"\"x\""_s << u"\"\"\"x\"\"\""_s;
}

void TestDeviceListFormats::csvCells()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(csvCell(text), cell);
}

void TestDeviceListFormats::csvRows()
{
    // Splitting at '\n' gives whole rows only because no text in fleet() holds a line break. The
    // last row ends with one too, which accounts for the empty string closing the expected list.
    const QStringList lines = devicesCsv(fleet()).split(u'\n');
    QCOMPARE(
        lines,
        (QStringList{kHeader,
                     u"HUB3-000101,Orvu-Hub3,3.1.4,198.18.0.11,lab0,true,false,true,4,1:80 2:443,"
                     "198.18.0.11,255.255.0.0,198.18.0.1,198.18.0.2,0.0.0.0,true,false,"_s,
                     u"TILE-000202,\"'=HYPERLINK(\"\"x\"\")\",\"1.0, beta\",198.18.0.21,,"
                     "false,false,false,3,,,,,,,false,false,"_s,
                     QString()}));
    // An empty list still gives the header line, so a reader finds the columns even with no
    // devices.
    QCOMPARE(devicesCsv({}), kHeader + u'\n');

    // The tile now reports the hub's address: both rows say so, as the
    // table's FLAGS and the JSON do.
    DeviceList devices = fleet();
    devices[1]->networkAddress = devices[0]->networkAddress;
    const QStringList conflicting = devicesCsv(devices).split(u'\n');
    // Index 0 is the header, so 1 is the hub. The tail reads keyStored, ipConflict,
    // ipConflictWith: the hub has a stored key and names the tile, while the tile below has none
    // and names the hub.
    QVERIFY2(conflicting[1].endsWith(u",true,true,TILE-000202"_s), qPrintable(conflicting[1]));
    QVERIFY2(conflicting[2].endsWith(u",false,true,HUB3-000101"_s), qPrintable(conflicting[2]));
}

// A spreadsheet set to ';' reads the comma-separated file line by line,
// splits at every ';' and honours a quote only at a piece's start. No piece
// may begin with a formula, quoted or not.
void TestDeviceListFormats::csvReadBySemicolonsRunsNoFormula()
{
    DeviceList devices = fleet();
    // The written cell is "INJ;'=HYPERLINK(1)", which a split at ';' cuts into "INJ and
    // '=HYPERLINK(1)". The second piece begins with the apostrophe and so passes.
    devices[0]->serialNumber = u"INJ;=HYPERLINK(1)"_s;
    // The semicolon at the end makes the next piece start with the cell's closing quote, as in
    // ",3.1.4, and what follows that quote must not look like a formula either.
    devices[0]->deviceType = u"a;=1+1;"_s;
    devices[1]->version = u"x;\"=2\";@3;-4;+5"_s;
    // Strips at most two leading quotes and then looks at the first character. An apostrophe there
    // means the guard has worked, and an empty piece counts as no formula.
    const auto formula = [](QStringView piece) {
        // A quoted piece, or an empty quoted text run on into what follows.
        for (int quotes = 0; quotes < 2 && piece.startsWith(u'"'); ++quotes)
            piece = piece.sliced(1);
        return !piece.isEmpty()
               && QStringView(u"=+-@\t\r").contains(piece.front());
    };
    const QString csv = devicesCsv(devices);
    for (const QString &line : csv.split(u'\n')) {
        for (const QString &piece : line.split(u';'))
            QVERIFY2(!formula(piece), qPrintable(u"a formula in: "_s + line));
    }
    // Read by commas, the cells still hold the texts, guarded.
    QVERIFY(csv.contains(u"\"INJ;'=HYPERLINK(1)\",\"a;'=1+1;\",3.1.4,"_s));
}

void TestDeviceListFormats::jsonCarriesConflicts()
{
    DeviceList devices = fleet();
    // The tile now reports the hub's address.
    devices[1]->networkAddress = devices[0]->networkAddress;
    // The conflict is worked out from the list passed in, not stored in a device: assigning the
    // address above is enough for both entries to report it.
    const QJsonArray array = devicesJson(devices);
    QCOMPARE(array.size(), 2);
    const QJsonObject hub = array[0].toObject();
    QCOMPARE(hub[u"serialNumber"_s].toString(), u"HUB3-000101"_s);
    QCOMPARE(hub[u"networkAddress"_s][u"subnetMask"_s].toString(), u"255.255.0.0"_s);
    QCOMPARE(hub[u"services"_s].toArray().size(), 2);
    QCOMPARE(hub[u"ipConflict"_s].toBool(), true);
    QCOMPARE(hub[u"ipConflictWith"_s].toArray(), QJsonArray{u"TILE-000202"_s});
    const QJsonObject tile = array[1].toObject();
    // JSON carries the text as the device gave it. The apostrophe belongs to the CSV form alone,
    // so a program reading the JSON has nothing to strip.
    QCOMPARE(tile[u"deviceType"_s].toString(), u"=HYPERLINK(\"x\")"_s);
    // Comparing with Null also proves that the key is present, since looking up an absent key
    // gives Undefined, which is a different value.
    QCOMPARE(tile[u"networkInterface"_s], QJsonValue(QJsonValue::Null));
    QCOMPARE(tile[u"ipConflictWith"_s].toArray(), QJsonArray{u"HUB3-000101"_s});

    // Only the tile is changed, yet the hub's conflict has to go as well, because no other device
    // reports its address any longer.
    devices[1]->networkAddress.reset();
    QCOMPARE(devicesJson(devices)[1][u"networkAddress"_s], QJsonValue(QJsonValue::Null));
    QCOMPARE(devicesJson(devices)[0][u"ipConflict"_s].toBool(), false);
}

void TestDeviceListFormats::targetFromTheDialog_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("path");
    QTest::addColumn<DeviceListFormat>("format");

    const QString csv = u"CSV files (*.csv)"_s;
    // One label is German, so the choice cannot depend on the English wording of the filter.
    const QString json = u"JSON-Dateien (*.json)"_s;
    QTest::newRow("csv, no extension")
        << u"/d/list"_s << csv << u"/d/list.csv"_s << DeviceListFormat::csv;
    QTest::newRow("json, no extension")
        << u"/d/list"_s << json << u"/d/list.json"_s << DeviceListFormat::json;
    QTest::newRow("json, extension given")
        << u"/d/list.json"_s << json << u"/d/list.json"_s << DeviceListFormat::json;
    // Another extension: the filter decides; a name the user gave is kept.
    QTest::newRow("csv filter, other extension")
        << u"/d/list.txt"_s << csv << u"/d/list.txt"_s << DeviceListFormat::csv;
    QTest::newRow("json filter, other extension")
        << u"/d/list.txt"_s << json << u"/d/list.txt"_s << DeviceListFormat::json;
    // One of the two extensions wins over the filter: list.json holds JSON.
    QTest::newRow("csv filter, .json name")
        << u"/d/list.json"_s << csv << u"/d/list.json"_s << DeviceListFormat::json;
    // The extension is recognised whatever its case, and the path keeps the capitals the user
    // typed.
    QTest::newRow("json filter, .CSV name")
        << u"/d/list.CSV"_s << json << u"/d/list.CSV"_s << DeviceListFormat::csv;
    // A dot with nothing after it counts as no extension, and it is not doubled: the result is
    // list.json, not list..json.
    QTest::newRow("trailing dot") << u"/d/list."_s << json << u"/d/list.json"_s
                                  << DeviceListFormat::json;
    // The dot in v1.2 belongs to the folder. Searching the whole path for the last dot would take
    // "2/list" for an extension and add none.
    QTest::newRow("dotted folder")
        << u"/d/v1.2/list"_s << csv << u"/d/v1.2/list.csv"_s << DeviceListFormat::csv;
    // With neither an extension nor a filter to go by, CSV is the fallback.
    QTest::newRow("no filter") << u"/d/list"_s << QString() << u"/d/list.csv"_s
                               << DeviceListFormat::csv;
}

void TestDeviceListFormats::targetFromTheDialog()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, path);
    QFETCH(DeviceListFormat, format);

    const DeviceListTarget target = deviceListTarget(chosen, filter);
    QCOMPARE(target.path, path);
    QCOMPARE(target.format, format);
}

void TestDeviceListFormats::writesTheForms_data()
{
    QTest::addColumn<DeviceListFormat>("format");
    QTest::newRow("csv") << DeviceListFormat::csv;
    QTest::newRow("json") << DeviceListFormat::json;
}

void TestDeviceListFormats::writesTheForms()
{
    QFETCH(DeviceListFormat, format);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The name has no extension on purpose: the format alone decides the content, and the write
    // must not add anything to the path. The listing at the end expects exactly "devices".
    const DeviceListTarget target{folder.filePath(u"devices"_s), format};
    // Over an older, longer file: nothing of it may remain.
    QFile old(target.path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Far longer than what the fleet produces, so a write that did not truncate or replace the
    // file would leave a tail of x behind.
    old.write(QByteArray(100000, 'x'));
    old.close();

    const auto failure = writeDeviceList(target, fleet());
    // An empty result means success, so systemText may be read only when there is a failure.
    QVERIFY2(!failure, failure ? qPrintable(failure->systemText) : "");
    QFile file(target.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    if (format == DeviceListFormat::csv) {
        // The bytes must equal the UTF-8 text exactly, with nothing put before or after it.
        QCOMPARE(written, devicesCsv(fleet()).toUtf8());
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(written, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // Compared as parsed values, so indentation and line breaks in the file are free to
        // change.
        QCOMPARE(document.array(), devicesJson(fleet()));
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"devices"_s});
}

void TestDeviceListFormats::refusedWrites_data()
{
    QTest::addColumn<QString>("place");   // under a fresh folder
    QTest::addColumn<WriteFailure::Reason>("reason");
    QTest::addColumn<QString>("named");   // what the reason names, under the folder

    QTest::newRow("folder missing")
        << u"missing/devices.csv"_s << WriteFailure::Reason::folderMissing << u"missing"_s;
    // Of several absent folders the topmost is named, as that is the first one the user would have
    // to create.
    QTest::newRow("two folders missing: the first is named")
        << u"missing/deeper/devices.csv"_s << WriteFailure::Reason::folderMissing << u"missing"_s;
    QTest::newRow("a folder by that name")
        << u"taken"_s << WriteFailure::Reason::isAFolder << u"taken"_s;
    QTest::newRow("under a file") << u"file/devices.csv"_s << WriteFailure::Reason::notAFolder
                                  << u"file"_s;
    // "deeper" does not exist either, but the cause lies above it: a plain file cannot hold
    // folders, so the reason is notAFolder and the file is named.
    QTest::newRow("further under a file")
        << u"file/deeper/devices.csv"_s << WriteFailure::Reason::notAFolder << u"file"_s;
}

void TestDeviceListFormats::refusedWrites()
{
    QFETCH(QString, place);
    QFETCH(WriteFailure::Reason, reason);
    QFETCH(QString, named);

    // Made so that not even root can write there.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(u"taken"_s));
    QFile file(folder.filePath(u"file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Taken once the folder and the file are in place, so the comparison at the end shows just
    // what the refused write did. "missing" must not have been created on the way.
    const QStringList before =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const auto failure = writeDeviceList({folder.filePath(place), DeviceListFormat::csv}, fleet());
    QVERIFY(failure.has_value());
    QCOMPARE(failure->reason, reason);
    // The place is an absolute path, built here from the same temporary folder.
    QCOMPARE(failure->place, QFileInfo(folder.filePath(named)).absoluteFilePath());
    QVERIFY2(!failure->systemText.isEmpty(), "the system's own words are kept");
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(folder.filePath(u"taken"_s)).isEmpty());
}

// Runs the slots under a QCoreApplication, without a GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDeviceListFormats)
#include "tst_devicelistformats.moc"
