#pragma once

#include "connectionmethod.h"
#include "envelope.h"
#include "udpdevice.h"
#include "udpclient.h"
#include "udprequest.h"
#include "udpresponse.h"

#include <QHostAddress>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// One exchange waits this long from its first send, an encrypted repetition
// included.
inline constexpr std::chrono::milliseconds kExchangeTimeout{4000};

struct Route
{
    ConnectionMethod method = ConnectionMethod::unicast;
    QHostAddress destination;

    friend bool operator==(const Route &, const Route &) = default;
};

// How a request reaches the device: its own address when it shares our
// subnet, otherwise broadcast, its identify address or multicast. The
// address-changing and address-reading requests never trust the reported
// address, since it may be the very thing that is wrong.
Route chooseRoute(const UdpDevice &device, UdpOpcode opcode);

// Distinct encryption demands one exchange answers with an envelope. A
// device demands once per request; the spare ones cover a device that
// restarted its challenge. Anyone who can echo the counter could otherwise
// have every demand answered, thousands within one exchange.
inline constexpr int kMaxAnsweredDemands = 3;

// The addresses a reply to this request may come from: the unicast
// destination, the address the device answered identify from, its reported
// address, and for setConfig the address being set. The sender id, counter
// and serial number of a broadcast request can be read by anyone on the
// segment; the source address narrows who can answer in the device's name.
QList<Ipv4Address> replyAddresses(const UdpDevice &device, const UdpRequest &request,
                                  const Route &route);

class DatagramReceiver;

// What one exchange did. The reply, none for silence or an `error` answer;
// and, when the request went out again in an envelope, the key and
// challenge vector it was enveloped under: a follow-up that the device
// expects under the same challenge (the key change's second step, the
// firmware blocks after a challenged enterBootloader) is made from this,
// never from the shared device record, which other exchanges with the same
// device use at the same time.
struct ExchangeOutcome
{
    std::optional<UdpResponse> reply;
    std::optional<ChallengeCipher> challengeCipher;
    // The device demanded encryption and no key was there to answer with.
    bool keyMissing = false;
    // The device ignored the key and still answered a plain request: the
    // key was wrong, and has been forgotten.
    bool keyRefused = false;

    bool encryptedExchange() const { return challengeCipher.has_value(); }
    bool answered() const { return reply.has_value(); }
};

// One socket for a run of exchanges, one after the other, in place of a
// socket per exchange: a firmware upload's blocks, or the address reads one
// scan slot works through. Opening, binding and closing a socket for each
// costs a good part of a round trip. Replies that come late for an earlier
// exchange stay harmless: they carry that exchange's counter and device.
class RequestChannel
{
public:
    RequestChannel();
    ~RequestChannel();
    RequestChannel(const RequestChannel &) = delete;
    RequestChannel &operator=(const RequestChannel &) = delete;

    // The socket on that local address, opened on first use (and again
    // should the address change); joins the multicast group once when asked.
    // Throws SocketError.
    DatagramReceiver &receiver(Ipv4Address local, std::optional<int> multicastInterface);

private:
    std::unique_ptr<DatagramReceiver> m_receiver;
    Ipv4Address m_local;
    bool m_joined = false;
};

// Sends one request to one device and waits for the reply that carries its
// sender id and counter. An encryption challenge is answered once with an
// envelope made with the device's key (and the alternative payload, when
// given). Silence after an envelope is a wrong key or a lost datagram: the
// request goes once more under a fresh challenge, and only when that
// envelope meets silence too while the device still answers a plain request
// is the key forgotten, in memory and in the key store. No reply comes back
// for silence or an `error` reply. Without a channel the exchange has a
// socket of its own. Throws SocketError or ProtocolError when the request
// cannot be bound or encoded.
QCoro::Task<ExchangeOutcome>
sendRequest(std::shared_ptr<UdpClient> client, DevicePtr device, UdpRequest request,
            QByteArray alternativePayload = {}, std::shared_ptr<RequestChannel> channel = {});

// The same with the request already encoded (`wire` is encodeRequest of
// it), for a caller that makes its next request while one is in flight: the
// time from a reply to the next request then holds no encoding.
QCoro::Task<ExchangeOutcome>
sendEncodedRequest(std::shared_ptr<UdpClient> client, DevicePtr device, UdpRequest request,
                   QByteArray wire, QByteArray alternativePayload = {},
                   std::shared_ptr<RequestChannel> channel = {});

// A request to the device from the client's current sender id and next
// counter.
UdpRequest requestFor(UdpClient &client, const UdpDevice &device, UdpOpcode opcode,
                      QByteArray payload = {}, quint32 senderId = 0xFFFFFFFFu);
