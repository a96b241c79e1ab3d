#pragma once

#include "ipv4address.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

inline constexpr int kDiscoveryTtl = 255;
inline constexpr int kRequestTtl = 1;

const QHostAddress &broadcastAddress();
const QHostAddress &multicastGroupAddress();

QHostAddress toHostAddress(Ipv4Address address);
Ipv4Address toIpv4Address(const QHostAddress &address);

// A socket bound to local:0 with address reuse, so that the searches and
// exchanges of one interface can share its address. Throws SocketError.
std::unique_ptr<QUdpSocket> openUdpSocket(Ipv4Address local, int ttl);

// Joins 224.0.0.1 on the interface with that index (0: the system's choice)
// and sends multicast out of it. Throws SocketError.
void joinMulticast(QUdpSocket &socket, int interfaceIndex);

// Discovery sockets may receive thousands of answers at once.
void raiseReceiveBuffer(QUdpSocket &socket);

// Next datagram on the socket, or nothing once the deadline has passed. A
// failed read is skipped; the socket stays owned by the caller throughout.
QCoro::Task<std::optional<QNetworkDatagram>> receiveDatagram(QUdpSocket *socket,
                                                             QDeadlineTimer deadline);
