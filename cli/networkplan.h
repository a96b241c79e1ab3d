#pragma once

#include "ipv4address.h"
#include "networkconfiguration.h"
#include "udpdevice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

class MessageCatalogue;

// The fields of a network configuration that a command or a plan row sets;
// everything absent stays as the device has it.
struct NetworkChanges
{
    std::optional<Ipv4Address> ipAddress, subnetMask, defaultGateway, preferredDNS, alternativeDNS;
    std::optional<bool> dhcp, autoIp, networkEncryption;
    std::optional<QString> dnsName;
};

// Field names as the command line and plans spell them.
inline const QStringList kNetworkFields{
    QStringLiteral("ip"),     QStringLiteral("mask"),   QStringLiteral("gateway"),
    QStringLiteral("dns1"),   QStringLiteral("dns2"),   QStringLiteral("dhcp"),
    QStringLiteral("autoip"), QStringLiteral("encryption"), QStringLiteral("dns-name")};

// Checks each value as the settings form would; every fault is listed in
// `errors` with the form's text and the field.
NetworkChanges parseNetworkChanges(const std::map<std::string, std::string> &fields,
                                   const MessageCatalogue &catalogue, QStringList &errors);
void applyNetworkChanges(const NetworkChanges &changes, NetworkConfiguration &configuration);

struct PlanRow
{
    int line = 0;
    QString serial;
    NetworkChanges changes;
    QStringList description; // "field=value" as written
};

// Reads a CSV plan: a header naming `serial` and any of kNetworkFields, then
// one row per device. Every row is checked before anything is sent.
QList<PlanRow> readNetworkPlan(const QString &path, const MessageCatalogue &catalogue,
                               QStringList &errors);
QString describePlan(const QList<PlanRow> &plan);

// "ID=VALUE" settings and send-empty ids applied to the device's parameters;
// values out of range or too long are refused, never clamped.
void applyParameterChanges(const std::vector<std::string> &sets, const std::vector<int> &sendEmpty,
                           UdpDevice &device, QStringList &errors);
