/*
 * Exports the device list as JSON or CSV. deviceListTarget settles path and format from what the
 * user chose, and writeDeviceList builds the whole content in memory before it opens the file.
 * Both forms carry the same fields per device and take the address conflicts from
 * findAddressConflicts, looked up by serial number. CSV cells pass through csvCell, which guards
 * against formulas and quotes where needed.
 */
#include "devicelistformats.h"

#include "addressconflicts.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

namespace {
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// What makes a spreadsheet take a cell for a formula when it starts the cell.
bool startsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}
} // namespace

// Describes one device on its own. The conflict fields depend on the other devices, so devicesJson
// adds them.
QJsonObject deviceJson(const UdpDevice &d)
{
    QJsonArray services;
    for (const auto &s : d.services)
        services.append(QJsonObject{{QStringLiteral("protocol"), s.protocol},
                                    {QStringLiteral("port"), s.port}});
    // A device without a network address keeps the key with null, so readers find the same keys in
    // every object.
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
    // Computed once for the whole list; a device without a conflict yields an empty list from
    // value().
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

// Works in two steps: an apostrophe goes before whatever would start a formula, then the cell is
// quoted if it holds a separator, quote or line break. "=1+1" becomes '=1+1, and a;=b becomes
// "a;'=b". A plain "-5" gets the apostrophe too.
QString csvCell(const QString &text)
{
    QString cell;
    cell.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A spreadsheet that separates by ';' (the German default) splits
        // the line at every ';', quoted or not, and honours a quote only at
        // the start of a piece: each piece after a ';' starts a cell there,
        // and a quote at its start could end the quoting before a formula.
        const bool startsCell = i == 0 || text[i - 1] == u';';
        // A quote at the very start needs no apostrophe, as the quoting below doubles and encloses
        // it.
        if (startsCell && (startsFormula(text[i]) || (i > 0 && text[i] == u'"')))
            cell += u'\'';
        cell += text[i];
    }
    // Tested on the finished cell. A semicolon counts although the columns are separated by
    // commas, for programs that split at it.
    if (!cell.contains(u',') && !cell.contains(u';') && !cell.contains(u'"')
        && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    // Must come before the enclosing quotes are added, or those would be doubled as well.
    cell.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cell + u'"';
}

QString devicesCsv(const DeviceList &devices)
{
    // These 18 names must stay in the order in which the row is filled below: ten cells at once,
    // five for the network address, three at the end.
    QStringList lines{QStringLiteral(
        "serialNumber,deviceType,version,identifyFrom,networkInterface,reachableByBroadcast,"
        "reachableByMulticast,sameSubnet,protocolVersion,services,ipAddress,subnetMask,"
        "defaultGateway,preferredDNS,alternativeDNS,keyStored,ipConflict,ipConflictWith")};
    const auto conflicts = findAddressConflicts(devices);
    for (const auto &dp : devices) {
        const UdpDevice &d = *dp;
        QStringList services;
        // Several services share one cell, as protocol:port pairs separated by spaces.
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
            // Five empty cells keep the later columns under their names.
            row << QString() << QString() << QString() << QString() << QString();
        }
        const QStringList others = conflicts.value(d.serialNumber);
        row << boolText(d.keyStored) << boolText(!others.isEmpty()) << others.join(u' ');
        // Done once the row is complete and before it is joined, so each cell is covered and the
        // separating commas stay as they are.
        for (QString &field : row)
            field = csvCell(field);
        lines << row.join(u',');
    }
    return lines.join(u'\n') + u'\n';
}

// An extension other than the two known ones stays in the path while the filter picks the format:
// "site.v2" with the JSON filter is written as JSON under that name.
DeviceListTarget deviceListTarget(const QString &chosenPath, const QString &chosenFilter)
{
    DeviceListTarget target;
    target.path = chosenPath;
    const QString suffix = QFileInfo(chosenPath).suffix();
    // A name ending in one of the two forms' extensions gets that form, so
    // that "list.json" never holds CSV; otherwise the filter decides, by its
    // pattern and not its words, which are translated.
    if (suffix.compare(u"json", Qt::CaseInsensitive) == 0)
        target.format = DeviceListFormat::json;
    else if (suffix.compare(u"csv", Qt::CaseInsensitive) == 0)
        target.format = DeviceListFormat::csv;
    else
        target.format = chosenFilter.contains(QStringLiteral("*.json")) ? DeviceListFormat::json
                                                                        : DeviceListFormat::csv;
    // Covers "list" and "list." alike: both become "list.csv" or "list.json", without a doubled
    // dot.
    if (suffix.isEmpty()) {
        if (!target.path.endsWith(u'.'))
            target.path += u'.';
        target.path += target.format == DeviceListFormat::json ? QStringLiteral("json")
                                                               : QStringLiteral("csv");
    }
    return target;
}

std::optional<WriteFailure> writeDeviceList(const DeviceListTarget &target,
                                            const DeviceList &devices)
{
    const QByteArray bytes = target.format == DeviceListFormat::json
                                 ? QJsonDocument(devicesJson(devices)).toJson(QJsonDocument::Indented)
                                 : devicesCsv(devices).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failure before
    // that leaves an existing list as it was.
    QSaveFile file(target.path);
    // Reads the file's error at the moment it is called, so it has to run directly after the step
    // that failed.
    const auto failed = [&] {
        return explainWriteFailure(target.path, file.error(), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which sets an error of its own and would hide the real
        // cause.
        const WriteFailure failure = failed();
        file.cancelWriting();
        return failure;
    }
    // Data still buffered is written here, so a full disk may show only now, after write has
    // accepted every byte.
    if (!file.commit())
        return failed();
    return std::nullopt;
}
