#pragma once

#include "connectionmethod.h"
#include "devicestream.h"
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

// Sends one request to one device and waits for the reply that carries its
// sender id and counter. An encryption challenge is answered once with an
// envelope made with the device's key (and the alternative payload, when
// given); silence after an envelope forgets that key. Nothing comes back
// for silence or an `error` reply. Throws SocketError or ProtocolError when
// the request cannot be bound or encoded.
QCoro::Task<std::optional<UdpResponse>> sendRequest(std::shared_ptr<UdpClient> client,
                                                    DevicePtr device, UdpRequest request,
                                                    QByteArray alternativePayload = {});

// A request to the device from the client's current sender id and next
// counter.
UdpRequest requestFor(UdpClient &client, const UdpDevice &device, UdpOpcode opcode,
                      QByteArray payload = {}, quint32 senderId = 0xFFFFFFFFu);
