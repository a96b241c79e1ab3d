// Payload records: identify, addresses, configuration, parameter structure
// and value records, with their device-side writers.
#include "deviceconfigurationparameter.h"
#include "networkaddress.h"
#include "networkconfiguration.h"
#include "protocolerror.h"
#include "udpdevice.h"
#include "udpresponse.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Pins down the byte layouts of device replies and requests by feeding hand-written hex to the
// readers and comparing the writers' output with expected bytes. For parameters the tests follow
// the data in stages: a structure text creates a ParameterMap of ids and types, value records then
// fill in its data, and the encoder turns a parameter back into a record. Round-trip tests join a
// writer to its reader, while others fix the exact bytes, so a matching mistake on both sides
// still shows. Later tests cover text limits, key clearing, device equality and printed forms. The
// tests share no state; each builds its own objects.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// Replies reach the readers zero-padded; fixtures mimic that.
QByteArray padded(QByteArray payload, qsizetype to = 244)
{
    // qMax turns a negative count into zero, so a payload already longer than the target comes
    // back unchanged rather than cut. A 5-byte payload gains 239 zeros to reach the default 244.
    payload.append(QByteArray(qMax<qsizetype>(0, to - payload.size()), '\0'));
    return payload;
}

// Builds a parameter by hand, bypassing the structure parser. Without the data argument the
// QVariant stays invalid, which stands for "no value read yet". The maximum length is left at its
// default, so tests that need a limit set it afterwards.
DeviceConfigurationParameter param(int id, DataType type, QVariant data = {})
{
    DeviceConfigurationParameter p;
    p.name = u"P%1"_s.arg(id);
    p.id = id;
    p.dataType = type;
    p.data = data;
    return p;
}
} // namespace

// Qt Test finds the tests through the private slots. A slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once per row, so the two names must stay in
// step.
class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identify_data();
    void identify();
    void identifyCutServiceEntry();
    void identifyRoundTrip();
    void networkAddress();
    void configurationFlags_data();
    void configurationFlags();
    void setConfigPayload();
    void setConfigNameLimit();
    void structure();
    void structureRejects_data();
    void structureRejects();
    void values_data();
    void values();
    void valuesSkipUnknownIdsAndKeepEarlierOnFailure();
    void valueRejects_data();
    void valueRejects();
    void encodeValue_data();
    void encodeValue();
    void encodeValueRoundTrip_data();
    void encodeValueRoundTrip();
    void encodeValueRejects();
    void textMaxLengthInBytes_data();
    void textMaxLengthInBytes();
    void textRecordKeepsStoredBytes();
    void deviceEqualityAndText();
    void forgettingAKey();
    void parameterText();
};

// The layout is version text, a zero byte, then four-byte entries of service and port, both high
// byte first. A zero service number ends the list, which is why the zero padding does not turn
// into extra entries.
void TestRecords::identify_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<ServiceEntry>>("services");
    // 0050 is service 80 and 1f90 is port 8080; the 0000 after them stops the reading.
    QTest::newRow("one service") << padded(QByteArray("1.2.3") + hex("00" "00501f90" "0000"))
                                 << u"1.2.3"_s << QList<ServiceEntry>{{80, 8080}};
    QTest::newRow("version only") << padded(QByteArray("1.2.3")) << u"1.2.3"_s
                                  << QList<ServiceEntry>{};
    // Port ffff must come out as 65535, so the port has to be read as unsigned.
    QTest::newRow("two services, high port")
        << padded(QByteArray("v") + hex("00" "0001ffff" "00020016"))
        << u"v"_s << QList<ServiceEntry>{{1, 65535}, {2, 22}};
    // Left unpadded on purpose: the end of the data has to end the version just as a zero byte
    // would.
    QTest::newRow("version to the very end, no terminator") << QByteArray("9.9") << u"9.9"_s
                                                            << QList<ServiceEntry>{};
    // The byte e9 alone is not valid UTF-8, so this row fails if the version is decoded as UTF-8.
    QTest::newRow("Latin-1 version bytes") << padded(hex("76e9")) << u"v\u00E9"_s
                                           << QList<ServiceEntry>{};
}

void TestRecords::identify()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, version);
    QFETCH(QList<ServiceEntry>, services);
    UdpResponse reply;
    reply.protocol = 2;
    reply.deviceTypeId = u"Orvu-Hub2"_s;
    reply.serialNumber = u"0042"_s;
    reply.returnCode = ReturnCode::success;
    reply.payload = payload;
    // The interface is passed in by the caller and must reach the device unchanged; nothing in the
    // payload describes it.
    const NetworkInterfaceInfo lab{u"veth0"_s, 3, Ipv4Address::fromOctets(198, 18, 0, 1)};
    const UdpDevice d = deviceFromIdentify(reply, Ipv4Address::fromOctets(198, 18, 0, 10), lab);
    QCOMPARE(d.version, version);
    QCOMPARE(d.services, services);
    QCOMPARE(d.deviceType, u"Orvu-Hub2"_s);
    QCOMPARE(d.serialNumber, u"0042"_s);
    QCOMPARE(d.protocolVersion, 2);
    QCOMPARE(d.identifyFrom.toString(), u"198.18.0.10"_s);
    QCOMPARE(d.networkInterface, std::optional<NetworkInterfaceInfo>(lab));
    // An identify reply fills in only what it carries. Key, configuration, addresses and
    // parameters stay unset, and the reachability and subnet flags stay false until something else
    // sets them.
    QVERIFY(!d.aesKey && !d.configuration && !d.networkAddress && d.parameters.isEmpty());
    QVERIFY(!d.reachableByBroadcast && !d.reachableByMulticast && !d.sameSubnet);
}

void TestRecords::identifyCutServiceEntry()
{
    // A long reply is not padded, so an entry can be cut by the real end.
    UdpResponse reply;
    // The service number 0050 is complete but its port is missing. The reader must throw rather
    // than stop quietly or report a service with a made-up port.
    reply.payload = QByteArray("v") + hex("00" "0050");
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, deviceFromIdentify(reply, {}, std::nullopt));
    // A single zero byte is half a service number, not the end of the list, so it is refused too.
    reply.payload = QByteArray("v") + hex("00" "00");
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, deviceFromIdentify(reply, {}, std::nullopt));
}

void TestRecords::identifyRoundTrip()
{
    // 0x1234 has two different non-zero bytes, so a writer and reader that disagree on byte order
    // cannot pass.
    const QList<ServiceEntry> services{{80, 8080}, {0x1234, 1}};
    UdpResponse reply;
    reply.payload = identifyPayload(u"2.0.1"_s, services);
    const UdpDevice d = deviceFromIdentify(reply, {}, std::nullopt);
    QCOMPARE(d.version, u"2.0.1"_s);
    QCOMPARE(d.services, services);
}

void TestRecords::networkAddress()
{
    // Five IPv4 addresses of four bytes each, in the order address, gateway, mask, preferred DNS,
    // alternative DNS.
    const QByteArray payload = padded(hex("c612000a" "c6120001" "ffffff00" "08080808" "01010101"));
    const NetworkAddress a = networkAddressFromPayload(payload);
    QCOMPARE(a.ipAddress.toString(), u"198.18.0.10"_s);
    QCOMPARE(a.defaultGateway.toString(), u"198.18.0.1"_s);
    QCOMPARE(a.subnetMask.toString(), u"255.255.255.0"_s);
    QCOMPARE(a.preferredDNS.toString(), u"8.8.8.8"_s);
    QCOMPARE(a.alternativeDNS.toString(), u"1.1.1.1"_s);
    // The writer yields just the 20 meaningful bytes, without the padding. One byte less, as in
    // the next check, cuts the last address and must throw.
    QCOMPARE(networkAddressPayload(a), payload.left(20));
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, networkAddressFromPayload(payload.left(19)));
}

// Only the two lowest bits of each byte count. In the security byte, bit 0 switches encryption on
// and bit 1 marks a custom key, so 0x03 gives encryption with defaultKey false. The default key is
// reported as active even while encryption is off.
void TestRecords::configurationFlags_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("security");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<bool>("autoIp");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<bool>("defaultKey");
    QTest::newRow("all clear") << 0x00 << 0x00 << false << false << false << true;
    QTest::newRow("encryption, default key") << 0x00 << 0x01 << false << false << true << true;
    QTest::newRow("encryption, custom key") << 0x00 << 0x03 << false << false << true << false;
    QTest::newRow("dhcp and auto ip") << 0x03 << 0x00 << true << true << false << true;
    // 0xFC sets every bit except the two lowest, so the result must equal the "all clear" row.
    QTest::newRow("other bits ignored") << 0xFC << 0xFC << false << false << false << true;
}

void TestRecords::configurationFlags()
{
    QFETCH(int, options);
    QFETCH(int, security);
    QFETCH(bool, dhcp);
    QFETCH(bool, autoIp);
    QFETCH(bool, encryption);
    QFETCH(bool, defaultKey);
    // The 20 address bytes come first, which puts options at offset 20, security at 21, the extra
    // byte at 22 and the name at 23. All five addresses differ, so swapped fields would show.
    QByteArray payload = hex("c612000a" "c6120001" "ffff0000" "c6120002" "c6120003");
    payload.append(char(options));
    payload.append(char(security));
    payload.append(char(0x9A));
    payload.append("gw-01");
    const NetworkConfiguration c = networkConfigurationFromPayload(padded(payload));
    QCOMPARE(c.dhcp, dhcp);
    QCOMPARE(c.autoIp, autoIp);
    QCOMPARE(c.networkEncryption, encryption);
    QCOMPARE(c.defaultKeyActive, defaultKey);
    // 0x9A is above 0x7F, so the comparison fails if the byte is read through a signed char.
    QCOMPARE(c.extraByte, 0x9A);
    QCOMPARE(c.dnsName, u"gw-01"_s);
    QCOMPARE(c.subnetMask.toString(), u"255.255.0.0"_s);
    QCOMPARE(c.alternativeDNS.toString(), u"198.18.0.3"_s);
}

void TestRecords::setConfigPayload()
{
    // Read back, written again: the name moves from offset 23 to 22 and the
    // extra byte and the custom-key bit are not written.
    const QByteArray addresses = hex("c612000a" "c6120001" "ffffff00" "c6120002" "c6120003");
    const QByteArray reply = padded(addresses + hex("03" "03" "7f") + QByteArray("gw"));
    const NetworkConfiguration c = networkConfigurationFromPayload(reply);
    // The leading :: is needed because this test slot has the same name as the free function and
    // would hide it.
    const QByteArray written = ::setConfigPayload(c);
    // Security goes in as 03 and comes out as 01: the encryption bit survives, the custom-key bit
    // does not. The 7f is gone, and a zero byte closes the name.
    QCOMPARE(written.toHex(), (addresses + hex("03" "01") + QByteArray("gw") + hex("00")).toHex());

    NetworkConfiguration utf = c;
    utf.dnsName = u"g\u00FC"_s;
    // The name is written as UTF-8: g is 67 and the u umlaut becomes c3bc, followed by the
    // terminating zero.
    QCOMPARE(::setConfigPayload(utf).mid(22), hex("67c3bc00"));
    // getConfigPayload writes the device's reply form, so unlike the set form it must read back to
    // an equal configuration.
    QCOMPARE(networkConfigurationFromPayload(padded(getConfigPayload(c))), c);
}

// A name of 2045 characters is the longest accepted, giving 20 address bytes, 2 flag bytes, the
// name and its zero, 2068 in all. One more must throw instead of being shortened. The name is
// plain ASCII, so characters and bytes are the same number here.
void TestRecords::setConfigNameLimit()
{
    NetworkConfiguration c;
    c.dnsName = QString(2045, u'n');
    QCOMPARE(::setConfigPayload(c).size(), 20 + 2 + 2045 + 1);
    c.dnsName += u'n';
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, ::setConfigPayload(c));
}

// Pieces are separated by semicolons, and their fields are name, id, type and an optional maximum
// length. Type names match whatever their case, an empty piece is passed over, and -1 stands for
// no maximum length.
void TestRecords::structure()
{
    const QByteArray payload = padded("Mode,1,uint8;Label,2,STRINGENC,16;Label again,2,bool;"
                                      "Big,-5,UInt32;;Flag,7,Bool;");
    const ParameterMap map = parseParameterStructure(payload);
    // Five pieces carry text but only four parameters result, because id 2 comes twice and the
    // first one wins: it stays "Label" with type stringenc and length 16.
    QCOMPARE(map.size(), 4);
    QStringList order;
    for (const auto &p : map)
        order << p.name;
    // The map keeps the order of the structure text. Sorting by id would put "Big", with id -5,
    // first.
    QCOMPARE(order, (QStringList{u"Mode"_s, u"Label"_s, u"Big"_s, u"Flag"_s}));
    QCOMPARE(map.find(1)->dataType, DataType::uInt8);
    QCOMPARE(map.find(1)->maxLength, -1);
    QCOMPARE(map.find(2)->dataType, DataType::stringenc);
    QCOMPARE(map.find(2)->maxLength, 16);
    QCOMPARE(map.find(-5)->dataType, DataType::uInt32);
    QCOMPARE(map.find(7)->dataType, DataType::Bool);
    // The structure only describes parameters; their data stays invalid until value records are
    // applied.
    QVERIFY(!map.find(1)->data.isValid());
    QCOMPARE(parseParameterStructure(parameterStructurePayload(map)), map);
    QVERIFY(parseParameterStructure(padded({})).isEmpty());
}

void TestRecords::structureRejects_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("two fields") << QByteArray("Mode,1;");
    QTest::newRow("id not a number") << QByteArray("Mode,x,uint8;");
    QTest::newRow("maximum length not a number") << QByteArray("Mode,1,string,abc;");
    QTest::newRow("unknown type") << QByteArray("Mode,1,float;");
    // One bad piece fails the whole text. The caller gets an exception, not a map holding just A.
    QTest::newRow("good piece then bad") << QByteArray("A,1,uint8;B,2;");
}

void TestRecords::structureRejects()
{
    QFETCH(QByteArray, payload);
    QVERIFY_THROWS_EXCEPTION(FormatError, parseParameterStructure(padded(payload)));
}

// A record is a two-byte id, the value bytes and a closing FD. Inside a record FD is sent as fc7d
// and FC as fc7c, so a bare FD can only be the end. In the first row fc7d becomes the single byte
// FD, that is 253.
void TestRecords::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("uInt8 escaped FD") << int(DataType::uInt8) << hex("0001fc7dfd")
                                      << QVariant(253u);
    QTest::newRow("uInt16") << int(DataType::uInt16) << hex("0001fc7dfc7cfd")
                            << QVariant(0xFDFCu);
    QTest::newRow("uInt32") << int(DataType::uInt32) << hex("000112345678fd")
                            << QVariant(0x12345678u);
    // The value byte is 02, not 01: any non-zero byte has to read as true.
    QTest::newRow("bool true") << int(DataType::Bool) << hex("000102fd") << QVariant(true);
    QTest::newRow("bool false") << int(DataType::Bool) << hex("000100fd") << QVariant(false);
    QTest::newRow("string drops its last byte") << int(DataType::string)
                                                << hex("0001") + QByteArray("abc") + hex("00fd")
                                                << QVariant(u"abc"_s);
    QTest::newRow("string UTF-8") << int(DataType::string) << hex("0001c3bc00fd")
                                  << QVariant(u"\u00FC"_s);
    // Written by older tools one byte per character: read as Latin-1, so
    // the device's settings stay readable and editable.
    QTest::newRow("Latin-1 K\u00FCche from an older tool")
        << int(DataType::string) << hex("00014bfc7c63686500fd") << QVariant(u"K\u00FCche"_s);
    // FF cannot occur in UTF-8, so the whole text falls back to Latin-1. The next row does the
    // same for c3, a lead byte whose second byte is absent.
    QTest::newRow("bad UTF-8 read as Latin-1") << int(DataType::string) << hex("0001ff00fd")
                                              << QVariant(u"\u00FF"_s);
    QTest::newRow("cut UTF-8 sequence read as Latin-1") << int(DataType::string)
                                                        << hex("0001c300fd")
                                                        << QVariant(u"\u00C3"_s);
    QTest::newRow("Z\u00E4hler \u20AC as UTF-8") << int(DataType::stringenc)
                                            << hex("00015ac3a4686c657220e282ac00fd")
                                            << QVariant(u"Z\u00E4hler \u20AC"_s);
    // A stringenc value of 32 question marks is the device hiding the text, and reads as empty.
    // The next row shows that 31 are ordinary text.
    QTest::newRow("hidden stringenc") << int(DataType::stringenc)
                                      << hex("0001") + QByteArray(32, '?') + hex("00fd")
                                      << QVariant(QString());
    QTest::newRow("31 question marks stay") << int(DataType::stringenc)
                                            << hex("0001") + QByteArray(31, '?') + hex("00fd")
                                            << QVariant(QString(31, u'?'));
    // QString::fromUtf8 by itself drops a leading byte order mark, so the reader has to take care
    // to keep it.
    QTest::newRow("leading byte order mark is kept") << int(DataType::string)
                                                     << hex("0001efbbbf6100fd")
                                                     << QVariant(u"\uFEFFa"_s);
    QTest::newRow("empty string") << int(DataType::string) << hex("000100fd")
                                  << QVariant(QString());
    QTest::newRow("zeros after the last record are dropped")
        << int(DataType::uInt8) << padded(hex("000105fd")) << QVariant(5u);
}

void TestRecords::values()
{
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QVariant, expected);
    ParameterMap map;
    map.insert(param(1, static_cast<DataType>(type)));
    applyParameterValues(map, payload);
    QCOMPARE(map.find(1)->data, expected);
}

// Values are written into the map as each record is read, with no rollback. A caller that catches
// an exception may therefore hold a mix of new and old values.
void TestRecords::valuesSkipUnknownIdsAndKeepEarlierOnFailure()
{
    ParameterMap map;
    map.insert(param(1, DataType::uInt8));
    map.insert(param(2, DataType::uInt16));
    map.insert(param(-2, DataType::Bool));
    // id 9 unknown and skipped; id -2 (FFFE) signed; then a short record for 2.
    applyParameterValues(map, hex("000907fd" "000111fd" "fffe01fd"));
    QCOMPARE(map.find(1)->data, QVariant(0x11u));
    QCOMPARE(map.find(-2)->data, QVariant(true));
    // The first record sets id 1 to 0x22. The second gives a uInt16 only one byte and throws, so
    // id 1 keeps the new value while id 2 still has none.
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, applyParameterValues(map, hex("000122fd" "000205fd")));
    QCOMPARE(map.find(1)->data, QVariant(0x22u));
    QVERIFY(!map.find(2)->data.isValid());
}

void TestRecords::valueRejects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("format"); // else out of range
    QTest::newRow("uInt16 short") << int(DataType::uInt16) << hex("000101fd") << false;
    QTest::newRow("uInt32 short") << int(DataType::uInt32) << hex("0001010203fd") << false;
    // A text record must hold at least its one trailing byte, even when the text is empty.
    QTest::newRow("string without terminator byte") << int(DataType::string) << hex("0001fd")
                                                   << false;
    QTest::newRow("id cut") << int(DataType::uInt8) << hex("00fd") << false;
}

void TestRecords::valueRejects()
{
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(bool, format);
    ParameterMap map;
    map.insert(param(1, static_cast<DataType>(type)));
    if (format)
        QVERIFY_THROWS_EXCEPTION(FormatError, applyParameterValues(map, payload));
    else
        QVERIFY_THROWS_EXCEPTION(OutOfRangeError, applyParameterValues(map, payload));
}

// The encoder returns id and value with escapes but without the closing FD, which the caller has
// to add. Comparing as hex makes a failure readable.
void TestRecords::encodeValue_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("uInt16 FDFC escapes both") << 1 << int(DataType::uInt16) << QVariant(0xFDFCu)
                                              << hex("0001fc7dfc7c");
    // Values may arrive as decimal text, for example from an input field. "252" is FC, so it is
    // written as fc7c.
    QTest::newRow("uInt8 from decimal text") << 1 << int(DataType::uInt8) << QVariant(u"252"_s)
                                             << hex("0001fc7c");
    QTest::newRow("uInt32") << 0x0102 << int(DataType::uInt32) << QVariant(4294967295u)
                            << hex("0102ffffffff");
    // Escaping covers the id as well: 0x00FD goes out as 00 fc7d.
    QTest::newRow("id FD escaped") << 0xFD << int(DataType::uInt8) << QVariant(1)
                                   << hex("00fc7d01");
    QTest::newRow("negative id") << -1 << int(DataType::uInt8) << QVariant(0) << hex("ffff00");
    QTest::newRow("bool true not escaped") << 1 << int(DataType::Bool) << QVariant(true)
                                           << hex("000101");
    QTest::newRow("bool false") << 1 << int(DataType::Bool) << QVariant(false) << hex("000100");
    // UTF-8 never holds FC or FD, so only the id can need escaping.
    QTest::newRow("string UTF-8, terminated")
        << 1 << int(DataType::string) << QVariant(u"a\u00FD\u0141"_s) << hex("000161c3bdc58100");
    QTest::newRow("K\u00FCche") << 1 << int(DataType::string) << QVariant(u"K\u00FCche"_s)
                           << hex("00014bc3bc63686500");
    QTest::newRow("Z\u00E4hler \u20AC") << 0xFD << int(DataType::stringenc)
                                   << QVariant(u"Z\u00E4hler \u20AC"_s)
                                   << hex("00fc7d5ac3a4686c657220e282ac00");
    QTest::newRow("emoji, a surrogate pair") << 1 << int(DataType::string)
                                             << QVariant(u"\U0001F600"_s) << hex("0001f09f988000");
    QTest::newRow("empty stringenc") << 2 << int(DataType::stringenc) << QVariant(QString())
                                     << hex("000200");
}

void TestRecords::encodeValue()
{
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(QVariant, data);
    QFETCH(QByteArray, expected);
    QCOMPARE(encodeParameterValue(param(id, static_cast<DataType>(type), data)).toHex(),
             expected.toHex());
}

void TestRecords::encodeValueRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("data");
    // The values around FC and FD matter most, since FE and FF must pass unescaped while their
    // neighbours must not.
    for (quint32 v : {0u, 0x7Fu, 0xFCu, 0xFDu, 0xFEu, 0xFFu})
        QTest::addRow("uInt8 %u", v) << int(DataType::uInt8) << QVariant(v);
    for (quint32 v : {0xFCFDu, 0xFFFFu, 0x00FDu})
        QTest::addRow("uInt16 %u", v) << int(DataType::uInt16) << QVariant(v);
    // All four bytes need escaping, so the value takes eight bytes on the wire.
    QTest::newRow("uInt32 all escapes") << int(DataType::uInt32) << QVariant(0xFCFDFCFDu);
    QTest::newRow("text") << int(DataType::string) << QVariant(u"semi;colon,comma"_s);
    QTest::newRow("umlauts and euro") << int(DataType::string) << QVariant(u"Z\u00E4hler \u20AC"_s);
}

void TestRecords::encodeValueRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QVariant, data);
    // The id 0xFC itself needs an escape, so every row also tests unescaping before the id is
    // looked up.
    const auto p = param(0xFC, static_cast<DataType>(type), data);
    ParameterMap map;
    map.insert(param(0xFC, static_cast<DataType>(type)));
    // The closing FD is added here because the encoder leaves it out.
    applyParameterValues(map, encodeParameterValue(p) + char(0xFD));
    QCOMPARE(map.find(0xFC)->data.toString(), data.toString());
}

// Text that is not wholly a number and a missing value are format errors. Id 40000 is out of range
// because ids are signed 16-bit, with 32767 the highest.
void TestRecords::encodeValueRejects()
{
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             encodeParameterValue(param(1, DataType::uInt8, QVariant(u"12a"_s))));
    QVERIFY_THROWS_EXCEPTION(FormatError, encodeParameterValue(param(1, DataType::uInt16, {})));
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError,
                             encodeParameterValue(param(40000, DataType::uInt8, QVariant(1))));
}

// The limit counts UTF-8 bytes, not characters, and leaves out the terminating zero: "abcd" fits a
// limit of 4 although its record holds five bytes after the id.
void TestRecords::textMaxLengthInBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("ASCII at the limit") << u"abcd"_s << 4 << 4 << true;
    QTest::newRow("no limit") << u"\u20AC\u20AC"_s << -1 << 6 << true;
    // 8 characters, 11 bytes: the euro sign's three bytes cross the limit.
    QTest::newRow("last character crosses the limit") << u"Z\u00E4hler \u20AC"_s << 10 << 11
                                                      << false;
    QTest::newRow("last character fits exactly") << u"Z\u00E4hler \u20AC"_s << 11 << 11 << true;
    QTest::newRow("surrogate pair is four bytes") << u"a\U0001F600"_s << 4 << 5 << false;
    QTest::newRow("lone surrogate, written as ?") << QString(QChar(0xD800)) << 1 << 1 << true;
}

void TestRecords::textMaxLengthInBytes()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(int, bytes);
    QFETCH(bool, fits);
    QCOMPARE(utf8Length(text), bytes);
    // utf8Length has to agree with Qt's own conversion, or the length check and the written record
    // would drift apart.
    QCOMPARE(utf8Length(text), text.toUtf8().size());
    auto p = param(1, DataType::string, text);
    p.maxLength = maxLength;
    QCOMPARE(fitsMaxLength(p, text), fits);
    // Two id bytes, the text and one zero. A text over the limit is refused as a whole, never cut,
    // which could split a character.
    if (fits)
        QCOMPARE(encodeParameterValue(p).size(), 2 + bytes + 1);
    else
        QVERIFY_THROWS_EXCEPTION(OutOfRangeError, encodeParameterValue(p));
}

// encodeTextRecord takes raw bytes and must not convert them: fc stays fc, merely escaped as fc7c,
// and the zero is added.
void TestRecords::textRecordKeepsStoredBytes()
{
    // The device answers with what it was sent, Latin-1 from an older tool
    // included; the reader turns either back into the text.
    QCOMPARE(encodeTextRecord(1, hex("4bfc636865")).toHex(), hex("00014bfc7c63686500").toHex());
    ParameterMap map;
    map.insert(param(1, DataType::string));
    applyParameterValues(map, encodeTextRecord(1, hex("4bfc636865")) + char(0xFD));
    QCOMPARE(map.find(1)->data, QVariant(u"K\u00FCche"_s));
}

// A lent key goes after its operation, a stored one stays until forgotten.
void TestRecords::forgettingAKey()
{
    UdpDevice d;
    d.aesKey = QByteArray(16, '\x11');
    d.keyVerified = true;

    // Copies of a QByteArray share one buffer until one of them is changed, so d, stored and lent
    // all start out on the same key bytes.
    UdpDevice stored = d;
    stored.keyStored = true;
    forgetUnsavedKey(stored);
    QVERIFY(stored.aesKey && stored.keyVerified);

    UdpDevice lent = d;
    forgetUnsavedKey(lent);
    QVERIFY(!lent.aesKey && !lent.keyVerified);

    // forgetKey clears the key even though keyStored is set, unlike forgetUnsavedKey. Wiping must
    // not write through the shared buffer, or the key in d would change too.
    forgetKey(stored);
    QVERIFY(!stored.aesKey && !stored.keyVerified);
    // Copies that other owners hold are theirs to wipe.
    QCOMPARE(*d.aesKey, QByteArray(16, '\x11'));
}

void TestRecords::deviceEqualityAndText()
{
    UdpDevice a;
    a.deviceType = u"Orvu-Hub2"_s;
    a.serialNumber = u"7"_s;
    a.version = u"1.0"_s;
    UdpDevice b = a;
    // Neither the subnet flag nor the configuration takes part in equality, so both may differ.
    // The key does count, as the next steps show.
    b.sameSubnet = true;
    b.configuration = NetworkConfiguration{};
    QCOMPARE(a, b);
    b.aesKey = QByteArray(16, '\x01');
    QVERIFY(!(a == b));
    a.aesKey = QByteArray(16, '\x01');
    QCOMPARE(a, b);

    // The key bytes run 1, 2, 3 and so on, so they would be easy to spot in the text either as hex
    // or as a list of numbers.
    a.aesKey = QByteArray::fromHex("0156d6dfddd44cb66065d89a7e246919");
    a.reachableByBroadcast = true;
    a.services = {{80, 8080}};
    const QString text = textForm(a);
    QVERIFY(text.startsWith(QString(27, u'=') + u"\nUdpDevice\n"_s + QString(27, u'-') + u'\n'));
    QVERIFY(text.contains(u"Serial Number:       7\n"_s));
    // The text says only whether a key is set; the loop below makes sure that its bytes do not
    // appear.
    QVERIFY(text.contains(u"AES key:         set\n"_s));
    QVERIFY(text.contains(u"Reachable by:        Broadcast \n"_s));
    QVERIFY(text.contains(u"Service Protocol:    80\nPort:                8080\n"_s));
    QVERIFY(text.endsWith(QString(27, u'=') + u'\n'));
    for (const char *leak : {"0102030405", "1, 2, 3"})
        QVERIFY2(!text.contains(QLatin1String(leak)), leak);
}

void TestRecords::parameterText()
{
    auto p = param(3, DataType::stringenc, QVariant(u"x"_s));
    p.name = u"Label"_s;
    p.maxLength = 16;
    QCOMPARE(textForm(p),
             u"DeviceConfigurationParameter{name: Label, id: 3, dataType: DataType.stringenc, "
             "data: x, maxLength: 16}"_s);
}

// Runs without an application object, so a test that needs an event loop would require a different
// main macro.
QTEST_APPLESS_MAIN(TestRecords)
#include "tst_records.moc"
