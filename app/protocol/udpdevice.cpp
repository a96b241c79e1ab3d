/*
 * Moves device data between the identify payload and the device record, prints the record for
 * diagnostics and drops its key. deviceFromIdentify reads the version text and then pairs of
 * protocol and port; identifyPayload writes the same layout from the other side. Dropping a key
 * runs from forgetUnsavedKey through forgetKey to wipe, so the bytes, the key's presence and the
 * verified flag change together.
 */
#include "udpdevice.h"

#include "boundedwriter.h"
#include "bytereader.h"
#include "protocolconstants.h"
#include "udpresponse.h"

#include <openssl/crypto.h>

QString textForm(const NetworkInterfaceInfo &interface)
{
    return QStringLiteral("%1 (index %2, %3)")
        .arg(interface.name)
        .arg(interface.index)
        .arg(interface.address ? interface.address->toString() : QStringLiteral("no IPv4"));
}

UdpDevice deviceFromIdentify(const UdpResponse &reply, Ipv4Address from,
                             const std::optional<NetworkInterfaceInfo> &interface)
{
    UdpDevice device;
    device.deviceType = reply.deviceTypeId;
    device.serialNumber = reply.serialNumber;
    device.protocolVersion = reply.protocol;
    device.identifyFrom = from;
    device.networkInterface = interface;

    ByteReader in(reply.payload);
    device.version = in.latin1Text();
    while (!in.atEnd()) {
        // The list ends at a zero protocol or at the end of the payload, whichever comes first.
        // The bytes 00 07 1F 90 00 00 give one entry, protocol 7 on port 8080, and then stop.
        const quint16 protocol = in.u16be();
        if (protocol == 0)
            break;
        device.services.append(ServiceEntry{protocol, in.u16be()});
    }
    return device;
}

QByteArray identifyPayload(const QString &version, const QList<ServiceEntry> &services)
{
    BoundedWriter out(kMaxDatagramSize);
    out.bytes(version.toLatin1());
    out.u8(0);
    for (const auto &s : services) {
        out.u16be(s.protocol);
        out.u16be(s.port);
    }
    // The closing entry is only its protocol half, since the reader stops there without asking for
    // a port. For the same reason a service with protocol 0 would hide the ones after it.
    out.u16be(0);
    return out.take();
}

QString textForm(const UdpDevice &d)
{
    const QString equals(27, u'=');
    QString text;
    text += equals + u'\n';
    text += QStringLiteral("UdpDevice\n");
    text += QString(27, u'-') + u'\n';
    text += QStringLiteral("Serial Number:       ") + d.serialNumber + u'\n';
    text += QStringLiteral("Device Type:         ") + d.deviceType + u'\n';
    text += QStringLiteral("AES key:         ")
            + (d.aesKey ? QStringLiteral("set") : QStringLiteral("not set")) + u'\n';
    text += QStringLiteral("Networkinterface:    ")
            + (d.networkInterface ? textForm(*d.networkInterface) : QStringLiteral("none")) + u'\n';
    text += QStringLiteral("Version:             ") + d.version + u'\n';
    text += QStringLiteral("Identify from:       ") + d.identifyFrom.toString() + u'\n';
    text += QStringLiteral("Reachable by:        ")
            + (d.reachableByBroadcast ? QStringLiteral("Broadcast ") : QString())
            + (d.reachableByMulticast ? QStringLiteral("Multicast ") : QString()) + u'\n';
    for (const auto &s : d.services) {
        text += QStringLiteral("Service Protocol:    ") + QString::number(s.protocol) + u'\n';
        text += QStringLiteral("Port:                ") + QString::number(s.port) + u'\n';
    }
    if (d.networkAddress)
        text += textForm(*d.networkAddress);
    if (d.configuration)
        text += textForm(*d.configuration);
    text += equals + u'\n';
    return text;
}

namespace {
// Overwrites the bytes before letting them go, unless another copy still
// shares them: that owner's copy must stay intact, and it wipes its own.
void wipe(QByteArray &bytes)
{
    // Asked before data() is called: on a shared array data() would first make a private copy, and
    // the overwrite would hit that copy instead of the key.
    if (bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}
} // namespace

void forgetKey(UdpDevice &device)
{
    if (device.aesKey) {
        wipe(*device.aesKey);
        // An emptied array would still count as a key, and textForm would go on printing "set".
        device.aesKey.reset();
    }
    // Outside the condition, so that a device without a key also ends up unverified.
    device.keyVerified = false;
}

void forgetUnsavedKey(UdpDevice &device)
{
    // Without a key nothing is touched, not even keyVerified; a stored key stays as it is.
    if (!device.keyStored && device.aesKey)
        forgetKey(device);
}
