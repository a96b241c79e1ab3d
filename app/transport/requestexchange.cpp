#include "requestexchange.h"

#include "diagnostics.h"
#include "bytereader.h"
#include "envelope.h"
#include "protocolconstants.h"
#include "protocolerror.h"
#include "udpendpoint.h"

namespace {
bool routesByDiscovery(UdpOpcode opcode)
{
    return opcode == UdpOpcode::getNetworkAddress || opcode == UdpOpcode::identify
           || opcode == UdpOpcode::setConfig;
}

bool matches(const UdpResponse &reply, quint32 senderId, qint8 counter)
{
    return reply.senderId && reply.senderCounter && *reply.senderId == (senderId & 0xFFFFFF)
           && *reply.senderCounter == counter;
}

// The device asked always names itself in its answer. The sender id and
// counter alone are easily guessed, and a socket's port is soon reused by
// the next exchange, so a reply naming any device ("*") or another serial
// number is someone else's, late or forged.
bool namesTheDevice(const UdpResponse &reply, const UdpRequest &request)
{
    return !namesAnyDevice(reply) && reply.serialNumber == request.serialNumber;
}
} // namespace

Route chooseRoute(const UdpDevice &device, UdpOpcode opcode)
{
    if (routesByDiscovery(opcode) || !device.sameSubnet || !device.networkAddress) {
        if (device.reachableByBroadcast)
            return {ConnectionMethod::broadcast, broadcastAddress()};
        if (!device.reachableByMulticast)
            return {ConnectionMethod::unicast, toHostAddress(device.identifyFrom)};
        return {ConnectionMethod::multicast, multicastGroupAddress()};
    }
    return {ConnectionMethod::unicast, toHostAddress(device.networkAddress->ipAddress)};
}

RequestChannel::RequestChannel() = default;
RequestChannel::~RequestChannel() = default;

DatagramReceiver &RequestChannel::receiver(Ipv4Address local,
                                           std::optional<int> multicastInterface)
{
    if (!m_receiver || m_local != local) {
        m_receiver.reset();
        m_receiver = std::make_unique<DatagramReceiver>(openUdpSocket(local, kRequestTtl));
        m_local = local;
        m_joined = false;
    }
    if (multicastInterface && !m_joined) {
        joinMulticast(m_receiver->socket(), *multicastInterface);
        m_joined = true;
    }
    return *m_receiver;
}

UdpRequest requestFor(UdpClient &client, const UdpDevice &device, UdpOpcode opcode,
                      QByteArray payload, quint32 senderId)
{
    UdpRequest request;
    request.senderId = senderId == 0xFFFFFFFFu ? client.senderId() : senderId;
    request.senderCounter = client.nextCounter();
    request.deviceTypeId = device.deviceType;
    request.serialNumber = device.serialNumber;
    request.opcode = opcode;
    request.payload = std::move(payload);
    return request;
}

QList<Ipv4Address> replyAddresses(const UdpDevice &device, const UdpRequest &request,
                                  const Route &route)
{
    QList<Ipv4Address> addresses;
    const auto add = [&addresses](Ipv4Address a) {
        if (!addresses.contains(a))
            addresses.append(a);
    };
    if (route.method == ConnectionMethod::unicast)
        add(toIpv4Address(route.destination));
    add(device.identifyFrom);
    if (device.networkAddress)
        add(device.networkAddress->ipAddress);
    // A device may already answer from the address it was just given.
    if (request.opcode == UdpOpcode::setConfig && request.payload.size() >= 4) {
        ByteReader in(request.payload);
        add(Ipv4Address{in.u32be()});
    }
    return addresses;
}

QCoro::Task<std::optional<UdpResponse>>
sendRequest(std::shared_ptr<UdpClient> client, DevicePtr device, UdpRequest request,
            QByteArray alternativePayload, std::shared_ptr<RequestChannel> channel)
{
    QByteArray wire = encodeRequest(request);
    return sendEncodedRequest(std::move(client), std::move(device), std::move(request),
                              std::move(wire), std::move(alternativePayload), std::move(channel));
}

QCoro::Task<std::optional<UdpResponse>>
sendEncodedRequest(std::shared_ptr<UdpClient> client, DevicePtr device, UdpRequest request,
                   QByteArray wire, QByteArray alternativePayload,
                   std::shared_ptr<RequestChannel> channel)
{
    if (request.opcode != UdpOpcode::crypt)
        device->encryptedExchange = false;
    // Whether this exchange itself has sent an envelope. Other exchanges
    // with the same device run alongside (a scan's address read while the
    // settings open) and set or clear the device's flag at any time, so the
    // key decisions below must not read it.
    bool sentEnvelope = request.opcode == UdpOpcode::crypt;

    const Ipv4Address local = device->networkInterface && device->networkInterface->address
                                  ? *device->networkInterface->address
                                  : Ipv4Address{};
    const Route route = chooseRoute(*device, request.opcode);
    const QList<Ipv4Address> from = replyAddresses(*device, request, route);
    std::optional<int> multicastInterface;
    if (route.method == ConnectionMethod::multicast)
        multicastInterface = device->networkInterface ? device->networkInterface->index : 0;
    std::unique_ptr<DatagramReceiver> ownReceiver;
    if (!channel) {
        ownReceiver = std::make_unique<DatagramReceiver>(openUdpSocket(local, kRequestTtl));
        if (multicastInterface)
            joinMulticast(ownReceiver->socket(), *multicastInterface);
    }
    DatagramReceiver &receiver =
        ownReceiver ? *ownReceiver : channel->receiver(local, multicastInterface);
    receiver.send(wire, route.destination, kDevicePort);
    const QDeadlineTimer deadline(kExchangeTimeout);
    const quint64 droppedBefore = receiver.dropped();
    qint8 expectedCounter = request.senderCounter;
    QList<QByteArray> answeredChallenges;
    bool toldForeign = false;

    for (;;) {
        const auto datagram = co_await receiver.receive(deadline);
        if (!datagram)
            break;
        UdpResponse reply;
        try {
            reply = parseResponse(datagram->data);
        } catch (const ProtocolError &) {
            // Anyone on the segment can reach this socket; junk must not
            // cut short the wait for the real answer.
            continue;
        }
        if (!matches(reply, request.senderId, expectedCounter) || !namesTheDevice(reply, request))
            continue;
        if (!from.contains(datagram->sender)) {
            if (!std::exchange(toldForeign, true)) {
                diagnostic(QStringLiteral("skipped a reply from ")
                           + datagram->sender.toString()
                           + QStringLiteral(", none of the device's addresses"));
            }
            continue;
        }

        switch (reply.returnCode) {
        case ReturnCode::error:
            co_return std::nullopt;
        case ReturnCode::success:
        case ReturnCode::reboot:
            if (sentEnvelope)
                device->keyVerified = true;
            co_return reply;
        case ReturnCode::encryption: {
            if (!device->aesKey)
                continue;
            const QByteArray iv = reply.payload.left(16);
            if (iv.size() != 16 || answeredChallenges.contains(iv))
                continue;
            // More demands than a device makes: someone else is talking in
            // its name. Give up as if the device were silent, but keep the
            // key, which the device itself never refused.
            if (answeredChallenges.size() >= kMaxAnsweredDemands) {
                diagnostic(QStringLiteral("too many encryption demands, exchange ended"));
                co_return std::nullopt;
            }
            answeredChallenges.append(iv);
            const ChallengeCipher cipher{*device->aesKey, iv};
            const UdpRequest envelope = buildEnvelope(
                request.senderId, client->nextCounter(), device->deviceType, device->serialNumber,
                request.opcode, cipher,
                alternativePayload.isEmpty() ? request.payload : alternativePayload);
            device->challengeCipher = cipher;
            expectedCounter = envelope.senderCounter;
            receiver.send(encodeRequest(envelope), route.destination, kDevicePort);
            sentEnvelope = true;
            // The firmware upload reads it to go on with the same cipher.
            device->encryptedExchange = true;
            break;
        }
        }
    }

    // Silence proves a wrong key only when nothing was thrown away unread:
    // under a flood the device's answer may have been among the dropped.
    if (sentEnvelope && receiver.dropped() != droppedBefore) {
        diagnostic(QStringLiteral("no answer while replies were dropped; the key is kept"));
    } else if (sentEnvelope) {
        forgetKey(*device);
        if (const auto &keys = client->keyStore())
            keys->removeStoredKey(device->serialNumber);
        diagnostic(QStringLiteral("reset credentials"));
    }
    co_return std::nullopt;
}
