#include "deviceoutput.h"

#include "addressconflicts.h"
#include "clioutput.h"

#include <QStringList>

namespace {
QString flags(const UdpDevice &d, bool ipConflict)
{
    QStringList f;
    if (ipConflict)
        f << QStringLiteral("ip-conflict");
    if (d.reachableByBroadcast)
        f << QStringLiteral("broadcast");
    if (d.reachableByMulticast)
        f << QStringLiteral("multicast");
    if (d.sameSubnet)
        f << QStringLiteral("same-subnet");
    if (d.keyStored)
        f << QStringLiteral("key-stored");
    return f.join(u' ');
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QJsonObject deviceJson(const UdpDevice &d)
{
    QJsonArray services;
    for (const auto &s : d.services)
        services.append(QJsonObject{{QStringLiteral("protocol"), s.protocol},
                                    {QStringLiteral("port"), s.port}});
    QJsonValue address = QJsonValue::Null;
    if (d.networkAddress) {
        const NetworkAddress &a = *d.networkAddress;
        address = QJsonObject{{QStringLiteral("ipAddress"), a.ipAddress.toString()},
                              {QStringLiteral("subnetMask"), a.subnetMask.toString()},
                              {QStringLiteral("defaultGateway"), a.defaultGateway.toString()},
                              {QStringLiteral("preferredDNS"), a.preferredDNS.toString()},
                              {QStringLiteral("alternativeDNS"), a.alternativeDNS.toString()}};
    }
    return QJsonObject{
        {QStringLiteral("serialNumber"), d.serialNumber},
        {QStringLiteral("deviceType"), d.deviceType},
        {QStringLiteral("version"), d.version},
        {QStringLiteral("identifyFrom"), d.identifyFrom.toString()},
        {QStringLiteral("networkInterface"),
         d.networkInterface ? QJsonValue(d.networkInterface->name) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("reachableByBroadcast"), d.reachableByBroadcast},
        {QStringLiteral("reachableByMulticast"), d.reachableByMulticast},
        {QStringLiteral("sameSubnet"), d.sameSubnet},
        {QStringLiteral("protocolVersion"), d.protocolVersion},
        {QStringLiteral("services"), services},
        {QStringLiteral("networkAddress"), address},
        {QStringLiteral("keyStored"), d.keyStored},
    };
}

QJsonArray devicesJson(const DeviceList &devices)
{
    const auto conflicts = findAddressConflicts(devices);
    QJsonArray array;
    for (const auto &d : devices) {
        QJsonObject object = deviceJson(*d);
        const QStringList others = conflicts.value(d->serialNumber);
        object.insert(QStringLiteral("ipConflict"), !others.isEmpty());
        object.insert(QStringLiteral("ipConflictWith"), QJsonArray::fromStringList(others));
        array.append(object);
    }
    return array;
}

QString devicesCsv(const DeviceList &devices)
{
    QStringList lines{QStringLiteral(
        "serialNumber,deviceType,version,identifyFrom,networkInterface,reachableByBroadcast,"
        "reachableByMulticast,sameSubnet,protocolVersion,services,ipAddress,subnetMask,"
        "defaultGateway,preferredDNS,alternativeDNS,keyStored")};
    for (const auto &dp : devices) {
        const UdpDevice &d = *dp;
        QStringList services;
        for (const auto &s : d.services)
            services << QStringLiteral("%1:%2").arg(s.protocol).arg(s.port);
        QStringList row{d.serialNumber,
                        d.deviceType,
                        d.version,
                        d.identifyFrom.toString(),
                        d.networkInterface ? d.networkInterface->name : QString(),
                        boolText(d.reachableByBroadcast),
                        boolText(d.reachableByMulticast),
                        boolText(d.sameSubnet),
                        QString::number(d.protocolVersion),
                        services.join(u' ')};
        if (d.networkAddress) {
            const NetworkAddress &a = *d.networkAddress;
            row << a.ipAddress.toString() << a.subnetMask.toString() << a.defaultGateway.toString()
                << a.preferredDNS.toString() << a.alternativeDNS.toString();
        } else {
            row << QString() << QString() << QString() << QString() << QString();
        }
        row << boolText(d.keyStored);
        for (QString &field : row)
            field = csvCell(field);
        lines << row.join(u',');
    }
    return lines.join(u'\n') + u'\n';
}

QString devicesTable(const DeviceList &devices)
{
    const auto conflicts = findAddressConflicts(devices);
    QList<QStringList> rows;
    for (const auto &dp : devices) {
        const UdpDevice &d = *dp;
        rows.append({d.serialNumber, d.deviceType, d.version, d.identifyFrom.toString(),
                     d.networkAddress ? d.networkAddress->ipAddress.toString() : QStringLiteral("-"),
                     d.networkInterface ? d.networkInterface->name : QStringLiteral("-"),
                     flags(d, conflicts.contains(d.serialNumber))});
    }
    return table({QStringLiteral("SERIAL"), QStringLiteral("TYPE"), QStringLiteral("VERSION"),
                  QStringLiteral("REPLY FROM"), QStringLiteral("IP ADDRESS"),
                  QStringLiteral("INTERFACE"), QStringLiteral("FLAGS")},
                 rows);
}
