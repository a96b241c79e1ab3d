#include "udpresponse.h"

#include "boundedwriter.h"
#include "bytereader.h"
#include "protocolconstants.h"

#include <algorithm>
#include <array>

UdpResponse parseResponse(QByteArrayView datagram)
{
    // A short datagram is padded in a buffer on the stack and a long one
    // read where it lies: every exchange parses its reply, and a copy on
    // the heap each time cost more than the parse itself.
    std::array<char, kReplyPaddedSize> padded{};
    if (datagram.size() < kReplyPaddedSize) {
        std::copy(datagram.begin(), datagram.end(), padded.begin());
        datagram = QByteArrayView(padded.data(), padded.size());
    }

    ByteReader in(datagram);
    UdpResponse response;
    response.protocol = in.s8();
    if (response.protocol >= 2) {
        response.senderId = in.u24be();
        response.senderCounter = in.s8();
    }
    response.deviceTypeId = in.latin1Text();
    response.serialNumber = in.latin1Text();
    response.reserved1 = in.s8();
    response.reserved2 = in.s8();
    response.returnCode = returnCodeFromWire(in.s8());
    response.payload = in.bytes(in.remaining());
    return response;
}

bool namesAnyDevice(const UdpResponse &reply)
{
    return reply.serialNumber == QStringView(kAnyDevice)
           || reply.deviceTypeId == QStringView(kAnyDevice);
}

QByteArray encodeResponse(const UdpResponse &response)
{
    BoundedWriter out(kMaxDatagramSize);
    out.u8(static_cast<quint8>(response.protocol));
    if (response.protocol >= 2) {
        out.u24be(response.senderId.value_or(0) & 0xFFFFFF);
        out.u8(static_cast<quint8>(response.senderCounter.value_or(0)));
    }
    out.bytes(response.deviceTypeId.toLatin1());
    out.u8(0);
    out.bytes(response.serialNumber.toLatin1());
    out.u8(0);
    out.u8(static_cast<quint8>(response.reserved1));
    out.u8(static_cast<quint8>(response.reserved2));
    out.u8(static_cast<quint8>(response.returnCode));
    out.bytes(response.payload);
    return out.take();
}
