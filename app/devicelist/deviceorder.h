#pragma once

#include "udpdevice.h"

#include <QString>
#include <QStringView>

#include <optional>

// How the window orders the device list. `found` keeps the order in which
// the scan found the devices.
enum class DeviceOrder
{
    found,
    serialNumber,
    deviceType,
    version,
    ipAddress
};

// Texts compared as people read them: a run of digits by its value (1.2.9
// before 1.2.10), letters regardless of case. Texts equal by that measure
// ("v1"/"V01") fall back to plain order, so only equal texts compare equal.
int naturalCompare(QStringView a, QStringView b);

// Whether `a` is listed before `b` in `order` (not `found`, which has no
// key): the address is the one the row shows, the one the device answered
// from; ties go by serial number, so the order never depends on arrival.
bool deviceBefore(const UdpDevice &a, const UdpDevice &b, DeviceOrder order);

// The devices in `order`; `found` leaves them as they are.
DeviceList sortDevices(DeviceList devices, DeviceOrder order);

// The order remembered in settings.ini as [list] order=found, serial, type,
// version or address. A missing or unknown value gives `found`.
QString deviceOrderName(DeviceOrder order);
std::optional<DeviceOrder> deviceOrderFromName(QStringView name);
DeviceOrder readDeviceOrder(const QString &folder);
// False when settings.ini could not be written.
bool writeDeviceOrder(const QString &folder, DeviceOrder order);

// The shown list: the devices matching the filter text, in order. It keeps
// what it made last, so a list that only grew since (as a running scan
// delivers them, up to thousands of devices every turn of the event loop)
// costs the new devices only: they are filtered, sorted and merged in.
// A changed filter text filters the ordered list again without sorting.
class OrderedFilter
{
public:
    const DeviceList &apply(const DeviceList &devices, const QString &filterText,
                            DeviceOrder order);

private:
    bool m_made = false;
    DeviceList m_devices; // as given last
    DeviceOrder m_order = DeviceOrder::found;
    DeviceList m_ordered; // m_devices in m_order
    QString m_filterText;
    DeviceList m_shown; // m_ordered filtered by m_filterText
};
