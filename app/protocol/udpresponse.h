#pragma once

#include "returncode.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One parsed reply, compared by value over all its fields.
struct UdpResponse
{
    qint8 protocol = 2;
    std::optional<quint32> senderId;     // only for protocol 2 and above
    std::optional<qint8> senderCounter;  // only for protocol 2 and above
    QString deviceTypeId;
    QString serialNumber;
    qint8 reserved1 = 0;
    qint8 reserved2 = 0;
    ReturnCode returnCode = ReturnCode::error;
    QByteArray payload;

    friend bool operator==(const UdpResponse &, const UdpResponse &) = default;
};

// Parses one received datagram, read as if zero-padded to kReplyPaddedSize.
// Throws OutOfRangeError when the texts leave no room for the reserved bytes
// and the result code, UnknownCodeError for a result code outside 0..3.
UdpResponse parseResponse(QByteArrayView datagram);

// A reply naming "*" as its device type or serial number. Devices always
// name themselves, so no device sent it: whoever did may not answer for one.
bool namesAnyDevice(const UdpResponse &reply);

// The device side: a reply datagram as a device sends it (no padding; texts
// one byte per character, as parseResponse reads them back).
QByteArray encodeResponse(const UdpResponse &response);
