/*
 * Finds devices that share an IPv4 address, across a whole list or for one planned address. Both
 * searches take a device's address from addressInUse and leave out the value 0, so devices without
 * an address never clash.
 */
#include "addressconflicts.h"

#include <algorithm>
#include <utility>
#include <vector>

Ipv4Address addressInUse(const UdpDevice &device)
{
    return device.networkAddress ? device.networkAddress->ipAddress : device.identifyFrom;
}

QHash<QString, QStringList> findAddressConflicts(const DeviceList &devices)
{
    // Run for every list a scan delivers, up to 10,000 devices each time:
    // sorting plain numbers finds the shared addresses without a list per
    // address, and conflicts are rare, so only they cost more.
    std::vector<std::pair<quint32, qsizetype>> used;
    used.reserve(size_t(devices.size()));
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const quint32 address = addressInUse(*devices[i]).value;
        if (address != 0)
            used.emplace_back(address, i);
    }
    // Pairs sort by address, then by index, so equal addresses become neighbours and stay in list
    // order: (7,0), (5,1), (7,2) becomes (5,1), (7,0), (7,2).
    std::sort(used.begin(), used.end());
    QHash<QString, QStringList> conflicts;
    for (auto run = used.cbegin(); run != used.cend();) {
        const auto end = std::find_if(run, used.cend(),
                                      [&](const auto &u) { return u.first != run->first; });
        if (end - run > 1) {
            for (auto self = run; self != end; ++self) {
                QStringList others;
                for (auto other = run; other != end; ++other) {
                    if (other != self)
                        others.append(devices[other->second]->serialNumber);
                }
                // An insert replaces: if a serial number is listed twice in conflicting runs, the
                // list stored last stays.
                conflicts.insert(devices[self->second]->serialNumber, others);
            }
        }
        run = end;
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
        // Compares serial numbers, not pointers, so another object for the same device does not
        // count as a clash.
        if (other->serialNumber != device.serialNumber && addressInUse(*other) == planned)
            users.append(other->serialNumber);
    }
    return users;
}
