#include "udpendpoint.h"

#include "protocolconstants.h"
#include "socketerror.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QPointer>
#include <QVariant>


#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cerrno>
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
        // A timer still running for an earlier wait that fires no later
        // than this one needs is kept: waking early only makes receive()
        // look at its deadline and wait on. One run of exchanges (an
        // upload's blocks) thus sets the timer once in four seconds, not
        // once per exchange.
        QTimer &timer = receiver->m_deadline;
        if (!timer.isActive() || timer.remainingTime() > timeout.count())
            timer.start(timeout);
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

DatagramReceiver::~DatagramReceiver()
{
    // Destroyed by the waiter that drain() resumed: the socket is still
    // inside its readyRead and goes once that has returned.
    if (m_resumingInSignal)
        m_socket.release()->deleteLater();
}

void DatagramReceiver::drain()
{
    // The waiter may end and destroy this receiver whenever it is resumed;
    // the destructor then leaves the socket, whose signal this is, to be
    // deleted later, and nothing here is touched afterwards.
    const QPointer<DatagramReceiver> self(this);
    m_resumingInSignal = true;
    bool queued = false;
    // One read per datagram: the notification promises the first one, and
    // an over-long datagram shows itself by filling the one byte more than
    // any device sends. Asking the size first would cost another system
    // call, and a round trip to a device costs only a few of them.
    // The rest of a burst waits in the system's buffer for the next turn:
    // the socket keeps notifying while datagrams are pending, as long as
    // each notification was answered by a read.
    char buffer[kMaxDatagramSize + 1];
    QHostAddress sender;
    for (int read = 0; read < kDatagramsPerTurn; ++read) {
        if (read > 0 && !m_socket->hasPendingDatagrams())
            break;
        const qint64 size = m_socket->readDatagram(buffer, qint64(sizeof buffer), &sender);
        // A failed read (nothing there after all) is skipped, and so is a
        // datagram longer than any device sends: only its first bytes were
        // taken off the socket, never memory of its size. Winsock reports
        // such a datagram as an error whose length Qt hands on as it got
        // it, which may be none: an empty datagram, which no device sends
        // either.
        if (size <= 0 || size > kMaxDatagramSize)
            continue;
        const qsizetype cost = qsizetype(size) + kQueuedDatagramCost;
        // A flood beyond the bound is dropped rather than held, since no
        // one waits for that much.
        if (m_queuedBytes + cost > m_maxQueuedBytes) {
            ++m_dropped;
            continue;
        }
        m_queuedBytes += cost;
        m_queue.push_back({QByteArray(buffer, qsizetype(size)), toIpv4Address(sender)});
        queued = true;
        // The waiter goes on at once with the first datagram: an exchange
        // answered in this turn sends its next request (an upload's next
        // block, a scan slot's next address read) before this looks for
        // more, so the device already works on it meanwhile. Later ones of
        // a burst are handed over together.
        if (read == 0 && m_waiter) {
            m_sent = false;
            resumeWaiter();
            if (!self)
                return;
            queued = false;
            // It sent a request and waits for the answer, which cannot be
            // here yet. Asking the socket for more would cost a system call
            // that almost always finds nothing; whatever else did come is
            // still notified on the next turn.
            if (m_sent && m_waiter && m_queue.empty())
                break;
        }
    }
    if (queued && m_waiter)
        resumeWaiter();
    if (self)
        m_resumingInSignal = false;
}

qint64 DatagramReceiver::send(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    m_sent = true;
    bool ipv4 = false;
    const quint32 address = to.toIPv4Address(&ipv4);
    if (!ipv4)
        return m_socket->writeDatagram(datagram, to, port);
    // Straight to the system: QUdpSocket builds three addresses and emits a
    // signal for every datagram, and an upload sends thousands back to back.
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
#ifdef _WIN32
    const int sent = ::sendto(static_cast<SOCKET>(m_socket->socketDescriptor()),
                              datagram.constData(), static_cast<int>(datagram.size()), 0,
                              reinterpret_cast<const sockaddr *>(&target),
                              static_cast<int>(sizeof target));
    return sent == SOCKET_ERROR ? -1 : sent;
#else
    ssize_t sent = 0;
    do {
        sent = ::sendto(static_cast<int>(m_socket->socketDescriptor()), datagram.constData(),
                        size_t(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&target),
                        sizeof target);
    } while (sent < 0 && errno == EINTR);
    return sent;
#endif
}

void DatagramReceiver::wake()
{
    // Resumed from a posted call, never inside the timer's signal: the
    // resumed coroutine may end and destroy this receiver with its timer.
    if (m_waiter)
        QMetaObject::invokeMethod(this, &DatagramReceiver::resumeWaiter, Qt::QueuedConnection);
}

void DatagramReceiver::resumeWaiter()
{
    const std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
    if (!waiter)
        return;
    // The deadline timer is left running: stopping it would cost every
    // answered exchange a little on the way to its next request, and when
    // it fires for an exchange long over, it finds no one waiting, or a
    // receive() that checks its own deadline and waits on.
    waiter.resume();
}

QCoro::Task<std::optional<ReceivedDatagram>> DatagramReceiver::receive(QDeadlineTimer deadline)
{
    for (;;) {
        if (!m_queue.empty()) {
            ReceivedDatagram datagram = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= datagram.data.size() + kQueuedDatagramCost;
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
