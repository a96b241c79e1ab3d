#pragma once

// Device records as a scan would list them, for tests of what is done
// with a list (order, filter, watch, screens).

#include "udpdevice.h"

#include <QStringList>

#include <memory>

inline DevicePtr makeDevice(const QString &type, const QString &serial,
                            const QString &version = QStringLiteral("1.0"),
                            const QString &from = QStringLiteral("198.18.0.10"))
{
    auto device = std::make_shared<UdpDevice>();
    device->deviceType = type;
    device->serialNumber = serial;
    device->version = version;
    device->identifyFrom = *Ipv4Address::fromString(from);
    return device;
}

inline QStringList serials(const DeviceList &devices)
{
    QStringList out;
    for (const auto &d : devices)
        out << d->serialNumber;
    return out;
}
