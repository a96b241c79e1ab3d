// Decisions the transport takes without the network: the route of a
// request, the subnet test and the list filter.
#include "devicediscovery.h"
#include "devicelistcontroller.h"
#include "requestexchange.h"
#include "udpendpoint.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The result of the parse is dereferenced unchecked, so the text must be a valid dotted address.
// The callers here pass literals.
Ipv4Address ip(const char *text)
{
    return *Ipv4Address::fromString(QString::fromLatin1(text));
}

NetworkAddress addressOf(const char *device, const char *mask)
{
    NetworkAddress a;
    a.ipAddress = ip(device);
    a.subnetMask = ip(mask);
    return a;
}
} // namespace

class TestTransportRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void route_data();
    void route();
    void sameSubnet_data();
    void sameSubnet();
    void replyAddresses_data();
    void replyAddresses();
    void filter_data();
    void filter();
};

// Each row sets the opcode, the subnet flag and the two reachability flags, then names the route
// expected from them. Opcode and method are kept as int, so route() casts the opcode back and a
// failed compare prints plain numbers.
void TestTransportRules::route_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<bool>("sameSubnet");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<bool>("multicast");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("destination");

    const int getConfig = int(UdpOpcode::getConfig);
    const int setConfig = int(UdpOpcode::setConfig);
    const int getAddress = int(UdpOpcode::getNetworkAddress);
    const int unicast = int(ConnectionMethod::unicast);
    const int bcast = int(ConnectionMethod::broadcast);
    const int mcast = int(ConnectionMethod::multicast);
    const QString reported = u"198.18.5.5"_s;
    const QString replied = u"198.18.0.10"_s;

    // Both reachability flags are set as well, which shows that being on the same subnet comes
    // before broadcast and multicast for getConfig.
    QTest::newRow("same subnet getConfig: reported address") << getConfig << true << true << true << unicast << reported;
    // Setting the configuration differs from reading it: the same subnet flag does not lead to
    // unicast, and the reachability flags decide.
    QTest::newRow("same subnet setConfig: broadcast") << setConfig << true << true << false << bcast << u"255.255.255.255"_s;
    QTest::newRow("same subnet address read: broadcast") << getAddress << true << true << true << bcast << u"255.255.255.255"_s;
    QTest::newRow("identify never trusts the address") << int(UdpOpcode::identify) << true << false << false << unicast << replied;
    QTest::newRow("foreign subnet, multicast only") << getConfig << false << false << true << mcast << u"224.0.0.1"_s;
    QTest::newRow("broadcast wins over multicast") << getConfig << false << true << true << bcast << u"255.255.255.255"_s;
    // With no reachability flag set, the last resort is unicast to the address the device answered
    // from, not to the reported one.
    QTest::newRow("neither flag: identify address") << setConfig << true << false << false << unicast << replied;
    QTest::newRow("setConfig multicast only") << setConfig << true << false << true << mcast << u"224.0.0.1"_s;
}

// The two device addresses differ on purpose, so the destination shows which of them a unicast
// route picked. The subnet flag is set by hand rather than worked out from the addresses, which
// lets a row combine it freely with the other inputs.
void TestTransportRules::route()
{
    QFETCH(int, opcode);
    QFETCH(bool, sameSubnet);
    QFETCH(bool, broadcast);
    QFETCH(bool, multicast);
    QFETCH(int, method);
    QFETCH(QString, destination);

    UdpDevice d;
    d.identifyFrom = ip("198.18.0.10");
    d.networkAddress = addressOf("198.18.5.5", "255.255.0.0");
    d.sameSubnet = sameSubnet;
    d.reachableByBroadcast = broadcast;
    d.reachableByMulticast = multicast;
    const Route r = chooseRoute(d, static_cast<UdpOpcode>(opcode));
    QCOMPARE(int(r.method), method);
    QCOMPARE(r.destination.toString(), destination);
}

void TestTransportRules::sameSubnet_data()
{
    QTest::addColumn<QString>("local");   // empty: no interface
    QTest::addColumn<QString>("device");  // empty: no network address
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("expected");

    QTest::newRow("same /16") << u"198.18.0.1"_s << u"198.18.7.9"_s << u"255.255.0.0"_s << true;
    QTest::newRow("device's own /24 decides") << u"198.18.0.1"_s << u"198.18.7.9"_s << u"255.255.255.0"_s << false;
    QTest::newRow("other segment") << u"198.18.0.1"_s << u"198.19.0.9"_s << u"255.255.0.0"_s << false;
    QTest::newRow("no interface: 0.0.0.0") << QString() << u"198.18.0.9"_s << u"255.255.0.0"_s << false;
    // Either would send requests to an address the device does not have.
    QTest::newRow("zero mask is no subnet") << u"198.18.0.1"_s << u"10.1.1.1"_s << u"0.0.0.0"_s << false;
    QTest::newRow("zero address is no subnet") << u"198.18.0.1"_s << u"0.0.0.0"_s << u"255.255.0.0"_s << false;
    // With neither an interface nor a real address, both sides are zero and would compare equal,
    // so this row also needs the separate rule.
    QTest::newRow("zero address and mask") << QString() << u"0.0.0.0"_s << u"0.0.0.0"_s << false;
    QTest::newRow("no address: unchanged") << u"198.18.0.1"_s << QString() << QString() << false;
}

void TestTransportRules::sameSubnet()
{
    QFETCH(QString, local);
    QFETCH(QString, device);
    QFETCH(QString, mask);
    QFETCH(bool, expected);

    UdpDevice d;
    // An empty text leaves the interface unset. The parse result is passed on without being
    // dereferenced here, unlike the device and mask below, so a row that names a device must also
    // give a valid mask.
    if (!local.isEmpty())
        d.networkInterface = NetworkInterfaceInfo{u"lab0"_s, 2, Ipv4Address::fromString(local)};
    if (!device.isEmpty()) {
        NetworkAddress a;
        a.ipAddress = *Ipv4Address::fromString(device);
        a.subnetMask = *Ipv4Address::fromString(mask);
        d.networkAddress = a;
    }
    updateSameSubnet(d);
    QCOMPARE(d.sameSubnet, expected);
}

// The expected lists are compared by position, so the order of the addresses is part of what is
// checked, not just which ones appear.
void TestTransportRules::replyAddresses_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<bool>("sameSubnet");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QStringList>("expected");

    const int getConfig = int(UdpOpcode::getConfig);
    const int setConfig = int(UdpOpcode::setConfig);
    const QString replied = u"198.18.0.10"_s;
    const QString reportedAddress = u"198.18.5.5"_s;
    QTest::newRow("unicast to the reported address")
        << getConfig << true << true << QStringList{reportedAddress, replied};
    QTest::newRow("broadcast: identify and reported address")
        << getConfig << false << true << QStringList{replied, reportedAddress};
    QTest::newRow("no reported address: identify address only")
        << getConfig << false << false << QStringList{replied};
    // A device may already answer from its new address once it is set, so that address is accepted
    // too. It is taken from the request payload and comes last.
    QTest::newRow("setConfig: the address being set too")
        << setConfig << true << true << QStringList{replied, reportedAddress, u"198.18.9.9"_s};
}

void TestTransportRules::replyAddresses()
{
    QFETCH(int, opcode);
    QFETCH(bool, sameSubnet);
    QFETCH(bool, reported);
    QFETCH(QStringList, expected);

    UdpDevice d;
    d.identifyFrom = ip("198.18.0.10");
    if (reported)
        d.networkAddress = addressOf("198.18.5.5", "255.255.0.0");
    d.sameSubnet = sameSubnet;
    // Broadcast is on in every row, so getConfig off the subnet, and setConfig on it, take the
    // broadcast route.
    d.reachableByBroadcast = true;
    UdpRequest request;
    request.opcode = static_cast<UdpOpcode>(opcode);
    if (request.opcode == UdpOpcode::setConfig)
        request.payload = QByteArray::fromHex("c6120909") + QByteArray(19, '\0');
    QStringList addresses;
    // The leading colons are needed because the test method of the same name hides the free
    // function inside this class.
    for (const Ipv4Address a : ::replyAddresses(d, request, chooseRoute(d, request.opcode)))
        addresses << a.toString();
    QCOMPARE(addresses, expected);
}

void TestTransportRules::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty matches") << QString() << true;
    QTest::newRow("serial, any case") << u"ABC"_s << true;
    QTest::newRow("type") << u"hub2"_s << true;
    QTest::newRow("version") << u"4.1"_s << true;
    QTest::newRow("reply address") << u"198.18"_s << true;
    QTest::newRow("reported address is not searched") << u"10.9"_s << false;
    QTest::newRow("no match") << u"tile"_s << false;
}

void TestTransportRules::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    UdpDevice d;
    d.deviceType = u"Orvu-Hub2"_s;
    d.serialNumber = u"xxabcxx"_s;
    d.version = u"4.1.0"_s;
    d.identifyFrom = ip("198.18.0.10");
    d.networkAddress = addressOf("10.9.9.9", "255.0.0.0");
    QCOMPARE(deviceMatchesFilter(d, text), expected);

    // The list filter keeps the same devices, in list order.
    const auto device = std::make_shared<UdpDevice>(d);
    const DeviceList list{device, device};
    // Both entries are the same shared pointer, so a match must keep the two of them and a miss
    // must give an empty list.
    QCOMPARE(filterDevices(list, text), expected ? list : DeviceList{});
}

// No application object is created, so a test that needs an event loop, timers or sockets does not
// fit in this program.
QTEST_APPLESS_MAIN(TestTransportRules)
#include "tst_transportrules.moc"
