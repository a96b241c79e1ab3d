/*
 * Picks the IPv4 interfaces to search, describes them for the log and raises the process's
 * descriptor limit. One address test serves both selection and description, so the two agree on
 * what is usable.
 */
#include "networkinterfaces.h"

#include <QHostAddress>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {
bool usableIpv4(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()
           && !address.isLinkLocal();
}
} // namespace

QList<NetworkInterfaceInfo> usableInterfaces()
{
    QList<NetworkInterfaceInfo> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        if (!iface.flags().testFlag(QNetworkInterface::IsUp)
            || iface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (!usableIpv4(entry.ip()))
                continue;
            // The first usable address stands for the interface, so one with several appears once.
            result.append({iface.name(), iface.index(), Ipv4Address{entry.ip().toIPv4Address()}});
            break;
        }
    }
    return result;
}

QString interfaceDescription(const NetworkInterfaceInfo &interface)
{
    QStringList addresses;
    // Looked up again by index, so the addresses are current; an interface gone since leaves just
    // its name and the colon.
    const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(interface.index);
    for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
        if (usableIpv4(entry.ip()))
            addresses << entry.ip().toString() + u'/' + QString::number(entry.prefixLength());
    }
    return interface.name + QStringLiteral(": ") + addresses.join(QStringLiteral(", "));
}

void raiseOpenFileLimit()
{
#ifndef _WIN32
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges; on failure the old
    // limit stays.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}
