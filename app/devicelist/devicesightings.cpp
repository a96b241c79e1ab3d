#include "devicesightings.h"

QList<Sighting> DeviceSightings::scanCompleted(const DeviceList &devices, const QDateTime &when)
{
    const quint64 scan = ++m_scans;
    QList<Sighting> sightings;
    for (const DevicePtr &device : devices) {
        if (!device)
            continue;
        const auto known = m_index.constFind(device->serialNumber);
        if (known == m_index.constEnd()) {
            m_index.insert(device->serialNumber, qsizetype(m_entries.size()));
            m_entries.push_back(Entry{device, when, true, scan});
            sightings.append(Sighting{SightingEvent::appeared, device, {}, {}});
            continue;
        }
        Entry &entry = m_entries[size_t(*known)];
        if (entry.listedIn == scan)
            continue; // listed twice in this scan: the first counts
        // Back after a silence is a return, whatever changed meanwhile: the
        // line says the device is there again, with what it says now.
        if (!entry.present) {
            sightings.append(Sighting{SightingEvent::appeared, device, {}, {}});
        } else {
            Sighting change{SightingEvent::changed, device, {}, {}};
            if (entry.device->identifyFrom != device->identifyFrom)
                change.previousAddress = entry.device->identifyFrom;
            if (entry.device->version != device->version)
                change.previousVersion = entry.device->version;
            if (change.previousAddress || change.previousVersion)
                sightings.append(change);
        }
        entry.device = device;
        entry.lastSeen = when;
        entry.present = true;
        entry.listedIn = scan;
    }
    for (Entry &entry : m_entries) {
        if (entry.present && entry.listedIn != scan) {
            entry.present = false;
            sightings.append(Sighting{SightingEvent::disappeared, entry.device, {}, {}});
        }
    }
    return sightings;
}

DeviceList DeviceSightings::absentDevices() const
{
    DeviceList absent;
    for (const Entry &entry : m_entries) {
        if (!entry.present)
            absent.append(entry.device);
    }
    return absent;
}

QHash<QString, QDateTime> DeviceSightings::absentLastSeen() const
{
    QHash<QString, QDateTime> absent;
    for (const Entry &entry : m_entries) {
        if (!entry.present)
            absent.insert(entry.device->serialNumber, entry.lastSeen);
    }
    return absent;
}

void DeviceSightings::clear()
{
    m_entries.clear();
    m_index.clear();
}
