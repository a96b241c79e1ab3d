// Request and reply frames: golden bytes, padding, code tables, malformed input.
#include "protocolconstants.h"
#include "protocolerror.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Turns hex literals into bytes for the tests below, which check request and reply frames without
// a socket. Requests are encoded and compared byte for byte, decoded back, and refused when
// oversized or malformed. Replies go through parseResponse, which fills short datagrams with zeros
// before reading them. One test chains both directions to follow a counter from request to reply,
// and the last ones cover the text form and the code tables. The tests share no state; each builds
// its own frames.
static QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodeRequest_data();
    void encodeRequest();
    void encodeRequestRefusesOversize();
    void decodeRequestRoundTrip();
    void decodeRequestRejects_data();
    void decodeRequestRejects();
    void parseResponse_data();
    void parseResponse();
    void parseResponsePadding();
    void parseResponseRejects_data();
    void parseResponseRejects();
    void counterMatchesAcrossTheSignBit();
    void requestTextFormHidesKeys_data();
    void requestTextFormHidesKeys();
    void codeTables();
};

void TestFrame::encodeRequest_data()
{
    QTest::addColumn<quint32>("senderId");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");

    // Read from the left: 02 protocol, 123456 sender id, 05 counter, 41 00 and 42 00 the
    // zero-terminated texts, 52 the opcode 'R'. With no payload the frame ends at the opcode.
    QTest::newRow("reboot to A/B") << 0x123456u << 5 << u"A"_s << u"B"_s
                                   << int(UdpOpcode::reboot) << QByteArray()
                                   << hex("02123456054100420052");
    QTest::newRow("discovery is 10 bytes") << 0u << 2 << u"*"_s << u"*"_s
                                           << int(UdpOpcode::identify) << QByteArray()
                                           << hex("020000000" "22a002a0049");
    // As a signed byte 200 is -56, but its eight bits are still C8, so the sign doesn't change
    // what goes on the wire.
    QTest::newRow("counter 200 goes out as C8") << 1u << int(qint8(200)) << u"*"_s << u"*"_s
                                                << int(UdpOpcode::identify) << QByteArray()
                                                << hex("02000001C82a002a0049");
    // The id has three bytes on the wire, so the top byte AB is dropped without an error, unlike
    // an oversized payload, which throws.
    QTest::newRow("sender id keeps 24 bits") << 0xAB123456u << 0 << u"T"_s << u"S"_s
                                             << int(UdpOpcode::getConfig) << QByteArray()
                                             << hex("021234560054005300" "63");
    QTest::newRow("non-ASCII text goes out as UTF-8")
        << 0u << 0 << u"\u00C4"_s << u"1"_s << int(UdpOpcode::getConfig) << QByteArray()
        << hex("0200000000C38400310063");
    QTest::newRow("payload after opcode") << 0u << 1 << u"T"_s << u"S"_s
                                          << int(UdpOpcode::getDeviceSpecificConfig)
                                          << QByteArray("*") << hex("02000000015400530064" "2a");
}

void TestFrame::encodeRequest()
{
    QFETCH(quint32, senderId);
    QFETCH(int, counter);
    QFETCH(QString, type);
    QFETCH(QString, serial);
    QFETCH(int, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);

    UdpRequest r;
    r.senderId = senderId;
    r.senderCounter = static_cast<qint8>(counter);
    r.deviceTypeId = type;
    r.serialNumber = serial;
    r.opcode = static_cast<UdpOpcode>(opcode);
    r.payload = payload;
    // The :: is needed because the test slot of the same name hides the free function. Comparing
    // hex text makes a mismatch readable in the test log.
    QCOMPARE(::encodeRequest(r).toHex(), expected.toHex());
}

void TestFrame::encodeRequestRefusesOversize()
{
    UdpRequest r;
    r.deviceTypeId = u"T"_s;
    r.serialNumber = u"S"_s;
    // Header 1+3+1, "T\0", "S\0", opcode: 10 bytes.
    r.payload = QByteArray(kMaxDatagramSize - 10, 'x');
    // The limit is inclusive: a frame of exactly kMaxDatagramSize bytes is still encoded, and the
    // one byte appended next makes it throw.
    QCOMPARE(::encodeRequest(r).size(), kMaxDatagramSize);
    r.payload.append('x');
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, ::encodeRequest(r));
}

void TestFrame::decodeRequestRoundTrip()
{
    UdpRequest r;
    // Keep this id within 24 bits; a larger one would lose its top byte in encoding and the round
    // trip would no longer compare equal.
    r.senderId = 0xFEDCBA;
    r.senderCounter = -3;
    r.deviceTypeId = u"Orvu-Hub2"_s;
    r.serialNumber = u"\uFEFFS\u00FCd-1"_s; // a leading byte order mark is part of the text
    r.opcode = UdpOpcode::setDeviceSpecificConfig;
    // Zero bytes at both ends show that the payload runs to the end of the datagram and is not cut
    // at a terminator as the two texts are.
    r.payload = hex("0001fc7dfd00");
    QCOMPARE(decodeRequest(::encodeRequest(r)), r);
}

void TestFrame::decodeRequestRejects_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header cut") << hex("02123456");
    // Apart from the first byte this is the valid reboot frame from encodeRequest_data, so only
    // the protocol number can be the cause of the refusal.
    QTest::newRow("protocol 1") << hex("01123456054100420052");
    QTest::newRow("type without terminator") << hex("0212345605414141");
    QTest::newRow("serial without terminator") << hex("02123456054100424242");
    QTest::newRow("no opcode") << hex("021234560541004200");
    // The last byte, 0x58, is 'X', which codeTables also checks as belonging to no opcode.
    QTest::newRow("unknown opcode") << hex("02123456054100420058");
    // FF can't occur in UTF-8. The rest of the frame is well formed, with both terminators and the
    // opcode 'R', so the text alone has to trigger the error.
    QTest::newRow("bad UTF-8 in type") << hex("0212345605ff0042005200");
}

void TestFrame::decodeRequestRejects()
{
    QFETCH(QByteArray, datagram);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeRequest(datagram));
}

void TestFrame::parseResponse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<qint64>("senderId"); // -1: absent
    QTest::addColumn<int>("counter");     // ignored when senderId is absent
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("reserved1");
    QTest::addColumn<int>("returnCode");
    QTest::addColumn<QByteArray>("payloadStart");

    // Three bytes follow the serial's terminator: 00 is reserved1, 07 is one more byte before the
    // code, and 01 is the result code, success. The payload starts right after them.
    QTest::newRow("success with payload")
        << hex("0212345605414200434400" "000701" "31322e33") << 2 << qint64(0x123456) << 5 << u"AB"_s
        << u"CD"_s << 0 << int(ReturnCode::success) << QByteArray("12.3");
    // Without sender id and counter the type follows the protocol byte directly: 01, then 41 00,
    // 42 00, two bytes 00 00, code 03 and the payload byte aa.
    QTest::newRow("protocol 1 starts at offset 1")
        << hex("0141004200000003" "aa") << 1 << qint64(-1) << 0 << u"A"_s << u"B"_s << 0
        << int(ReturnCode::encryption) << hex("aa");
    QTest::newRow("protocol byte 0x80 reads negative, no sender fields")
        << hex("8041004200ff0002") << -128 << qint64(-1) << 0 << u"A"_s << u"B"_s << -1
        << int(ReturnCode::reboot) << QByteArray();
    // C8 is 200 unsigned and 200 - 256 = -56 signed, the same value a request's counter takes for
    // 200, so the two can be compared directly.
    QTest::newRow("counter byte read signed") << hex("02000001c841004200000000") << 2
                                              << qint64(1) << -56 << u"A"_s << u"B"_s << 0
                                              << int(ReturnCode::error) << QByteArray();
    // Replies differ from requests here: encodeRequest writes U+00C4 as the UTF-8 pair C3 84, but
    // in a reply those two bytes are read as two characters, U+00C3 and U+0084.
    QTest::newRow("text bytes are one character each")
        << hex("0200000000c384003100000001") << 2 << qint64(0) << 0 << u"\u00C3\u0084"_s << u"1"_s
        << 0 << int(ReturnCode::success) << QByteArray();
}

void TestFrame::parseResponse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, protocol);
    QFETCH(qint64, senderId);
    QFETCH(int, counter);
    QFETCH(QString, type);
    QFETCH(QString, serial);
    QFETCH(int, reserved1);
    QFETCH(int, returnCode);
    QFETCH(QByteArray, payloadStart);

    const UdpResponse r = ::parseResponse(datagram);
    QCOMPARE(r.protocol, protocol);
    // A sender id from the wire has 24 bits and can't be negative, which leaves -1 free to mean
    // that both optional fields must be empty.
    if (senderId < 0) {
        QVERIFY(!r.senderId);
        QVERIFY(!r.senderCounter);
    } else {
        QCOMPARE(r.senderId, std::optional<quint32>(quint32(senderId)));
        QCOMPARE(r.senderCounter, std::optional<qint8>(qint8(counter)));
    }
    QCOMPARE(r.deviceTypeId, type);
    QCOMPARE(r.serialNumber, serial);
    QCOMPARE(r.reserved1, reserved1);
    QCOMPARE(int(r.returnCode), returnCode);
    // Only the start is compared, because a short datagram's payload also carries the zeros added
    // as padding.
    QVERIFY2(r.payload.startsWith(payloadStart), r.payload.toHex().constData());
}

void TestFrame::parseResponsePadding()
{
    // 20 bytes: the payload continues with zeros up to offset 255.
    const QByteArray shortReply = hex("021234560541004200000001") + QByteArray("12345zzz");
    QCOMPARE(shortReply.size(), 20);
    const UdpResponse r = ::parseResponse(shortReply);
    // Header 1+3+1, "A\0", "B\0", two bytes and the result code: 5 + 4 + 3 = 12. Padded to 256
    // bytes, the reply leaves a payload of 244: the 8 given bytes and 236 zeros.
    const qsizetype payloadOffset = 12;
    QCOMPARE(r.payload.size(), kReplyPaddedSize - payloadOffset);
    QCOMPARE(r.payload.left(8), QByteArray("12345zzz"));
    QCOMPARE(r.payload.mid(8), QByteArray(r.payload.size() - 8, '\0'));

    // 256 bytes and more: parsed at its own length, nothing appended.
    for (qsizetype size : {kReplyPaddedSize, kReplyPaddedSize + 100}) {
        // At 256 and 356 bytes the payloads must be 244 and 344 bytes long; padding that added
        // even one zero would show in the size.
        QByteArray big = hex("020000000041004200000001");
        big.append(QByteArray(size - big.size(), '\x11'));
        QCOMPARE(::parseResponse(big).payload.size(), size - payloadOffset);
    }

    // A reply that compares equal re-parses equal.
    QCOMPARE(::parseResponse(shortReply), ::parseResponse(shortReply + QByteArray(5, '\0')));
}

void TestFrame::parseResponseRejects_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("unknownCode"); // else out of range

    QTest::newRow("result code 4") << hex("020000000041004200000004") << true;
    QTest::newRow("result code -1") << hex("0200000000410042000000ff") << true;
    QTest::newRow("empty datagram: zero padding gives error code, not a crash")
        << QByteArray() << false;
    // At 300 bytes the datagram is past the padded size, so no zero is appended that could end the
    // type. A shorter one would get its terminator from the padding and test something else.
    QByteArray noTerminator(300, 'A');
    noTerminator[0] = 2;
    QTest::newRow("type runs to the end") << noTerminator << false;
    QByteArray serialToEnd = hex("02000000004100");
    serialToEnd.append(QByteArray(300, 'B'));
    QTest::newRow("serial runs to the end") << serialToEnd << false;
    QByteArray codeCut = hex("02000000004100");
    codeCut.append(QByteArray(kReplyPaddedSize - codeCut.size(), 'C'));
    // This zero at offset 255 ends the serial on the datagram's last byte, leaving nothing for the
    // result code. The length is exactly the padded size, so padding can't supply the lacking
    // bytes.
    codeCut[kReplyPaddedSize - 1] = 0;
    QTest::newRow("serial ends one byte before the end") << codeCut << false;
}

void TestFrame::parseResponseRejects()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, unknownCode);
    // The empty row is accepted, not refused, so it is handled before the throwing checks and its
    // unknownCode value is never used.
    if (datagram.isEmpty()) {
        // 256 zero bytes: protocol 0, empty texts, result code 0.
        QCOMPARE(::parseResponse(datagram).returnCode, ReturnCode::error);
        return;
    }
    if (unknownCode)
        QVERIFY_THROWS_EXCEPTION(UnknownCodeError, ::parseResponse(datagram));
    else
        QVERIFY_THROWS_EXCEPTION(OutOfRangeError, ::parseResponse(datagram));
}

void TestFrame::counterMatchesAcrossTheSignBit()
{
    // The values straddle the points where the byte changes sign or wraps: 127 stays 127, 128
    // becomes -128, 256 becomes 0, and 1000 & 0xFF is 232, which reads as -24.
    for (int running : {2, 127, 128, 200, 255, 256, 1000}) {
        UdpRequest r;
        r.senderId = 7;
        r.senderCounter = static_cast<qint8>(running & 0xFF);
        r.deviceTypeId = u"T"_s;
        r.serialNumber = u"S"_s;
        const QByteArray wire = ::encodeRequest(r);
        // The counter is taken from the decoded request, as a device echoing it would do. Protocol
        // 2 matters here, since the protocol 1 reply in parseResponse_data carries no counter.
        UdpResponse reply{2, 7u, decodeRequest(wire).senderCounter, u"T"_s, u"S"_s, 0, 0,
                          ReturnCode::success, {}};
        const UdpResponse parsed = ::parseResponse(encodeResponse(reply));
        QCOMPARE(parsed.senderCounter, std::optional<qint8>(r.senderCounter));
    }
}

void TestFrame::requestTextFormHidesKeys_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<bool>("showsBytes");
    QTest::newRow("keyExchange") << int(UdpOpcode::keyExchange) << false;
    QTest::newRow("crypt") << int(UdpOpcode::crypt) << false;
    QTest::newRow("setConfig") << int(UdpOpcode::setConfig) << true;
}

void TestFrame::requestTextFormHidesKeys()
{
    QFETCH(int, opcode);
    QFETCH(bool, showsBytes);
    UdpRequest r;
    // Keep "192" out of this id and the other fields: the last check searches the whole text for
    // it to tell whether payload bytes leaked.
    r.senderId = 42;
    r.senderCounter = -1;
    r.deviceTypeId = u"T"_s;
    r.serialNumber = u"S"_s;
    r.opcode = static_cast<UdpOpcode>(opcode);
    r.payload = hex("c0ffee11");
    const QString text = textForm(r);
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 10); // nine lines, each closed by a line feed
    QCOMPARE(lines[0], QString(26, u'='));
    QCOMPARE(lines[2], u"senderId 42"_s);
    QCOMPARE(lines[3], u"senderCounter -1"_s);
    QCOMPARE(lines[4], u"serialNumber S"_s);
    QCOMPARE(lines[5], u"deviceTypeId T"_s);
    QCOMPARE(lines[6], u"opcode "_s + textForm(r.opcode));
    // The bytes print as unsigned decimals, c0 as 192 and 11 as 17. For the key-carrying opcodes
    // only the length may appear.
    QCOMPARE(lines[7], showsBytes ? u"payload [192, 255, 238, 17]"_s : u"payload <4 bytes>"_s);
    QCOMPARE(text.contains(u"192"_s), showsBytes);
}

void TestFrame::codeTables()
{
    // Each row ties an opcode to its wire byte and its printed name. Nothing here notices an
    // opcode without a row, so a new one has to be added by hand.
    const struct
    {
        UdpOpcode op;
        char wire;
        const char16_t *text;
    } opcodes[] = {
        {UdpOpcode::identify, 'I', u"UdpOpcode.identify"},
        {UdpOpcode::getConfig, 'c', u"UdpOpcode.getConfig"},
        {UdpOpcode::setConfig, 'C', u"UdpOpcode.setConfig"},
        {UdpOpcode::getNetworkAddress, 'n', u"UdpOpcode.getNetworkAddress"},
        {UdpOpcode::reboot, 'R', u"UdpOpcode.reboot"},
        {UdpOpcode::enterBootloader, 'B', u"UdpOpcode.enterBootloader"},
        {UdpOpcode::initUpdate, 'U', u"UdpOpcode.initUpdate"},
        {UdpOpcode::writeUpdate, 'W', u"UdpOpcode.writeUpdate"},
        {UdpOpcode::crypt, '*', u"UdpOpcode.crypt"},
        {UdpOpcode::factoryReset, 'F', u"UdpOpcode.factoryReset"},
        {UdpOpcode::initKeyExchange, 'K', u"UdpOpcode.initKeyExchange"},
        {UdpOpcode::keyExchange, 'E', u"UdpOpcode.keyExchange"},
        {UdpOpcode::getDeviceSpecificConfigStructure, 's',
         u"UdpOpcode.getDeviceSpecificConfigStructure"},
        {UdpOpcode::getDeviceSpecificConfig, 'd', u"UdpOpcode.getDeviceSpecificConfig"},
        {UdpOpcode::setDeviceSpecificConfig, 'D', u"UdpOpcode.setDeviceSpecificConfig"},
    };
    // Both directions are checked, so a wrong byte in either lookup fails even if the other is
    // right.
    for (const auto &row : opcodes) {
        QCOMPARE(wireByte(row.op), quint8(row.wire));
        QCOMPARE(opcodeFromWireByte(quint8(row.wire)), std::optional<UdpOpcode>(row.op));
        QCOMPARE(textForm(row.op), QString::fromUtf16(row.text));
    }
    // An unknown opcode byte gives an empty optional and leaves the decision to the caller,
    // whereas returnCodeFromWire throws for an unknown code such as 4.
    QCOMPARE(opcodeFromWireByte('X'), std::nullopt);

    QCOMPARE(returnCodeFromWire(3), ReturnCode::encryption);
    QCOMPARE(textForm(ReturnCode::reboot), u"ReturnCode.reboot"_s);
    QVERIFY_THROWS_EXCEPTION(UnknownCodeError, returnCodeFromWire(4));
}

// No application object is created, so tests added here can't rely on one, for example for an
// event loop.
QTEST_APPLESS_MAIN(TestFrame)
#include "tst_frame.moc"
