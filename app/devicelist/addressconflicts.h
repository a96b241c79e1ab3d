#pragma once

#include "udpdevice.h"

#include <QHash>
#include <QStringList>

// The address a listed device uses: the one it reports, or where its
// identify answer came from while no report has arrived. 0.0.0.0 (none yet)
// conflicts with nothing.
Ipv4Address addressInUse(const UdpDevice &device);

// For each listed device that shares its address with others: its serial
// number -> the serial numbers of those others, in list order.
QHash<QString, QStringList> findAddressConflicts(const DeviceList &devices);

// The listed devices other than `device` that already use `planned`, in list
// order: the ones a new address for `device` would clash with.
QStringList devicesUsingAddress(const DeviceList &devices, Ipv4Address planned,
                                const UdpDevice &device);
