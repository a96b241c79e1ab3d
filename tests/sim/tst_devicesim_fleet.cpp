// Fleet files: what a good one expands to, and that a bad one is refused
// with a message naming the file, the device and the field. Needs no lab.
#include "deviceconfigurationparameter.h"
#include "fleet.h"
#include "securitykey.h"
#include "simdevice.h"
#include "udpdevice.h"
#include "udpresponse.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A valid one-device fleet; rows patch it to break one thing.
constexpr char kGood[] = R"({
  "segment": 1,
  "devices": [
    {"deviceType": "Orvu-Hub3", "serialNumber": "GW-1", "address": "198.18.0.10",
     "key": {"text": "k"}, "protect": ["setConfig"],
     "parameters": [{"name": "Label", "id": 1, "type": "string", "maxLength": 4, "value": "ab"}],
     "faults": {}, "bootloader": {}, "networkAddress": {}, "configuration": {}}
  ]
})";

// Swaps the first occurrence of a fragment in kGood. A fragment that is not there aborts the run,
// since the row would otherwise test the valid fleet unchanged. Further replace() calls chained to
// the result are QByteArray's own: they change every occurrence and do not complain when there is
// none.
QByteArray patched(const char *from, const char *to)
{
    QByteArray json(kGood);
    const qsizetype at = json.indexOf(from);
    if (at < 0)
        qFatal("test fleet lacks %s", from);
    return json.replace(at, qsizetype(qstrlen(from)), to);
}

// The name given here is the one the messages must begin with, which refusesMalformedFleet()
// checks.
Fleet parse(const QByteArray &json)
{
    return parseFleet(json, u"bad.json"_s, QStringLiteral(KELVARION_TEST_DATA));
}

} // namespace

// Most tests parse JSON or drive a simulated device inside this process; simulatorRefusesAtStart()
// is the one that launches the simulator program.
class TestDevicesimFleet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesMalformedFleet_data();
    void refusesMalformedFleet();
    void simulatorRefusesAtStart();
    void sampleFleetsLoad_data();
    void sampleFleetsLoad();
    void generatorExpands();
    void unsaidFieldsTakeTheirDefaults();
    void hostileTextReachesTheClient();
};

// Each row breaks one rule and says what the message must hold. An empty device or field means
// that part is not checked, as for errors that concern the whole fleet. The problem is a fragment
// of the message, so a row can pick out the telling words, such as a range's limits.
void TestDevicesimFleet::refusesMalformedFleet_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("problem");
    const QString gw = u"device \"GW-1\" (devices[0])"_s;

    QTest::newRow("not JSON") << QByteArray("{\"segment\": 1,") << QString() << QString()
                              << u"not valid JSON"_s;
    QTest::newRow("top level array")
        << QByteArray("[]") << QString() << QString() << u"top level must be an object"_s;
    QTest::newRow("segment 4") << patched("\"segment\": 1", "\"segment\": 4") << QString()
                               << u"segment"_s << u"must be 1, 2, 3 or \"loopback\""_s;
    // Segment 2 leaves its top to the router's link and segment 3.
    QTest::newRow("segment 2 above the router's link")
        << patched("\"segment\": 1", "\"segment\": 2").replace("198.18.0.10", "198.19.130.10")
        << QString() << u"address"_s << u"198.19.0.2 to 198.19.125.255"_s;
    QTest::newRow("segment 3 outside its /17")
        << patched("\"segment\": 1", "\"segment\": 3").replace("198.18.0.10", "198.19.127.10")
        << QString() << u"address"_s << u"198.19.128.2 to 198.19.255.254"_s;
    QTest::newRow("no devices") << QByteArray(R"({"segment": 1, "devices": []})") << QString()
                                << u"devices"_s << u"at least one device"_s;
    // Unknown fields are errors rather than ignored, so a misspelt one cannot silently leave a
    // default in force. The "silnet" row checks the same for a nested object.
    QTest::newRow("unknown fleet field") << patched("\"segment\": 1", "\"segment\": 1, \"seg\": 2")
                                         << QString() << u"seg"_s << u"not a known field"_s;
    // Without a serial number the message can name the device only by its place, so the expected
    // text is "device devices[0]" with no quotes or brackets.
    QTest::newRow("serial missing")
        << patched("\"serialNumber\": \"GW-1\",", "") << u"device devices[0]"_s << u"serialNumber"_s
        << u"is required"_s;
    // Requests use "*" as the serial number that addresses any device, as
    // hostileTextReachesTheClient() does, so no device may carry it in its own.
    QTest::newRow("serial says any device")
        << patched("\"GW-1\"", "\"GW-*\"") << u"device \"GW-*\" (devices[0])"_s << u"serialNumber"_s
        << u"must not contain \"*\""_s;
    // A type or a version may carry control characters; a serial number,
    // which traces and messages name the device by, may not, and nothing
    // takes a character that one byte cannot carry.
    QTest::newRow("serial with a line break")
        << patched("\"GW-1\"", "\"GW\\n1\"") << QString() << u"serialNumber"_s
        << u"printable ASCII"_s;
    QTest::newRow("type with a terminator")
        << patched("\"Orvu-Hub3\"", "\"Orvu\\u0000Hub3\"") << gw << u"deviceType"_s
        << u"U+0001 to U+00FF"_s;
    // U+20AC lies above U+00FF, the highest character accepted. kGood has no version, so the patch
    // adds the field after the serial number.
    QTest::newRow("version past one byte")
        << patched("\"GW-1\",", "\"GW-1\", \"version\": \"1.\\u20ac\",") << gw << u"version"_s
        << u"U+0001 to U+00FF"_s;
    QTest::newRow("address outside the lab")
        << patched("198.18.0.10", "10.0.0.5") << gw << u"address"_s
        << u"not a device address of segment 1"_s;
    QTest::newRow("address on the other segment")
        << patched("198.18.0.10", "198.19.0.10") << gw << u"address"_s << u"segment 1"_s;
    QTest::newRow("address of the lab itself")
        << patched("198.18.0.10", "198.18.0.1") << gw << u"address"_s << u"segment 1"_s;
    QTest::newRow("address not IPv4")
        << patched("198.18.0.10", "198.18.0") << gw << u"address"_s << u"not an IPv4 address"_s;
    QTest::newRow("reported gateway outside")
        << patched("\"networkAddress\": {}",
                   "\"networkAddress\": {\"defaultGateway\": \"192.168.1.1\"}")
        << gw << u"networkAddress.defaultGateway"_s << u"outside 198.18.0.0/15"_s;
    QTest::newRow("configured address outside")
        << patched("\"configuration\": {}", "\"configuration\": {\"ipAddress\": \"8.8.8.8\"}") << gw
        << u"configuration.ipAddress"_s << u"outside 198.18.0.0/15"_s;
    QTest::newRow("mask with a hole")
        << patched("\"networkAddress\": {}",
                   "\"networkAddress\": {\"subnetMask\": \"255.0.255.0\"}")
        << gw << u"networkAddress.subnetMask"_s << u"not a subnet mask"_s;
    QTest::newRow("flag not a boolean")
        << patched("\"configuration\": {}", "\"configuration\": {\"dhcp\": 1}") << gw
        << u"configuration.dhcp"_s << u"true or false"_s;
    // Seven digits leave half a byte over. refusesMalformedFleet() also looks for this value in
    // the message, because a refused key must not be printed.
    QTest::newRow("hex key of odd length") << patched("{\"text\": \"k\"}", "{\"hex\": \"abcdef0\"}")
                                           << gw << u"key.hex"_s << u"hexadecimal digits"_s;
    QTest::newRow("key as text and hex")
        << patched("{\"text\": \"k\"}", "{\"text\": \"k\", \"hex\": \"00\"}") << gw << u"key"_s
        << u"exactly one of"_s;
    // Removes the key but leaves "protect" in place: a protected opcode needs a key to protect it
    // with.
    QTest::newRow("protection without key") << patched("\"key\": {\"text\": \"k\"},", "") << gw
                                            << u"key"_s << u"required when \"protect\""_s;
    QTest::newRow("identify protected") << patched("[\"setConfig\"]", "[\"identify\"]") << gw
                                        << u"protect[0]"_s << u"cannot be protected"_s;
    // The index in the field name is that of the bad entry: setConfig at 0 is fine, so the message
    // must point to protect[1].
    QTest::newRow("unknown opcode") << patched("[\"setConfig\"]", "[\"setConfig\", \"format\"]")
                                    << gw << u"protect[1]"_s << u"not an opcode name"_s;
    QTest::newRow("misspelt fault") << patched("\"faults\": {}", "\"faults\": {\"silnet\": true}")
                                    << gw << u"faults.silnet"_s << u"not a known field"_s;
    QTest::newRow("drop every 0th") << patched("\"faults\": {}", "\"faults\": {\"dropEvery\": 0}")
                                    << gw << u"faults.dropEvery"_s << u"from 1 to"_s;
    QTest::newRow("unknown malformation")
        << patched("\"faults\": {}", "\"faults\": {\"malformed\": \"garbled\"}") << gw
        << u"faults.malformed"_s << u"must be one of"_s;
    QTest::newRow("fractional delay") << patched("\"faults\": {}", "\"faults\": {\"delayMs\": 1.5}")
                                      << gw << u"faults.delayMs"_s << u"whole number"_s;
    QTest::newRow("unknown data type") << patched("\"type\": \"string\"", "\"type\": \"float\"")
                                       << gw << u"parameters[0].type"_s << u"not a data type"_s;
    // Five characters against the maxLength of 4 that kGood sets.
    QTest::newRow("text longer than its maximum")
        << patched("\"value\": \"ab\"", "\"value\": \"abcde\"") << gw << u"parameters[0].value"_s
        << u"longer than maxLength"_s;
    // 256 is the first value past the top of the range. The patch drops maxLength together with
    // the string type.
    QTest::newRow("uInt8 out of range")
        << patched("\"type\": \"string\", \"maxLength\": 4, \"value\": \"ab\"",
                   "\"type\": \"uint8\", \"value\": 256")
        << gw << u"parameters[0].value"_s << u"from 0 to 255"_s;
    // When something appears twice, the later entry is at fault and the message names the earlier
    // one. The two rows below check this for devices, each repeating only the serial number or
    // only the address.
    QTest::newRow("parameter id twice")
        << patched("\"value\": \"ab\"}",
                   "\"value\": \"ab\"}, {\"name\": \"B\", \"id\": 1, \"type\": \"bool\"}")
        << gw << u"parameters[1].id"_s << u"already used by parameters[0]"_s;
    QTest::newRow("serial twice")
        << patched("\"configuration\": {}}",
                   "\"configuration\": {}}, {\"deviceType\": \"T\", "
                   "\"serialNumber\": \"GW-1\", \"address\": \"198.18.0.11\"}")
        << u"device \"GW-1\" (devices[1])"_s << u"serialNumber"_s
        << u"already used by devices[0]"_s;
    QTest::newRow("address twice")
        << patched("\"configuration\": {}}",
                   "\"configuration\": {}}, {\"deviceType\": \"T\", "
                   "\"serialNumber\": \"GW-2\", \"address\": \"198.18.0.10\"}")
        << u"device \"GW-2\" (devices[1])"_s << u"address"_s << u"already used by devices[0]"_s;
    // With a count of 2 and no {n}, both devices would get the serial number "GW".
    QTest::newRow("generator without number")
        << patched("\"serialNumber\": \"GW-1\"", "\"serialNumber\": \"GW\", \"count\": 2")
        << u"device \"GW\" (devices[0])"_s << u"serialNumber"_s << u"must contain {n}"_s;
    QTest::newRow("generator runs off the segment")
        << patched("\"serialNumber\": \"GW-1\", \"address\": \"198.18.0.10\"",
                   "\"serialNumber\": \"GW-{n}\", \"count\": 3, \"address\": \"198.18.255.253\"")
        << u"device \"GW-3\" (devices[0], number 3)"_s << u"address"_s << u"198.18.255.255"_s;
    QTest::newRow("firmware file missing")
        << patched("\"bootloader\": {}", "\"bootloader\": {\"firmwareFile\": \"none.orvu\"}") << gw
        << u"bootloader.firmwareFile"_s << u"none.orvu"_s;
    QTest::newRow("firmware file and block count")
        << patched("\"bootloader\": {}",
                   "\"bootloader\": {\"firmwareFile\": \"three-blocks.orvu\", \"blockCount\": 3}")
        << gw << u"bootloader.blockCount"_s << u"give only one"_s;
}

// Reaches the checks only through FleetError; a fleet that parses is a failure. The parts are
// searched for one by one, so a row need not spell out the full message, which has the form:
// bad.json: device "GW-1" (devices[0]): field "address": problem.
void TestDevicesimFleet::refusesMalformedFleet()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, device);
    QFETCH(QString, field);
    QFETCH(QString, problem);
    try {
        parse(json);
        QFAIL("the fleet was accepted");
    } catch (const FleetError &e) {
        const QString message = e.message();
        QVERIFY2(message.startsWith(u"bad.json: "_s), qPrintable(message));
        if (!device.isEmpty())
            QVERIFY2(message.contains(device + u": "_s), qPrintable(message));
        if (!field.isEmpty())
            QVERIFY2(message.contains(u"field \""_s + field + u"\": "_s), qPrintable(message));
        QVERIFY2(message.contains(problem), qPrintable(message));
        // Checked for all rows, though only the odd-length key row contains this text.
        QVERIFY2(!message.contains(u"abcdef0"_s), "a key reached the message");
    }
}

// The same refusal seen from outside: the program must end by itself with code 2, explain itself
// on standard error under the path it was given, and leave standard output empty.
void TestDevicesimFleet::simulatorRefusesAtStart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"broken.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(patched("\"faults\": {}", "\"faults\": {\"dropEvery\": -1}"));
    // Closing flushes the text to disk before the simulator opens the file.
    file.close();

    QProcess sim;
    sim.start(QStringLiteral(KELVARION_DEVICESIM), {u"--fleet"_s, path});
    QVERIFY(sim.waitForFinished(10'000));
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    const QString error = QString::fromUtf8(sim.readAllStandardError());
    QVERIFY2(error.contains(path + u": device \"GW-1\" (devices[0]): field \"faults.dropEvery\""_s),
             qPrintable(error));
    QVERIFY(sim.readAllStandardOutput().isEmpty());
}

// One row per file found, so a new sample fleet is covered without a change here.
void TestDevicesimFleet::sampleFleetsLoad_data()
{
    QTest::addColumn<QString>("path");
    const QDir samples(QStringLiteral(KELVARION_SIM_FLEETS));
    const QStringList files = samples.entryList({u"*.json"_s}, QDir::Files);
    for (const QString &name : files)
        QTest::newRow(qPrintable(name)) << samples.filePath(name);
}

void TestDevicesimFleet::sampleFleetsLoad()
{
    QFETCH(QString, path);
    // A missing or wrong folder gives a short list rather than an error; this minimum keeps such a
    // run from passing with few samples. It has to be lowered if samples are removed below four.
    QVERIFY(QDir(QStringLiteral(KELVARION_SIM_FLEETS)).entryList({u"*.json"_s}).size() >= 4);
    try {
        const Fleet fleet = loadFleet(path);
        QVERIFY(!fleet.devices.isEmpty());
        for (const DeviceModel &d : fleet.devices)
            QVERIFY(segmentContains(fleet.segment, d.address));
    } catch (const FleetError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

// One plain device and a generator of three make four. The plain one states its own deviceType,
// which wins over the default; the generated ones state none and take it.
void TestDevicesimFleet::generatorExpands()
{
    const Fleet fleet = parse(R"({
      "segment": 2,
      "defaults": {"deviceType": "Orvu-Tile", "configuration": {"dhcp": true}},
      "devices": [
        {"deviceType": "Orvu-Hub2", "serialNumber": "ONE", "address": "198.19.0.9"},
        {"count": 3, "firstNumber": 8, "numberWidth": 3, "serialNumber": "T-{n}",
         "address": "198.19.0.255", "configuration": {"dnsName": "tile{n}"}}
      ]
    })");
    QCOMPARE(fleet.segment, Segment::second);
    QCOMPARE(fleet.devices.size(), 4);
    QCOMPARE(fleet.devices[0].deviceType, u"Orvu-Hub2"_s);
    const QStringList serials = {u"T-008"_s, u"T-009"_s, u"T-010"_s};
    const QStringList addresses = {u"198.19.0.255"_s, u"198.19.1.0"_s, u"198.19.1.1"_s};
    for (int i = 0; i < 3; ++i) {
        // Skips the plain device, which keeps its place ahead of the generated ones.
        const DeviceModel &d = fleet.devices[i + 1];
        QCOMPARE(d.deviceType, u"Orvu-Tile"_s);
        QCOMPARE(d.serialNumber, serials[i]);
        QCOMPARE(d.address.toString(), addresses[i]);
        // mid(2) drops "T-" and leaves the padded number, so T-008 must have the name tile008: {n}
        // is filled in within nested fields too, with the same width.
        QCOMPARE(d.configuration.dnsName, u"tile"_s + serials[i].mid(2));
        // Defaults merge into nested objects instead of replacing them.
        QVERIFY(d.configuration.dhcp);
    }
}

// The first device gives only what is required, the second adds a key and "protect", so their
// differences show which defaults depend on a key. A change to a default in the parser has to be
// matched here.
void TestDevicesimFleet::unsaidFieldsTakeTheirDefaults()
{
    const Fleet fleet = parse(R"({"segment": 1, "devices": [
      {"deviceType": "A", "serialNumber": "S1", "address": "198.18.3.4"},
      {"deviceType": "A", "serialNumber": "S2", "address": "198.18.3.5",
       "key": {"hex": "000102030405060708090a0b0c0d0e0f1011121314151617"}, "protect": "all"}
    ]})");
    const DeviceModel &plain = fleet.devices[0];
    // Both the reported and the configured address fall back to the address the device answers on.
    QCOMPARE(plain.networkAddress.ipAddress, plain.address);
    QCOMPARE(plain.networkAddress.subnetMask.toString(), u"255.255.0.0"_s);
    QCOMPARE(plain.configuration.ipAddress, plain.address);
    QVERIFY(!plain.configuration.networkEncryption);
    QVERIFY(plain.configuration.defaultKeyActive);
    QVERIFY(!plain.key);
    QCOMPARE(plain.protocolVersion, 2);
    QCOMPARE(plain.restartMs, 3000);
    QCOMPARE(plain.bootloader.entryMs, 2000);
    QCOMPARE(plain.bootloader.blockCount, 0);

    const DeviceModel &guarded = fleet.devices[1];
    // 48 hexadecimal digits make 24 bytes.
    QCOMPARE(guarded.key->size(), 24);
    QVERIFY(guarded.configuration.networkEncryption);
    // "all" stands for every opcode that may be protected. identify is left out, in line with the
    // row that refuses it by name. The count has to follow when an opcode that can be protected is
    // added or removed.
    QCOMPARE(guarded.protectedOpcodes.size(), 13);
    QVERIFY(!guarded.protectedOpcodes.contains(UdpOpcode::identify));
}


// tests/sim/fleets/hostile-text.json plays devices whose texts try to steer
// a screen or a terminal; the front ends' tests show them. Here: the fleet
// loads and the texts arrive as the client reads them.
void TestDevicesimFleet::hostileTextReachesTheClient()
{
    // Declared outside the try block because the rest of the test reads from it.
    Fleet fleet;
    try {
        fleet = loadFleet(QStringLiteral(KELVARION_TEST_FLEETS) + u"/hostile-text.json"_s);
    } catch (const FleetError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(fleet.devices.size(), 2);
    // The device is driven through handle(), so requests and replies pass as values, with no
    // socket in between.
    SimDevice hub(fleet.devices[0]);

    UdpRequest request;
    request.senderId = 0x123456;
    request.senderCounter = 9;
    // The client does not know the device yet, so the first request addresses any type and any
    // serial number. The identify reply supplies the real ones, which the later requests then use.
    request.deviceTypeId = u"*"_s;
    request.serialNumber = u"*"_s;
    request.opcode = UdpOpcode::identify;
    auto handled = hub.handle(request, 0);
    QVERIFY(handled && !handled->replies.isEmpty());
    const UdpDevice device = deviceFromIdentify(parseResponse(handled->replies[0].datagram),
                                                fleet.devices[0].address, std::nullopt);
    // Markup in a device type must arrive character for character, neither stripped nor escaped.
    QCOMPARE(device.deviceType, u"<b>Hub</b>"_s);

    request.deviceTypeId = device.deviceType;
    request.serialNumber = device.serialNumber;
    request.opcode = UdpOpcode::getDeviceSpecificConfigStructure;
    handled = hub.handle(request, 0);
    QVERIFY(handled && !handled->replies.isEmpty());
    // The structure reply carries the names and has to come first: it builds the map that the
    // values from the second reply are put into.
    ParameterMap parameters =
        parseParameterStructure(parseResponse(handled->replies[0].datagram).payload);
    QCOMPARE(parameters.find(1)->name, u"<i>Mode</i>"_s);
    // Begins with the escape character, so a control sequence in a name survives encoding and
    // parsing.
    QCOMPARE(parameters.find(2)->name, u"\x1b[31mred"_s);

    request.opcode = UdpOpcode::getDeviceSpecificConfig;
    request.payload = "*";
    handled = hub.handle(request, 0);
    QVERIFY(handled && !handled->replies.isEmpty());
    applyParameterValues(parameters, parseResponse(handled->replies[0].datagram).payload);
    QCOMPARE(parameters.find(2)->data.toString(), u"\x1b[0m"_s);

    // The second device is checked only as loaded, without a request. Its names hold a bell and a
    // line break, which a parameter name may carry although a serial number may not.
    const auto &escape = fleet.devices[1].parameters;
    QCOMPARE(escape[0].parameter.name, u"\x1b[2J\x1b[Hcleared"_s);
    QCOMPARE(escape[1].parameter.name, u"bell\x07\r\nnext line"_s);
}

// Creates a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestDevicesimFleet)
#include "tst_devicesim_fleet.moc"
