// The payload of an identify reply, taken as is: a reply of 256 bytes or
// more reaches the reader unpadded, so a service entry can be cut off.

#include "fuzzcheck.h"

#include "protocolconstants.h"
#include "udpdevice.h"
#include "udpresponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UdpResponse reply;
    reply.protocol = 2;
    reply.senderId = 0x123456;
    reply.senderCounter = 7;
    reply.deviceTypeId = QStringLiteral("Orvu-Hub2");
    reply.serialNumber = QStringLiteral("0042");
    reply.returnCode = ReturnCode::success;
    reply.payload = fuzzInput(data, size).toByteArray();
    const Ipv4Address from = Ipv4Address::fromOctets(198, 18, 0, 10);
    const NetworkInterfaceInfo lab{QStringLiteral("veth0"), 3, Ipv4Address::fromOctets(198, 18, 0, 1)};

    const auto device = readOrNothing([&] { return deviceFromIdentify(reply, from, lab); });
    if (!device)
        return 0;
    FUZZ_CHECK(device->deviceType == reply.deviceTypeId);
    FUZZ_CHECK(device->identifyFrom == from);
    FUZZ_CHECK(!device->aesKey);
    // A zero protocol ends the list, so it is never an entry.
    for (const ServiceEntry &service : device->services)
        FUZZ_CHECK(service.protocol != 0);

    // Written back in the device's form, the payload reads the same.
    const qsizetype writtenSize = device->version.size() + 1 + 4 * device->services.size() + 2;
    if (writtenSize > kMaxDatagramSize)
        return 0;
    reply.payload = identifyPayload(device->version, device->services);
    const UdpDevice again = deviceFromIdentify(reply, from, lab);
    FUZZ_CHECK(again.version == device->version);
    FUZZ_CHECK(again.services == device->services);
    return 0;
}
