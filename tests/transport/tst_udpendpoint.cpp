// Sockets of many exchanges on one local address at the same time.
#include "networkinterfaces.h"
#include "udpendpoint.h"

#include <QSet>
#include <QTest>

#include <vector>

class TestUdpEndpoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void socketsOnOneAddressGetPortsOfTheirOwn();
};

// A scan holds hundreds of exchange sockets on one address. Two of them on
// the same port would each see only some of their replies. A thousand
// sockets make a shared port near certain when the system is allowed to
// hand one out twice.
void TestUdpEndpoint::socketsOnOneAddressGetPortsOfTheirOwn()
{
    constexpr int kSockets = 1000;
    raiseOpenFileLimit();
    const Ipv4Address loopback = Ipv4Address::fromOctets(127, 0, 0, 1);
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    QSet<quint16> ports;
    for (int i = 0; i < kSockets; ++i) {
        sockets.push_back(openUdpSocket(loopback, i % 2 ? kRequestTtl : kDiscoveryTtl));
        ports.insert(sockets.back()->localPort());
    }
    QCOMPARE(ports.size(), kSockets);
}

QTEST_GUILESS_MAIN(TestUdpEndpoint)
#include "tst_udpendpoint.moc"
