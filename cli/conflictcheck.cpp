#include "conflictcheck.h"

#include "addressconflicts.h"
#include "clioutput.h"

bool plannedAddressAccepted(const DeviceList &listed, const UdpDevice &device,
                            std::optional<Ipv4Address> planned, bool force)
{
    if (!planned)
        return true;
    const QStringList users = devicesUsingAddress(listed, *planned, device);
    if (users.isEmpty())
        return true;
    printErr(QStringLiteral("%1: %2 is already used by %3%4")
                 .arg(device.serialNumber, planned->toString(), users.join(QStringLiteral(", ")),
                      force ? QStringLiteral("; saved anyway (--force)")
                            : QStringLiteral("; --force saves it anyway")));
    return force;
}
