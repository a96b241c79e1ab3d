#pragma once

#include "ipv4address.h"
#include "networkconfiguration.h"
#include "networkrules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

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

// The name of a field as the command line and plans spell it.
QString networkFieldName(NetworkField field);

// Checks each value as the settings form would, and refuses the values that
// would cut a device off whatever else it has (a multicast address, a mask
// with holes); every fault is listed in `errors` with the field, the value
// and the reason.
NetworkChanges parseNetworkChanges(const std::map<std::string, std::string> &fields,
                                   const MessageCatalogue &catalogue, QStringList &errors);
void applyNetworkChanges(const NetworkChanges &changes, NetworkConfiguration &configuration);

// What saving the changes would do to the device's reach
// (networkSettingsProblems), one line per problem naming the field and the
// planned value after `prefix` ("--gateway 10.0.0.1: ..."). The problems that
// can be meant go to `overridden` with `force`, else to `refused` with the
// hint that --force saves them.
struct ReachProblems
{
    QStringList refused;
    QStringList overridden;
};
ReachProblems reachProblems(const NetworkConfiguration &current, const NetworkChanges &changes,
                            bool force, const QString &prefix, const MessageCatalogue &catalogue);

// One field a change would give a new value.
struct FieldChange
{
    QString field;
    QString current;
    QString planned;
};

// The fields whose planned value differs from the configuration's; empty
// when the changes would leave it as it is.
QList<FieldChange> changedFields(const NetworkChanges &changes,
                                 const NetworkConfiguration &configuration);

struct PlanRow
{
    int line = 0;
    QString serial;
    NetworkChanges changes;
};

// The largest plan read: ten thousand devices take about a megabyte; a
// larger file (or an endless one) is refused before it fills the memory.
inline constexpr qsizetype kMaxPlanBytes = 4 * 1024 * 1024;

// Reads a plan: a header naming `serial` and any of kNetworkFields in any
// letter case, then one row per device, separated by commas or, as
// spreadsheets in many locales write them, semicolons. Every row is checked
// before anything is sent: a column named twice, an unknown column, a serial
// number or an IP address given to two rows are refused with their rows and
// columns, and so is a file over kMaxPlanBytes, of which no more is read.
QList<PlanRow> readNetworkPlan(const QString &path, const MessageCatalogue &catalogue,
                               QStringList &errors);
