// Sockets of many exchanges on one local address at the same time, their
// time-to-live, and what a receiver takes in. Loopback only.
#include "networkinterfaces.h"
#include "protocolconstants.h"
#include "udpendpoint.h"

#include <QNetworkDatagram>
#include <QSet>
#include <QTest>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <vector>

namespace {
const Ipv4Address kLoopback = Ipv4Address::fromOctets(127, 0, 0, 1);

#ifdef _WIN32
using SocketHandle = SOCKET;
using OptionLength = int;
#else
using SocketHandle = int;
using OptionLength = socklen_t;
#endif

int socketOption(QUdpSocket &socket, int level, int name)
{
    int value = -1;
    OptionLength size = sizeof value;
    ::getsockopt(SocketHandle(socket.socketDescriptor()), level, name,
                 reinterpret_cast<char *>(&value), &size);
    return value;
}

// The datagrams the receiver hands out until it has been quiet for a while.
QCoro::Task<QList<QByteArray>> drained(DatagramReceiver &receiver)
{
    QList<QByteArray> out;
    for (;;) {
        auto next = receiver.receive(QDeadlineTimer(300));
        const auto datagram = co_await next;
        if (!datagram)
            co_return out;
        out.append(datagram->data);
    }
}

QList<QByteArray> receiveAll(DatagramReceiver &receiver)
{
    QList<QByteArray> result;
    bool done = false;
    const auto run = [&]() -> QCoro::Task<> {
        auto task = drained(receiver);
        result = co_await task;
        done = true;
    };
    run();
    if (!QTest::qWaitFor([&done] { return done; }, 5000))
        qFatal("the receiver never ran dry");
    return result;
}
} // namespace

class TestUdpEndpoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void socketsOnOneAddressGetPortsOfTheirOwn();
    void timeToLive();
    void oversizedDatagramsAreDropped();
    void queueIsBoundedInBytes();
    void waiterMayEndTheReceiver();
    void waiterThatSendsGetsTheRestOfABurst();
    void shorterWaitAfterALongerOneEndsOnTime();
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

// Requests keep the system's unicast TTL, so a device behind a router is
// reached; only multicast stays on the link.
void TestUdpEndpoint::timeToLive()
{
    const auto plain = std::make_unique<QUdpSocket>();
    QVERIFY(plain->bind(QHostAddress::LocalHost, 0));
    const int systemDefault = socketOption(*plain, IPPROTO_IP, IP_TTL);

    const auto request = openUdpSocket(kLoopback, kRequestTtl);
    QCOMPARE(socketOption(*request, IPPROTO_IP, IP_TTL), systemDefault);
    QVERIFY(systemDefault > 1);
    QCOMPARE(socketOption(*request, IPPROTO_IP, IP_MULTICAST_TTL), 1);

    const auto discovery = openUdpSocket(kLoopback, kDiscoveryTtl);
    QCOMPARE(socketOption(*discovery, IPPROTO_IP, IP_TTL), 255);
    QCOMPARE(socketOption(*discovery, IPPROTO_IP, IP_MULTICAST_TTL), 255);
}

void TestUdpEndpoint::oversizedDatagramsAreDropped()
{
    DatagramReceiver receiver(openUdpSocket(kLoopback, kRequestTtl));
    const quint16 port = receiver.socket().localPort();
    QUdpSocket sender;
    for (const qsizetype size : {kMaxDatagramSize + 1, qsizetype(60000), kMaxDatagramSize,
                                 qsizetype(10)})
        sender.writeDatagram(QByteArray(size, 'x'), QHostAddress::LocalHost, port);
    const QList<QByteArray> got = receiveAll(receiver);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].size(), kMaxDatagramSize);
    QCOMPARE(got[1].size(), 10);
}

void TestUdpEndpoint::queueIsBoundedInBytes()
{
    constexpr qsizetype kSize = 100;
    DatagramReceiver receiver(openUdpSocket(kLoopback, kRequestTtl),
                              3 * (kSize + kQueuedDatagramCost));
    const quint16 port = receiver.socket().localPort();
    QUdpSocket sender;
    for (int i = 0; i < 10; ++i)
        sender.writeDatagram(QByteArray(kSize, char('a' + i)), QHostAddress::LocalHost, port);
    // Nobody takes them while they arrive; three fit, the rest are dropped.
    QTest::qWait(200);
    const QList<QByteArray> got = receiveAll(receiver);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0], QByteArray(kSize, 'a'));
    QCOMPARE(receiver.dropped(), quint64(7));
    // Taken datagrams make room again.
    sender.writeDatagram(QByteArray(kSize, 'z'), QHostAddress::LocalHost, port);
    QCOMPARE(receiveAll(receiver), QList<QByteArray>{QByteArray(kSize, 'z')});
}

// A waiter resumed by a datagram goes on inside the socket's notification;
// when it ends the exchange it destroys the receiver, and with it the socket
// whose signal is still running. Under the address sanitizer a socket freed
// there shows at once; without it, the loop must go on serving the next
// receiver.
void TestUdpEndpoint::waiterMayEndTheReceiver()
{
    QUdpSocket sender;
    for (int round = 0; round < 3; ++round) {
        auto receiver = std::make_unique<DatagramReceiver>(openUdpSocket(kLoopback, kRequestTtl));
        const quint16 port = receiver->socket().localPort();
        bool ended = false;
        QByteArray got;
        const auto exchange = [&]() -> QCoro::Task<> {
            auto next = receiver->receive(QDeadlineTimer(5000));
            const auto datagram = co_await next;
            if (datagram)
                got = datagram->data;
            receiver.reset();
            ended = true;
        };
        exchange();
        sender.writeDatagram(QByteArray("reply"), QHostAddress::LocalHost, port);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
        QCOMPARE(got, QByteArray("reply"));
        // The socket left behind goes with the next turns of the loop.
        QTest::qWait(20);
    }
}

// An exchange that sends its next request as soon as it has an answer makes
// the receiver stop reading for that turn. What else came in the same burst
// must still reach it, in order.
void TestUdpEndpoint::waiterThatSendsGetsTheRestOfABurst()
{
    DatagramReceiver receiver(openUdpSocket(kLoopback, kRequestTtl));
    const quint16 port = receiver.socket().localPort();
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress::LocalHost, 0));
    QList<QByteArray> got;
    bool ended = false;
    const auto exchanges = [&]() -> QCoro::Task<> {
        for (int i = 0; i < 3; ++i) {
            auto next = receiver.receive(QDeadlineTimer(5000));
            const auto datagram = co_await next;
            if (!datagram)
                break;
            got.append(datagram->data);
            receiver.send(QByteArray("next"), QHostAddress::LocalHost, device.localPort());
        }
        ended = true;
    };
    exchanges();
    for (const char *answer : {"one", "two", "three"})
        device.writeDatagram(QByteArray(answer), QHostAddress::LocalHost, port);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    QCOMPARE(got, (QList<QByteArray>{"one", "two", "three"}));
    int taken = 0;
    const auto requestsTaken = [&device, &taken] {
        while (device.hasPendingDatagrams())
            taken += device.receiveDatagram().data() == "next" ? 1 : 0;
        return taken;
    };
    QTRY_COMPARE_WITH_TIMEOUT(requestsTaken(), 3, 2000);
}

// The deadline timer outlives an answered wait. A later, shorter wait must
// still end at its own deadline, not at the earlier one's.
void TestUdpEndpoint::shorterWaitAfterALongerOneEndsOnTime()
{
    DatagramReceiver receiver(openUdpSocket(kLoopback, kRequestTtl));
    const quint16 port = receiver.socket().localPort();
    QUdpSocket sender;
    bool answered = false;
    bool ended = false;
    const auto waits = [&]() -> QCoro::Task<> {
        auto first = receiver.receive(QDeadlineTimer(30000));
        answered = (co_await first).has_value();
        auto second = receiver.receive(QDeadlineTimer(100));
        ended = !(co_await second).has_value();
    };
    waits();
    sender.writeDatagram(QByteArray("answer"), QHostAddress::LocalHost, port);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
}

QTEST_GUILESS_MAIN(TestUdpEndpoint)
#include "tst_udpendpoint.moc"
