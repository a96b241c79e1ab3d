#pragma once

#include "udpopcode.h"

#include <QByteArray>
#include <QString>

// One outgoing request, alive for one exchange.
struct UdpRequest
{
    quint8 protocol = 2;
    quint32 senderId = 0; // 24 bits on the wire
    qint8 senderCounter = 0;
    QString deviceTypeId;
    QString serialNumber;
    UdpOpcode opcode = UdpOpcode::identify;
    QByteArray payload;

    friend bool operator==(const UdpRequest &, const UdpRequest &) = default;
};

// Serialises a request. Throws OutOfRangeError, before anything can be sent,
// when the datagram would exceed kMaxDatagramSize.
QByteArray encodeRequest(const UdpRequest &request);

// The device side of encodeRequest: parses a received request datagram.
// Strict: both texts need their terminator and must be UTF-8, the opcode must
// be known. Throws a ProtocolError otherwise.
UdpRequest decodeRequest(QByteArrayView datagram);

// Diagnostic text form. The payloads of keyExchange and crypt are shown as a
// length only: the first is a key, the second is derived from one.
QString textForm(const UdpRequest &request);

// "[1, 2, 255]": the byte list form used by the diagnostic texts.
QString byteListText(QByteArrayView bytes);
