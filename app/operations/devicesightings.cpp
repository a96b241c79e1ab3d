/*
 * Compares each finished scan with what earlier scans found and reports which devices appeared,
 * changed or disappeared. Entries are keyed by serial number, while a separate list of serials
 * keeps the order of first sighting; both grow together and are cleared together. Devices that
 * fall silent stay on record as absent.
 */
#include "devicesightings.h"

#include <QSet>

QList<Sighting> DeviceSightings::scanCompleted(const DeviceList &devices, const QDateTime &when)
{
    QList<Sighting> sightings;
    QSet<QString> listed;
    listed.reserve(devices.size());
    for (const DevicePtr &device : devices) {
        // The first entry for a serial number wins; a repeat in the same scan is ignored even if
        // its address or version differs.
        if (!device || listed.contains(device->serialNumber))
            continue;
        listed.insert(device->serialNumber);
        auto known = m_entries.find(device->serialNumber);
        if (known == m_entries.end()) {
            m_entries.insert(device->serialNumber, Entry{device, when, true});
            m_order.append(device->serialNumber);
            sightings.append(Sighting{SightingEvent::appeared, device, {}, {}});
            continue;
        }
        Entry &entry = *known;
        // Back after a silence is a return, whatever changed meanwhile: the
        // line says the device is there again, with what it says now.
        if (!entry.present) {
            sightings.append(Sighting{SightingEvent::appeared, device, {}, {}});
        } else {
            // Only what differs is filled in: a move from version 1.0 to 1.1 at the same address
            // sets previousVersion alone, and an identical device yields no sighting.
            Sighting change{SightingEvent::changed, device, {}, {}};
            if (entry.device->identifyFrom != device->identifyFrom)
                change.previousAddress = entry.device->identifyFrom;
            if (entry.device->version != device->version)
                change.previousVersion = entry.device->version;
            if (change.previousAddress || change.previousVersion)
                sightings.append(change);
        }
        // Replaced only after the comparison above, which needs the old record.
        entry.device = device;
        entry.lastSeen = when;
        entry.present = true;
    }
    for (const QString &serial : std::as_const(m_order)) {
        Entry &entry = m_entries[serial];
        if (entry.present && !listed.contains(serial)) {
            entry.present = false;
            // lastSeen is left alone, so it keeps the time of the last scan that listed the
            // device.
            sightings.append(Sighting{SightingEvent::disappeared, entry.device, {}, {}});
        }
    }
    return sightings;
}

DeviceList DeviceSightings::absentDevices() const
{
    DeviceList absent;
    for (const QString &serial : m_order) {
        const Entry &entry = m_entries[serial];
        if (!entry.present)
            absent.append(entry.device);
    }
    return absent;
}

QHash<QString, QDateTime> DeviceSightings::absentLastSeen() const
{
    QHash<QString, QDateTime> absent;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!it->present)
            absent.insert(it.key(), it->lastSeen);
    }
    return absent;
}

void DeviceSightings::clear()
{
    m_entries.clear();
    m_order.clear();
}
