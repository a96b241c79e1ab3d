#include "devicediscovery.h"

#include "diagnostics.h"
#include "exchangeslots.h"
#include "networkaddress.h"
#include "networkinterfaces.h"
#include "protocolconstants.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "socketerror.h"
#include "udpendpoint.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {
constexpr int kAddressReadAttempts = 2;
// Address reads of one scan in flight at once. They go out by broadcast, so
// every device of a segment receives each one; thousands at once overflow
// the devices' receive buffers, and each lost request costs a 4-second
// retry. 32 keep the round trips busy (10,000 addresses in well under a
// second) while a burst stays small; each answered read is a socket
// notification of its own, and 64 answered in one loop turn held the
// window for longer than a frame.
constexpr int kAddressReadSlots = 32;
// A device answers from an address of its own. Serial numbers that share
// one (fresh devices on one factory address, or a host announcing invented
// devices) take turns this many at a time, so they cannot hold every slot.
constexpr int kAddressReadsPerSource = 2;
// Reads waiting at most: above the largest scan planned for (10,000
// devices); past it a flood of invented devices stays without an address.
constexpr qsizetype kMaxWaitingAddressReads = 16384;
// Of those, reads of one answering address: one host announcing invented
// devices faster than they can be read must leave room for the real ones.
constexpr qsizetype kMaxWaitingAddressReadsPerSource = 4096;
// How long the reads of one answering address may go on starting, from its
// first. A device answers from an address of its own and is read in well
// under a second; a host announcing many serial numbers and answering each
// read just before its time limit would otherwise bring news every few
// seconds and keep the scan from ever falling quiet.
constexpr std::chrono::seconds kAddressReadTimePerSource{10};
// How long one search works through queued answers before the event loop
// gets a turn: well inside a 16 ms frame, with room for the paint.
constexpr std::chrono::milliseconds kAnswerSlice{4};
// Identify requests to the search addresses leave in batches, one batch per
// step: 1,000 addresses a second at most, so that a /16 (about a minute)
// neither floods a router's queue nor the devices' answers our socket.
constexpr int kUnicastBatch = 10;
constexpr std::chrono::milliseconds kUnicastStep{10};

QCoro::Task<> readNetworkAddress(std::shared_ptr<UdpClient> client,
                                 std::shared_ptr<DeviceStream> stream, DevicePtr device,
                                 std::shared_ptr<RequestChannel> channel)
{
    // The scan's list outlives its quiet end, and its devices still get
    // their addresses then; once the next scan has begun, the record is
    // listed no more.
    if (device->networkAddress || client->deviceStream() != stream)
        co_return;
    for (int attempt = 0; attempt < kAddressReadAttempts; ++attempt) {
        try {
            const UdpRequest request = requestFor(*client, *device, UdpOpcode::getNetworkAddress,
                                                  {}, client->readSenderId());
            const auto reply = (co_await sendRequest(client, device, request, {}, channel)).reply;
            if (!reply)
                continue;
            device->networkAddress = networkAddressFromPayload(reply->payload);
        } catch (const ProtocolError &) {
            // A reply that cannot be read ends this read only; the device
            // stays listed without an address.
            co_return;
        } catch (const SocketError &) {
            // So does a socket that cannot be had.
            co_return;
        }
        // After the scan's quiet end the listed record is completed in place.
        if (stream->isClosed())
            updateSameSubnet(*device);
        else
            stream->add(device);
        co_return;
    }
}

// The device an answer to this scan's identify describes; nothing for a
// datagram that answers another request or names no device. Throws the
// protocol's error for one that cannot be read.
std::shared_ptr<UdpDevice> answeringDevice(const QByteArray &datagram, const UdpRequest &request,
                                           Ipv4Address from,
                                           const std::optional<NetworkInterfaceInfo> &interface)
{
    const UdpResponse reply = parseResponse(datagram);
    if (reply.senderId != request.senderId || reply.senderCounter != request.senderCounter)
        return nullptr;
    if (namesAnyDevice(reply))
        return nullptr;
    return std::make_shared<UdpDevice>(deviceFromIdentify(reply, from, interface));
}

QCoro::Task<> runSearch(std::shared_ptr<DeviceStream> stream, NetworkInterfaceInfo interface,
                        bool multicast, UdpRequest request, std::chrono::milliseconds duration)
{
    std::unique_ptr<DatagramReceiver> receiver;
    QDeadlineTimer deadline(duration);
    try {
        receiver = std::make_unique<DatagramReceiver>(
            openUdpSocket(interface.address.value_or(Ipv4Address{}), kDiscoveryTtl),
            kDiscoveryQueueBytes);
        QUdpSocket *const socket = &receiver->socket();
        raiseReceiveBuffer(*socket);
        if (multicast) {
            diagnostic(interfaceDescription(interface));
            joinMulticast(*socket, interface.index);
            socket->writeDatagram(encodeRequest(request), multicastGroupAddress(), kDevicePort);
            deadline = QDeadlineTimer(duration);
        } else {
            socket->writeDatagram(encodeRequest(request), broadcastAddress(), kDevicePort);
        }
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
        co_return;
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
        co_return;
    }

    QElapsedTimer turn;
    turn.start();
    for (;;) {
        const bool waits = !receiver->hasQueued();
        const auto datagram = co_await receiver->receive(deadline);
        if (!datagram)
            break;
        if (waits)
            turn.restart();
        if (stream->isClosed())
            break;
        try {
            auto device = answeringDevice(datagram->data, request, datagram->sender, interface);
            if (!device)
                continue;
            if (multicast)
                device->reachableByMulticast = true;
            else
                device->reachableByBroadcast = true;
            stream->add(device);
        } catch (const ProtocolError &) {
            // Whoever sent it, one unreadable datagram must not hide the
            // answers queued behind it.
            continue;
        }
        // Every answer publishes a new list that the screen lays out; a
        // burst of hundreds handled in one go would freeze the window, and
        // one per turn would repaint it hundreds of times.
        if (receiver->hasQueued() && turn.hasExpired(kAnswerSlice.count())) {
            co_await receiver->nextTurn();
            turn.restart();
        }
    }
}

// Asks each search address by unicast, paced, and yields the devices that
// answer from an address it asked. They carry no interface and neither
// reachability flag, so every later request goes to their identifyFrom.
QCoro::Task<> runUnicastSearch(std::shared_ptr<DeviceStream> stream, SearchTargets targets,
                               UdpRequest request, std::chrono::milliseconds duration,
                               QPointer<DeviceDiscovery> discovery)
{
    std::unique_ptr<DatagramReceiver> receiver;
    try {
        receiver = std::make_unique<DatagramReceiver>(openUdpSocket(Ipv4Address{}, kDiscoveryTtl),
                                                      kDiscoveryQueueBytes);
        raiseReceiveBuffer(receiver->socket());
    } catch (const ProtocolError &e) {
        diagnostic(QString::fromUtf8(e.what()));
        co_return;
    } catch (const SocketError &e) {
        diagnostic(QString::fromUtf8(e.what()));
        co_return;
    }
    diagnostic(QStringLiteral("searching %1 addresses by unicast").arg(targets.size()));
    const QByteArray wire = encodeRequest(request);
    // The addresses are taken one by one as they are sent, never listed.
    quint64 next = 0;
    QDeadlineTimer nextBatch(0);
    QDeadlineTimer listenUntil(duration);
    bool toldUnsent = false;

    for (;;) {
        if (stream->isClosed())
            break;
        if (next < targets.size() && nextBatch.hasExpired()) {
            for (int i = 0; i < kUnicastBatch && next < targets.size(); ++i, ++next) {
                const Ipv4Address target = targets.at(next);
                const qint64 sent =
                    receiver->socket().writeDatagram(wire, toHostAddress(target), kDevicePort);
                if (sent < 0 && !std::exchange(toldUnsent, true)) {
                    diagnostic(QStringLiteral("cannot send to %1: %2")
                                   .arg(target.toString(), receiver->socket().errorString()));
                }
            }
            nextBatch = QDeadlineTimer(kUnicastStep);
            listenUntil = QDeadlineTimer(duration);
            if (discovery)
                Q_EMIT discovery->stillSending();
        }
        const QDeadlineTimer wait = next < targets.size() ? nextBatch : listenUntil;
        auto receiving = receiver->receive(wait);
        const auto datagram = co_await receiving;
        if (!datagram) {
            if (next < targets.size())
                continue;
            break;
        }
        const Ipv4Address from = datagram->sender;
        // Only the addresses asked answer this socket; anything else is a
        // stray or forged datagram.
        if (const auto position = targets.indexOf(from); !position || *position >= next)
            continue;
        try {
            if (auto device = answeringDevice(datagram->data, request, from, std::nullopt))
                stream->add(device);
        } catch (const ProtocolError &) {
            continue;
        }
    }
}
} // namespace

void updateSameSubnet(UdpDevice &device)
{
    if (!device.networkAddress)
        return;
    const quint32 mask = device.networkAddress->subnetMask.value;
    const quint32 address = device.networkAddress->ipAddress.value;
    const quint32 local = device.networkInterface && device.networkInterface->address
                              ? device.networkInterface->address->value
                              : 0u;
    // A device without an address or mask yet (0.0.0.0) matches any local
    // address by that rule, and would then be sent to an address it does
    // not have, out of reach even for the request that could fix it.
    device.sameSubnet = mask != 0 && address != 0 && (address & mask) == (local & mask);
}

DeviceDiscovery::DeviceDiscovery(std::shared_ptr<UdpClient> client) : m_client(std::move(client))
{
    m_client->beginScan();
    m_client->replaceDeviceStream();
    m_stream = m_client->deviceStream();
    connect(m_stream.get(), &DeviceStream::deviceAdded, this, &DeviceDiscovery::take);
    connect(m_stream.get(), &DeviceStream::closed, this, &DeviceDiscovery::streamClosed);

    UdpRequest identify;
    identify.senderCounter = static_cast<qint8>(m_client->scanIndex());
    identify.deviceTypeId = QString::fromUtf16(kAnyDevice);
    identify.serialNumber = QString::fromUtf16(kAnyDevice);
    identify.opcode = UdpOpcode::identify;

    m_addressReads = ExchangeSlots::create(
        {kAddressReadSlots, kAddressReadsPerSource, kMaxWaitingAddressReads,
         kMaxWaitingAddressReadsPerSource, kAddressReadTimePerSource});
    identify.senderId = m_client->senderId();
    const std::chrono::milliseconds duration = m_client->searchDuration();
    for (const auto &interface : usableInterfaces())
        runSearch(m_stream, interface, false, identify, duration);
    // The same identify as the broadcast searches, so the numbering of the
    // scan stays what it was.
    if (!m_client->searchAddresses().isEmpty())
        runUnicastSearch(m_stream, m_client->searchAddresses(), identify, duration, QPointer(this));

    identify.senderCounter = static_cast<qint8>(m_client->scanIndex() + 1);
    for (const auto &interface : usableInterfaces()) {
        identify.senderId = m_client->takeMulticastSenderId();
        runSearch(m_stream, interface, true, identify, duration);
    }
}

// One read per serial number and scan, for the record that is listed;
// answers repeated or merged later add none.
void DeviceDiscovery::readAddress(const DevicePtr &device)
{
    const auto read = [client = m_client, stream = m_stream,
                       device](std::shared_ptr<RequestChannel> channel) {
        return readNetworkAddress(client, stream, device, std::move(channel));
    };
    if (!m_addressReads->run(read, device->identifyFrom.value) && !std::exchange(m_toldFull, true))
        diagnostic(QStringLiteral("too many devices waiting for their address read; "
                                  "the rest stay without an address"));
}

void DeviceDiscovery::take(const DevicePtr &device)
{
    const auto known = m_bySerial.constFind(device->serialNumber);
    if (known == m_bySerial.constEnd()) {
        m_bySerial.insert(device->serialNumber, device);
        m_devices.append(device);
        if (const auto &keys = m_client->keyStore()) {
            if (auto key = keys->loadStoredKey(device->serialNumber)) {
                device->aesKey = std::move(*key);
                device->keyVerified = true;
                device->keyStored = true;
                diagnostic(QStringLiteral("loaded stored key"));
            }
        }
        readAddress(device);
    } else if (known->get() != device.get()) {
        UdpDevice &first = **known;
        first.reachableByMulticast = first.reachableByMulticast || device->reachableByMulticast;
        first.reachableByBroadcast = first.reachableByBroadcast || device->reachableByBroadcast;
        if (!first.networkInterface)
            first.networkInterface = device->networkInterface;
    }
    updateSameSubnet(*device);
    deliverLater();
}

void DeviceDiscovery::deliverLater()
{
    if (std::exchange(m_deliveryPending, true))
        return;
    QMetaObject::invokeMethod(this, &DeviceDiscovery::deliverPending, Qt::QueuedConnection);
}

void DeviceDiscovery::deliverPending()
{
    if (std::exchange(m_deliveryPending, false))
        Q_EMIT listDelivered(m_devices);
}

void DeviceDiscovery::streamClosed()
{
    // A newer scan has begun: what this one found since its last delivery
    // would only reach a list that now shows the newer scan.
    if (m_client->deviceStream() == m_stream)
        deliverPending();
    else
        m_deliveryPending = false;
    if (const qsizetype late = m_addressReads->droppedLate())
        diagnostic(QStringLiteral("%1 devices of addresses that answered for too long were left "
                                  "without an address").arg(late));
    Q_EMIT finished();
}
