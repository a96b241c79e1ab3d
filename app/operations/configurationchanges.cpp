/*
 * Flattens a network configuration into a list of settings with their values, and finds what
 * differs between two configurations by comparing their lists place by place. The names given to
 * the settings are the ones the change log stores.
 */
#include "configurationchanges.h"

using namespace Qt::StringLiterals;

QString networkSettingName(NetworkSetting setting)
{
    switch (setting) {
    case NetworkSetting::ipAddress:
        return u"ipAddress"_s;
    case NetworkSetting::subnetMask:
        return u"subnetMask"_s;
    case NetworkSetting::defaultGateway:
        return u"defaultGateway"_s;
    case NetworkSetting::preferredDNS:
        return u"preferredDNS"_s;
    case NetworkSetting::alternativeDNS:
        return u"alternativeDNS"_s;
    case NetworkSetting::dhcp:
        return u"dhcp"_s;
    case NetworkSetting::autoIp:
        return u"autoIp"_s;
    case NetworkSetting::networkEncryption:
        return u"networkEncryption"_s;
    case NetworkSetting::dnsName:
        // Handled after the switch, so that every path returns a name.
        break;
    }
    return u"dnsName"_s;
}

QList<std::pair<NetworkSetting, QVariant>> networkSettingValues(const NetworkConfiguration &c)
{
    // The list must have the same length and order for every configuration, since
    // networkSettingChanges pairs entries by index. An entry added only under a condition would
    // shift those after it.
    return {
        {NetworkSetting::ipAddress, c.ipAddress.toString()},
        {NetworkSetting::subnetMask, c.subnetMask.toString()},
        {NetworkSetting::defaultGateway, c.defaultGateway.toString()},
        {NetworkSetting::preferredDNS, c.preferredDNS.toString()},
        {NetworkSetting::alternativeDNS, c.alternativeDNS.toString()},
        {NetworkSetting::dhcp, c.dhcp},
        {NetworkSetting::autoIp, c.autoIp},
        {NetworkSetting::networkEncryption, c.networkEncryption},
        {NetworkSetting::dnsName, c.dnsName},
    };
}

QList<NetworkSettingChange> networkSettingChanges(const NetworkConfiguration &current,
                                                  const NetworkConfiguration &planned)
{
    const auto before = networkSettingValues(current);
    const auto after = networkSettingValues(planned);
    QList<NetworkSettingChange> changes;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // If only dhcp goes from false to true, the result is one change with those two values;
        // equal configurations give an empty list.
        if (before[i].second != after[i].second)
            changes.append({before[i].first, before[i].second, after[i].second});
    }
    return changes;
}
