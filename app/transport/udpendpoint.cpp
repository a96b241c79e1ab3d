#include "udpendpoint.h"

#include "protocolconstants.h"
#include "socketerror.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QVariant>


#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <chrono>

namespace {
constexpr int kDiscoveryReceiveBuffer = 4 * 1024 * 1024;
// Reading a datagram costs some microseconds; thousands in one go would hold
// the event loop for longer than a frame.
constexpr int kDatagramsPerTurn = 256;

void setTtl(QUdpSocket &socket, SocketTtl ttl)
{
    // Qt offers only the multicast TTL; the unicast/broadcast one needs the
    // plain socket option.
    if (ttl.unicast) {
        const int value = *ttl.unicast;
        ::setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_IP, IP_TTL,
                     reinterpret_cast<const char *>(&value), sizeof value);
    }
    socket.setSocketOption(QAbstractSocket::MulticastTtlOption, ttl.multicast);
}
} // namespace

const QHostAddress &broadcastAddress()
{
    static const QHostAddress address(QHostAddress::Broadcast);
    return address;
}

const QHostAddress &multicastGroupAddress()
{
    static const QHostAddress address(QString::fromLatin1(kMulticastGroup));
    return address;
}

QHostAddress toHostAddress(Ipv4Address address)
{
    return QHostAddress(address.value);
}

Ipv4Address toIpv4Address(const QHostAddress &address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    return Ipv4Address{ok ? value : 0};
}

std::unique_ptr<QUdpSocket> openUdpSocket(Ipv4Address local, SocketTtl ttl)
{
    auto socket = std::make_unique<QUdpSocket>();
    // Device traffic never goes through a proxy, and asking the system for
    // one per socket costs more than the whole exchange.
    socket->setProxy(QNetworkProxy::NoProxy);
    // No address reuse: with it, the system may hand the same free port to
    // two sockets on one address, and the replies for one of them then land
    // on the other. Sockets on port 0 never need to share an address anyway.
    if (!socket->bind(toHostAddress(local), 0, QUdpSocket::DontShareAddress)) {
        throw SocketError("cannot bind a UDP socket to " + local.toString().toStdString() + ": "
                          + socket->errorString().toStdString());
    }
    setTtl(*socket, ttl);
    return socket;
}

void joinMulticast(QUdpSocket &socket, int interfaceIndex)
{
    const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(interfaceIndex);
    const bool joined = iface.isValid() ? socket.joinMulticastGroup(multicastGroupAddress(), iface)
                                        : socket.joinMulticastGroup(multicastGroupAddress());
    if (!joined) {
        throw SocketError("cannot join the multicast group on interface "
                          + std::to_string(interfaceIndex) + ": "
                          + socket.errorString().toStdString());
    }
    if (iface.isValid())
        socket.setMulticastInterface(iface);
}

void raiseReceiveBuffer(QUdpSocket &socket)
{
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kDiscoveryReceiveBuffer);
}

// Suspends until a datagram is queued or the timer runs out.
struct DatagramReceiver::Wait
{
    DatagramReceiver *receiver;
    std::chrono::milliseconds timeout;

    bool await_ready() const noexcept { return !receiver->m_queue.empty(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        receiver->m_waiter = handle;
        receiver->m_deadline.start(timeout);
    }
    void await_resume() const noexcept {}
};

// Suspends until the posted call comes round, which it always does.
struct DatagramReceiver::Turn
{
    DatagramReceiver *receiver;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        receiver->m_waiter = handle;
        QMetaObject::invokeMethod(receiver, &DatagramReceiver::resumeWaiter, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

DatagramReceiver::DatagramReceiver(std::unique_ptr<QUdpSocket> socket, qsizetype maxQueuedBytes)
    : m_socket(std::move(socket)), m_maxQueuedBytes(maxQueuedBytes)
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &DatagramReceiver::wake);
    connect(m_socket.get(), &QUdpSocket::readyRead, this, &DatagramReceiver::drain);
}

void DatagramReceiver::drain()
{
    bool queued = false;
    // The rest of a burst waits in the system's buffer for the next turn:
    // the socket keeps notifying while datagrams are pending, as long as
    // each notification was answered by a read.
    for (int read = 0; read < kDatagramsPerTurn && m_socket->hasPendingDatagrams(); ++read) {
        // No device sends more than it can receive; a longer datagram is
        // taken off the socket into a byte, never into memory of its size.
        if (m_socket->pendingDatagramSize() > kMaxDatagramSize) {
            char sink;
            m_socket->readDatagram(&sink, 1);
            continue;
        }
        QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxDatagramSize);
        // A failed read is skipped; a flood beyond the bound is dropped
        // rather than held, since no one waits for that much.
        if (!datagram.isValid())
            continue;
        const qsizetype cost = datagram.data().size() + kQueuedDatagramCost;
        if (m_queuedBytes + cost > m_maxQueuedBytes) {
            ++m_dropped;
            continue;
        }
        m_queuedBytes += cost;
        m_queue.push_back(std::move(datagram));
        queued = true;
    }
    if (queued)
        wake();
}

void DatagramReceiver::wake()
{
    // Resumed from a posted call, never inside a socket or timer signal: the
    // resumed coroutine may end and destroy this receiver with its socket.
    if (m_waiter)
        QMetaObject::invokeMethod(this, &DatagramReceiver::resumeWaiter, Qt::QueuedConnection);
}

void DatagramReceiver::resumeWaiter()
{
    const std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
    if (!waiter)
        return;
    m_deadline.stop();
    waiter.resume();
}

QCoro::Task<std::optional<QNetworkDatagram>> DatagramReceiver::receive(QDeadlineTimer deadline)
{
    for (;;) {
        if (!m_queue.empty()) {
            QNetworkDatagram datagram = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= datagram.data().size() + kQueuedDatagramCost;
            co_return datagram;
        }
        if (deadline.hasExpired())
            co_return std::nullopt;
        co_await Wait{this, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime()))};
    }
}

QCoro::Task<> DatagramReceiver::nextTurn()
{
    co_await Turn{this};
}
