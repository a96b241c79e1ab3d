#include "udpendpoint.h"

#include "protocolconstants.h"
#include "socketerror.h"

#include <QNetworkInterface>
#include <QVariant>

#include <qcoro/qcorosignal.h>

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

void setUnicastTtl(QUdpSocket &socket, int ttl)
{
    // Qt offers only the multicast TTL; the unicast/broadcast one needs the
    // plain socket option.
    const int value = ttl;
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_IP, IP_TTL,
                 reinterpret_cast<const char *>(&value), sizeof value);
    socket.setSocketOption(QAbstractSocket::MulticastTtlOption, ttl);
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

std::unique_ptr<QUdpSocket> openUdpSocket(Ipv4Address local, int ttl)
{
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(toHostAddress(local), 0,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        throw SocketError("cannot bind a UDP socket to " + local.toString().toStdString() + ": "
                          + socket->errorString().toStdString());
    }
    setUnicastTtl(*socket, ttl);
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

QCoro::Task<std::optional<QNetworkDatagram>> receiveDatagram(QUdpSocket *socket,
                                                             QDeadlineTimer deadline)
{
    for (;;) {
        // readyRead may fire again after everything was read, so look first
        // and only then wait.
        while (socket->hasPendingDatagrams()) {
            QNetworkDatagram datagram = socket->receiveDatagram();
            if (datagram.isValid())
                co_return datagram;
            // A failed read is skipped; the notifier reports what is left.
            break;
        }
        if (deadline.hasExpired())
            co_return std::nullopt;
        const auto remaining = std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime()));
        const auto signalled = co_await qCoro(socket, &QUdpSocket::readyRead, remaining);
        if (!signalled && deadline.hasExpired())
            co_return std::nullopt;
    }
}
