#pragma once

#include "ipv4address.h"

#include <QByteArrayView>

// The addresses a device is using right now (getNetworkAddress).
struct NetworkAddress
{
    Ipv4Address ipAddress;
    Ipv4Address defaultGateway;
    Ipv4Address subnetMask;
    Ipv4Address preferredDNS;
    Ipv4Address alternativeDNS;

    friend bool operator==(const NetworkAddress &, const NetworkAddress &) = default;
};

NetworkAddress networkAddressFromPayload(QByteArrayView payload);
QByteArray networkAddressPayload(const NetworkAddress &address); // device side
QString textForm(const NetworkAddress &address);
