#pragma once

#include "ipv4address.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

// Time-to-live of a socket's datagrams; unicast absent keeps the system's
// default.
struct SocketTtl
{
    std::optional<int> unicast;
    int multicast = 1;
};

inline constexpr SocketTtl kDiscoveryTtl{255, 255};
// Multicast to 224.0.0.1 stays on the link; unicast keeps the system's
// default so that a device one router away can still be reached.
inline constexpr SocketTtl kRequestTtl{std::nullopt, 1};

const QHostAddress &broadcastAddress();
const QHostAddress &multicastGroupAddress();

QHostAddress toHostAddress(Ipv4Address address);
Ipv4Address toIpv4Address(const QHostAddress &address);

// A socket bound to local:0 on a port of its own; the searches and
// exchanges of one interface share its address through their distinct
// ports. Throws SocketError.
std::unique_ptr<QUdpSocket> openUdpSocket(Ipv4Address local, SocketTtl ttl);

// Joins 224.0.0.1 on the interface with that index (0: the system's choice)
// and sends multicast out of it. Throws SocketError.
void joinMulticast(QUdpSocket &socket, int interfaceIndex);

// Discovery sockets may receive thousands of answers at once.
void raiseReceiveBuffer(QUdpSocket &socket);

// A socket whose datagrams are drained in the readyRead handler itself.
// That matters: Qt stops notifying an unbuffered UDP socket whose readyRead
// was not answered by a read before the next notification, so a reader that
// resumes later through a queued call can miss a datagram for good.
// What one socket may hold in datagrams nobody has taken yet, counted with
// kQueuedDatagramCost each on top of their bytes. An exchange waits for one
// reply; a search for one answer per device of a large scan.
inline constexpr qsizetype kRequestQueueBytes = 256 * 1024;
inline constexpr qsizetype kDiscoveryQueueBytes = 8 * 1024 * 1024;
// Bookkeeping of one queued datagram beside its bytes: the queue's record,
// the array's header and the allocator's share, counted generously.
inline constexpr qsizetype kQueuedDatagramCost = 192;

// A received datagram: its bytes and the IPv4 address it came from, which
// is all an exchange or a search looks at. Lighter than QNetworkDatagram,
// which allocates its own record and two addresses for every datagram.
struct ReceivedDatagram
{
    QByteArray data;
    Ipv4Address sender;
};

class DatagramReceiver : public QObject
{
    Q_OBJECT

public:
    // Datagrams beyond the byte bound are dropped as they arrive; no one
    // waits for that much.
    explicit DatagramReceiver(std::unique_ptr<QUdpSocket> socket,
                              qsizetype maxQueuedBytes = kRequestQueueBytes);
    ~DatagramReceiver() override;

    QUdpSocket &socket() { return *m_socket; }

    // Sends through the socket. A waiter that sends its next request
    // before waiting again has had what it came for (see drain()).
    qint64 send(const QByteArray &datagram, const QHostAddress &to, quint16 port);

    // Next datagram, or nothing once the deadline has passed. One caller at
    // a time; the receiver must outlive the wait (the caller owns both).
    QCoro::Task<std::optional<ReceivedDatagram>> receive(QDeadlineTimer deadline);

    bool hasQueued() const { return !m_queue.empty(); }

    // Datagrams dropped so far because the queue was full.
    quint64 dropped() const { return m_dropped; }

    // Resumes the caller on the event loop's next turn. A caller that works
    // through a burst of queued datagrams one per turn lets the loop paint
    // and serve the other sockets in between, instead of holding it for the
    // whole burst.
    QCoro::Task<> nextTurn();

private:
    struct Wait;
    struct Turn;

    void drain();
    void wake();
    void resumeWaiter();

    std::unique_ptr<QUdpSocket> m_socket;
    std::deque<ReceivedDatagram> m_queue;
    const qsizetype m_maxQueuedBytes;
    qsizetype m_queuedBytes = 0;
    quint64 m_dropped = 0;
    std::coroutine_handle<> m_waiter;
    QTimer m_deadline;
    // Set while drain() resumes the waiter inside the socket's own signal.
    bool m_resumingInSignal = false;
    bool m_sent = false;
};
