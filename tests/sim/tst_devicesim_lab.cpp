// kelvarion-devicesim over real UDP inside the private lab: broadcast,
// multicast and unicast reach the right devices, envelopes are carried out
// or met with silence, writes stick, each fault switch does what it says,
// a firmware upload walks through the bootloader, and garbage is ignored.
// The fleets are tests/sim/fleets/lab-1.json and lab-2.json.
#include "labtest.h"

#include "envelope.h"
#include "protocolconstants.h"
#include "protocolerror.h"
#include "securitykey.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {

// Upper limit for an answer that must come. The wait ends as soon as the answer is there, so the
// full time is spent only when a test is about to fail. It has to stay well above the 400 ms that
// the delayed device holds its answer back.
constexpr int kReplyWaitMs = 1500;
// A lab device answers within a few milliseconds; this long without an
// answer counts as silence.
constexpr int kSilenceMs = 400;
// Must fit in 24 bits, because the wire carries only three bytes of it: 1A B0 FF. The hand-built
// datagrams in malformedDatagramsAreIgnored_data() repeat these bytes as hex, so change both
// together.
constexpr quint32 kSenderId = 0x1AB0FF;

// These three arrays share one index. Index 0 is what the test rows call segment 1, index 1 is
// segment 2.
const QString kSegmentAddress[2] = {u"198.18.0.1"_s, u"198.19.0.1"_s};
const QString kSegmentInterface[2] = {u"lab0"_s, u"lab1"_s};
const QString kTrace[2] = {u"lab-1.trace"_s, u"lab-2.trace"_s};

// The devices as their identify answers must read, written out here rather
// than taken from the simulator's own code.
struct Known
{
    QString serial;
    QString type;
    QString address;
    QString version;
    // The first byte of the identify answer. Only a device that should answer with something other
    // than 2 has to set it.
    QByteArray services; // hex, without the closing zero entry
    quint8 protocol = 2;
};

// Hex text of a single four-byte entry. expectedIdentify() adds the two closing zero bytes itself,
// so they must not be written here.
const QByteArray kHttp = "00010050";

// Has to list every device of the segment: an unlisted one would answer the broadcast as well and
// fail the test. The fault devices are in it too, which means their faults must leave identify
// untouched; LAB-F-SILENT has to answer it and LAB-F-TWICE has to answer it once. The first entry
// is also the device whose trace is checked.
const QList<Known> kSegment1 = {
    {u"LAB-READ-01"_s, u"Orvu-Hub3"_s, u"198.18.0.21"_s, u"3.1.4"_s, "00010050000201F6"},
    {u"LAB-AES192-02"_s, u"Orvu-Tile"_s, u"198.18.0.22"_s, u"2.0.0"_s, kHttp},
    {u"LAB-WRITE-03"_s, u"Orvu-Hub3"_s, u"198.18.0.23"_s, u"2.0.0"_s, kHttp},
    {u"LAB-KEY-04"_s, u"Orvu-Hub3"_s, u"198.18.0.24"_s, u"2.0.0"_s, kHttp},
    {u"LAB-FW-05"_s, u"Orvu-Hub3"_s, u"198.18.0.25"_s, u"2.0.0"_s, kHttp},
    {u"LAB-FWENC-06"_s, u"Orvu-Hub3"_s, u"198.18.0.26"_s, u"2.0.0"_s, kHttp},
    {u"LAB-FWBAD-07"_s, u"Orvu-Hub3"_s, u"198.18.0.27"_s, u"2.0.0"_s, kHttp},
    {u"LAB-FWORDER-08"_s, u"Orvu-Hub3"_s, u"198.18.0.28"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-BLOCK"_s, u"Orvu-Hub3"_s, u"198.18.0.29"_s, u"2.0.0"_s, kHttp},
    {u"LAB-MISCONF-10"_s, u"Orvu-Bridge"_s, u"198.18.0.30"_s, u"2.0.0"_s, kHttp},
    {u"LAB-PROTO3-11"_s, u"Orvu-Tile"_s, u"198.18.0.31"_s, u"2.0.0"_s, kHttp, 3},
    {u"LAB-F-SILENT"_s, u"Orvu-Tile"_s, u"198.18.1.1"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-ERROR"_s, u"Orvu-Tile"_s, u"198.18.1.2"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-DELAY"_s, u"Orvu-Tile"_s, u"198.18.1.3"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-TWICE"_s, u"Orvu-Tile"_s, u"198.18.1.4"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-DROP"_s, u"Orvu-Tile"_s, u"198.18.1.5"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-TRUNC"_s, u"Orvu-Tile"_s, u"198.18.1.6"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-UNTERM"_s, u"Orvu-Tile"_s, u"198.18.1.7"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-CODE"_s, u"Orvu-Tile"_s, u"198.18.1.8"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-PROTO1"_s, u"Orvu-Tile"_s, u"198.18.1.9"_s, u"2.0.0"_s, kHttp},
    {u"LAB-F-NOREBOOT"_s, u"Orvu-Tile"_s, u"198.18.1.10"_s, u"2.0.0"_s, kHttp},
};

// LAB-SEG2-01 offers no services, so its answer has only the two closing zero bytes after the
// version's terminator.
const QList<Known> kSegment2 = {
    {u"LAB-SEG2-01"_s, u"Orvu-Bridge"_s, u"198.19.0.50"_s, u"1.4.2"_s, ""},
    {u"LAB-SEG2-02"_s, u"Orvu-Tile"_s, u"198.19.3.4"_s, u"1.0.7"_s, kHttp},
};

// The firmware in the order of its block indexes, with a different length for each block (4, 3 and
// 2 bytes), so a mixed-up length shows. Index 2 is the last block, which firmwareUpload() expects
// to be met with a reboot.
const QList<QByteArray> kBlocks = {QByteArray::fromHex("01020304"), QByteArray::fromHex("FCFD00"),
                                   QByteArray::fromHex("AABB")};

// One sequence for the whole program, starting at 1. Every request gets a number of its own, which
// is how replyTo() tells the current answer from a late one to an earlier request. After 127 it
// goes on at -128, so it must be cast to quint8 wherever it is compared with the trace.
qint8 nextCounter()
{
    static qint8 counter = 0;
    return ++counter;
}

// The default type "*" addresses devices of any type. The firmware upload passes the exact type
// instead, because the type changes when the bootloader takes over.
UdpRequest makeRequest(UdpOpcode opcode, const QString &serial, const QByteArray &payload = {},
                       const QString &type = u"*"_s)
{
    UdpRequest r;
    r.senderId = kSenderId;
    r.senderCounter = nextCounter();
    r.deviceTypeId = type;
    r.serialNumber = serial;
    r.opcode = opcode;
    r.payload = payload;
    return r;
}

// Builds the start of a reply to `r` byte by byte, independently of the parser under use. With
// sender id 0x1AB0FF and counter 5, protocol 2 gives 02 1A B0 FF 05, then type and serial, each
// closed by a zero byte. Below protocol 2 the id and counter are left out, so such a reply cannot
// be matched to its request.
QByteArray header(quint8 protocol, const UdpRequest &r, const QString &type, const QString &serial)
{
    QByteArray b(1, char(protocol));
    if (protocol >= 2) {
        b += char(r.senderId >> 16);
        b += char(r.senderId >> 8);
        b += char(r.senderId);
        b += char(r.senderCounter);
    }
    return b + type.toLatin1() + '\0' + serial.toLatin1() + '\0';
}

QByteArray expectedIdentify(const Known &d, const UdpRequest &r)
{
    // Three bytes lie between header and payload, the last of them being the result code. After
    // them come the version with its terminator, the services and the closing zero entry.
    return header(d.protocol, r, d.type, d.serial) + QByteArray::fromHex("000001") +
           d.version.toLatin1() + '\0' + QByteArray::fromHex(d.services) + QByteArray(2, '\0');
}

// The reply's own payload, without the zero padding a client reads behind it.
QByteArray rawPayload(const QByteArray &datagram)
{
    // Texts start at offset 5, behind protocol, sender id and counter, or at offset 1 in protocol
    // 1. Each round steps past one terminator: with type "A" and serial "B" in protocol 2, `at`
    // goes 5, 7, 9, and the payload starts at 12. The datagram must not be empty and must hold
    // both terminators.
    qsizetype at = quint8(datagram[0]) >= 2 ? 5 : 1;
    for (int text = 0; text < 2; ++text)
        at = datagram.indexOf('\0', at) + 1;
    return datagram.mid(at + 3);
}

bool answers(const QByteArray &datagram, const UdpRequest &r)
{
    // The size check comes first because the bytes behind it are read unconditionally. Only the
    // four bytes of sender id and counter are compared, not the exact protocol, so a protocol 3
    // device matches too while a protocol 1 reply never does.
    return datagram.size() >= 5 && quint8(datagram[0]) >= 2 &&
           datagram.mid(1, 4) == header(2, r, {}, {}).mid(1, 4);
}

struct Datagram
{
    QByteArray data;
    // Kept because several tests check that a device answers from its own address and not just
    // with the right content.
    QHostAddress from;
};

// One client socket on a lab interface, as the application binds them.
class Probe
{
public:
    explicit Probe(int segment)
    {
        // Port 0 lets the system pick a free port, so each probe has its own endpoint. The bind
        // has to come before setMulticastInterface(), which Qt refuses on an unbound socket.
        // Without that second call the system's routing would decide which segment a multicast
        // goes to.
        m_ok = m_socket.bind(QHostAddress(kSegmentAddress[segment]), 0);
        m_socket.setMulticastInterface(
            QNetworkInterface::interfaceFromName(kSegmentInterface[segment]));
    }
    bool isBound() const { return m_ok; }
    // Written as "address:port", the form in which the trace names a sender. It identifies this
    // probe's datagrams even when they are too broken to carry a counter.
    QString endpoint() const
    {
        return m_socket.localAddress().toString() + u':' + QString::number(m_socket.localPort());
    }

    // Takes raw bytes so that tests can send datagrams that encodeRequest() would not produce.
    void send(const QByteArray &bytes, const QString &to)
    {
        m_socket.writeDatagram(bytes, QHostAddress(to), kDevicePort);
    }
    void send(const UdpRequest &r, const QString &to) { send(encodeRequest(r), to); }

    // Returns the next datagram whatever it holds, which makes it the right call for proving
    // silence. One already queued is returned without waiting, even with a timeout of 0. The
    // timeout must not be negative, since QDeadlineTimer takes -1 as forever.
    std::optional<Datagram> next(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_socket.hasPendingDatagrams()) {
            if (deadline.hasExpired() || !m_socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        // The loop ends both on arrival and on timeout, so the queue has to be asked again before
        // receiving.
        if (!m_socket.hasPendingDatagrams())
            return std::nullopt;
        const QNetworkDatagram d = m_socket.receiveDatagram();
        return Datagram{d.data(), d.senderAddress()};
    }

    // The first datagram echoing the request's sender id and counter.
    std::optional<Datagram> replyTo(const UdpRequest &r, int timeoutMs = kReplyWaitMs)
    {
        // One deadline covers all rounds, so a stream of unrelated datagrams cannot prolong the
        // wait. Datagrams that do not match are consumed and lost; use next() where a stray one
        // should be noticed.
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            auto d = next(int(deadline.remainingTime()));
            if (d && answers(d->data, r))
                return d;
        }
        return std::nullopt;
    }

private:
    QUdpSocket m_socket;
    bool m_ok = false;
};

// One request as the application's exchange sends it: plain, and once more
// inside an envelope when the device demands encryption and a key is given.
struct Exchange
{
    // The answer to `last`, or empty if that request met silence. code() and payload() dereference
    // it without asking, so check it first.
    std::optional<Datagram> reply;
    // Set only when the device demanded encryption and a key was given. Callers use it as proof of
    // the challenge and to build further envelopes on it.
    std::optional<ChallengeCipher> cipher;
    // The request that `reply` belongs to: the plain one, or the envelope if one was sent.
    UdpRequest last;

    ReturnCode code() const { return parseResponse(reply->data).returnCode; }
    QByteArray payload() const { return rawPayload(reply->data); }
};

// The timeout applies to each of the two legs, so an encrypted exchange can take twice as long. An
// empty `reply` alone does not say which leg failed; `cipher` does, since it is set once the
// challenge has come.
Exchange exchange(Probe &probe, const QString &to, const UdpRequest &r, const QByteArray &key = {},
                  int timeoutMs = kReplyWaitMs)
{
    Exchange e{{}, {}, r};
    probe.send(r, to);
    e.reply = probe.replyTo(r, timeoutMs);
    // Without a key the challenge itself is returned as the reply, so the caller sees
    // ReturnCode::encryption rather than silence.
    if (!e.reply || key.isEmpty() ||
        parseResponse(e.reply->data).returnCode != ReturnCode::encryption)
        return e;
    // The challenge is the first 16 bytes. The parsed payload may be longer because of the zero
    // padding, so it has to be cut to size.
    e.cipher = ChallengeCipher{key, parseResponse(e.reply->data).payload.first(16)};
    // The envelope needs a counter of its own; with the old one a repeated challenge would pass
    // for the answer to the envelope.
    e.last = buildEnvelope(r.senderId, nextCounter(), r.deviceTypeId, r.serialNumber, r.opcode,
                           *e.cipher, r.payload);
    probe.send(e.last, to);
    e.reply = probe.replyTo(e.last, timeoutMs);
    return e;
}

// Waits for a trace line holding every member of `wanted`.
std::optional<QJsonObject> awaitTrace(int segment, const QJsonObject &wanted, int timeoutMs = 2000)
{
    // The simulator writes the trace on its own time, so the line may appear after the reply. Each
    // round reads the whole file again, and a line caught half-written does not parse, yields an
    // empty object and is picked up in the next round. The loop tests the time at its end, so the
    // file is read at least once.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        QFile file(LabTest::labFile(kTrace[segment]));
        if (file.open(QIODevice::ReadOnly)) {
            while (!file.atEnd()) {
                const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
                bool all = true;
                // A missing key gives an undefined value, which equals none of the wanted ones, so
                // incomplete lines do not match.
                for (auto it = wanted.begin(); it != wanted.end() && all; ++it)
                    all = line.value(it.key()) == it.value();
                if (all)
                    return line;
            }
        }
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

// Describes how one device handled one incoming request. The counter is cast because it is signed
// here and unsigned in the trace: -128 is looked up as 128.
QJsonObject traced(const QString &device, const UdpRequest &r, const QString &outcome)
{
    return {{u"device"_s, device},
            {u"dir"_s, u"in"_s},
            {u"counter"_s, int(quint8(r.senderCounter))},
            {u"senderId"_s, qint64(r.senderId)},
            {u"outcome"_s, outcome}};
}

// Asks until the device answers identify, as the upload does after its wait.
std::optional<UdpResponse> identifyWithin(Probe &probe, const QString &serial, const QString &to,
                                          int timeoutMs)
{
    // Each try is a new request with a new counter and gets 100 ms, since whatever is sent while
    // the device restarts goes unanswered. The last try may run slightly past the deadline. The
    // parsed answer is returned so that callers can check type and version.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const UdpRequest r = makeRequest(UdpOpcode::identify, serial);
        probe.send(r, to);
        if (const auto d = probe.replyTo(r, 100))
            return parseResponse(d->data);
    }
    return std::nullopt;
}

QByteArray blockPayload(quint16 index, const QByteArray &block)
{
    // Index and length go first, both big-endian. Block 1, FC FD 00, becomes 00 01 00 03 FC FD 00.
    // The leading two bytes are what the device has to echo.
    QByteArray p;
    p.append(char(index >> 8)).append(char(index & 0xFF));
    p.append(char(block.size() >> 8)).append(char(block.size() & 0xFF));
    return p + block;
}

// What the client should observe, not how the device is configured. faultSwitches_data() pairs
// each value with the one device that shows it.
enum class Fault
{
    silence,
    errorCode,
    delayed,
    twoReplies,
    everySecondLost,
    truncated,
    unterminated,
    unknownCode,
    protocolOne,
    // Shows only on a request that would normally be answered with ReturnCode::reboot, so this
    // case sends a reboot instead of a read.
    successForReboot
};

enum class Tamper
{
    none,
    changedBlock,
    // The upload starts with block 1, and block 0 is never sent.
    outOfOrder,
    // Here the test sends correct blocks; it is the device that reports a wrong index.
    wrongEcho
};

} // namespace

// Qt Test runs the slots in the order declared, and device state carries over from one to the
// next. identifyReachesEveryDevice() must stay ahead of firmwareUpload(), which leaves LAB-FW-05
// at version 2.1.0 while the table expects 2.0.0. Tests that change a device therefore use devices
// of their own.
class TestDevicesimLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void identifyReachesEveryDevice_data();
    void identifyReachesEveryDevice();
    void unicastReachesOnlyThatDevice_data();
    void unicastReachesOnlyThatDevice();
    void readsReportFleetValues_data();
    void readsReportFleetValues();
    void envelopes_data();
    void envelopes();
    void writesTakeEffectAndFactoryResetRestores();
    void keyChangeReplacesTheKey();
    void faultSwitches_data();
    void faultSwitches();
    void firmwareUpload_data();
    void firmwareUpload();
    void malformedDatagramsAreIgnored_data();
    void malformedDatagramsAreIgnored();
};

void TestDevicesimLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    // A failure in initTestCase() keeps the other tests from running, so a wrong setup is reported
    // once instead of as a long row of timeouts.
    for (const QString &trace : kTrace)
        QVERIFY2(QFile::exists(LabTest::labFile(trace)),
                 qPrintable(trace + u" is missing: wrong fleets?"_s));
}

void TestDevicesimLab::identifyReachesEveryDevice_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("via");
    // Both segments use the same destinations. What separates them is the interface the probe is
    // bound to. The last column is the word the trace must use for the way the datagram arrived.
    QTest::newRow("segment 1, broadcast") << 0 << u"255.255.255.255"_s << u"broadcast"_s;
    QTest::newRow("segment 1, multicast") << 0 << u"224.0.0.1"_s << u"multicast"_s;
    QTest::newRow("segment 2, broadcast") << 1 << u"255.255.255.255"_s << u"broadcast"_s;
    QTest::newRow("segment 2, multicast") << 1 << u"224.0.0.1"_s << u"multicast"_s;
}

void TestDevicesimLab::identifyReachesEveryDevice()
{
    QFETCH(int, segment);
    QFETCH(QString, destination);
    QFETCH(QString, via);
    Probe probe(segment);
    QVERIFY(probe.isBound());
    const UdpRequest r = makeRequest(UdpOpcode::identify, u"*"_s);
    const QList<Known> &known = segment == 0 ? kSegment1 : kSegment2;
    // Keyed by serial, so the order of arrival does not matter. Address and bytes are kept as
    // text, which makes a failed comparison readable.
    QMap<QString, QString> expected;
    for (const Known &d : known)
        expected.insert(d.serial,
                        d.address + u' ' + QString::fromLatin1(expectedIdentify(d, r).toHex(' ')));

    probe.send(r, destination);
    QMap<QString, QString> received;
    const QDeadlineTimer deadline(3000);
    while (received.size() < expected.size() && !deadline.hasExpired()) {
        if (const auto d = probe.next(int(deadline.remainingTime()))) {
            const UdpResponse reply = parseResponse(d->data);
            // Has to be checked before the insert, which would silently replace the first answer
            // with the second.
            QVERIFY2(!received.contains(reply.serialNumber),
                     qPrintable(reply.serialNumber + u" answered twice"_s));
            received.insert(reply.serialNumber,
                            d->from.toString() + u' ' + QString::fromLatin1(d->data.toHex(' ')));
        }
    }
    // Nothing more may come: no second answer, no device of the other segment.
    const auto extra = probe.next(200);
    QVERIFY2(!extra, extra ? extra->data.toHex(' ').constData() : "");
    QCOMPARE(received, expected);
    // The answers look the same for broadcast and multicast; only the trace shows which way the
    // request came in. One device is enough to check that.
    QVERIFY(awaitTrace(segment, {{u"device"_s, known.constFirst().serial},
                                 {u"counter"_s, int(quint8(r.senderCounter))},
                                 {u"via"_s, via}}));
}

void TestDevicesimLab::unicastReachesOnlyThatDevice_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    // A device of the same segment whose serial is sent to the wrong address.
    QTest::addColumn<QString>("neighbour");
    QTest::newRow("segment 1") << 0 << u"LAB-READ-01"_s << u"198.18.0.21"_s << u"LAB-AES192-02"_s;
    QTest::newRow("segment 2") << 1 << u"LAB-SEG2-02"_s << u"198.19.3.4"_s << u"LAB-SEG2-01"_s;
}

void TestDevicesimLab::unicastReachesOnlyThatDevice()
{
    QFETCH(int, segment);
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QString, neighbour);
    Probe probe(segment);
    // The serial "*" fits every device, so only the destination address can limit the answer to
    // one of them.
    const UdpRequest any = makeRequest(UdpOpcode::identify, u"*"_s);
    probe.send(any, address);
    const auto d = probe.replyTo(any);
    QVERIFY(d);
    QCOMPARE(d->from.toString(), address);
    QCOMPARE(parseResponse(d->data).serialNumber, serial);
    // Uses next() and not replyTo(), so that a datagram with any counter counts as a breach of the
    // silence.
    QVERIFY(!probe.next(kSilenceMs));

    // A neighbour's serial at this address: nobody is meant, nobody answers.
    const UdpRequest other = makeRequest(UdpOpcode::identify, neighbour);
    probe.send(other, address);
    QVERIFY(!probe.next(kSilenceMs));
    // Silence alone could also mean a lost datagram. The trace shows that the device received it
    // and turned it down.
    QVERIFY(awaitTrace(segment, traced(serial, other, u"notAddressed"_s)));
}

void TestDevicesimLab::readsReportFleetValues_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<UdpOpcode>("opcode");
    QTest::addColumn<QByteArray>("payload");
    // An empty key means the device has to answer in plain; a filled one means it has to demand
    // encryption first.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray key = keyFromText(u"lab key");
    QTest::newRow("network address")
        << u"LAB-READ-01"_s << u"198.18.0.21"_s << UdpOpcode::getNetworkAddress << QByteArray()
        << QByteArray() << QByteArray::fromHex("C6120015 C6120001 FFFF0000 C6120001 00000000");
    // Answers from 198.18.0.30 but reports an address in another network.
    QTest::newRow("misconfigured network address")
        << u"LAB-MISCONF-10"_s << u"198.18.0.30"_s << UdpOpcode::getNetworkAddress << QByteArray()
        << QByteArray() << QByteArray::fromHex("C6134D07 C6134D01 FFFFFF00 00000000 00000000");
    // The same five addresses take up the first 20 bytes, then come three single bytes and the
    // name with its terminator, 31 bytes in all. The 03 at offset 21 is the byte that
    // keyChangeReplacesTheKey() looks at.
    QTest::newRow("configuration, encrypted")
        << u"LAB-READ-01"_s << u"198.18.0.21"_s << UdpOpcode::getConfig << QByteArray() << key
        << QByteArray::fromHex("C6120015 C6120001 FFFF0000 C6120001 00000000 00 03 11") +
               "read-01" + '\0';
    QTest::newRow("parameter structure")
        << u"LAB-READ-01"_s << u"198.18.0.21"_s << UdpOpcode::getDeviceSpecificConfigStructure
        << QByteArray() << QByteArray() << QByteArray("Mode,1,uInt8;Secret,2,STRINGENC,16;");
    // Each entry is a two-byte parameter number, the value and a closing FD. The secret is not
    // disclosed: 32 question marks take its place, and the write test expects the same after
    // storing a new one.
    QTest::newRow("parameter values")
        << u"LAB-READ-01"_s << u"198.18.0.21"_s << UdpOpcode::getDeviceSpecificConfig
        << QByteArray("*") << QByteArray()
        << QByteArray::fromHex("000103FD 0002") + QByteArray(32, '?') + QByteArray::fromHex("00FD");
}

void TestDevicesimLab::readsReportFleetValues()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(UdpOpcode, opcode);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    Probe probe(0);
    const Exchange e = exchange(probe, address, makeRequest(opcode, serial, payload), key);
    QVERIFY(e.reply);
    // Catches a device that hands out its data in plain where it should have demanded encryption.
    QCOMPARE(e.cipher.has_value(), !key.isEmpty());
    QCOMPARE(e.reply->from.toString(), address);
    QCOMPARE(e.code(), ReturnCode::success);
    QCOMPARE(e.payload().toHex(' '), expected.toHex(' '));
}

void TestDevicesimLab::envelopes_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("carriedOut");
    // 24 bytes, that is 192 bits.
    const QByteArray aes192 =
        QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617");
    QTest::newRow("AES-128, right key")
        << u"LAB-READ-01"_s << u"198.18.0.21"_s << keyFromText(u"lab key") << true;
    QTest::newRow("AES-128, wrong key")
        << u"LAB-READ-01"_s << u"198.18.0.21"_s << keyFromText(u"lab kex") << false;
    QTest::newRow("AES-192, right key") << u"LAB-AES192-02"_s << u"198.18.0.22"_s << aes192 << true;
    QTest::newRow("AES-192, key of the other device")
        << u"LAB-AES192-02"_s << u"198.18.0.22"_s << keyFromText(u"lab key") << false;
}

void TestDevicesimLab::envelopes()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QByteArray, key);
    QFETCH(bool, carriedOut);
    Probe probe(0);
    // The two steps are done by hand rather than by exchange(), because the challenge itself is
    // checked in between.
    const UdpRequest plain = makeRequest(UdpOpcode::getConfig, serial);
    probe.send(plain, address);
    const auto challenge = probe.replyTo(plain);
    QVERIFY(challenge);
    const UdpResponse demand = parseResponse(challenge->data);
    QCOMPARE(demand.returnCode, ReturnCode::encryption);
    // Measured on the raw bytes, since the padding behind the parsed payload would hide a
    // challenge that is too short.
    QCOMPARE(rawPayload(challenge->data).size(), 16);

    const UdpRequest envelope =
        buildEnvelope(kSenderId, nextCounter(), u"*"_s, serial, UdpOpcode::getConfig,
                      ChallengeCipher{key, demand.payload.first(16)}, {});
    probe.send(envelope, address);
    // A wrong key is met with silence and not with an error code, so the short wait is enough
    // there.
    const auto answer = probe.replyTo(envelope, carriedOut ? kReplyWaitMs : kSilenceMs);
    QCOMPARE(answer.has_value(), carriedOut);
    if (carriedOut) {
        QCOMPARE(parseResponse(answer->data).returnCode, ReturnCode::success);
        QVERIFY(rawPayload(answer->data).startsWith(QByteArray::fromHex("C612")));
        const auto line = awaitTrace(0, traced(serial, envelope, u"answered"_s));
        QVERIFY(line);
        QCOMPARE(line->value(u"innerOpcode"_s).toString(), u"getConfig"_s);
        // The request has no payload, yet 15 bytes are expected: with the one opcode byte they
        // fill a 16-byte AES block.
        QCOMPARE(line->value(u"innerLength"_s).toInt(), 15);
    } else {
        // Shows that the envelope arrived and was refused, which the silence alone does not prove.
        QVERIFY(awaitTrace(0, traced(serial, envelope, u"envelopeRejected"_s)));
    }
}

void TestDevicesimLab::writesTakeEffectAndFactoryResetRestores()
{
    const QString serial = u"LAB-WRITE-03"_s;
    const QString address = u"198.18.0.23"_s;
    const QByteArray key = keyFromText(u"write key");
    Probe probe(0);

    const QByteArray config =
        QByteArray::fromHex("C6120017 C6120001 FFFFFF00 C6120001 00000000 01 01") + "renamed" +
        '\0';
    Exchange e = exchange(probe, address, makeRequest(UdpOpcode::setConfig, serial, config), key);
    // The cipher is required as well: a write accepted without a challenge would be wrong even if
    // it succeeded.
    QVERIFY(e.reply && e.cipher);
    QCOMPARE(e.code(), ReturnCode::success);
    // The read form has the key flag and the extra byte the write form lacks.
    e = exchange(probe, address, makeRequest(UdpOpcode::getConfig, serial));
    // No key was passed, so this device has to reveal its configuration in plain. A challenge
    // would come back as the reply and fail the comparison below.
    QVERIFY(e.reply);
    QCOMPARE(e.payload().toHex(' '),
             (QByteArray::fromHex("C6120017 C6120001 FFFFFF00 C6120001 00000000 01 01 00") +
              "renamed" + '\0')
                 .toHex(' '));

    // Values for parameters 1, 2 and 3, each closed by FD. The first two must read back byte for
    // byte, including the FC 7D, while the third comes back as question marks.
    const QByteArray values = QByteArray::fromHex("0001FC7DFD 0002") + "yard" +
                              QByteArray::fromHex("00FD 0003") + "new secret" +
                              QByteArray::fromHex("00FD");
    e = exchange(probe, address, makeRequest(UdpOpcode::setDeviceSpecificConfig, serial, values),
                 key);
    QVERIFY(e.reply);
    QCOMPARE(e.code(), ReturnCode::success);
    e = exchange(probe, address, makeRequest(UdpOpcode::getDeviceSpecificConfig, serial, "*"), key);
    QVERIFY(e.reply);
    QCOMPARE(e.payload().toHex(' '),
             (QByteArray::fromHex("0001FC7DFD 0002") + "yard" + QByteArray::fromHex("00FD 0003") +
              QByteArray(32, '?') + QByteArray::fromHex("00FD"))
                 .toHex(' '));

    e = exchange(probe, address, makeRequest(UdpOpcode::factoryReset, serial), key);
    QVERIFY(e.reply);
    QCOMPARE(e.code(), ReturnCode::reboot);
    const UdpRequest early = makeRequest(UdpOpcode::identify, serial);
    probe.send(early, address);
    // The wait is kept to 50 ms because the device is away only for a short while; the trace must
    // name it offline at the time of this request.
    QVERIFY(!probe.replyTo(early, 50));
    QVERIFY(awaitTrace(0, traced(serial, early, u"offline"_s)));

    QVERIFY(identifyWithin(probe, serial, address, 3000));
    e = exchange(probe, address, makeRequest(UdpOpcode::getConfig, serial));
    QVERIFY(e.reply);
    // The reset keeps the address but undoes the written mask and name. The second, fourth and
    // fifth address are zero now.
    QCOMPARE(e.payload().toHex(' '),
             (QByteArray::fromHex("C6120017 00000000 FFFF0000 00000000 00000000 00 01 00") +
              "write-03" + '\0')
                 .toHex(' '));
}

void TestDevicesimLab::keyChangeReplacesTheKey()
{
    const QString serial = u"LAB-KEY-04"_s;
    const QString address = u"198.18.0.24"_s;
    const QByteArray oldKey = keyFromText(u"old key");
    const QByteArray newKey = keyFromText(u"new key");
    Probe probe(0);

    // The cipher of this exchange is kept, because the new key has to travel on the same
    // challenge.
    const Exchange init =
        exchange(probe, address, makeRequest(UdpOpcode::initKeyExchange, serial), oldKey);
    QVERIFY(init.reply && init.cipher);
    QCOMPARE(init.code(), ReturnCode::success);
    // The new key goes out only inside an envelope on the same challenge.
    const UdpRequest change = buildEnvelope(kSenderId, nextCounter(), u"*"_s, serial,
                                            UdpOpcode::keyExchange, *init.cipher, newKey);
    probe.send(change, address);
    const auto changed = probe.replyTo(change);
    QVERIFY(changed);
    QCOMPARE(parseResponse(changed->data).returnCode, ReturnCode::success);
    const auto line = awaitTrace(0, traced(serial, change, u"answered"_s));
    QVERIFY(line);
    QCOMPARE(line->value(u"innerOpcode"_s).toString(), u"keyExchange"_s);

    const Exchange withOld =
        exchange(probe, address, makeRequest(UdpOpcode::getConfig, serial), oldKey, kSilenceMs);
    // The challenge still comes, as it does not depend on the key. Only the envelope made with the
    // old key has to stay unanswered.
    QVERIFY(withOld.cipher);
    QVERIFY(!withOld.reply);
    const Exchange withNew =
        exchange(probe, address, makeRequest(UdpOpcode::getConfig, serial), newKey);
    QVERIFY(withNew.reply);
    QCOMPARE(withNew.code(), ReturnCode::success);
    QCOMPARE(quint8(withNew.payload().at(21)), quint8(0x03)); // custom key now

    // The keyExchange line is known to be in the file by now, since awaitTrace() found it above.
    // The new key must not show up in it as hex, in either case of letters.
    QFile trace(LabTest::labFile(kTrace[0]));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray all = trace.readAll();
    QVERIFY(!all.contains(newKey.toHex()) && !all.contains(newKey.toHex().toUpper()));
}

void TestDevicesimLab::faultSwitches_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<Fault>("fault");
    QTest::newRow("silent") << u"LAB-F-SILENT"_s << u"198.18.1.1"_s << Fault::silence;
    QTest::newRow("answer error") << u"LAB-F-ERROR"_s << u"198.18.1.2"_s << Fault::errorCode;
    QTest::newRow("delay 400 ms") << u"LAB-F-DELAY"_s << u"198.18.1.3"_s << Fault::delayed;
    QTest::newRow("answer twice") << u"LAB-F-TWICE"_s << u"198.18.1.4"_s << Fault::twoReplies;
    QTest::newRow("drop every 2nd") << u"LAB-F-DROP"_s << u"198.18.1.5"_s << Fault::everySecondLost;
    QTest::newRow("truncated") << u"LAB-F-TRUNC"_s << u"198.18.1.6"_s << Fault::truncated;
    QTest::newRow("unterminated") << u"LAB-F-UNTERM"_s << u"198.18.1.7"_s << Fault::unterminated;
    QTest::newRow("unknown result code")
        << u"LAB-F-CODE"_s << u"198.18.1.8"_s << Fault::unknownCode;
    QTest::newRow("protocol 1") << u"LAB-F-PROTO1"_s << u"198.18.1.9"_s << Fault::protocolOne;
    QTest::newRow("success instead of reboot")
        << u"LAB-F-NOREBOOT"_s << u"198.18.1.10"_s << Fault::successForReboot;
}

void TestDevicesimLab::faultSwitches()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(Fault, fault);
    Probe probe(0);
    const UdpOpcode opcode =
        fault == Fault::successForReboot ? UdpOpcode::reboot : UdpOpcode::getNetworkAddress;

    // Requests 1 and 3 are answered, 2 and 4 are lost. This holds only while the device has
    // counted an even number of requests before, so do not send it others ahead of this loop.
    if (fault == Fault::everySecondLost) {
        for (int i = 1; i <= 4; ++i) {
            const UdpRequest r = makeRequest(opcode, serial);
            probe.send(r, address);
            const bool lost = i % 2 == 0;
            QCOMPARE(probe.replyTo(r, lost ? kSilenceMs : kReplyWaitMs).has_value(), !lost);
            if (lost)
                QVERIFY(awaitTrace(0, traced(serial, r, u"dropped"_s)));
        }
        return;
    }

    const UdpRequest r = makeRequest(opcode, serial);
    QElapsedTimer clock;
    // Started before sending, so the measured time cannot come out shorter than the device's real
    // delay.
    clock.start();
    probe.send(r, address);
    // Malformed replies may not echo the request: take whatever comes.
    const auto d = probe.next(fault == Fault::silence ? kSilenceMs : kReplyWaitMs);
    if (fault == Fault::silence) {
        QVERIFY(!d);
        QVERIFY(awaitTrace(0, traced(serial, r, u"silent"_s)));
        return;
    }
    QVERIFY(d);
    QCOMPARE(d->from.toString(), address);
    // The request went out with type "*", but the reply must name the real type. All fault devices
    // in this test are of type Orvu-Tile.
    const QByteArray expectedHeader = header(2, r, u"Orvu-Tile"_s, serial);
    switch (fault) {
    // Both have returned above. They are listed so that the switch covers the whole enum without a
    // default, which lets the compiler warn about a new value.
    case Fault::silence:
    case Fault::everySecondLost:
        break;
    case Fault::errorCode:
        QVERIFY(answers(d->data, r));
        QCOMPARE(parseResponse(d->data).returnCode, ReturnCode::error);
        break;
    case Fault::delayed:
        QVERIFY(answers(d->data, r));
        // Allows 10 ms less than the nominal 400 ms.
        QVERIFY2(clock.elapsed() >= 390, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(parseResponse(d->data).returnCode, ReturnCode::success);
        break;
    case Fault::twoReplies: {
        const auto second = probe.next(kReplyWaitMs);
        QVERIFY(second);
        // Equal down to the counter: the same reply sent again, not a second one made for another
        // request.
        QCOMPARE(second->data, d->data);
        QCOMPARE(parseResponse(d->data).returnCode, ReturnCode::success);
        break;
    }
    case Fault::truncated:
        // The reply ends right after the serial's terminator, with no result code behind it.
        QCOMPARE(d->data.toHex(' '), expectedHeader.toHex(' '));
        break;
    case Fault::unterminated:
        QCOMPARE(d->data.size(), 300);
        // The first five bytes are left out because a zero is legitimate in the sender id and
        // counter. Behind them no text is ever closed, so the parser has to throw rather than read
        // past the end.
        QVERIFY(!d->data.mid(5).contains('\0'));
        QVERIFY_THROWS_EXCEPTION(OutOfRangeError, parseResponse(d->data));
        break;
    case Fault::unknownCode:
        QVERIFY(d->data.startsWith(expectedHeader));
        // Two bytes behind the header is where the result code sits. The reply is well formed up
        // to there, so the parser must reject the value 7 itself.
        QCOMPARE(quint8(d->data.at(expectedHeader.size() + 2)), quint8(7));
        QVERIFY_THROWS_EXCEPTION(UnknownCodeError, parseResponse(d->data));
        break;
    case Fault::protocolOne: {
        const UdpResponse reply = parseResponse(d->data);
        QCOMPARE(reply.protocol, 1);
        // Protocol 1 has no room for an echo. This is also why the reply is fetched with next():
        // replyTo() would have thrown it away.
        QVERIFY(!reply.senderId && !reply.senderCounter);
        QCOMPARE(reply.serialNumber, serial);
        QCOMPARE(reply.returnCode, ReturnCode::success);
        break;
    }
    case Fault::successForReboot:
        QVERIFY(answers(d->data, r));
        QCOMPARE(parseResponse(d->data).returnCode, ReturnCode::success);
        break;
    }
    // Also limits the doubled answer to exactly two, with a longer wait in that case.
    QVERIFY(!probe.next(fault == Fault::twoReplies ? kSilenceMs : 100));
}

void TestDevicesimLab::firmwareUpload_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<Tamper>("tamper");
    // Each row has a device of its own, because a refused upload ends the test with that device
    // still in the middle of the update.
    QTest::newRow("plain") << u"LAB-FW-05"_s << u"198.18.0.25"_s << QByteArray() << Tamper::none;
    // enterBootloader was challenged: every block is an envelope on that challenge.
    QTest::newRow("encrypted") << u"LAB-FWENC-06"_s << u"198.18.0.26"_s << keyFromText(u"fw key")
                               << Tamper::none;
    QTest::newRow("block differs from the file")
        << u"LAB-FWBAD-07"_s << u"198.18.0.27"_s << QByteArray() << Tamper::changedBlock;
    QTest::newRow("blocks out of order")
        << u"LAB-FWORDER-08"_s << u"198.18.0.28"_s << QByteArray() << Tamper::outOfOrder;
    QTest::newRow("fault: wrong block index echoed")
        << u"LAB-F-BLOCK"_s << u"198.18.0.29"_s << QByteArray() << Tamper::wrongEcho;
}

void TestDevicesimLab::firmwareUpload()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QByteArray, key);
    QFETCH(Tamper, tamper);
    Probe probe(0);

    const Exchange entered = exchange(
        probe, address, makeRequest(UdpOpcode::enterBootloader, serial, {}, u"Orvu-Hub3"_s), key);
    QVERIFY(entered.reply);
    QCOMPARE(entered.code(), ReturnCode::success);
    QCOMPARE(entered.cipher.has_value(), !key.isEmpty());

    // The application waits 5 s and asks once; asking until then is quicker.
    const auto boot = identifyWithin(probe, serial, address, 5000);
    QVERIFY(boot);
    // The type tells the bootloader from the application. This relies on the device going quiet
    // right after entering: an identify still answered by the application would end the wait with
    // the old type.
    QCOMPARE(boot->deviceTypeId, u"Orvu-Hub3Bl"_s);
    const QString bootType = boot->deviceTypeId;
    // With a key this exchange gets a challenge of its own, but the blocks below are built on the
    // one from enterBootloader.
    const Exchange init =
        exchange(probe, address, makeRequest(UdpOpcode::initUpdate, serial, {}, bootType), key);
    QVERIFY(init.reply);
    QCOMPARE(init.code(), ReturnCode::success);

    const QList<int> order = tamper == Tamper::outOfOrder ? QList<int>{1} : QList<int>{0, 1, 2};
    for (int i : order) {
        QByteArray block = kBlocks[i];
        // Flips the lowest bit of the first byte, FC to FD, in a copy; the length stays right, so
        // only a comparison of the content can notice it.
        if (tamper == Tamper::changedBlock && i == 1)
            block[0] = char(block[0] ^ 0x01);
        const QByteArray payload = blockPayload(quint16(i), block);
        const UdpRequest r = entered.cipher
                                 ? buildEnvelope(kSenderId, nextCounter(), bootType, serial,
                                                 UdpOpcode::writeUpdate, *entered.cipher, payload)
                                 : makeRequest(UdpOpcode::writeUpdate, serial, payload, bootType);
        probe.send(r, address);
        const auto d = probe.replyTo(r);
        QVERIFY(d);
        const UdpResponse reply = parseResponse(d->data);
        // The changed block is sent second, so block 0 has to be accepted first. Out of order, the
        // very first block sent is the wrong one.
        const bool refused =
            (tamper == Tamper::changedBlock && i == 1) || tamper == Tamper::outOfOrder;
        if (refused) {
            QCOMPARE(reply.returnCode, ReturnCode::error);
            return;
        }
        if (tamper == Tamper::wrongEcho) {
            // Block 0 was sent, so a correct device would echo 00 00.
            QCOMPARE(rawPayload(d->data).toHex(' '), QByteArray("00 01"));
            return;
        }
        QCOMPARE(rawPayload(d->data).toHex(' '), payload.first(2).toHex(' '));
        // The last block is answered with reboot in place of success, as the device then leaves
        // the bootloader.
        QCOMPARE(reply.returnCode, i == 2 ? ReturnCode::reboot : ReturnCode::success);
    }

    const auto back = identifyWithin(probe, serial, address, 3000);
    QVERIFY(back);
    QCOMPARE(back->deviceTypeId, u"Orvu-Hub3"_s);
    // The six bytes include the terminator, so a longer version starting with 2.1.0 does not pass.
    // Before the upload the device reported 2.0.0.
    QVERIFY(back->payload.startsWith(QByteArray("2.1.0\0", 6)));
}

void TestDevicesimLab::malformedDatagramsAreIgnored_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("outcome");
    const QString device = u"198.18.0.21"_s;
    const QByteArray head = QByteArray::fromHex("021AB0FF70");
    // A complete header for LAB-READ-01, 19 bytes long, to which each row adds its own defect. The
    // _ba literal is needed because it keeps the zero bytes inside the text.
    const QByteArray named = head + "*\0LAB-READ-01\0"_ba;
    QTest::newRow("empty") << QByteArray() << device << u"malformed"_s;
    QTest::newRow("protocol byte only") << QByteArray(1, '\x02') << device << u"malformed"_s;
    QTest::newRow("protocol 1") << QByteArray(named).replace(0, 1, "\x01") + 'I' << device
                                << u"malformed"_s;
    QTest::newRow("protocol 3") << QByteArray(named).replace(0, 1, "\x03") + 'I' << device
                                << u"malformed"_s;
    QTest::newRow("type without terminator") << head + "*" << device << u"malformed"_s;
    QTest::newRow("serial without terminator")
        << head + "*\0LAB-READ-01"_ba << device << u"malformed"_s;
    QTest::newRow("no opcode") << named << device << u"malformed"_s;
    QTest::newRow("unknown opcode") << named + 'Z' << device << u"malformed"_s;
    QTest::newRow("serial not UTF-8") << head + "*\0\xFF\xFE\0I"_ba << device << u"malformed"_s;
    // 3020 bytes in all: 19 for the header, one opcode and 3000 of payload. The test also expects
    // the trace to record this full length, not one cut at the limit.
    QTest::newRow("longer than 2048 bytes")
        << named + 'I' + QByteArray(3000, 'p') << device << u"malformed"_s;
    // The header and the opcode '*' are fine here, so the datagram counts as an envelope that
    // cannot be opened, not as malformed.
    QTest::newRow("envelope of 5 bytes")
        << named + '*' + "12345" << device << u"envelopeRejected"_s;
    // Four bytes, too short even for the counter, and sent to every device of the segment; none
    // may answer.
    QTest::newRow("broadcast garbage")
        << QByteArray::fromHex("02FFFFFF") << u"255.255.255.255"_s << u"malformed"_s;
}

void TestDevicesimLab::malformedDatagramsAreIgnored()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, destination);
    QFETCH(QString, outcome);
    Probe probe(0);
    probe.send(datagram, destination);
    QVERIFY(!probe.next(kSilenceMs));
    // Looked up by the probe's endpoint, since most of these datagrams have no counter that could
    // be relied on.
    const auto line = awaitTrace(0, {{u"from"_s, probe.endpoint()}, {u"outcome"_s, outcome}});
    QVERIFY(line);
    QCOMPARE(line->value(u"length"_s).toInt(), datagram.size());
    // Only asks that a reason is given, so its wording may change freely.
    QVERIFY(!line->value(u"reason"_s).toString().isEmpty());

    // A device that had crashed or hung would also have been silent. A normal request has to work
    // straight after the garbage.
    const UdpRequest r = makeRequest(UdpOpcode::identify, u"LAB-READ-01"_s);
    probe.send(r, u"198.18.0.21"_s);
    QVERIFY(probe.replyTo(r));
}

KELVARION_LAB_TEST_MAIN(TestDevicesimLab)
#include "tst_devicesim_lab.moc"
