/*
 * Maps the five addresses to and from a 20-byte payload and prints them. Reader and writer must
 * keep the same field order, since nothing in the payload labels a field.
 */
#include "networkaddress.h"

#include "boundedwriter.h"
#include "bytereader.h"

NetworkAddress networkAddressFromPayload(QByteArrayView payload)
{
    ByteReader in(payload);
    NetworkAddress a;
    // The gateway comes before the subnet mask. Bytes after the fifth address are not looked at.
    a.ipAddress.value = in.u32be();
    a.defaultGateway.value = in.u32be();
    a.subnetMask.value = in.u32be();
    a.preferredDNS.value = in.u32be();
    a.alternativeDNS.value = in.u32be();
    return a;
}

QByteArray networkAddressPayload(const NetworkAddress &a)
{
    // Five addresses of four bytes each fill the writer exactly.
    BoundedWriter out(20);
    out.u32be(a.ipAddress.value);
    out.u32be(a.defaultGateway.value);
    out.u32be(a.subnetMask.value);
    out.u32be(a.preferredDNS.value);
    out.u32be(a.alternativeDNS.value);
    return out.take();
}

QString textForm(const NetworkAddress &a)
{
    // The labels are padded so that the values line up in one column.
    return QStringLiteral("IP Address:          %1\n"
                          "Default Gateway:     %2\n"
                          "Subnet Mask:         %3\n"
                          "Preferred DNS:       %4\n"
                          "Alternative DNS:     %5\n")
        .arg(a.ipAddress.toString(), a.defaultGateway.toString(), a.subnetMask.toString(),
             a.preferredDNS.toString(), a.alternativeDNS.toString());
}
