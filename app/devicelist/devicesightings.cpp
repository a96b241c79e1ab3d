/*
 * Compares each complete scan with what earlier ones left behind and reports the differences.
 * scanCompleted first matches the listed devices against m_entries through m_index, then marks the
 * present ones that were not listed as absent, and last lets forget drop absent ones. The index
 * holds positions in m_entries, and m_absent counts the entries that are not present; whatever
 * changes the entries must keep both in step.
 */
#include "devicesightings.h"

#include <algorithm>
#include <utility>

QList<Sighting> DeviceSightings::scanCompleted(const DeviceList &devices, const QDateTime &when)
{
    // Each entry is stamped with this number when listed, which shows both duplicates within the
    // scan and devices missing from it without resetting any flags first.
    const quint64 scan = ++m_scans;
    QList<Sighting> sightings;
    for (const DevicePtr &device : devices) {
        if (!device)
            continue;
        const auto known = m_index.constFind(device->serialNumber);
        if (known == m_index.constEnd()) {
            // The size before push_back is the position the new entry will get.
            m_index.insert(device->serialNumber, qsizetype(m_entries.size()));
            m_entries.push_back(Entry{device, when, true, scan});
            sightings.append(Sighting{SightingEvent::appeared, device, {}, {}, {}});
            continue;
        }
        Entry &entry = m_entries[size_t(*known)];
        if (entry.listedIn == scan)
            continue; // listed twice in this scan: the first counts
        // Back after a silence is a return, whatever changed meanwhile: the
        // line says the device is there again, with what it says now.
        if (!entry.present) {
            --m_absent;
            sightings.append(Sighting{SightingEvent::appeared, device, {}, {}, {}});
        } else {
            Sighting change{SightingEvent::changed, device, {}, {}, {}};
            // Compared before entry.device is replaced below, while it still holds the earlier
            // values.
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
    // lastSeen stays at the last scan that listed the device; the retention counts from there, not
    // from the scan that missed it.
    for (Entry &entry : m_entries) {
        if (entry.present && entry.listedIn != scan) {
            entry.present = false;
            ++m_absent;
            sightings.append(Sighting{SightingEvent::disappeared, entry.device, {}, {}, {}});
        }
    }
    // Runs after the marking above, so a device can be reported as disappeared and forgotten at
    // once: last seen at 10:00, with a retention of one hour and the next scan at 12:00.
    forget(when, sightings);
    return sightings;
}

void DeviceSightings::forget(const QDateTime &when, QList<Sighting> &sightings)
{
    if (m_absent == 0)
        return;
    // A device last seen exactly at the cutoff is kept; only an earlier one has expired.
    const QDateTime cutoff = when.addSecs(-qint64(m_forgetAfter.count()));
    // (last seen, first seen): the order in which they are forgotten.
    const auto longestAbsentFirst = [this](size_t a, size_t b) {
        return std::pair(m_entries[a].lastSeen, a) < std::pair(m_entries[b].lastSeen, b);
    };
    std::vector<size_t> gone;
    std::vector<size_t> kept;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].present)
            continue;
        (m_entries[i].lastSeen < cutoff ? gone : kept).push_back(i);
    }
    if (qsizetype(kept.size()) > kMaxAbsentDevices) {
        const auto over = std::ptrdiff_t(kept.size()) - kMaxAbsentDevices;
        // Moves the longest absent to the front without sorting the rest: with 10003 kept, the
        // first three are dropped.
        std::nth_element(kept.begin(), kept.begin() + over, kept.end(), longestAbsentFirst);
        gone.insert(gone.end(), kept.begin(), kept.begin() + over);
    }
    if (gone.empty())
        return;
    // Expired devices and those over the bound were collected separately; sorting puts them into
    // one sequence for the report.
    std::sort(gone.begin(), gone.end(), longestAbsentFirst);
    for (const size_t i : gone) {
        Entry &entry = m_entries[i];
        sightings.append(Sighting{SightingEvent::forgotten, entry.device, {}, {}, entry.lastSeen});
        // The empty pointer marks the entry for erase_if below; the sighting above already holds
        // the device.
        entry.device.reset();
    }
    m_absent -= qsizetype(gone.size());
    std::erase_if(m_entries, [](const Entry &entry) { return !entry.device; });
    // Erasing moves later entries forward, so the stored positions are wrong until the index is
    // rebuilt.
    m_index.clear();
    m_index.reserve(qsizetype(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].device->serialNumber, qsizetype(i));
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

// The next scan reports its devices as appeared again. The retention is kept, and the scan number
// simply counts on.
void DeviceSightings::clear()
{
    m_entries.clear();
    m_index.clear();
    m_absent = 0;
}
