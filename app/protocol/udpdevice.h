#pragma once

#include "deviceconfigurationparameter.h"
#include "ipv4address.h"
#include "networkaddress.h"
#include "networkconfiguration.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct UdpResponse;

// One announced service of a device.
struct ServiceEntry
{
    quint16 protocol = 0;
    quint16 port = 0;

    friend bool operator==(const ServiceEntry &, const ServiceEntry &) = default;
};

// The local interface a device was found on, as the transport layer saw it.
struct NetworkInterfaceInfo
{
    QString name;
    int index = 0;
    std::optional<Ipv4Address> address; // its first IPv4 address

    friend bool operator==(const NetworkInterfaceInfo &, const NetworkInterfaceInfo &) = default;
};

QString textForm(const NetworkInterfaceInfo &interface);

// One discovered device, shared by the list, the screens and the operations,
// which complete and change it in place. It holds what the device is; how
// one conversation with it went belongs to that conversation's result, since
// several run at once.
struct UdpDevice
{
    QString deviceType;
    QString serialNumber;
    QString version;
    QList<ServiceEntry> services;
    std::optional<NetworkConfiguration> configuration;
    std::optional<NetworkAddress> networkAddress;
    std::optional<QByteArray> aesKey;
    bool keyVerified = false;
    std::optional<NetworkInterfaceInfo> networkInterface;
    Ipv4Address identifyFrom;
    bool reachableByBroadcast = false;
    bool reachableByMulticast = false;
    bool sameSubnet = false;
    int protocolVersion = 0;
    ParameterMap parameters;
    bool keyStored = false;

    // Identity and key only: the rest is state that discovery and the
    // operations fill in over time.
    friend bool operator==(const UdpDevice &a, const UdpDevice &b)
    {
        return a.deviceType == b.deviceType && a.serialNumber == b.serialNumber
               && a.version == b.version && a.aesKey == b.aesKey;
    }
};

using DevicePtr = std::shared_ptr<UdpDevice>;
using DeviceList = QList<DevicePtr>;

// Builds a device from an identify reply. Throws OutOfRangeError when a
// service entry is cut off by the end of the payload.
UdpDevice deviceFromIdentify(const UdpResponse &reply, Ipv4Address from,
                             const std::optional<NetworkInterfaceInfo> &interface);

// The device side: version text, terminator, services, closing zero entry.
QByteArray identifyPayload(const QString &version, const QList<ServiceEntry> &services);

// Forgets the device's key and marks the device unverified.
void forgetKey(UdpDevice &device);

// Drops a key that was only lent to one operation: when it is not a stored
// key, the key goes and the device counts as unverified again.
void forgetUnsavedKey(UdpDevice &device);

// Diagnostic text form; says whether a key is set, never what it is.
QString textForm(const UdpDevice &device);
