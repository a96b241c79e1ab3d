#pragma once

#include "ipv4address.h"
#include "networkconfiguration.h"

#include <QList>
#include <QString>

#include <optional>

class MessageCatalogue;

// The fields of a network configuration, as the settings form's validity
// keys and the record name them.
enum class NetworkField
{
    ipAddress,
    subnetMask,
    defaultGateway,
    preferredDNS,
    alternativeDNS,
    dhcp,
    autoIp,
    dnsName,
};

// A value that would leave a device out of reach once saved: the device
// takes it without complaint and is then cut off from the network it is on,
// so the only way back is on site. Both front ends refuse these before
// anything is sent.
struct NetworkProblem
{
    NetworkField field = NetworkField::ipAddress;
    QString reason; // in the catalogue's language, without the value
    // Can be meant (a gateway reached through a route the device is told
    // of elsewhere); the user may save it anyway.
    bool overridable = false;

    friend bool operator==(const NetworkProblem &, const NetworkProblem &) = default;
};

// Each value on its own. A mask must be contiguous; a device address must
// be neither multicast, loopback nor reserved (0.0.0.0 alone stands for
// "none" and is judged with DHCP below); a DNS name must not start or end
// with a hyphen, which no host name may.
std::optional<QString> subnetMaskProblem(Ipv4Address mask, const MessageCatalogue &catalogue);
std::optional<QString> ipAddressProblem(Ipv4Address address, const MessageCatalogue &catalogue);
std::optional<QString> dnsNameProblem(const QString &name, const MessageCatalogue &catalogue);

// "198.18.0.0/16": the subnet an address and a contiguous mask make.
QString subnetText(Ipv4Address address, Ipv4Address mask);

// What a planned configuration would break, judged against the current one:
// each value it changes on its own, then the relations among the address,
// the mask, the gateway and DHCP/Auto IP when it changes any of them. What
// the device already has and the plan leaves alone is not judged, so a
// device configured oddly elsewhere can still be given a new DNS name.
// The address 0.0.0.0 is refused only without DHCP and Auto IP, which give
// the device an address of their own; the subnet's own address and its
// broadcast address are refused for masks up to /30; a gateway outside the
// subnet is the one problem that may be overridden.
QList<NetworkProblem> networkSettingsProblems(const NetworkConfiguration &current,
                                              const NetworkConfiguration &planned,
                                              const MessageCatalogue &catalogue);
