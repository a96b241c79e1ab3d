/*
 * Accepts a change when no address is planned or no other listed device uses it; otherwise prints
 * the users found, and `force` alone decides the result.
 */
#include "conflictcheck.h"

#include "addressconflicts.h"
#include "clioutput.h"
#include "clitexts.h"

bool plannedAddressAccepted(const DeviceList &listed, const UdpDevice &device,
                            std::optional<Ipv4Address> planned, bool force, const CliTexts &texts)
{
    if (!planned)
        return true;
    const QStringList users = devicesUsingAddress(listed, *planned, device);
    if (users.isEmpty())
        return true;
    printErr(texts.addressInUse(device, planned->toString(), users, force));
    return force;
}
