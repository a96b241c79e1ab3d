// Scan, routing and the encryption challenge against simulated devices on
// both lab segments, over real sockets.
#include "taskrun.h"
#include "labtest.h"
#include "transportlab.h"

#include "devicelistcontroller.h"
#include "devicereads.h"
#include "devicerepository.h"
#include "networkconfiguration.h"
#include "requestexchange.h"
#include "securitykey.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// Fixed draw: the scan's sender id is 0x000100.
constexpr quint32 kDraw = 0x7FFFFFu + 0x100u;
// Arithmetic behind the pair: 0x7FFFFF + 0x100 is 0x8000FF, and taking 0x7FFFFF off again leaves
// 0x100. The numbering tests compare the trace with this value, so change it together with kDraw.
constexpr quint32 kScanSenderId = 0x100u;

QString trace1()
{
    return LabTest::labFile(u"transport-1.trace"_s);
}

// Blocks until the exchange ends. If the watchdog fires first, the caller gets a
// default-constructed outcome instead of an empty optional. The exchange can change the record
// behind d, such as its key and keyVerified, so tests that care pass a copy of a scanned device.
ExchangeOutcome exchange(const std::shared_ptr<UdpClient> &client, const DevicePtr &d,
                         UdpOpcode opcode, QByteArray payload = {})
{
    return testsupport::runTask(sendRequest(client, d, requestFor(*client, *d, opcode, payload)))
        .value_or(ExchangeOutcome{});
}

// The trace lines a device logged for requests of one opcode.
QList<QJsonObject> received(const QString &serial, const QString &opcode)
{
    // Reads the trace afresh on each call and keeps file order, so last() is the newest request.
    // The list is empty when the file can't be opened or nothing matched. The trace can lag behind
    // the reply, which is why callers expecting a new line poll with QTRY macros.
    QList<QJsonObject> out;
    for (const auto &line : traceLines(trace1(), serial)) {
        if (line.value(u"dir"_s).toString() == u"in"_s && line.value(u"opcode"_s).toString() == opcode)
            out << line;
    }
    return out;
}
} // namespace

// The slots run in declaration order and build on one another. initTestCase does the first scan,
// whose results the later tests read. scanNumbering counts trace lines and so must run before
// routing, which sends PLAIN-0001 another getNetworkAddress. challenge makes the store drop the
// key of SECURE-0002. The second scan comes last because it adds identify lines and clears
// m_states.
class TestDiscoveryLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyDeviceListedOnce();
    void statesAndDiagnostics();
    void storedKeyAppliedAtScan();
    void scanNumbering();
    void routing_data();
    void routing();
    void challenge();
    void refusedAndOddReplies();
    void loadsForTheSettingsPages();
    void secondScanAdvancesNumbering();

private:
    std::shared_ptr<UdpClient> m_client;
    std::shared_ptr<MemoryKeys> m_keys;
    // Declared before the controller that is built from it, so the controller is destroyed first.
    std::unique_ptr<DeviceRepository> m_repository;
    std::unique_ptr<DeviceListController> m_controller;
    QList<DeviceListState> m_states;
    // Log of the first scan only, copied out because the capture object ends with initTestCase.
    QStringList m_lines;
    // Records found by the first scan, shared by pointer. A test that alters keys or reachability
    // flags works on its own copy, or later tests would see the change.
    DeviceList m_devices;
};

void TestDiscoveryLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    // The same draw on each call makes the sender ids predictable enough to compare with fixed
    // numbers.
    m_client = std::make_shared<UdpClient>([] { return kDraw; });
    m_keys = std::make_shared<MemoryKeys>();
    // Must be in the store before the scan starts, since storedKeyAppliedAtScan expects the scan
    // itself to load it. No other device gets an entry.
    m_keys->entries.insert(u"SECURE-0002"_s, keyFromText(u"right key"));
    m_client->setKeyStore(m_keys);
    m_repository = std::make_unique<DeviceRepository>(m_client);
    m_controller = std::make_unique<DeviceListController>(*m_repository);
    // Connected before the scan is requested, so that the very first loading state is recorded
    // too.
    connect(m_controller.get(), &DeviceListController::stateChanged, this,
            [this](const DeviceListState &s) { m_states << s; });

    DiagnosticLines lines;
    m_controller->scanRequested();
    // The isEmpty test guards last(), which must not be called on an empty list. On a timeout the
    // function returns here, and Qt Test then runs none of the test functions.
    QTRY_VERIFY_WITH_TIMEOUT(!m_states.isEmpty()
                                 && m_states.last().status == DeviceListStatus::upToDate,
                             30000);
    m_lines = lines.lines;
    m_devices = m_controller->state().devices;
}

void TestDiscoveryLab::everyDeviceListedOnce()
{
    QStringList serials;
    for (const auto &d : m_devices)
        serials << d->serialNumber;
    // Replies come in no fixed order, so the serials are sorted first. Comparing whole lists also
    // catches duplicates: a device listed once per search would make the list longer than seven.
    serials.sort();
    QCOMPARE(serials, (QStringList{u"FOREIGN-0003"_s, u"GARBLE-0004"_s, u"PLAIN-0001"_s,
                                   u"REFUSE-0006"_s, u"SECURE-0002"_s, u"SEG2-0001"_s,
                                   u"TWICE-0005"_s}));
    for (const auto &d : m_devices) {
        QVERIFY2(d->reachableByBroadcast && d->reachableByMulticast, qPrintable(d->serialNumber));
        QVERIFY2(d->networkAddress, qPrintable(d->serialNumber));
        QVERIFY(d->networkInterface);
        // SEG2-0001 is the one device expected on the second segment, seen through lab1 with a
        // 198.19 address; the other six belong to lab0 and 198.18.
        const bool second = d->serialNumber == u"SEG2-0001"_s;
        QCOMPARE(d->networkInterface->name, second ? u"lab1"_s : u"lab0"_s);
        QCOMPARE(d->identifyFrom.toString().startsWith(second ? u"198.19."_s : u"198.18."_s), true);
        QCOMPARE(d->protocolVersion, 2);
        // The device's own mask decides; its reported address is elsewhere.
        QCOMPARE(d->sameSubnet, d->serialNumber != u"FOREIGN-0003"_s);
    }
    const DevicePtr plain = findDevice(m_devices, u"PLAIN-0001"_s);
    QCOMPARE(plain->identifyFrom.toString(), u"198.18.0.21"_s);
    QCOMPARE(plain->version, u"2.0.0"_s);
    QCOMPARE(plain->services, (QList<ServiceEntry>{{1, 80}}));
    // This reported address lies in 198.19 although the device answered from 198.18, which is why
    // sameSubnet is expected to be false for it.
    QCOMPARE(findDevice(m_devices, u"FOREIGN-0003"_s)->networkAddress->ipAddress.toString(),
             u"198.19.77.7"_s);
}

void TestDiscoveryLab::statesAndDiagnostics()
{
    // At least one update between the first loading state and the final one. With exactly three
    // states, the loop below checks index 1 alone, as it stops short of the last.
    QVERIFY(m_states.size() >= 3);
    QCOMPARE(m_states.first().status, DeviceListStatus::loading);
    QVERIFY(m_states.first().devices.isEmpty());
    for (qsizetype i = 1; i + 1 < m_states.size(); ++i)
        QCOMPARE(m_states[i].status, DeviceListStatus::loading);
    // Lists only grow while the scan runs.
    for (qsizetype i = 1; i < m_states.size(); ++i)
        QVERIFY(m_states[i].devices.size() >= m_states[i - 1].devices.size());

    QCOMPARE(m_lines.first(), u"Scanning local network for devices ..."_s);
    QVERIFY(m_lines.contains(u"Received no data in 4 seconds. Aborting scan ..."_s));
    QCOMPARE(m_lines.last(), u"Found 7 devices on the local network. Scan complete."_s);
    // The pattern is anchored and covers lab0 and lab1 only, so a line for lab2 would not be
    // counted.
    QCOMPARE(m_lines.filter(QRegularExpression(u"^lab[01]: "_s)).size(), 2);
}

void TestDiscoveryLab::storedKeyAppliedAtScan()
{
    const DevicePtr secure = findDevice(m_devices, u"SECURE-0002"_s);
    QCOMPARE(secure->aesKey, std::optional<QByteArray>(keyFromText(u"right key")));
    QVERIFY(secure->keyVerified && secure->keyStored);
    // Counts lines equal to the whole text. One is expected even though both the broadcast and the
    // multicast search found the device.
    QCOMPARE(m_lines.count(u"loaded stored key"_s), 1);
    const DevicePtr plain = findDevice(m_devices, u"PLAIN-0001"_s);
    QVERIFY(!plain->aesKey && !plain->keyVerified && !plain->keyStored);
    for (const QString &line : std::as_const(m_lines))
        QVERIFY(!line.contains(QString::fromLatin1(keyFromText(u"right key").toHex())));
}

void TestDiscoveryLab::scanNumbering()
{
    const auto identify = received(u"PLAIN-0001"_s, u"identify"_s);
    QCOMPARE(identify.size(), 2);
    QJsonObject broadcast, multicast;
    // The conditional picks which object to assign to. Whatever is not broadcast lands in
    // multicast, so its via value is checked separately below.
    for (const auto &line : identify)
        (line.value(u"via"_s).toString() == u"broadcast"_s ? broadcast : multicast) = line;
    QCOMPARE(broadcast.value(u"counter"_s).toInt(), 2);
    QCOMPARE(broadcast.value(u"senderId"_s).toInteger(), qint64(kScanSenderId));
    QCOMPARE(multicast.value(u"via"_s).toString(), u"multicast"_s);
    QCOMPARE(multicast.value(u"counter"_s).toInt(), 3);
    QCOMPARE(multicast.value(u"senderId"_s).toInteger(), qint64(kScanSenderId)); // lab0 comes first

    // Reads run under the id after the multicast searches' ids (one per lab
    // interface: lab0, lab1 and lab2 towards the router), counters from 4;
    // one per serial number, however many searches found it.
    const auto reads = received(u"PLAIN-0001"_s, u"getNetworkAddress"_s);
    QCOMPARE(reads.size(), 1);
    // With the first id at 0x100 this is 0x100 + 3 + 1 = 0x104, or 260 in the trace.
    QCOMPARE(reads[0].value(u"senderId"_s).toInteger(), qint64(kScanSenderId + 3 + 1));
    QVERIFY(reads[0].value(u"counter"_s).toInt() >= 4);
}

void TestDiscoveryLab::routing_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<bool>("multicast");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("to");
    // Opcodes travel through the table as int, and routing() casts them back.
    const int getConfig = int(UdpOpcode::getConfig);
    QTest::newRow("same subnet: reported address") << u"PLAIN-0001"_s << getConfig << true << true << u"unicast"_s << u"198.18.0.21"_s;
    QTest::newRow("foreign subnet: broadcast") << u"FOREIGN-0003"_s << getConfig << true << true << u"broadcast"_s << u"255.255.255.255"_s;
    // Differs from the row above only in the broadcast flag: with both flags set broadcast wins,
    // and multicast is used once broadcast is ruled out.
    QTest::newRow("foreign subnet, multicast only") << u"FOREIGN-0003"_s << getConfig << false << true << u"multicast"_s << u"224.0.0.1"_s;
    QTest::newRow("no flag: identify address") << u"FOREIGN-0003"_s << getConfig << false << false << u"unicast"_s << u"198.18.0.23"_s;
    // Same device as the first row, which goes by unicast; here only the opcode and the cleared
    // broadcast flag differ.
    QTest::newRow("address read never unicast to the reported address") << u"PLAIN-0001"_s << int(UdpOpcode::getNetworkAddress) << false << true << u"multicast"_s << u"224.0.0.1"_s;
}

void TestDiscoveryLab::routing()
{
    QFETCH(QString, serial);
    QFETCH(int, opcode);
    QFETCH(bool, broadcast);
    QFETCH(bool, multicast);
    QFETCH(QString, via);
    QFETCH(QString, to);

    // A copy, so the flags forced by this row don't leak into the shared scan results.
    auto device = std::make_shared<UdpDevice>(*findDevice(m_devices, serial));
    device->reachableByBroadcast = broadcast;
    device->reachableByMulticast = multicast;
    const auto op = static_cast<UdpOpcode>(opcode);
    // Dropping the first ten characters of the text form leaves the name the trace uses, such as
    // getConfig. Several rows send to the same device, so the test looks for one line more than
    // before rather than a fixed count.
    const auto before = received(serial, textForm(op).mid(10)).size();
    const auto reply = exchange(m_client, device, op).reply;
    QVERIFY(reply);
    QCOMPARE(reply->returnCode, ReturnCode::success);
    QCOMPARE(reply->serialNumber, serial);
    // The simulator writes its trace a moment after it answered.
    QTRY_COMPARE_WITH_TIMEOUT(received(serial, textForm(op).mid(10)).size(), before + 1, 2000);
    const auto after = received(serial, textForm(op).mid(10));
    QCOMPARE(after.last().value(u"via"_s).toString(), via);
    QCOMPARE(after.last().value(u"to"_s).toString(), to);
}

void TestDiscoveryLab::challenge()
{
    const DevicePtr found = findDevice(m_devices, u"SECURE-0002"_s);

    // Right key: the envelope is carried out and the key counts as verified.
    auto right = std::make_shared<UdpDevice>(*found);
    // Cleared so that a true value afterwards can only come from this exchange, not from the scan.
    // This part also has to precede the wrong key, which removes the stored entry.
    right->keyVerified = false;
    const ExchangeOutcome outcome = exchange(m_client, right, UdpOpcode::getConfig);
    const auto &reply = outcome.reply;
    QVERIFY(reply);
    QCOMPARE(reply->returnCode, ReturnCode::success);
    QVERIFY(right->keyVerified && outcome.encryptedExchange() && outcome.challengeCipher);
    QCOMPARE(outcome.challengeCipher->key, keyFromText(u"right key"));
    QTRY_VERIFY_WITH_TIMEOUT(!received(u"SECURE-0002"_s, u"crypt"_s).isEmpty(), 2000);
    const auto crypt = received(u"SECURE-0002"_s, u"crypt"_s);
    QCOMPARE(crypt.last().value(u"innerOpcode"_s).toString(), u"getConfig"_s);
    QVERIFY(networkConfigurationFromPayload(reply->payload).dnsName.size() >= 0);

    // Wrong key and no key, side by side: both wait out the exchange.
    auto wrong = std::make_shared<UdpDevice>(*found);
    wrong->aesKey = keyFromText(u"wrong key");
    auto none = std::make_shared<UdpDevice>(*found);
    none->aesKey.reset();
    none->keyVerified = false;
    none->keyStored = false;
    DiagnosticLines lines;
    // Captures nothing and takes its arguments by value, so they live in the coroutine's own frame
    // and stay valid while it is suspended.
    auto both = [](std::shared_ptr<UdpClient> client, DevicePtr a, DevicePtr b)
        -> QCoro::Task<std::pair<ExchangeOutcome, ExchangeOutcome>> {
        // QCoro tasks start running when called, so both requests are under way before the first
        // co_await. Awaiting each call directly would make the two waits follow one another.
        auto first = sendRequest(client, a, requestFor(*client, *a, UdpOpcode::getConfig));
        auto second = sendRequest(client, b, requestFor(*client, *b, UdpOpcode::getConfig));
        ExchangeOutcome r1 = co_await std::move(first);
        ExchangeOutcome r2 = co_await std::move(second);
        co_return std::pair{std::move(r1), std::move(r2)};
    };
    const auto outcomes = testsupport::runTask(both(m_client, wrong, none));
    QVERIFY(outcomes);
    const auto &[wrongOutcome, noneOutcome] = *outcomes;
    const bool wrongAnswered = wrongOutcome.answered();
    const bool noneAnswered = noneOutcome.answered();
    QVERIFY(!wrongAnswered);
    QVERIFY(!wrong->aesKey && !wrong->keyVerified);
    QVERIFY(m_keys->removed.contains(u"SECURE-0002"_s));
    QVERIFY(!m_keys->entries.contains(u"SECURE-0002"_s));
    // Exactly one, from the wrong key; the device without a key has nothing to reset.
    QCOMPARE(lines.lines.count(u"reset credentials"_s), 1);

    QVERIFY(!noneAnswered);
    // The envelope went out under the wrong key; without a key there is none.
    QVERIFY(wrongOutcome.encryptedExchange());
    QVERIFY(!none->aesKey && !noneOutcome.encryptedExchange());
}

void TestDiscoveryLab::refusedAndOddReplies()
{
    // Refused: no result, and nothing is waited for.
    const DevicePtr refuse = findDevice(m_devices, u"REFUSE-0006"_s);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!exchange(m_client, refuse, UdpOpcode::getConfig).answered());
    // The time limit tells a refusal that ends the exchange from one that is ignored until the
    // exchange runs out.
    QVERIFY2(clock.elapsed() < 3000, "an error reply must end the exchange at once");

    // Answered twice: the first answer is taken, the second finds no one.
    const DevicePtr twice = findDevice(m_devices, u"TWICE-0005"_s);
    const auto reply = exchange(m_client, twice, UdpOpcode::getConfig).reply;
    QVERIFY(reply);
    QCOMPARE(reply->returnCode, ReturnCode::success);

    // A protocol-1 reply has no sender id or counter and never matches.
    const DevicePtr garble = findDevice(m_devices, u"GARBLE-0004"_s);
    QVERIFY(!exchange(m_client, garble, UdpOpcode::getConfig).answered());
    // Shows that the request did reach the device, so the missing answer is down to the reply not
    // matching. The count of one also means no earlier test may send getConfig to this device.
    QTRY_COMPARE_WITH_TIMEOUT(received(u"GARBLE-0004"_s, u"getConfig"_s).size(), 1, 2000);
}

void TestDiscoveryLab::loadsForTheSettingsPages()
{
    const DevicePtr plain = findDevice(m_devices, u"PLAIN-0001"_s);
    // Comparing with an optional makes a watchdog timeout fail as well, since an empty optional
    // never equals a read result. The load fills the shared record itself, not a copy.
    QCOMPARE(testsupport::runTask(loadConfiguration(m_client, plain)), std::optional(DeviceRead::read));
    QVERIFY(plain->configuration);
    QCOMPARE(testsupport::runTask(loadSpecificValues(m_client, plain)), std::optional(DeviceRead::read));

    // The configuration read runs under the read id and, on the same subnet,
    // goes to the reported address.
    QTRY_VERIFY_WITH_TIMEOUT(!received(u"PLAIN-0001"_s, u"getDeviceSpecificConfig"_s).isEmpty(), 2000);
    const auto reads = received(u"PLAIN-0001"_s, u"getConfig"_s);
    QCOMPARE(reads.last().value(u"senderId"_s).toInteger(), qint64(m_client->readSenderId()));
    const auto values = received(u"PLAIN-0001"_s, u"getDeviceSpecificConfig"_s);
    // The two loads use different ids: this one the client's senderId(), the configuration read
    // above its readSenderId().
    QCOMPARE(values.last().value(u"senderId"_s).toInteger(), qint64(m_client->senderId()));
}

void TestDiscoveryLab::secondScanAdvancesNumbering()
{
    // Without this the wait below would end at once, on the upToDate state left by the first scan.
    m_states.clear();
    m_controller->scanRequested();
    QTRY_VERIFY_WITH_TIMEOUT(!m_states.isEmpty()
                                 && m_states.last().status == DeviceListStatus::upToDate,
                             30000);
    QCOMPARE(m_client->scanIndex(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(received(u"PLAIN-0001"_s, u"identify"_s).size(), 4, 2000);
    const auto identify = received(u"PLAIN-0001"_s, u"identify"_s);
    QList<int> counters;
    // Skips the two identify lines of the first scan, which used counters 2 and 3; the new pair
    // must carry on with 4 and 5. Sorting removes any dependence on whether broadcast or multicast
    // was logged first.
    for (const auto &line : identify.mid(2))
        counters << line.value(u"counter"_s).toInt();
    std::sort(counters.begin(), counters.end());
    QCOMPARE(counters, (QList<int>{4, 5}));
    // New records: the list of the first scan is not reused.
    QVERIFY(findDevice(m_controller->state().devices, u"PLAIN-0001"_s).get()
            != findDevice(m_devices, u"PLAIN-0001"_s).get());
}

KELVARION_LAB_TEST_MAIN(TestDiscoveryLab)
#include "tst_discovery_lab.moc"
