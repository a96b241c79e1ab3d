/*
 * Writes requests to datagrams, parses them back and prints them for diagnostics. The layout is
 * version, sender id, counter, two zero-terminated UTF-8 texts, opcode byte and then the payload
 * up to the end. encodeRequest and decodeRequest must keep the same order of fields, because only
 * the terminators and the fixed widths separate them.
 */
#include "udprequest.h"

#include "boundedwriter.h"
#include "bytereader.h"
#include "protocolconstants.h"
#include "protocolerror.h"

#include <QStringDecoder>

QByteArray encodeRequest(const UdpRequest &request)
{
    // Exact for ASCII texts, which leaves a firmware block's request inside
    // the allocator's fast size classes.
    const qsizetype expected = 8 + request.deviceTypeId.size() + request.serialNumber.size()
                               + request.payload.size();
    // The 8 in the expected size is one version byte, three of sender id, one counter, two
    // terminators and one opcode byte.
    BoundedWriter out(kMaxDatagramSize, expected);
    // The constant goes out, not request.protocol, so a request holding another version does not
    // come back equal.
    out.u8(kProtocolVersion);
    // Only the low 24 bits travel: 0x01000002 is sent as 2.
    out.u24be(request.senderId & 0xFFFFFF);
    // A counter of -1 goes out as 255 and is read back as -1 by the signed read in decodeRequest.
    out.u8(static_cast<quint8>(request.senderCounter));
    out.utf8(request.deviceTypeId);
    // The zero is the only mark of the text's end, so a text that itself holds a null character
    // would be cut there on reading.
    out.u8(0);
    out.utf8(request.serialNumber);
    out.u8(0);
    out.u8(wireByte(request.opcode));
    out.bytes(request.payload);
    return out.take();
}

static QString strictUtf8Text(ByteReader &in, const char *field)
{
    const qsizetype start = in.position();
    QByteArray raw;
    for (;;) {
        // Checked before each read, so that a missing terminator is reported with the field's
        // name.
        if (in.atEnd())
            throw OutOfRangeError(std::string(field) + " has no terminator");
        const quint8 b = in.u8();
        if (b == 0)
            break;
        raw.append(static_cast<char>(b));
    }
    // A leading byte order mark is text like any other here, not a hint.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() is lazy and does its work when converted to QString. With auto here, hasError()
    // below would be asked before anything was decoded.
    QString text = decoder.decode(raw);
    if (decoder.hasError())
        throw FormatError(std::string(field) + " at offset " + std::to_string(start) + " is not UTF-8");
    return text;
}

UdpRequest decodeRequest(QByteArrayView datagram)
{
    if (datagram.size() > kMaxDatagramSize)
        throw OutOfRangeError("request of " + std::to_string(datagram.size()) + " bytes");
    ByteReader in(datagram);
    UdpRequest request;
    request.protocol = in.u8();
    // Checked before the other fields, whose layout holds for this version alone.
    if (request.protocol != kProtocolVersion)
        throw UnknownCodeError("request of protocol " + std::to_string(request.protocol));
    request.senderId = in.u24be();
    request.senderCounter = in.s8();
    request.deviceTypeId = strictUtf8Text(in, "device type");
    request.serialNumber = strictUtf8Text(in, "serial number");
    const quint8 op = in.u8();
    const auto opcode = opcodeFromWireByte(op);
    if (!opcode)
        throw UnknownCodeError("unknown opcode byte " + std::to_string(op));
    request.opcode = *opcode;
    // The payload has no length field: it is whatever is left, possibly nothing.
    request.payload = in.bytes(in.remaining());
    return request;
}

QString byteListText(QByteArrayView bytes)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        // Without the cast a byte such as 0xC8 would print as -56 instead of 200 where char is
        // signed.
        text += QString::number(static_cast<quint8>(bytes[i]));
    }
    text += u']';
    return text;
}

QString textForm(const UdpRequest &request)
{
    const QString rule(26, u'=');
    // An opcode whose payload holds or derives from a key must be added here, or its bytes end up
    // in the diagnostic text.
    const bool secret = request.opcode == UdpOpcode::keyExchange || request.opcode == UdpOpcode::crypt;
    const QString payload = secret
                                ? QStringLiteral("<%1 bytes>").arg(request.payload.size())
                                : byteListText(request.payload);
    QString text;
    text += rule + u'\n';
    text += QStringLiteral("Protocol %1\n").arg(request.protocol);
    text += QStringLiteral("senderId %1\n").arg(request.senderId);
    text += QStringLiteral("senderCounter %1\n").arg(request.senderCounter);
    text += QStringLiteral("serialNumber ") + request.serialNumber + u'\n';
    text += QStringLiteral("deviceTypeId ") + request.deviceTypeId + u'\n';
    text += QStringLiteral("opcode ") + textForm(request.opcode) + u'\n';
    text += QStringLiteral("payload ") + payload + u'\n';
    text += rule + u'\n';
    return text;
}
