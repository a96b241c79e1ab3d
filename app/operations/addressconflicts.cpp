/*
 * Finds devices that share an IPv4 address. The address compared is the one in a device's network
 * settings when these are present, otherwise the one it identified itself from. The two searches
 * both go through this choice, and both treat address 0 as no address, so it matches nothing.
 */
#include "addressconflicts.h"

Ipv4Address addressInUse(const UdpDevice &device)
{
    return device.networkAddress ? device.networkAddress->ipAddress : device.identifyFrom;
}

QHash<QString, QStringList> findAddressConflicts(const DeviceList &devices)
{
    QHash<quint32, QStringList> byAddress;
    for (const auto &device : devices) {
        const quint32 address = addressInUse(*device).value;
        if (address != 0)
            byAddress[address].append(device->serialNumber);
    }
    QHash<QString, QStringList> conflicts;
    for (const QStringList &serials : std::as_const(byAddress)) {
        if (serials.size() < 2)
            continue;
        // Serials A, B and C on one address give three entries: A with B and C, B with A and C, C
        // with A and B.
        for (const QString &serial : serials) {
            QStringList others = serials;
            others.removeAll(serial);
            conflicts.insert(serial, others);
        }
    }
    return conflicts;
}

QStringList devicesUsingAddress(const DeviceList &devices, Ipv4Address planned,
                                const UdpDevice &device)
{
    QStringList users;
    if (planned.value == 0)
        return users;
    for (const auto &other : devices) {
        if (other->serialNumber != device.serialNumber && addressInUse(*other) == planned)
            users.append(other->serialNumber);
    }
    return users;
}
