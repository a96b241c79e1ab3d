/*
 * Builds the device table with one row per device, in list order, once address conflicts have been
 * worked out across the whole list.
 */
#include "deviceoutput.h"

#include "addressconflicts.h"
#include "clioutput.h"

#include <QStringList>

namespace {
// Joins the words that apply in a fixed order, for example "broadcast key-stored"; when none
// applies the cell is empty.
QString flags(const UdpDevice &d, bool ipConflict)
{
    QStringList f;
    if (ipConflict)
        f << QStringLiteral("ip-conflict");
    if (d.reachableByBroadcast)
        f << QStringLiteral("broadcast");
    if (d.reachableByMulticast)
        f << QStringLiteral("multicast");
    if (d.sameSubnet)
        f << QStringLiteral("same-subnet");
    if (d.keyStored)
        f << QStringLiteral("key-stored");
    return f.join(u' ');
}
} // namespace

QString devicesTable(const DeviceList &devices)
{
    const auto conflicts = findAddressConflicts(devices);
    QList<QStringList> rows;
    for (const auto &dp : devices) {
        const UdpDevice &d = *dp;
        // The address and the interface may be missing, so each is read only when set and a dash
        // fills the gap. The cells must keep the order of the headings below.
        rows.append({d.serialNumber, d.deviceType, d.version, d.identifyFrom.toString(),
                     d.networkAddress ? d.networkAddress->ipAddress.toString() : QStringLiteral("-"),
                     d.networkInterface ? d.networkInterface->name : QStringLiteral("-"),
                     flags(d, conflicts.contains(d.serialNumber))});
    }
    return table({QStringLiteral("SERIAL"), QStringLiteral("TYPE"), QStringLiteral("VERSION"),
                  QStringLiteral("REPLY FROM"), QStringLiteral("IP ADDRESS"),
                  QStringLiteral("INTERFACE"), QStringLiteral("FLAGS")},
                 rows);
}
