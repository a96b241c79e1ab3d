/*
 * Puts a fleet of simulated devices on UDP sockets. start() binds either one socket per device, on
 * a loopback segment, or a single shared one after checking the machine's interfaces. The read
 * functions work out how a datagram arrived and, for unicast, which station it reached; dispatch()
 * decodes it and offers it to the candidate stations, and send() transmits their replies at once
 * or later. Indices into m_stations link the lookup maps, the socket callbacks and the delayed
 * replies, so stations must not be reordered or removed after construction.
 */
#include "simserver.h"

#include "protocolconstants.h"
#include "protocolerror.h"
#include "simtext.h"
#include "udprequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Room for a burst of broadcasts from several clients at once.
constexpr int kSharedReceiveBuffer = 4 * 1024 * 1024;

QString endpoint(const QHostAddress &address, quint16 port)
{
    return address.toString() + u':' + QString::number(port);
}

// Empty text becomes JSON null, which is how a trace line shows that no particular device was
// meant.
QJsonValue nullable(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Sends from the any-address socket with `from` as the source address. Qt
// fills in the wrong field of IP_PKTINFO for that (the one the system reads
// on receipt only), so the message is put together here.
qint64 sendFrom(QUdpSocket &socket, quint32 from, const QByteArray &data, const QHostAddress &to,
                quint16 port, QString *error)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    // Qt hands out IPv4 addresses in host byte order, the socket structures want network order;
    // the same goes for the source address below.
    destination.sin_addr.s_addr = htonl(to.toIPv4Address());
    iovec part{const_cast<char *>(data.constData()), size_t(data.size())};
    // The buffer is aligned because a cmsghdr is laid over it. CMSG_SPACE counts the trailing
    // padding, CMSG_LEN further down does not; the two are not interchangeable.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // Needs msg_control and msg_controllen set first, since the macro finds the header through
    // them.
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    // The interface index stays 0, which leaves the choice of interface to the routing table; only
    // the source address is prescribed.
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(from);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    const ssize_t sent = ::sendmsg(int(socket.socketDescriptor()), &message, 0);
    if (sent < 0)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return sent;
}

bool inLabRange(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v = address.toIPv4Address(&ok);
    return ok && (v & 0xFFFE0000u) == 0xC6120000u;
}

} // namespace

// Each index is taken before push_back, when the size equals the slot about to be filled. A serial
// number leads to a list of stations, an address to one. The trace must not be null: the code
// below calls it unchecked, and a run without tracing has a writer that is not open.
SimServer::SimServer(const Fleet &fleet, TraceWriter *trace, QObject *parent)
    : QObject(parent), m_segment(fleet.segment), m_trace(trace)
{
    m_stations.reserve(fleet.devices.size());
    for (const DeviceModel &model : fleet.devices) {
        m_byAddress.insert(model.address.value, static_cast<qsizetype>(m_stations.size()));
        m_bySerial[model.serialNumber].append(static_cast<qsizetype>(m_stations.size()));
        m_stations.push_back(std::make_unique<Station>(Station{SimDevice(model), nullptr}));
    }
}

SimServer::~SimServer() = default;

bool SimServer::insideLab(QString *error) const
{
    // Listening on the any-address answers whatever broadcast arrives. That
    // is only safe where every interface belongs to the lab.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        // Loopback addresses lie outside the lab range, so without this the check would refuse on
        // practically any machine.
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // IPv6 addresses do not count, as the shared socket listens on IPv4 only.
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !inLabRange(ip)) {
                *error = u"refusing to listen for broadcasts outside a lab: interface %1 has "
                         u"address %2, outside 198.18.0.0/15"_s.arg(iface.name(), ip.toString());
                return false;
            }
        }
    }
    return true;
}

bool SimServer::addressesPresent(QString *error) const
{
    QSet<quint32> local;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        bool ok = false;
        const quint32 v = address.toIPv4Address(&ok);
        if (ok)
            local.insert(v);
    }
    for (const auto &station : m_stations) {
        const DeviceModel &model = station->device.model();
        if (!local.contains(model.address.value)) {
            *error = u"device \"%1\" cannot answer from %2: no interface has that address"_s.arg(
                model.serialNumber, model.address.toString());
            return false;
        }
    }
    return true;
}

// On false, the error text is set and the server is not usable; sockets opened before the failure
// stay its children until it is destroyed. The clock starts here because its elapsed time is the
// "now" that dispatch() passes to the devices.
bool SimServer::start(QString *error)
{
    m_clock.start();
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // With a socket on each device's own address, the socket itself tells which device is meant.
    // Nothing binds the any-address, so the interface checks further down are not needed.
    if (m_segment == Segment::loopback) {
        for (size_t i = 0; i < m_stations.size(); ++i) {
            Station &station = *m_stations[i];
            auto *socket = new QUdpSocket(this);
            const QHostAddress address(station.device.model().address.value);
            if (!socket->bind(address, kDevicePort, mode)) {
                *error = u"device \"%1\" cannot listen on %2: %3"_s.arg(
                    station.device.model().serialNumber, endpoint(address, kDevicePort),
                    socket->errorString());
                return false;
            }
            // A station with a socket of its own answers through it; send() takes a null socket as
            // the sign to use the shared one.
            station.socket = socket;
            const auto index = static_cast<qsizetype>(i);
            connect(socket, &QUdpSocket::readyRead, this,
                    [this, index] { readDeviceSocket(index); });
        }
        return true;
    }

    // The lab puts the device addresses on its interfaces; a fleet started
    // outside its lab fails here, before anything listens on the any-address.
    if (!addressesPresent(error))
        return false;
    if (!insideLab(error))
        return false;
    m_shared = new QUdpSocket(this);
    if (!m_shared->bind(QHostAddress::AnyIPv4, kDevicePort, mode)) {
        *error = u"cannot listen for broadcasts on port %1: %2"_s.arg(kDevicePort)
                     .arg(m_shared->errorString());
        return false;
    }
    // Comes after bind(), because Qt ignores the option while the socket has no descriptor. The
    // system may grant less than is asked for.
    m_shared->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSharedReceiveBuffer);
    const QHostAddress group(QString::fromLatin1(kMulticastGroup));
    // Group membership belongs to an interface, so the group is joined on each one that is up and
    // can multicast. One failed join fails the start, so that no part of the fleet is silently
    // deaf to multicast.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) ||
            !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::CanMulticast)) {
            continue;
        }
        if (!m_shared->joinMulticastGroup(group, iface)) {
            *error = u"cannot join %1 on %2: %3"_s.arg(group.toString(), iface.name(),
                                                       m_shared->errorString());
            return false;
        }
    }
    connect(m_shared, &QUdpSocket::readyRead, this, &SimServer::readSharedSocket);
    return true;
}

void SimServer::readDeviceSocket(qsizetype station)
{
    QUdpSocket *socket = m_stations[station]->socket;
    // Reads until the socket is empty, since one readyRead may stand for several datagrams. The
    // trace is flushed once per batch instead of per line.
    while (socket->hasPendingDatagrams())
        dispatch(socket->receiveDatagram(), Route::unicast, station);
    m_trace->flush();
}

void SimServer::readSharedSocket()
{
    while (m_shared->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_shared->receiveDatagram();
        const QHostAddress to = datagram.destinationAddress();
        // Tested first, because a group address is not in m_byAddress and would end up as
        // broadcast below. The -1 means that no single station is singled out.
        if (to.isMulticast()) {
            dispatch(datagram, Route::multicast, -1);
            continue;
        }
        // A device's own address is its unicast; anything else reaching the
        // any-address was sent to a broadcast address: the limited one or
        // the segment's own.
        bool ok = false;
        const quint32 v = to.toIPv4Address(&ok);
        if (ok && m_byAddress.contains(v))
            dispatch(datagram, Route::unicast, m_byAddress.value(v));
        else
            dispatch(datagram, Route::broadcast, -1);
    }
    m_trace->flush();
}

// The value of only is the index of the station a unicast reached, or -1 when the request itself
// decides who is asked. One time reading serves all stations, so a broadcast meets the whole fleet
// at the same moment.
void SimServer::dispatch(const QNetworkDatagram &datagram, Route route, qsizetype only)
{
    const qint64 now = m_clock.elapsed();
    const QByteArray data = datagram.data();
    // Trace lines are only built for an open trace: at 10,000 devices the
    // text of every datagram costs more than answering it.
    const bool tracing = m_trace->isOpen();
    QJsonObject base;
    if (tracing) {
        base = QJsonObject{
            {u"dir"_s, u"in"_s},
            {u"via"_s, routeName(route)},
            {u"from"_s, endpoint(datagram.senderAddress(), quint16(datagram.senderPort()))},
            {u"to"_s, datagram.destinationAddress().toString()},
            {u"length"_s, data.size()},
        };
    }
    const auto onlySerial = [this, only] {
        return only >= 0 ? m_stations[only]->device.model().serialNumber : QString();
    };

    // Decoded once for all stations. Bytes that do not decode reach no device and get no reply,
    // just a trace line if tracing is on.
    UdpRequest request;
    try {
        request = decodeRequest(data);
    } catch (const ProtocolError &e) {
        if (tracing) {
            base.insert(u"device"_s, nullable(onlySerial()));
            base.insert(u"outcome"_s, u"malformed"_s);
            base.insert(u"reason"_s, QString::fromStdString(e.what()));
            m_trace->write(base);
        }
        return;
    }
    if (tracing) {
        base.insert(u"senderId"_s, qint64(request.senderId));
        // The step through quint8 keeps the traced value within 0 to 255. send() does the same, so
        // request and reply lines can be matched by sender and counter.
        base.insert(u"counter"_s, int(quint8(request.senderCounter)));
        base.insert(u"deviceTypeId"_s, request.deviceTypeId);
        base.insert(u"serialNumber"_s, request.serialNumber);
        base.insert(u"opcode"_s, opcodeName(request.opcode));
    }

    // Stays false when each station asked returns nullopt, and also when no station has the serial
    // number; one notAddressed line then accounts for the datagram.
    bool anyAddressed = false;
    const auto handleAt = [&](qsizetype index) {
        Station &station = *m_stations[index];
        const std::optional<Handling> handling = station.device.handle(request, now);
        if (!handling)
            return;
        anyAddressed = true;
        if (tracing) {
            // Works on a copy, so fields of one station do not leak into the next one's line. A
            // broadcast taken up by three devices yields three incoming lines.
            QJsonObject line = base;
            line.insert(u"device"_s, station.device.model().serialNumber);
            line.insert(u"outcome"_s, handling->outcome);
            if (!handling->reason.isEmpty())
                line.insert(u"reason"_s, handling->reason);
            if (handling->innerOpcode) {
                line.insert(u"innerOpcode"_s, opcodeName(*handling->innerOpcode));
                line.insert(u"innerLength"_s, handling->innerLength);
            }
            m_trace->write(line);
        }
        for (const OutgoingReply &reply : handling->replies)
            send(index, reply, request, datagram.senderAddress(), quint16(datagram.senderPort()));
    };
    // A unicast is offered to its station alone, even if the request names another serial number;
    // whether it feels addressed is up to handle(). Without a station, the serial number selects,
    // and kAnyDevice asks the whole fleet in turn.
    if (only >= 0) {
        handleAt(only);
    } else if (request.serialNumber != kAnyDevice) {
        // Only a station with that serial number can be addressed.
        const QList<qsizetype> named = m_bySerial.value(request.serialNumber);
        for (const qsizetype index : named)
            handleAt(index);
    } else {
        for (size_t i = 0; i < m_stations.size(); ++i)
            handleAt(static_cast<qsizetype>(i));
    }
    if (!anyAddressed && tracing) {
        base.insert(u"device"_s, nullable(onlySerial()));
        base.insert(u"outcome"_s, u"notAddressed"_s);
        m_trace->write(base);
    }
}

void SimServer::send(qsizetype station, const OutgoingReply &reply, const UdpRequest &request,
                     const QHostAddress &to, quint16 port)
{
    // Copied out because a delayed reply runs after dispatch() has returned and its request is
    // gone. For the same reason the lambda captures the reply and the address by value.
    const qint64 senderId = request.senderId;
    const int counter = quint8(request.senderCounter);
    const auto transmit = [this, station, reply, to, port, senderId, counter] {
        Station &s = *m_stations[station];
        QString sendError;
        qint64 written = 0;
        if (s.socket) {
            written = s.socket->writeDatagram(reply.datagram, to, port);
            sendError = s.socket->errorString();
        } else {
            written = sendFrom(*m_shared, s.device.model().address.value, reply.datagram, to, port,
                               &sendError);
        }
        // Checked after sending: the datagram leaves whether or not a trace is open.
        if (!m_trace->isOpen())
            return;
        QJsonObject line{
            {u"dir"_s, u"out"_s},
            {u"device"_s, s.device.model().serialNumber},
            {u"to"_s, endpoint(to, port)},
            {u"opcode"_s, opcodeName(reply.opcode)},
            {u"returnCode"_s, returnCodeName(reply.returnCode)},
            {u"senderId"_s, senderId},
            {u"counter"_s, counter},
            {u"length"_s, reply.datagram.size()},
        };
        if (!reply.faults.isEmpty())
            line.insert(u"faults"_s, QJsonArray::fromStringList(reply.faults));
        // Covers both a failed send, which gives -1, and a short one. The error text is used only
        // here, as Qt's errorString() may hold text after a success too.
        if (written != reply.datagram.size())
            line.insert(u"sendError"_s, sendError);
        m_trace->write(line);
    };
    if (reply.delayMs > 0) {
        // Passing this as context drops the timer when the server is destroyed, so the captured
        // pointer cannot dangle. The flush is needed because no read function is there to do it;
        // an immediate reply is flushed at the end of its batch.
        QTimer::singleShot(reply.delayMs, this, [this, transmit] {
            transmit();
            m_trace->flush();
        });
    } else {
        transmit();
    }
}
