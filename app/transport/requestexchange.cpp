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

QCoro::Task<ExchangeOutcome>
sendRequest(std::shared_ptr<UdpClient> client, DevicePtr device, UdpRequest request,
            QByteArray alternativePayload, std::shared_ptr<RequestChannel> channel)
{
    QByteArray wire = encodeRequest(request);
    return sendEncodedRequest(std::move(client), std::move(device), std::move(request),
                              std::move(wire), std::move(alternativePayload), std::move(channel));
}

namespace {
// How one round of an exchange ended: the request sent once, the device's
// encryption demands answered with envelopes, until a reply or the round's
// deadline.
struct Round
{
    ExchangeOutcome outcome;
    // An envelope went out and nothing answered it.
    bool envelopeUnanswered = false;
};

// Everything a round needs that stays the same for the whole exchange.
struct Conversation
{
    UdpClient &client;
    UdpDevice &device;
    DatagramReceiver &receiver;
    Route route;
    QList<Ipv4Address> from;
    QByteArray alternativePayload;
};

// The datagram as an answer to this request: its sender id and counter,
// naming the device, from one of the device's addresses; nothing otherwise.
std::optional<UdpResponse> answerIn(const Conversation &c, const ReceivedDatagram &datagram,
                                    const UdpRequest &request, qint8 counter, bool &toldForeign)
{
    UdpResponse reply;
    try {
        reply = parseResponse(datagram.data);
    } catch (const ProtocolError &) {
        // Anyone on the segment can reach this socket; junk must not cut
        // short the wait for the real answer.
        return std::nullopt;
    }
    if (!matches(reply, request.senderId, counter) || !namesTheDevice(reply, request))
        return std::nullopt;
    if (!c.from.contains(datagram.sender)) {
        if (!std::exchange(toldForeign, true)) {
            diagnostic(QStringLiteral("skipped a reply from ") + datagram.sender.toString()
                       + QStringLiteral(", none of the device's addresses"));
        }
        return std::nullopt;
    }
    return reply;
}

QCoro::Task<Round> exchangeRound(Conversation &c, const UdpRequest &request,
                                 const QByteArray &wire)
{
    Round round;
    // A request that is an envelope already was made by the caller under a
    // cipher it holds.
    bool sentEnvelope = request.opcode == UdpOpcode::crypt;
    c.receiver.send(wire, c.route.destination, kDevicePort);
    const QDeadlineTimer deadline(kExchangeTimeout);
    qint8 expectedCounter = request.senderCounter;
    QList<QByteArray> answeredChallenges;
    bool toldForeign = false;

    for (;;) {
        const auto datagram = co_await c.receiver.receive(deadline);
        if (!datagram)
            break;
        auto reply = answerIn(c, *datagram, request, expectedCounter, toldForeign);
        if (!reply)
            continue;
        switch (reply->returnCode) {
        case ReturnCode::error:
            co_return round;
        case ReturnCode::success:
        case ReturnCode::reboot:
            if (sentEnvelope)
                c.device.keyVerified = true;
            round.outcome.reply = std::move(reply);
            co_return round;
        case ReturnCode::encryption: {
            // Without a key nothing more can come of it: the device will not
            // answer this request in plain.
            if (!c.device.aesKey) {
                round.outcome.keyMissing = true;
                co_return round;
            }
            const QByteArray iv = reply->payload.left(16);
            if (iv.size() != 16 || answeredChallenges.contains(iv))
                continue;
            // More demands than a device makes: someone else is talking in
            // its name. Give up as if the device were silent, but keep the
            // key, which the device itself never refused.
            if (answeredChallenges.size() >= kMaxAnsweredDemands) {
                diagnostic(QStringLiteral("too many encryption demands, exchange ended"));
                co_return round;
            }
            answeredChallenges.append(iv);
            const ChallengeCipher cipher{*c.device.aesKey, iv};
            const UdpRequest envelope = buildEnvelope(
                request.senderId, c.client.nextCounter(), c.device.deviceType,
                c.device.serialNumber, request.opcode, cipher,
                c.alternativePayload.isEmpty() ? request.payload : c.alternativePayload);
            round.outcome.challengeCipher = cipher;
            expectedCounter = envelope.senderCounter;
            c.receiver.send(encodeRequest(envelope), c.route.destination, kDevicePort);
            sentEnvelope = true;
            break;
        }
        }
    }
    round.envelopeUnanswered = sentEnvelope;
    co_return round;
}

// Whether the device answers a plain request at all; a demand for
// encryption is an answer too, and is not taken up.
QCoro::Task<bool> answersPlainly(Conversation &c, const UdpRequest &original)
{
    const UdpRequest probe = requestFor(c.client, c.device, UdpOpcode::getNetworkAddress, {},
                                        original.senderId);
    c.receiver.send(encodeRequest(probe), c.route.destination, kDevicePort);
    const QDeadlineTimer deadline(kExchangeTimeout);
    bool toldForeign = false;
    for (;;) {
        const auto datagram = co_await c.receiver.receive(deadline);
        if (!datagram)
            co_return false;
        if (answerIn(c, *datagram, probe, probe.senderCounter, toldForeign))
            co_return true;
    }
}
} // namespace

QCoro::Task<ExchangeOutcome>
sendEncodedRequest(std::shared_ptr<UdpClient> client, DevicePtr device, UdpRequest request,
                   QByteArray wire, QByteArray alternativePayload,
                   std::shared_ptr<RequestChannel> channel)
{
    const Ipv4Address local = device->networkInterface && device->networkInterface->address
                                  ? *device->networkInterface->address
                                  : Ipv4Address{};
    const Route route = chooseRoute(*device, request.opcode);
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
    Conversation c{*client, *device, receiver, route, replyAddresses(*device, request, route),
                   std::move(alternativePayload)};
    const quint64 droppedBefore = receiver.dropped();

    Round round = co_await exchangeRound(c, request, wire);
    if (!round.envelopeUnanswered)
        co_return std::move(round.outcome);
    // The caller's own envelope cannot be made again under a fresh
    // challenge: its silence proves nothing about the key.
    if (request.opcode == UdpOpcode::crypt) {
        diagnostic(QStringLiteral("no answer to the envelope; the key is kept"));
        co_return std::move(round.outcome);
    }

    // Silence after an envelope: a wrong key, or a datagram lost on the
    // way. One more round under a fresh challenge tells the second apart.
    request.senderCounter = client->nextCounter();
    round = co_await exchangeRound(c, request, encodeRequest(request));
    if (!round.envelopeUnanswered)
        co_return std::move(round.outcome);

    // Two envelopes ignored. The key is wrong only if the device still
    // answers a plain request; a device that has gone answers nothing, and
    // under a flood its answers may have been among the datagrams dropped.
    if (receiver.dropped() != droppedBefore) {
        diagnostic(QStringLiteral("no answer while replies were dropped; the key is kept"));
    } else if (co_await answersPlainly(c, request)) {
        forgetKey(*device);
        if (const auto &keys = client->keyStore())
            keys->removeStoredKey(device->serialNumber);
        diagnostic(QStringLiteral("reset credentials"));
        round.outcome.keyRefused = true;
    } else {
        diagnostic(QStringLiteral("no answer from the device; the key is kept"));
    }
    co_return std::move(round.outcome);
}
