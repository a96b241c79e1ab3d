// The simulated device's protocol logic, driven directly with requests and a
// hand-held clock: what it answers, what it refuses, how envelopes, key
// change, restarts and the bootloader behave. The same logic over real
// sockets is covered by tst_devicesim_lab.
#include "envelope.h"
#include "fleet.h"
#include "protocolerror.h"
#include "securitykey.h"
#include "simdevice.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One device with every data type. "guarded" protects the writes, the key
// change and the bootloader; "open" protects nothing.
constexpr char kDevice[] = R"({
    "deviceType": "Orvu-Hub3", "serialNumber": "U-1", "address": "198.18.0.50",
    "version": "4.5.6", "services": [{"protocol": 1, "port": 80}],
    "key": {"text": "unit key"},
    %PROTECT%
    "configuration": {"defaultKeyActive": false, "extraByte": 9, "dnsName": "unit"},
    "parameters": [
        {"name": "Mode", "id": 1, "type": "uInt8", "value": 5},
        {"name": "Speed", "id": 2, "type": "uInt16", "value": 64765},
        {"name": "Baud", "id": 3, "type": "uInt32", "value": 115200},
        {"name": "On", "id": 4, "type": "bool", "value": true},
        {"name": "Label", "id": 5, "type": "string", "maxLength": 8, "value": "ab"},
        {"name": "Secret", "id": -2, "type": "stringenc", "maxLength": 16, "value": "pw"}
    ],
    "restartMs": 500,
    "bootloader": {"entryMs": 300, "version": "BL 9", "firmwareFile": "three-blocks.orvu",
                   "versionAfterUpdate": "4.6.0"}
})";

// Simulated milliseconds since restartMs and entryMs are added to it. Tests pass the time in
// themselves, so no test has to sleep: with restartMs 500, a reboot at 10000 is over at 10500.
constexpr qint64 kStart = 10'000;
const QString kSerial = u"U-1"_s;
// Has to be made from the same text as the "key" member of kDevice, or envelopes built with it are
// rejected.
const QByteArray kKey = keyFromText(u"unit key");
const QByteArray kOtherKey = keyFromText(u"some other key");
// The device compares uploaded blocks with its firmware file, so these must match that file in
// content and order. The three lengths differ (4, 3 and 2 bytes), and the middle block holds FC
// and FD, the bytes that parameter records have to escape.
const QList<QByteArray> kBlocks = {QByteArray::fromHex("01020304"), QByteArray::fromHex("FCFD00"),
                                   QByteArray::fromHex("AABB")};

// The device above with `extra` members in its entry.
SimDevice makeDeviceWith(const QByteArray &extra)
{
    QByteArray json = kDevice;
    // The placeholder stands between two JSON members, so `extra` must be empty or a complete
    // member with its own trailing comma.
    json.replace("%PROTECT%", extra);
    const QByteArray fleet = R"({"segment": 1, "devices": [)" + json + "]}";
    return SimDevice(parseFleet(fleet, u"unit.json"_s, QStringLiteral(KELVARION_TEST_DATA))
                         .devices.constFirst());
}

SimDevice makeDevice(bool guarded)
{
    // Opcodes missing from this list are answered in plain even by a guarded device. The tests
    // depend on that for identify, getConfig, reboot, factoryReset and initUpdate, which they send
    // without an envelope.
    return makeDeviceWith(guarded ? R"("protect": ["setConfig", "setDeviceSpecificConfig",
        "getDeviceSpecificConfig", "initKeyExchange", "keyExchange", "enterBootloader"],)"
                                  : "");
}

UdpRequest request(UdpOpcode opcode, const QByteArray &payload = {}, const QString &type = u"*"_s,
                   const QString &serial = kSerial)
{
    // One counter serves all tests in the process, so a test may compare a reply's counter with
    // its own request but must not expect an absolute value.
    static qint8 counter = 0;
    UdpRequest r;
    r.senderId = 0x00C0DE;
    r.senderCounter = ++counter;
    r.deviceTypeId = type;
    r.serialNumber = serial;
    r.opcode = opcode;
    r.payload = payload;
    return r;
}

// The single reply of a handling, parsed as a client would.
UdpResponse reply(const Handling &h)
{
    // Throws instead of using QCOMPARE, because that macro returns without a value on failure and
    // so fits only void functions. A silent device therefore ends the calling test here rather
    // than handing on an invented reply.
    if (h.replies.size() != 1)
        throw std::runtime_error("expected one reply, got " + std::to_string(h.replies.size()));
    return parseResponse(h.replies.constFirst().datagram);
}

// The reply's payload without the zero padding a client reads behind it.
QByteArray payloadOf(const Handling &h)
{
    // Takes the first reply without counting, so the caller must know that there is one.
    const QByteArray &d = h.replies.constFirst().datagram;
    const UdpResponse r = parseResponse(d);
    // The payload is whatever follows the header, whose length varies with the two names. For
    // "Orvu-Hub3" and "U-1" that is 5 + 9 + 1 + 3 + 1 + 3 = 22 bytes. Counting characters as bytes
    // holds because the names are plain ASCII.
    return d.right(d.size() - (5 + r.deviceTypeId.size() + 1 + r.serialNumber.size() + 1 + 3));
}

// Goes through reply(), so each comparison of a code also demands exactly one reply.
ReturnCode codeOf(const Handling &h)
{
    return reply(h).returnCode;
}

// What a client's request exchange does: the plain request, and when the
// device demands encryption the same request inside an envelope made with
// `key` and the vector of the challenge. The cipher is kept for callers that
// build later envelopes on the same challenge.
Handling exchange(SimDevice &device, UdpOpcode opcode, const QByteArray &payload, qint64 now,
                  const QByteArray &key = kKey, std::optional<ChallengeCipher> *cipher = nullptr,
                  const QString &type = u"*"_s)
{
    const UdpRequest plain = request(opcode, payload, type);
    // value() throws when the device does not feel addressed, so callers must pass a type that
    // fits its current mode.
    Handling first = device.handle(plain, now).value();
    // The empty check has to come first, since codeOf() throws when there is no reply. An
    // unprotected opcode ends here with the plain answer.
    if (first.replies.isEmpty() || codeOf(first) != ReturnCode::encryption)
        return first;
    // The parsed payload can have padding behind it, so just the 16 bytes of the vector are taken.
    const ChallengeCipher challenge{key, reply(first).payload.first(16)};
    // Left untouched when the device made no challenge, so a caller can tell from has_value()
    // whether encryption took place.
    if (cipher)
        *cipher = challenge;
    // The envelope counts as a request of its own, with the counter one above the plain request.
    // The shared counter in request() does not move along, so the next plain request can carry the
    // same number as this envelope.
    const UdpRequest envelope = buildEnvelope(plain.senderId, plain.senderCounter + 1, type,
                                              kSerial, opcode, challenge, payload);
    return device.handle(envelope, now).value();
}

// Builds an envelope on a challenge the caller already holds, without the plain request that
// exchange() sends first. It is addressed to type "*", so it reaches the device in the firmware
// and in the bootloader alike. Tests pass their own `random` to control the filler bytes.
UdpRequest envelopeWith(const ChallengeCipher &cipher, UdpOpcode opcode, const QByteArray &payload,
                        const RandomByteSource &random = secureRandomByte)
{
    // Never sent; it only supplies the sender id and a fresh counter.
    const UdpRequest plain = request(opcode);
    return buildEnvelope(plain.senderId, plain.senderCounter, u"*"_s, kSerial, opcode, cipher,
                         payload, random);
}

QByteArray blockPayload(quint16 index, const QByteArray &block)
{
    QByteArray p;
    // Index and length are both 16 bits, high byte first. Block 1 with FC FD 00 becomes 00 01 00
    // 03 FC FD 00.
    p.append(char(index >> 8)).append(char(index & 0xFF));
    p.append(char(block.size() >> 8)).append(char(block.size() & 0xFF));
    return p + block;
}

QByteArray setConfigPayload(const QByteArray &dnsName)
{
    // Five 4-byte addresses fill offsets 0 to 19, the DHCP/Auto IP byte is at 20, the encryption
    // byte at 21, and the name starts at 22 with a zero byte behind it. An empty name thus gives
    // 23 bytes. The refusal rows cut and replace at these offsets, so a change of layout has to be
    // carried over there.
    return QByteArray::fromHex("C6120063 FFFFFF00 C6120001 C6120002 C6120003 02 01") + dnsName +
           '\0';
}

// Walks the device into its bootloader as an upload does.
void enterBootloader(SimDevice &device, qint64 &now)
{
    // A failing QCOMPARE leaves just this helper, not the test that called it; the test is still
    // marked as failed but runs on.
    QCOMPARE(codeOf(exchange(device, UdpOpcode::enterBootloader, {}, now)), ReturnCode::success);
    // Moves the caller's clock to the first moment the bootloader answers, from 10000 to 10300
    // with entryMs 300. One millisecond less and the next request would find the device offline.
    now += device.model().bootloader.entryMs;
}

} // namespace

// Each slot is a test, run once for every row of its _data slot if it has one. The tests build
// their own devices and the class has no members, so they can run alone or in any order.
class TestSimDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressing_data();
    void addressing();
    void readsGiveFleetValues_data();
    void readsGiveFleetValues();
    void writesReadBack();
    void refusedRequestsChangeNothing_data();
    void refusedRequestsChangeNothing();
    void envelopes_data();
    void envelopes();
    void fillerThatLooksLikeRecords_data();
    void fillerThatLooksLikeRecords();
    void restartSilenceAndFactoryReset();
    void keyChange();
    void bootloaderUpload_data();
    void bootloaderUpload();
    void bootloaderRefusals_data();
    void bootloaderRefusals();
    void vanishesOnceMidUpload();
};

void TestSimDevice::addressing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("addressed");
    QTest::newRow("any type, any serial") << u"*"_s << u"*"_s << true;
    QTest::newRow("own type and serial") << u"Orvu-Hub3"_s << kSerial << true;
    QTest::newRow("own type, any serial") << u"Orvu-Hub3"_s << u"*"_s << true;
    QTest::newRow("any type, own serial") << u"*"_s << kSerial << true;
    QTest::newRow("other type") << u"Orvu-Tile"_s << kSerial << false;
    QTest::newRow("other serial") << u"*"_s << u"U-2"_s << false;
    QTest::newRow("serial differs in case") << u"*"_s << u"u-1"_s << false;
    // The name with "Bl" counts only while the bootloader runs; bootloaderUpload checks the
    // reverse, that the firmware name is then ignored.
    QTest::newRow("bootloader type in firmware") << u"Orvu-Hub3Bl"_s << kSerial << false;
}

void TestSimDevice::addressing()
{
    QFETCH(QString, type);
    QFETCH(QString, serial);
    QFETCH(bool, addressed);
    SimDevice device = makeDevice(false);
    const auto handling = device.handle(request(UdpOpcode::identify, {}, type, serial), kStart);
    // An empty optional means the request was not for this device. That differs from a device that
    // is addressed but silent, which returns a handling with outcome "offline" and no replies.
    QCOMPARE(handling.has_value(), addressed);
    if (!addressed)
        return;
    // The reply names the device itself, never "*", and echoes the request.
    const UdpResponse r = reply(*handling);
    QCOMPARE(r.deviceTypeId, u"Orvu-Hub3"_s);
    QCOMPARE(r.serialNumber, kSerial);
    QCOMPARE(r.senderId, 0x00C0DEu);
}

void TestSimDevice::readsGiveFleetValues_data()
{
    QTest::addColumn<UdpOpcode>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");
    // "4.5.6" with its zero byte, then the one service as protocol 0001 and port 0050 (80), then
    // 0000 to end the list.
    QTest::newRow("identify: version, services, end")
        << UdpOpcode::identify << QByteArray() << QByteArray::fromHex("342e352e3600 00010050 0000");
    QTest::newRow("network address")
        << UdpOpcode::getNetworkAddress << QByteArray()
        << QByteArray::fromHex("C6120032 00000000 FFFF0000 00000000 00000000");
    // Encryption off (nothing protected), custom key set, extra byte 9.
    QTest::newRow("configuration")
        << UdpOpcode::getConfig << QByteArray()
        << QByteArray::fromHex("C6120032 00000000 FFFF0000 00000000 00000000 00 02 09") + "unit" +
               '\0';
    QTest::newRow("parameter structure")
        << UdpOpcode::getDeviceSpecificConfigStructure << QByteArray()
        << QByteArray("Mode,1,uInt8;Speed,2,uInt16;Baud,3,uInt32;On,4,bool;Label,5,string,8;"
                      "Secret,-2,stringenc,16;");
    // 64765 is 0xFCFD: both bytes escaped. The encrypted text reads as 32 "?".
    QTest::newRow("parameter values")
        << UdpOpcode::getDeviceSpecificConfig << QByteArray("*")
        << QByteArray::fromHex(
               "000105FD 0002FC7CFC7DFD 00030001C200FD 000401FD 0005616200FD FFFE") +
               QByteArray(32, '?') + QByteArray::fromHex("00FD");
}

void TestSimDevice::readsGiveFleetValues()
{
    QFETCH(UdpOpcode, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    // The open device answers at once; a guarded one would challenge the parameter read.
    SimDevice device = makeDevice(false);
    const Handling h = device.handle(request(opcode, payload), kStart).value();
    QCOMPARE(codeOf(h), ReturnCode::success);
    // Compares the raw payload, since the parsed one may have padding, and as hex so that a
    // failure shows the differing bytes.
    QCOMPARE(payloadOf(h).toHex(' '), expected.toHex(' '));
}

void TestSimDevice::writesReadBack()
{
    SimDevice device = makeDevice(true);
    const qint64 now = kStart;
    // The write ends its fixed part with 02 01, and the read gives 02 03 09. The 01 switches
    // encryption on and joins the custom key flag 02 to make 03; the 09 is the extra byte from the
    // fleet entry.
    QCOMPARE(codeOf(exchange(device, UdpOpcode::setConfig, setConfigPayload("neu"), now)),
             ReturnCode::success);
    // The write form has no key flag and no extra byte: both stay as they were.
    QCOMPARE(payloadOf(device.handle(request(UdpOpcode::getConfig), now).value()).toHex(' '),
             (QByteArray::fromHex("C6120063 FFFFFF00 C6120001 C6120002 C6120003 02 03 09") + "neu" +
              '\0')
                 .toHex(' '));

    // Mode 253 arrives escaped; the encrypted text is stored but never shown.
    const QByteArray records = QByteArray::fromHex("0001FC7DFD 0005787900FD FFFE733363726574 00FD");
    // A record is a 2-byte id, the value and a closing FD. Inside a value, FC announces an escaped
    // byte sent with its top bit cleared, so FC 7D stands for FD, which is 253. Without that, the
    // value would read as the end of the record. FFFE is the id -2, and its text bytes spell
    // "s3cret".
    QCOMPARE(codeOf(exchange(device, UdpOpcode::setDeviceSpecificConfig, records, now)),
             ReturnCode::success);
    // Parameter reads are protected too, so this takes an envelope, but the answer comes back
    // unencrypted and can be compared directly. Speed, Baud and On were not in the written records
    // and keep their fleet values.
    QCOMPARE(payloadOf(exchange(device, UdpOpcode::getDeviceSpecificConfig, "*", now)).toHex(' '),
             (QByteArray::fromHex(
                  "0001FC7DFD 0002FC7CFC7DFD 00030001C200FD 000401FD 0005787900FD FFFE") +
              QByteArray(32, '?') + QByteArray::fromHex("00FD"))
                 .toHex(' '));
    // The wire shows question marks whatever the text is, so only a look into the device proves
    // that the new one was stored.
    QCOMPARE(device.parameters().constLast().parameter.data.toString(), u"s3cret"_s);
}

void TestSimDevice::refusedRequestsChangeNothing_data()
{
    QTest::addColumn<UdpOpcode>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("reason");
    // The reason is a fragment that must occur in the device's message, not the whole message.
    const auto row = [](const char *name, UdpOpcode op, const QByteArray &payload,
                        const QString &reason) { QTest::newRow(name) << op << payload << reason; };
    // With an empty name the payload is 23 bytes; cutting it to 22 removes the terminator, leaving
    // just the fixed part.
    row("configuration too short", UdpOpcode::setConfig, setConfigPayload("").first(22),
        u"too short"_s);
    row("DNS name without terminator", UdpOpcode::setConfig, setConfigPayload("abc").chopped(1),
        u"no terminator"_s);
    // Offset 20 is the DHCP/Auto IP byte, 02 in the valid payload.
    row("unknown option bits", UdpOpcode::setConfig,
        setConfigPayload("x").replace(20, 1, QByteArray(1, '\x04')), u"DHCP/Auto IP byte is 4"_s);
    row("encryption byte 2", UdpOpcode::setConfig,
        setConfigPayload("x").replace(21, 1, QByteArray(1, '\x02')), u"encryption byte is 2"_s);
    row("bytes after the DNS name", UdpOpcode::setConfig, setConfigPayload("x") + "z",
        u"follow the DNS name"_s);
    row("unknown parameter id", UdpOpcode::setDeviceSpecificConfig, QByteArray::fromHex("000905FD"),
        u"no parameter has id 9"_s);
    // The length in the message counts the id but not the closing FD: 00 01 05 05 is 4 bytes,
    // where a uInt8 needs 2 + 1 = 3.
    row("uInt8 record too long", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("00010505FD"), u"has 4 bytes, not 3"_s);
    // 2 bytes of id and 3 of value make 5, where a uInt32 needs 2 + 4 = 6.
    row("uInt32 record too short", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("0003000102FD"), u"has 5 bytes, not 6"_s);
    row("bool of 2", UdpOpcode::setDeviceSpecificConfig, QByteArray::fromHex("000402FD"),
        u"not 0 or 1"_s);
    row("text without terminator", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("00056162FD"), u"no terminator"_s);
    // Nine characters against the maxLength of 8 in kDevice.
    row("text over its maximum", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("0005") + "123456789" + QByteArray::fromHex("00FD"),
        u"more than its maximum 8"_s);
    // The open device lets this opcode through in plain, so the refusal comes from the parameter's
    // type and not from the protection list.
    row("encrypted text in a plain request", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("FFFE616200FD"), u"outside an envelope"_s);
    // A good record first: nothing may be applied when a later one is bad.
    row("good record, then bytes after the last one", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("000107FD00"), u"follow the last record"_s);
    // The first record would set Mode to 7. The test expects Mode to be 5 still, so all records
    // have to be checked before the first is applied.
    row("good record, then a bad one", UdpOpcode::setDeviceSpecificConfig,
        QByteArray::fromHex("000107FD 000402FD"), u"not 0 or 1"_s);
    row("value read without \"*\"", UdpOpcode::getDeviceSpecificConfig, QByteArray(),
        u"ask for \"*\""_s);
    row("identify with a payload", UdpOpcode::identify, QByteArray("x"), u"unexpected payload"_s);
    row("reboot with a payload", UdpOpcode::reboot, QByteArray("x"), u"unexpected payload"_s);
    row("new key without initKeyExchange", UdpOpcode::keyExchange, QByteArray(16, 'k'),
        u"without initKeyExchange"_s);
    row("initUpdate outside the bootloader", UdpOpcode::initUpdate, QByteArray(),
        u"not in the bootloader"_s);
}

void TestSimDevice::refusedRequestsChangeNothing()
{
    QFETCH(UdpOpcode, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QString, reason);
    // Must be the open device: a guarded one would answer the protected opcodes with a challenge
    // before the fault in the payload came up.
    SimDevice device = makeDevice(false);
    const Handling h = device.handle(request(opcode, payload), kStart).value();
    QCOMPARE(h.outcome, u"refused"_s);
    QVERIFY2(h.reason.contains(reason), qPrintable(h.reason));
    // A refused request still gets an error reply, whereas a rejected envelope gets none.
    QCOMPARE(codeOf(h), ReturnCode::error);
    // A freshly built device supplies the expected configuration, so the check covers every field
    // that the comparison knows.
    QCOMPARE(device.configuration(), makeDevice(false).configuration());
    QCOMPARE(device.parameters().constFirst().parameter.data, QVariant(5u));
    // Still answering, and not restarting.
    QCOMPARE(codeOf(device.handle(request(UdpOpcode::identify), kStart).value()),
             ReturnCode::success);
}

void TestSimDevice::envelopes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("right key") << u"right key"_s << u"answered"_s << QString();
    QTest::newRow("wrong key") << u"wrong key"_s << u"envelopeRejected"_s << u"wrong key"_s;
    QTest::newRow("no challenge yet")
        << u"no challenge"_s << u"envelopeRejected"_s << u"no challenge"_s;
    QTest::newRow("challenge forgotten by a restart")
        << u"restart"_s << u"envelopeRejected"_s << u"no challenge"_s;
    // CBC: the vector only changes the random first block, never the marker.
    QTest::newRow("another vector") << u"other vector"_s << u"answered"_s << QString();
    QTest::newRow("not whole blocks") << u"ragged"_s << u"envelopeRejected"_s << u"whole number"_s;
    QTest::newRow("envelope in an envelope")
        << u"nested"_s << u"refused"_s << u"inside an envelope"_s;
}

void TestSimDevice::envelopes()
{
    QFETCH(QString, situation);
    QFETCH(QString, outcome);
    QFETCH(QString, reason);
    SimDevice device = makeDevice(true);
    qint64 now = kStart;
    // This made-up vector is used as it stands in the "no challenge" row; the other rows replace
    // it with the one the device sent.
    ChallengeCipher cipher{kKey, QByteArray(16, '\x5A')};
    if (situation != u"no challenge"_s) {
        // A plain request for a protected opcode is what makes the device issue a vector. The
        // request itself must not take effect, which the rejected rows confirm by finding the name
        // still "unit".
        const Handling challenge =
            device.handle(request(UdpOpcode::setConfig, setConfigPayload("n")), now).value();
        QCOMPARE(challenge.outcome, u"challenged"_s);
        QCOMPARE(codeOf(challenge), ReturnCode::encryption);
        cipher.iv = reply(challenge).payload.first(16);
    }
    if (situation == u"wrong key"_s)
        cipher.key = kOtherKey;
    // In CBC the vector is combined with the first decrypted block alone, so flipping one bit here
    // flips one bit there and leaves the later blocks intact.
    if (situation == u"other vector"_s)
        cipher.iv[0] = char(cipher.iv[0] ^ 0x01);
    if (situation == u"restart"_s) {
        QCOMPARE(codeOf(device.handle(request(UdpOpcode::reboot), now).value()),
                 ReturnCode::reboot);
        // Waits out the whole restart, so that the missing answer comes from the forgotten
        // challenge and not from a device that is still offline.
        now += device.model().restartMs;
    }
    UdpRequest envelope = envelopeWith(cipher, UdpOpcode::setConfig, setConfigPayload("n"));
    // Takes one byte off the finished ciphertext, so its length is no longer a multiple of the
    // 16-byte block.
    if (situation == u"ragged"_s)
        envelope.payload.chop(1);
    // The outer envelope is valid and opens correctly; only the opcode found inside is not
    // allowed. The device therefore answers with a refusal instead of staying silent.
    if (situation == u"nested"_s)
        envelope = envelopeWith(cipher, UdpOpcode::crypt, QByteArray(16, 'x'));

    const Handling h = device.handle(envelope, now).value();
    QCOMPARE(h.outcome, outcome);
    QVERIFY2(h.reason.contains(reason), qPrintable(h.reason));
    if (outcome == u"envelopeRejected"_s) {
        // The sender gets nothing back from a rejected envelope, so the outcome and reason in the
        // handling are the only trace of the cause.
        QVERIFY(h.replies.isEmpty());
        QCOMPARE(device.configuration().dnsName, u"unit"_s);
        return;
    }
    // An answer to an envelope echoes the envelope's own counter.
    QCOMPARE(reply(h).senderCounter, envelope.senderCounter);
    if (outcome == u"answered"_s) {
        // The payload for the name "n" has 24 bytes. With the 33 that precede it in the envelope
        // that makes 57, filled up to 64, or four blocks. The device cannot tell payload from
        // filler, so it reports 64 - 33 = 31.
        QCOMPARE(h.innerOpcode, UdpOpcode::setConfig);
        // The inner payload runs on through the filler to the last block.
        QCOMPARE(h.innerLength, 64 - 33);
        QCOMPARE(codeOf(h), ReturnCode::success);
        QCOMPARE(device.configuration().dnsName, u"n"_s);
    }
}

void TestSimDevice::fillerThatLooksLikeRecords_data()
{
    QTest::addColumn<quint8>("filler");
    QTest::newRow("record ends") << quint8(0xFD);
    QTest::newRow("escapes") << quint8(0xFC);
    QTest::newRow("zeros") << quint8(0x00);
}

void TestSimDevice::fillerThatLooksLikeRecords()
{
    // The envelope carries no length: filler after the last record can look
    // like more records, and must neither be refused nor applied.
    QFETCH(quint8, filler);
    SimDevice device = makeDevice(true);
    // The opcode alone brings the challenge; the empty payload does not matter at this point.
    const Handling challenge =
        device.handle(request(UdpOpcode::setDeviceSpecificConfig), kStart).value();
    const ChallengeCipher cipher{kKey, reply(challenge).payload.first(16)};
    // The count lives behind a shared pointer so that copies of the function object go on counting
    // together. A plain captured counter would start afresh in each copy.
    auto drawn = std::make_shared<int>(0);
    const RandomByteSource random = [drawn, filler]() -> quint8 {
        // The first 16 draws go into the random first block and get a harmless constant; the draws
        // after them are the filler under test.
        return (*drawn)++ < 16 ? 0x11 : filler;
    };
    const Handling h = device
                           .handle(envelopeWith(cipher, UdpOpcode::setDeviceSpecificConfig,
                                                QByteArray::fromHex("000107FD"), random),
                                   kStart)
                           .value();
    QCOMPARE(h.outcome, u"answered"_s);
    // Mode went from 5 to 7, so the real record was applied although the filler behind it could be
    // read as empty or broken records.
    QCOMPARE(device.parameters().constFirst().parameter.data, QVariant(7u));
}

void TestSimDevice::restartSilenceAndFactoryReset()
{
    SimDevice device = makeDevice(false);
    // Never receives a request, so it keeps the fleet values to compare with after the reset.
    const SimDevice pristine = makeDevice(false);
    qint64 now = kStart;
    QCOMPARE(
        codeOf(
            device.handle(request(UdpOpcode::setConfig, setConfigPayload("changed")), now).value()),
        ReturnCode::success);
    QCOMPARE(codeOf(device
                        .handle(request(UdpOpcode::setDeviceSpecificConfig,
                                        QByteArray::fromHex("000109FD")),
                                now)
                        .value()),
             ReturnCode::success);

    // A restart keeps the settings and leaves the device silent for restartMs.
    QCOMPARE(codeOf(device.handle(request(UdpOpcode::reboot), now).value()), ReturnCode::reboot);
    const qint64 restart = device.model().restartMs;
    // The last silent millisecond: the reboot at 10000 lasts until 10500, so 10499 is still
    // offline and 10500 answers.
    QCOMPARE(device.handle(request(UdpOpcode::identify), now + restart - 1)->outcome, u"offline"_s);
    QVERIFY(device.handle(request(UdpOpcode::identify), now + restart - 1)->replies.isEmpty());
    now += restart;
    QCOMPARE(device.configuration().dnsName, u"changed"_s);

    // A factory reset brings back the fleet file's device.
    QCOMPARE(codeOf(device.handle(request(UdpOpcode::factoryReset), now).value()),
             ReturnCode::reboot);
    QCOMPARE(device.handle(request(UdpOpcode::identify), now + restart - 1)->outcome, u"offline"_s);
    // The settings are already back while the device is still silent, so this check need not wait
    // for the restart to end.
    QCOMPARE(device.configuration(), pristine.configuration());
    QCOMPARE(device.parameters().constFirst().parameter.data, QVariant(5u));
    QCOMPARE(codeOf(device.handle(request(UdpOpcode::identify), now + restart).value()),
             ReturnCode::success);
}

void TestSimDevice::keyChange()
{
    SimDevice device = makeDevice(true);
    const qint64 now = kStart;
    const QByteArray newKey = keyFromText(u"new key");
    std::optional<ChallengeCipher> cipher;
    // Keeps the cipher of this challenge, because the key exchange below has to be enveloped with
    // the old key and the same vector.
    QCOMPARE(codeOf(exchange(device, UdpOpcode::initKeyExchange, {}, now, kKey, &cipher)),
             ReturnCode::success);
    // The next step dereferences the cipher, which is set only if the device really asked for
    // encryption.
    QVERIFY(cipher);
    // The new key goes straight into an envelope on the same challenge.
    const Handling changed =
        device.handle(envelopeWith(*cipher, UdpOpcode::keyExchange, newKey), now).value();
    QCOMPARE(changed.innerOpcode, UdpOpcode::keyExchange);
    QCOMPARE(codeOf(changed), ReturnCode::success);
    QCOMPARE(device.key(), newKey);
    QVERIFY(!device.configuration().defaultKeyActive);

    // The plain request still earns a challenge, but the envelope made with the old key is
    // rejected. The empty reply list is that of the second step.
    QVERIFY(exchange(device, UdpOpcode::getDeviceSpecificConfig, "*", now, kKey).replies.isEmpty());
    QCOMPARE(codeOf(exchange(device, UdpOpcode::getDeviceSpecificConfig, "*", now, newKey)),
             ReturnCode::success);
    // One initKeyExchange allows one change.
    QCOMPARE(codeOf(exchange(device, UdpOpcode::keyExchange, keyFromText(u"third"), now, newKey)),
             ReturnCode::error);

    QCOMPARE(codeOf(device.handle(request(UdpOpcode::factoryReset), now).value()),
             ReturnCode::reboot);
    // The reset also returns the key to the fleet file's, and it does so at once, without waiting
    // for the restart.
    QCOMPARE(device.key(), kKey);
}

void TestSimDevice::bootloaderUpload_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << false;
    QTest::newRow("encrypted from enterBootloader on") << true;
}

void TestSimDevice::bootloaderUpload()
{
    QFETCH(bool, encrypted);
    SimDevice device = makeDevice(encrypted);
    qint64 now = kStart;
    std::optional<ChallengeCipher> cipher;
    // The challenge from this step serves the encrypted run for all its blocks. It outlives the
    // change into the bootloader, whereas a reboot makes the device forget it.
    const Handling entered = exchange(device, UdpOpcode::enterBootloader, {}, now, kKey, &cipher);
    QCOMPARE(codeOf(entered), ReturnCode::success);
    // The answer still goes out under the firmware's name; the new name appears only after the
    // entry time.
    QCOMPARE(reply(entered).deviceTypeId, u"Orvu-Hub3"_s);
    QCOMPARE(cipher.has_value(), encrypted);

    const qint64 entry = device.model().bootloader.entryMs;
    QCOMPARE(device.handle(request(UdpOpcode::identify), now + entry - 1)->outcome, u"offline"_s);
    now += entry;
    const Handling identified = device.handle(request(UdpOpcode::identify), now).value();
    QCOMPARE(reply(identified).deviceTypeId, u"Orvu-Hub3Bl"_s);
    // "BL 9", its zero byte and an empty service list, 4 + 1 + 2 = 7 bytes. The length is given
    // explicitly because the literal contains zero bytes.
    QCOMPARE(payloadOf(identified), QByteArray("BL 9\0\0\0", 7));
    const QString bootType = u"Orvu-Hub3Bl"_s;
    // In the bootloader a request for the firmware's type is not for this device at all, so the
    // optional is empty.
    QVERIFY(!device.handle(request(UdpOpcode::initUpdate, {}, u"Orvu-Hub3"_s), now));
    // initUpdate is not protected, so it goes out in plain even in the encrypted run.
    QCOMPARE(codeOf(device.handle(request(UdpOpcode::initUpdate, {}, bootType), now).value()),
             ReturnCode::success);

    for (qsizetype i = 0; i < kBlocks.size(); ++i) {
        const QByteArray payload = blockPayload(quint16(i), kBlocks[i]);
        const UdpRequest block = encrypted ? envelopeWith(*cipher, UdpOpcode::writeUpdate, payload)
                                           : request(UdpOpcode::writeUpdate, payload, bootType);
        const Handling h = device.handle(block, now).value();
        const bool last = i == kBlocks.size() - 1;
        // The device recognises the last block by itself and answers it with reboot; no closing
        // request follows.
        QCOMPARE(codeOf(h), last ? ReturnCode::reboot : ReturnCode::success);
        // A block is acknowledged by its index, the first two bytes of the block payload.
        QCOMPARE(payloadOf(h), payload.first(2));
    }
    QCOMPARE(
        device.handle(request(UdpOpcode::identify), now + device.model().restartMs - 1)->outcome,
        u"offline"_s);
    now += device.model().restartMs;
    const Handling back = device.handle(request(UdpOpcode::identify), now).value();
    QCOMPARE(reply(back).deviceTypeId, u"Orvu-Hub3"_s);
    // The version is now versionAfterUpdate. Including the zero byte in the comparison rules out a
    // longer version that merely begins the same way; the services follow behind it.
    QVERIFY(payloadOf(back).startsWith(QByteArray("4.6.0\0", 6)));
}

void TestSimDevice::bootloaderRefusals_data()
{
    QTest::addColumn<bool>("initialise");
    QTest::addColumn<UdpOpcode>("opcode");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("reason");
    QTest::newRow("block before initUpdate")
        << false << UdpOpcode::writeUpdate << blockPayload(0, kBlocks[0]) << u"before initUpdate"_s;
    // Index and content belong together here, so the order of the blocks is the only thing wrong.
    QTest::newRow("second block first")
        << true << UdpOpcode::writeUpdate << blockPayload(1, kBlocks[1]) << u"block 0 was due"_s;
    QTest::newRow("block differs from the file")
        << true << UdpOpcode::writeUpdate << blockPayload(0, QByteArray::fromHex("01020305"))
        << u"differs from the firmware file"_s;
    // Losing its last byte leaves 3 bytes of data behind a header that announces 4.
    QTest::newRow("length header too long")
        << true << UdpOpcode::writeUpdate << blockPayload(0, kBlocks[0]).chopped(1)
        << u"says 4 bytes but carries 3"_s;
    QTest::newRow("header cut short")
        << true << UdpOpcode::writeUpdate << QByteArray::fromHex("0000") << u"4-byte header"_s;
    QTest::newRow("configuration read")
        << true << UdpOpcode::getConfig << QByteArray() << u"not available in the bootloader"_s;
    QTest::newRow("key change") << true << UdpOpcode::initKeyExchange << QByteArray()
                                << u"not available in the bootloader"_s;
}

void TestSimDevice::bootloaderRefusals()
{
    QFETCH(bool, initialise);
    QFETCH(UdpOpcode, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QString, reason);
    SimDevice device = makeDevice(false);
    qint64 now = kStart;
    enterBootloader(device, now);
    if (initialise)
        QCOMPARE(codeOf(device.handle(request(UdpOpcode::initUpdate), now).value()),
                 ReturnCode::success);
    const Handling h = device.handle(request(opcode, payload), now).value();
    QVERIFY2(h.reason.contains(reason), qPrintable(h.reason));
    QCOMPARE(codeOf(h), ReturnCode::error);
    // A refusal must not throw the device out of the bootloader, or an upload could not be
    // retried.
    QVERIFY(device.inBootloader());
}

void TestSimDevice::vanishesOnceMidUpload()
{
    // The extra member takes the place of "protect", so this device protects nothing and all
    // requests can go in plain.
    SimDevice device = makeDeviceWith(R"("faults": {"vanishAfterBlocks": 1},)");
    const QString bootType = u"Orvu-Hub3Bl"_s;
    qint64 now = kStart;
    enterBootloader(device, now);
    // Captures the clock by reference, so later changes to `now` apply to the following sends.
    // value() throws if the device has left the bootloader, because it then ignores this type.
    const auto send = [&](UdpOpcode opcode, const QByteArray &payload = {}) {
        return device.handle(request(opcode, payload, bootType), now).value();
    };

    QCOMPARE(codeOf(send(UdpOpcode::initUpdate)), ReturnCode::success);
    QCOMPARE(codeOf(send(UdpOpcode::writeUpdate, blockPayload(0, kBlocks[0]))), ReturnCode::success);
    // One block was accepted, as vanishAfterBlocks allows, and the second one meets silence.
    QCOMPARE(send(UdpOpcode::writeUpdate, blockPayload(1, kBlocks[1])).outcome, u"offline"_s);

    // Back in the bootloader, the broken-off upload is forgotten; the next
    // one runs to its end without vanishing again.
    now += device.model().restartMs;
    // The device returns to the bootloader and not to the firmware, since the update was never
    // completed.
    QCOMPARE(reply(send(UdpOpcode::identify)).deviceTypeId, bootType);
    QCOMPARE(send(UdpOpcode::writeUpdate, blockPayload(1, kBlocks[1])).reason,
             u"writeUpdate before initUpdate"_s);
    QCOMPARE(codeOf(send(UdpOpcode::initUpdate)), ReturnCode::success);
    // All three blocks go through, more than the one after which the fault struck before, so the
    // fault does not fire a second time.
    for (qsizetype i = 0; i < kBlocks.size(); ++i) {
        const Handling h = send(UdpOpcode::writeUpdate, blockPayload(quint16(i), kBlocks[i]));
        QCOMPARE(codeOf(h), i + 1 == kBlocks.size() ? ReturnCode::reboot : ReturnCode::success);
    }
}

// Gives the test a main() with a QCoreApplication and no GUI. The moc output has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_simdevice.moc"
