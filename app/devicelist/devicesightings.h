#pragma once

#include "udpdevice.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

enum class SightingEvent
{
    appeared,
    disappeared,
    changed
};

// One difference between two complete scans.
struct Sighting
{
    SightingEvent event = SightingEvent::appeared;
    // As the newer scan listed it; for `disappeared`, as it was last seen.
    DevicePtr device;
    // `changed`: the earlier values of what changed, nothing where it did not.
    std::optional<Ipv4Address> previousAddress;
    std::optional<QString> previousVersion;
};

// What the complete scans of a watch have seen: every device by serial
// number, when it last answered, and whether the latest scan found it. The
// window greys the devices that went silent and the command line prints the
// differences; both learn them here. A scan that was cut short must not be
// handed in: every device it missed would count as gone.
class DeviceSightings
{
public:
    // The differences from the previous complete scan, in the order of the
    // new list, then the devices that went missing in the order first seen.
    // The first scan makes every device `appeared`. A serial number listed
    // twice (two devices claiming one identity) counts once, as first listed.
    QList<Sighting> scanCompleted(const DeviceList &devices, const QDateTime &when);

    // The devices seen earlier that the latest complete scan did not find,
    // in the order first seen, and when each last answered.
    DeviceList absentDevices() const;
    QHash<QString, QDateTime> absentLastSeen() const;

    void clear();

private:
    struct Entry
    {
        DevicePtr device;
        QDateTime lastSeen;
        bool present = false;
        quint64 listedIn = 0; // the number of the latest scan that listed it
    };

    // First seen first, found by serial number through the index: with
    // thousands of devices, one look-up per device and scan is what a
    // comparison may cost.
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
    quint64 m_scans = 0;
};