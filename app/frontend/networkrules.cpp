/*
 * Judges a planned network configuration and returns the reasons for refusing it, using bit
 * arithmetic on 32-bit addresses. networkSettingsProblems first runs the single-value checks on
 * what has changed and stops if one fails; only then does it compare address, mask and gateway
 * with each other. The functions keep no state, and their wording comes from the catalogue passed
 * in.
 */
#include "networkrules.h"

#include "messagecatalogue.h"

#include <bit>

namespace {
bool isContiguous(Ipv4Address mask)
{
    const quint32 host = ~mask.value;
    return (host & (host + 1)) == 0;
}

int prefixLength(Ipv4Address mask)
{
    // The number of set bits is the prefix only for a contiguous mask, so check isContiguous
    // first.
    return std::popcount(mask.value);
}

bool inBlock(Ipv4Address address, quint32 block, int prefix)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for prefix 0.
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (address.value & mask) == block;
}

// Below /31 a subnet spends its first address on naming itself and its last
// on broadcast; /31 and /32 have no such addresses (RFC 3021).
constexpr int kLongestPrefixWithBroadcast = 30;
} // namespace

std::optional<QString> subnetMaskProblem(Ipv4Address mask, const MessageCatalogue &catalogue)
{
    if (!isContiguous(mask))
        return catalogue.subnetMaskNotContiguous();
    return std::nullopt;
}

std::optional<QString> ipAddressProblem(Ipv4Address address, const MessageCatalogue &catalogue)
{
    if (address.value == 0)
        return std::nullopt;
    if (inBlock(address, 0xE0000000u, 4))
        return catalogue.ipAddressMulticast();
    if (inBlock(address, 0x7F000000u, 8))
        return catalogue.ipAddressLoopback();
    // "This network" and the block above multicast, the limited broadcast
    // address among it.
    if (inBlock(address, 0x00000000u, 8) || inBlock(address, 0xF0000000u, 4))
        return catalogue.ipAddressReserved();
    return std::nullopt;
}

std::optional<QString> dnsNameProblem(const QString &name, const MessageCatalogue &catalogue)
{
    // An empty name passes, as it neither starts nor ends with a hyphen.
    if (name.startsWith(u'-') || name.endsWith(u'-'))
        return catalogue.dnsNameHyphen();
    return std::nullopt;
}

QString subnetText(Ipv4Address address, Ipv4Address mask)
{
    return QStringLiteral("%1/%2")
        .arg(Ipv4Address{address.value & mask.value}.toString())
        .arg(prefixLength(mask));
}

QList<NetworkProblem> networkSettingsProblems(const NetworkConfiguration &current,
                                              const NetworkConfiguration &planned,
                                              const MessageCatalogue &catalogue)
{
    QList<NetworkProblem> problems;
    const auto add = [&problems](NetworkField field, const std::optional<QString> &reason,
                                 bool overridable = false) {
        if (reason)
            problems.append({field, *reason, overridable});
    };
    const bool addressChanged = planned.ipAddress != current.ipAddress;
    const bool maskChanged = planned.subnetMask != current.subnetMask;
    if (addressChanged)
        add(NetworkField::ipAddress, ipAddressProblem(planned.ipAddress, catalogue));
    if (maskChanged)
        add(NetworkField::subnetMask, subnetMaskProblem(planned.subnetMask, catalogue));
    if (planned.dnsName != current.dnsName)
        add(NetworkField::dnsName, dnsNameProblem(planned.dnsName, catalogue));
    // A relation is judged only with values that are sound on their own.
    if (!problems.isEmpty())
        return problems;

    const Ipv4Address ip = planned.ipAddress;
    const Ipv4Address mask = planned.subnetMask;
    const bool ownAddress = planned.dhcp || planned.autoIp;
    if (addressChanged || planned.dhcp != current.dhcp || planned.autoIp != current.autoIp) {
        if (ip.value == 0 && !ownAddress) {
            // With DHCP just switched off and no address given, the problem is shown at the DHCP
            // switch, the value that caused it.
            add(planned.dhcp != current.dhcp ? NetworkField::dhcp : NetworkField::ipAddress,
                catalogue.ipAddressMissing());
        }
    }
    // An unchanged mask was not judged above, so it can still be non-contiguous here.
    if (ip.value == 0 || !isContiguous(mask))
        return problems;
    const QString subnet = subnetText(ip, mask);
    if ((addressChanged || maskChanged) && prefixLength(mask) <= kLongestPrefixWithBroadcast) {
        const quint32 host = ip.value & ~mask.value;
        if (host == ~mask.value)
            add(NetworkField::ipAddress, catalogue.ipAddressIsSubnetBroadcast(subnet));
        else if (host == 0)
            add(NetworkField::ipAddress, catalogue.ipAddressIsSubnetAddress(subnet));
    }
    const Ipv4Address gateway = planned.defaultGateway;
    if ((addressChanged || maskChanged || gateway != current.defaultGateway) && gateway.value != 0
        && (gateway.value & mask.value) != (ip.value & mask.value)) {
        add(NetworkField::defaultGateway, catalogue.gatewayOutsideSubnet(subnet), true);
    }
    return problems;
}
