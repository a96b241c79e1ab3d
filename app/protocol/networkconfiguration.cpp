/*
 * Translates a device's stored network settings between the struct, two payload forms and display
 * text. Both forms start with the same 20 address bytes, handled by readAddresses and
 * writeAddresses, and go on with flag bytes and a zero-terminated name.
 * networkConfigurationFromPayload reads the getConfig form only: in a setConfig payload it would
 * take the first byte of the name for extraByte.
 */
#include "networkconfiguration.h"

#include "boundedwriter.h"
#include "bytereader.h"
#include "protocolconstants.h"

namespace {
// Must keep the field order of writeAddresses, as the payload carries no labels.
void readAddresses(ByteReader &in, NetworkConfiguration &c)
{
    c.ipAddress.value = in.u32be();
    c.defaultGateway.value = in.u32be();
    c.subnetMask.value = in.u32be();
    c.preferredDNS.value = in.u32be();
    c.alternativeDNS.value = in.u32be();
}

void writeAddresses(BoundedWriter &out, const NetworkConfiguration &c)
{
    out.u32be(c.ipAddress.value);
    out.u32be(c.defaultGateway.value);
    out.u32be(c.subnetMask.value);
    out.u32be(c.preferredDNS.value);
    out.u32be(c.alternativeDNS.value);
}

constexpr qsizetype kAddressBytes = 20;
} // namespace

NetworkConfiguration networkConfigurationFromPayload(QByteArrayView payload)
{
    ByteReader in(payload);
    NetworkConfiguration c;
    readAddresses(in, c);
    // Bit 0 is DHCP and bit 1 auto IP, so 0x03 sets both; the other bits are dropped.
    const quint8 options = in.u8();
    c.dhcp = options & 0x01;
    c.autoIp = options & 0x02;
    const quint8 security = in.u8();
    c.networkEncryption = security & 0x01;
    // This bit is inverted: set means the default key is not active. A security byte of 0x00
    // therefore reads as encryption off, default key active.
    c.defaultKeyActive = !(security & 0x02);
    c.extraByte = in.u8();
    c.dnsName = in.latin1Text();
    return c;
}

QByteArray setConfigPayload(const NetworkConfiguration &c)
{
    BoundedWriter head(kAddressBytes);
    writeAddresses(head, c);
    // The device assembles everything after the addresses in its own
    // 2048-byte buffer, which is what limits the name.
    BoundedWriter tail(kMaxDatagramSize);
    // The two values share no bit, so adding them equals OR-ing them.
    tail.u8((c.dhcp ? 1 : 0) + (c.autoIp ? 2 : 0));
    tail.u8(c.networkEncryption ? 1 : 0);
    tail.bytes(c.dnsName.toUtf8());
    // Terminator of the name. With the two flag bytes it leaves 2,045 of the 2,048 bytes for the
    // encoded name.
    tail.u8(0);
    return head.take() + tail.take();
}

QByteArray getConfigPayload(const NetworkConfiguration &c)
{
    // Here one limit covers the whole reply, addresses included, unlike the separate tail in
    // setConfigPayload.
    BoundedWriter out(kMaxDatagramSize);
    writeAddresses(out, c);
    out.u8((c.dhcp ? 1 : 0) | (c.autoIp ? 2 : 0));
    out.u8((c.networkEncryption ? 1 : 0) | (c.defaultKeyActive ? 0 : 2));
    out.u8(c.extraByte);
    out.bytes(c.dnsName.toLatin1());
    out.u8(0);
    return out.take();
}

QString textForm(const NetworkConfiguration &c)
{
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Each arg() call with several strings fills its places in one pass, so a DNS name containing
    // "%1" is printed as it is.
    return QStringLiteral("Configured IP:       %1\n"
                          "Configured Gateway:  %2\n"
                          "Configured Mask:     %3\n"
                          "Configured DNS 1:    %4\n"
                          "Configured DNS 2:    %5\n")
               .arg(c.ipAddress.toString(), c.defaultGateway.toString(), c.subnetMask.toString(),
                    c.preferredDNS.toString(), c.alternativeDNS.toString())
           + QStringLiteral("DHCP:                %1\n"
                            "Auto IP:             %2\n"
                            "Network encryption:  %3\n"
                            "Default key active:  %4\n"
                            "Extra byte:          %5\n"
                            "DNS name:            %6\n")
                 .arg(flag(c.dhcp), flag(c.autoIp), flag(c.networkEncryption),
                      flag(c.defaultKeyActive), QString::number(c.extraByte), c.dnsName);
}
