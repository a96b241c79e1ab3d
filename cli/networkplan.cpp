/*
 * Turns named text values, from the command line or from a CSV plan, into NetworkChanges, and
 * compares or merges those with a device's configuration. Both sources go through setField, so a
 * value meets the same rules and only the place named in the message differs. Faults are added to
 * an error list instead of ending the work, so a returned result may be incomplete and counts only
 * if the list stayed empty. A field absent from the changes keeps the device's value:
 * applyNetworkChanges merges, changedFields lists the differences, and reachProblems judges the
 * merged result.
 */
#include "networkplan.h"

#include "clioutput.h"
#include "clitexts.h"
#include "messagecatalogue.h"
#include "networkrules.h"
#include "onoff.h"
#include "validators.h"

#include <QFile>
#include <QHash>

namespace {
// Where a value came from, as a message names it: "--ip 300.1.1.1" on the
// command line, "row 3, column ip (300.1.1.1)" in a plan. The value is
// repeated so the reader sees what was refused.
QString valuePlace(int row, const QString &field, const QString &value)
{
    // Row 0 stands for the command line. Plan lines are counted from 1, so the two cannot be
    // confused.
    if (row == 0)
        return QStringLiteral("--%1 %2").arg(field, displayText(value));
    // The two-text form of arg() fills both places in one pass, so a value that itself contains
    // "%1" is shown as it is.
    return QStringLiteral("row %1, column %2 (%3)").arg(row).arg(field, displayText(value));
}

// Sets the one member of `c` that `field` names, or adds one error and leaves that member as it
// was.
void setField(NetworkChanges &c, const QString &field, const QString &value,
              const MessageCatalogue &catalogue, int row, QStringList &errors)
{
    const auto refuse = [&](const QString &reason) {
        errors << valuePlace(row, field, value) + QStringLiteral(": ") + reason;
    };
    // `problem` is an extra rule for a well-formed address. Gateway and DNS servers pass nullptr,
    // so for them the form alone decides here; whether a gateway fits the subnet needs the
    // device's other values and is left to reachProblems.
    const auto address = [&](std::optional<Ipv4Address> &target,
                             std::optional<QString> (*problem)(Ipv4Address, const MessageCatalogue &)) {
        // Has to come first: the code below takes four parts by index without counting them and
        // cuts each number to eight bits.
        if (!isValidIpv4(value)) {
            refuse(catalogue.ipValidationErrorText());
            return;
        }
        // Leading zeros are fine for the form; the address parser wants
        // plain parts, so read the four numbers directly.
        const QStringList parts = value.split(u'.');
        const Ipv4Address parsed = Ipv4Address::fromOctets(
            quint8(parts[0].toUInt()), quint8(parts[1].toUInt()), quint8(parts[2].toUInt()),
            quint8(parts[3].toUInt()));
        if (const auto reason = problem ? problem(parsed, catalogue) : std::nullopt)
            refuse(*reason);
        else
            target = parsed;
    };
    const auto flag = [&](std::optional<bool> &target) {
        if (const auto v = onOffValue(value))
            target = *v;
        else
            refuse(CliTexts(catalogue).onOrOff());
    };
    if (field == u"ip")
        address(c.ipAddress, ipAddressProblem);
    else if (field == u"mask")
        address(c.subnetMask, subnetMaskProblem);
    else if (field == u"gateway")
        address(c.defaultGateway, nullptr);
    else if (field == u"dns1")
        address(c.preferredDNS, nullptr);
    else if (field == u"dns2")
        address(c.alternativeDNS, nullptr);
    else if (field == u"dhcp")
        flag(c.dhcp);
    else if (field == u"autoip")
        flag(c.autoIp);
    else if (field == u"encryption")
        flag(c.networkEncryption);
    else if (field == u"dns-name") {
        if (!isValidDnsName(value) || value.size() > kDnsNameMaxLength)
            refuse(catalogue.dnsNameValidationErrorText());
        else if (const auto reason = dnsNameProblem(value, catalogue))
            refuse(*reason);
        else
            c.dnsName = value;
    } else {
        errors << CliTexts(catalogue).planUnknownColumn(row, field);
    }
}

// Walks the line once, with `quoted` telling whether a separator is text or ends a cell. The last
// cell is added after the loop, so there is one cell more than there are separators outside
// quotes, and an empty line gives one empty cell. For example A1,"x, ""y""", gives three cells:
// A1, then x, "y", then an empty one.
QStringList splitCsvLine(const QString &line, QChar separator)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            // A doubled quote must be tested before a single one, or its first half would close
            // the cell. The bounds test covers a quote at the very end of the line.
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == separator) {
            // Trimming also affects quoted text, so spaces at the ends of a cell are lost even
            // inside quotes.
            fields << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    fields << current.trimmed();
    return fields;
}

// A header of field names has no commas of its own: a semicolon in it and no
// comma means a spreadsheet wrote the plan with semicolons.
QChar separatorOf(const QString &header)
{
    return header.contains(u';') && !header.contains(u',') ? u';' : u',';
}

QString onOffText(bool b)
{
    return b ? QStringLiteral("on") : QStringLiteral("off");
}
} // namespace

QString networkFieldName(NetworkField field)
{
    switch (field) {
    case NetworkField::ipAddress:
        return QStringLiteral("ip");
    case NetworkField::subnetMask:
        return QStringLiteral("mask");
    case NetworkField::defaultGateway:
        return QStringLiteral("gateway");
    case NetworkField::preferredDNS:
        return QStringLiteral("dns1");
    case NetworkField::alternativeDNS:
        return QStringLiteral("dns2");
    case NetworkField::dhcp:
        return QStringLiteral("dhcp");
    case NetworkField::autoIp:
        return QStringLiteral("autoip");
    case NetworkField::dnsName:
        break;
    }
    // Reached by `dnsName`, which leaves the switch with break, so the function returns a name on
    // every path.
    return QStringLiteral("dns-name");
}

NetworkChanges parseNetworkChanges(const std::map<std::string, std::string> &fields,
                                   const MessageCatalogue &catalogue, QStringList &errors)
{
    // The map is sorted by name, so errors come in that order and not as typed: a bad --mask given
    // before a bad --dhcp is listed after it.
    NetworkChanges changes;
    for (const auto &[field, value] : fields)
        setField(changes, QString::fromStdString(field), QString::fromStdString(value), catalogue,
                 0, errors);
    return changes;
}

void applyNetworkChanges(const NetworkChanges &c, NetworkConfiguration &configuration)
{
    // Absent and "off" are different things: with DHCP on at the device, an absent `dhcp` leaves
    // it on, while one holding false turns it off. The same holds for the other two switches.
    configuration.ipAddress = c.ipAddress.value_or(configuration.ipAddress);
    configuration.subnetMask = c.subnetMask.value_or(configuration.subnetMask);
    configuration.defaultGateway = c.defaultGateway.value_or(configuration.defaultGateway);
    configuration.preferredDNS = c.preferredDNS.value_or(configuration.preferredDNS);
    configuration.alternativeDNS = c.alternativeDNS.value_or(configuration.alternativeDNS);
    configuration.dhcp = c.dhcp.value_or(configuration.dhcp);
    configuration.autoIp = c.autoIp.value_or(configuration.autoIp);
    configuration.networkEncryption = c.networkEncryption.value_or(configuration.networkEncryption);
    configuration.dnsName = c.dnsName.value_or(configuration.dnsName);
}

ReachProblems reachProblems(const NetworkConfiguration &current, const NetworkChanges &changes,
                            bool force, const QString &prefix, const MessageCatalogue &catalogue)
{
    // Works on a copy, so `current` still shows the state before. Judging the merged result
    // catches a clash between a new value and one that stays, such as a new address that no longer
    // matches the old gateway.
    NetworkConfiguration planned = current;
    applyNetworkChanges(changes, planned);
    // Reads from `planned`, not from `changes`, because a problem may concern a field the user did
    // not give.
    const auto value = [&planned](NetworkField field) {
        switch (field) {
        case NetworkField::ipAddress:
            return planned.ipAddress.toString();
        case NetworkField::subnetMask:
            return planned.subnetMask.toString();
        case NetworkField::defaultGateway:
            return planned.defaultGateway.toString();
        case NetworkField::preferredDNS:
            return planned.preferredDNS.toString();
        case NetworkField::alternativeDNS:
            return planned.alternativeDNS.toString();
        case NetworkField::dhcp:
            return onOffText(planned.dhcp);
        case NetworkField::autoIp:
            return onOffText(planned.autoIp);
        case NetworkField::dnsName:
            break;
        }
        return displayText(planned.dnsName);
    };
    const CliTexts texts(catalogue);
    ReachProblems problems;
    for (const NetworkProblem &p : networkSettingsProblems(current, planned, catalogue)) {
        const QString line = QStringLiteral("%1%2 %3: %4")
                                 .arg(prefix, networkFieldName(p.field), value(p.field), p.reason);
        // `force` only moves problems marked overridable. The others are refused with or without
        // it, and their line carries no hint about forcing.
        if (p.overridable && force)
            problems.overridden << texts.savedAnyway(line);
        else if (p.overridable)
            problems.refused << texts.forceSavesAnyway(line);
        else
            problems.refused << line;
    }
    return problems;
}

QList<FieldChange> changedFields(const NetworkChanges &c, const NetworkConfiguration &now)
{
    QList<FieldChange> changes;
    const auto address = [&](const char *field, const std::optional<Ipv4Address> &planned,
                             const Ipv4Address &current) {
        if (planned && *planned != current)
            changes.append({QString::fromLatin1(field), current.toString(), planned->toString()});
    };
    const auto flag = [&](const char *field, const std::optional<bool> &planned, bool current) {
        // The optional itself only says whether the switch was given; the dereferenced value is
        // what has to be compared.
        if (planned && *planned != current)
            changes.append({QString::fromLatin1(field), onOffText(current), onOffText(*planned)});
    };
    address("ip", c.ipAddress, now.ipAddress);
    address("mask", c.subnetMask, now.subnetMask);
    address("gateway", c.defaultGateway, now.defaultGateway);
    address("dns1", c.preferredDNS, now.preferredDNS);
    address("dns2", c.alternativeDNS, now.alternativeDNS);
    flag("dhcp", c.dhcp, now.dhcp);
    flag("autoip", c.autoIp, now.autoIp);
    flag("encryption", c.networkEncryption, now.networkEncryption);
    if (c.dnsName && *c.dnsName != now.dnsName)
        changes.append({QStringLiteral("dns-name"), now.dnsName, *c.dnsName});
    return changes;
}

QList<PlanRow> readNetworkPlan(const QString &path, const MessageCatalogue &catalogue,
                               QStringList &errors)
{
    const CliTexts texts(catalogue);
    QList<PlanRow> plan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors << texts.planUnreadable(path, file.errorString());
        return plan;
    }
    // One byte more than a plan may hold tells a plan too large (or an
    // endless file) without reading on.
    const QByteArray bytes = file.read(kMaxPlanBytes + 1);
    // The limit is 4 * 1024 * 1024 = 4194304 bytes. A file of exactly that size passes; one byte
    // more makes the read return 4194305 bytes and is refused.
    if (bytes.size() > kMaxPlanBytes) {
        errors << texts.planTooLarge(path, kMaxPlanBytes);
        return plan;
    }
    // An empty result can mean an empty file or a failed read, and only the file's error state
    // tells them apart. An empty file goes on and is reported at the end as an empty plan.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
        errors << texts.planUnreadable(path, file.errorString());
        return plan;
    }
    QString text = QString::fromUtf8(bytes);
    // Spreadsheets like to start their exports with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines are cut before quotes are looked at, so a quoted cell cannot contain a line break.
    const QStringList lines = text.split(u'\n');
    QStringList header;
    QChar separator = u',';
    QHash<QString, int> serialRows;
    QHash<QString, int> addressRows;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const int lineNumber = int(n + 1);
        // The first line that is not blank is the header. splitCsvLine returns at least one cell,
        // so an empty `header` means that it has not been read yet.
        if (header.isEmpty()) {
            separator = separatorOf(line);
            header = splitCsvLine(line, separator);
            QHash<QString, int> seen;
            for (qsizetype i = 0; i < header.size(); ++i) {
                // Lower-cased in place, because the rows below look up their columns by these
                // names.
                QString &column = header[i];
                column = column.toLower();
                if (column != u"serial" && !kNetworkFields.contains(column))
                    errors << texts.planUnknownColumn(lineNumber, column);
                if (seen.contains(column))
                    errors << texts.planColumnTwice(lineNumber, column, seen.value(column), int(i + 1));
                // Replaces the earlier position, so a third use is reported against the second:
                // "ip" in columns 2, 4 and 5 gives the pairs 2 and 4, then 4 and 5.
                seen.insert(column, int(i + 1));
            }
            if (!header.contains(QStringLiteral("serial")))
                errors << texts.planNoSerialColumn(lineNumber);
            continue;
        }
        const QStringList cells = splitCsvLine(line, separator);
        PlanRow row;
        row.line = lineNumber;
        // Equal counts are what make the shared index below valid. A row that fails is left out
        // altogether, so its serial number and address take no part in the search for duplicates.
        if (cells.size() != header.size()) {
            errors << texts.planCellCount(lineNumber, cells.size(), header.size());
            continue;
        }
        // An empty cell means that the device keeps its value. Unknown columns are passed over,
        // since the header has already reported them once.
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i] == u"serial")
                row.serial = cells[i];
            else if (!cells[i].isEmpty() && kNetworkFields.contains(header[i]))
                setField(row.changes, header[i], cells[i], catalogue, lineNumber, errors);
        }
        if (row.serial.isEmpty()) {
            errors << texts.planSerialEmpty(lineNumber);
        } else if (serialRows.contains(row.serial)) {
            errors << texts.planSerialTwice(serialRows.value(row.serial), lineNumber, row.serial);
        } else {
            // Only the first row with a serial number is stored, so each later duplicate is
            // reported against that one.
            serialRows.insert(row.serial, lineNumber);
        }
        if (row.changes.ipAddress) {
            const QString ip = row.changes.ipAddress->toString();
            if (addressRows.contains(ip))
                errors << texts.planAddressTwice(addressRows.value(ip), lineNumber, ip);
            else
                addressRows.insert(ip, lineNumber);
        }
        // Rows with faulty values are added as well, so the plan must not be used unless `errors`
        // is empty.
        plan << row;
    }
    // True for a file with nothing but blank lines. A header without rows gives an empty plan and
    // no error.
    if (header.isEmpty())
        errors << texts.planEmpty(path);
    return plan;
}
