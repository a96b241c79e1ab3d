#pragma once

#include "ipv4address.h"

#include <QByteArray>
#include <QString>

// A device's stored network settings (getConfig / setConfig).
struct NetworkConfiguration
{
    Ipv4Address ipAddress;
    Ipv4Address defaultGateway;
    Ipv4Address subnetMask;
    Ipv4Address preferredDNS;
    Ipv4Address alternativeDNS;
    bool dhcp = false;
    bool autoIp = false;
    bool networkEncryption = false;
    bool defaultKeyActive = true;
    quint8 extraByte = 0; // kept as read, never written back
    QString dnsName;

    friend bool operator==(const NetworkConfiguration &, const NetworkConfiguration &) = default;
};

NetworkConfiguration networkConfigurationFromPayload(QByteArrayView payload);

// The setConfig form: two bytes shorter than the reply in front of the name,
// without defaultKeyActive and extraByte. Throws OutOfRangeError for a DNS
// name that does not fit the device's 2048-byte buffer.
QByteArray setConfigPayload(const NetworkConfiguration &configuration);

// The device side: the getConfig reply payload.
QByteArray getConfigPayload(const NetworkConfiguration &configuration);

QString textForm(const NetworkConfiguration &configuration);
