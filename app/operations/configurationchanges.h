#pragma once

#include "datatype.h"
#include "networkconfiguration.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// The network settings a device can be given (setConfig); the two it only
// reports, defaultKeyActive and extraByte, are not among them.
enum class NetworkSetting
{
    ipAddress,
    subnetMask,
    defaultGateway,
    preferredDNS,
    alternativeDNS,
    dhcp,
    autoIp,
    networkEncryption,
    dnsName,
};

// The record's name of the setting ("ipAddress", "networkEncryption"), as
// backups and the change log spell it.
QString networkSettingName(NetworkSetting setting);

// One setting whose value would change: addresses as dotted text, the
// switches as bool, the DNS name as text.
struct NetworkSettingChange
{
    NetworkSetting setting = NetworkSetting::ipAddress;
    QVariant current;
    QVariant planned;

    friend bool operator==(const NetworkSettingChange &, const NetworkSettingChange &) = default;
};

// Every setting with its value, in the record's order: addresses as dotted
// text, the switches as bool, the DNS name as text.
QList<std::pair<NetworkSetting, QVariant>> networkSettingValues(const NetworkConfiguration &c);

// The settings whose values differ, in the record's order.
QList<NetworkSettingChange> networkSettingChanges(const NetworkConfiguration &current,
                                                  const NetworkConfiguration &planned);
