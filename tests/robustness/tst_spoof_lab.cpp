// Replies forged in a device's name. A second host on the segment
// (labflooder --mode spoof) reads the sender id, counter and serial number
// of every request and answers first, from an address of its own, with an
// `encryption` demand and a `success`; the devices answer 300 ms late
// (fleets/spoof.json). Then a host that forges demands from the device's own
// address as fast as it can, and two exchanges with one device at once.
#include "flooder.h"
#include "taskrun.h"
#include "labtest.h"
#include "transportlab.h"

#include "devicelistcontroller.h"
#include "devicereads.h"
#include "devicerepository.h"
#include "requestexchange.h"
#include "securitykey.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// An address of the segment that no device has.
const QString kSpooferAddress = u"198.18.250.2"_s;
constexpr int kScanLimitMs = 60000;

Ipv4Address ip(const QString &text)
{
    return *Ipv4Address::fromString(text);
}

bool addSegmentAddress(const QString &address)
{
    return QProcess::execute(u"ip"_s, {u"-n"_s, LabTest::segmentNamespace(1), u"address"_s,
                                       u"add"_s, address + u"/16"_s, u"dev"_s, u"seg"_s})
           == 0;
}

QCoro::Task<> loadInto(std::shared_ptr<UdpClient> client, DevicePtr device, int *done)
{
    auto load = loadConfiguration(std::move(client), std::move(device));
    co_await load;
    ++*done;
}
} // namespace

class TestSpoofLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void concurrentExchangesKeepTheKey();
    void forgedRepliesFromAnotherAddress();
    void forgedDemandsAreBounded();
};

void TestSpoofLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY2(!LabTest::segmentNamespace(1).isEmpty(), "the lab names no segment namespace");
}

// A scan's address read of RACE-01 waits in vain (the device never answers
// it) while the settings load's getConfig goes through in an envelope. The
// read's timeout must not take the envelope's key for its own.
void TestSpoofLab::concurrentExchangesKeepTheKey()
{
    // Found by a scan of its own, whose client holds no key: its address
    // reads may still be waiting when the two below end, and have nothing
    // to forget.
    auto scanClient = std::make_shared<UdpClient>();
    scanClient->setKeyStore(std::make_shared<MemoryKeys>());
    DeviceRepository scanRepository(scanClient);
    DeviceListController controller(scanRepository);
    controller.scanRequested();
    DevicePtr found;
    QTRY_VERIFY_WITH_TIMEOUT((found = findDevice(controller.state().devices, u"RACE-01"_s)),
                             kScanLimitMs);

    auto keys = std::make_shared<MemoryKeys>();
    keys->entries.insert(u"RACE-01"_s, keyFromText(u"race key"));
    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(keys);
    const auto device = std::make_shared<UdpDevice>(*found);
    device->aesKey = keys->entries.value(u"RACE-01"_s);
    device->keyStored = true;

    // The scan's two read attempts and the settings load, on one record.
    const auto readAndLoad = [](std::shared_ptr<UdpClient> client,
                                DevicePtr device) -> QCoro::Task<DeviceRead> {
        auto load = loadConfiguration(client, device);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const UdpRequest read = requestFor(*client, *device, UdpOpcode::getNetworkAddress, {},
                                               client->readSenderId());
            co_await sendRequest(client, device, read);
        }
        co_return co_await std::move(load);
    };
    QCOMPARE(testsupport::runTask(readAndLoad(client, device)), std::optional(DeviceRead::read));
    QVERIFY(device->configuration);
    QVERIFY(!device->networkAddress);
    QVERIFY2(keys->removed.isEmpty(), qPrintable(keys->removed.join(u' ')));
    QVERIFY(keys->entries.contains(u"RACE-01"_s));
    QVERIFY(device->aesKey);
    QVERIFY(device->keyVerified);
}

void TestSpoofLab::forgedRepliesFromAnotherAddress()
{
    QVERIFY2(addSegmentAddress(kSpooferAddress), "cannot give the spoofer its address");
    auto keys = std::make_shared<MemoryKeys>();
    keys->entries.insert(u"SPOOF-KEYED"_s, keyFromText(u"right key"));
    keys->entries.insert(u"SPOOF-WRONG"_s, keyFromText(u"not the key"));
    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(keys);

    Flooder spoofer;
    QVERIFY2(spoofer.start({u"--mode"_s, u"spoof"_s, u"--from"_s, kSpooferAddress, u"--count"_s,
                           u"100000"_s, u"--seconds"_s, u"25"_s, u"--wait-ms"_s, u"20000"_s}),
             qPrintable(spoofer.error()));

    DeviceRepository repository(client);
    DeviceListController controller(repository);
    DiagnosticLines diagnostics;
    controller.scanRequested();
    QTRY_COMPARE_WITH_TIMEOUT(controller.state().status, DeviceListStatus::upToDate, kScanLimitMs);
    const DeviceList devices = controller.state().devices;

    int done = 0;
    const QStringList loaded{u"SPOOF-KEYED"_s, u"SPOOF-WRONG"_s, u"SPOOF-PLAIN"_s};
    for (const QString &serial : loaded) {
        const DevicePtr d = findDevice(devices, serial);
        QVERIFY2(d, qPrintable(serial + u" is not listed"_s));
        loadInto(client, d, &done);
    }
    QTRY_COMPARE_WITH_TIMEOUT(done, loaded.size(), 30000);

    bool ok = false;
    const QString report = spoofer.finish(ok);
    QVERIFY2(ok, qPrintable(report));
    qInfo().noquote() << report;
    QVERIFY2(Flooder::figure(report, u"forged demands"_s) > 0, qPrintable(report));
    QVERIFY2(Flooder::figure(report, u"forged successes"_s) > 0, qPrintable(report));
    QVERIFY(diagnostics.lines.contains(u"skipped a reply from "_s + kSpooferAddress
                                       + u", none of the device's addresses"_s));

    // Every address is the device's own, not the forged 198.18.250.250.
    for (const QString &serial : loaded) {
        const DevicePtr d = findDevice(devices, serial);
        QVERIFY2(d->networkAddress, qPrintable(serial + u" has no address"_s));
        QVERIFY2(d->networkAddress->ipAddress == d->identifyFrom,
                 qPrintable(serial + u" took the address "_s
                            + d->networkAddress->ipAddress.toString()));
    }
    const DevicePtr keyed = findDevice(devices, u"SPOOF-KEYED"_s);
    QVERIFY(keyed->configuration && keyed->configuration->ipAddress == keyed->identifyFrom);
    QVERIFY(keyed->aesKey && keyed->keyVerified);
    const DevicePtr plain = findDevice(devices, u"SPOOF-PLAIN"_s);
    QVERIFY(plain->configuration && plain->configuration->ipAddress == plain->identifyFrom);
    // The device never accepts the wrong key: no forged success may pass it
    // as verified or bring a configuration, and only that key goes.
    const DevicePtr wrong = findDevice(devices, u"SPOOF-WRONG"_s);
    QVERIFY(!wrong->configuration);
    QVERIFY(!wrong->aesKey && !wrong->keyVerified);
    QStringList removed = keys->removed;
    removed.removeDuplicates();
    QCOMPARE(removed, QStringList{u"SPOOF-WRONG"_s});
    QVERIFY(keys->entries.contains(u"SPOOF-KEYED"_s));
}

// Demands forged from the device's own address cannot be told from the
// device's; answering each would turn one request into thousands of
// datagrams. The exchange answers a few and gives up, keeping the key.
void TestSpoofLab::forgedDemandsAreBounded()
{
    const QString address = u"198.18.32.1"_s;
    auto keys = std::make_shared<MemoryKeys>();
    const QByteArray key = keyFromText(u"demand key");
    keys->entries.insert(u"DEMAND-01"_s, key);
    auto client = std::make_shared<UdpClient>();
    client->setKeyStore(keys);

    auto device = std::make_shared<UdpDevice>();
    device->deviceType = u"Orvu-Tile"_s;
    device->serialNumber = u"DEMAND-01"_s;
    device->networkInterface = NetworkInterfaceInfo{
        u"lab0"_s, QNetworkInterface::interfaceIndexFromName(u"lab0"_s), ip(u"198.18.0.1"_s)};
    device->identifyFrom = ip(address);
    device->reachableByBroadcast = true;
    NetworkAddress reported;
    reported.ipAddress = ip(address);
    reported.subnetMask = ip(u"255.255.0.0"_s);
    device->networkAddress = reported;
    device->sameSubnet = true;
    device->aesKey = key;
    device->keyStored = true;
    device->keyVerified = true;

    Flooder forger;
    QVERIFY2(forger.start({u"--mode"_s, u"demand"_s, u"--from"_s, address, u"--count"_s,
                           u"1000000"_s, u"--seconds"_s, u"4"_s}),
             qPrintable(forger.error()));
    bool finished = false;
    std::optional<UdpResponse> result;
    const auto exchange = [&]() -> QCoro::Task<> {
        const UdpRequest request = requestFor(*client, *device, UdpOpcode::getConfig);
        auto task = sendRequest(client, device, request);
        result = (co_await task).reply;
        finished = true;
    };
    exchange();
    QTRY_VERIFY_WITH_TIMEOUT(finished, int(kExchangeTimeout.count()) + 2000);

    bool ok = false;
    const QString report = forger.finish(ok);
    QVERIFY2(ok, qPrintable(report));
    qInfo().noquote() << report;
    QVERIFY2(Flooder::figure(report, u"forged demands"_s) > kMaxAnsweredDemands,
             qPrintable(report));
    // The request and one envelope per answered demand, nothing more.
    const long sent = Flooder::figure(report, u"requests"_s);
    QVERIFY2(sent >= 1 && sent <= 1 + kMaxAnsweredDemands, qPrintable(report));
    QVERIFY(!result);
    QVERIFY(device->aesKey);
    QVERIFY(keys->removed.isEmpty());
}

KELVARION_LAB_TEST_MAIN(TestSpoofLab)
#include "tst_spoof_lab.moc"
