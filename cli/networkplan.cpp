#include "networkplan.h"

#include "messagecatalogue.h"
#include "validators.h"

#include <QFile>

namespace {
// The form's DNS name field takes no more than this.
constexpr qsizetype kMaxDnsNameLength = 15;

std::optional<bool> onOff(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"on" || t == u"true" || t == u"yes" || t == u"1")
        return true;
    if (t == u"off" || t == u"false" || t == u"no" || t == u"0")
        return false;
    return std::nullopt;
}

void setField(NetworkChanges &c, const QString &field, const QString &value,
              const MessageCatalogue &catalogue, const QString &where, QStringList &errors)
{
    const auto address = [&](std::optional<Ipv4Address> &target) {
        if (!isValidIpv4(value)) {
            errors << where + field + QStringLiteral(": ") + catalogue.ipValidationErrorText();
            return;
        }
        // Leading zeros are fine for the form; the address parser wants
        // plain parts, so read the four numbers directly.
        const QStringList parts = value.split(u'.');
        target = Ipv4Address::fromOctets(quint8(parts[0].toUInt()), quint8(parts[1].toUInt()),
                                         quint8(parts[2].toUInt()), quint8(parts[3].toUInt()));
    };
    const auto flag = [&](std::optional<bool> &target) {
        if (const auto v = onOff(value))
            target = *v;
        else
            errors << where + field + QStringLiteral(": on or off, not \"") + value + u'"';
    };
    if (field == u"ip")
        address(c.ipAddress);
    else if (field == u"mask")
        address(c.subnetMask);
    else if (field == u"gateway")
        address(c.defaultGateway);
    else if (field == u"dns1")
        address(c.preferredDNS);
    else if (field == u"dns2")
        address(c.alternativeDNS);
    else if (field == u"dhcp")
        flag(c.dhcp);
    else if (field == u"autoip")
        flag(c.autoIp);
    else if (field == u"encryption")
        flag(c.networkEncryption);
    else if (field == u"dns-name") {
        if (!isValidDnsName(value) || value.size() > kMaxDnsNameLength)
            errors << where + field + QStringLiteral(": ") + catalogue.dnsNameValidationErrorText();
        else
            c.dnsName = value;
    } else {
        errors << where + QStringLiteral("unknown field \"") + field + u'"';
    }
}

QStringList splitCsvLine(const QString &line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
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
        } else if (ch == u',') {
            fields << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    fields << current.trimmed();
    return fields;
}
} // namespace

NetworkChanges parseNetworkChanges(const std::map<std::string, std::string> &fields,
                                   const MessageCatalogue &catalogue, QStringList &errors)
{
    NetworkChanges changes;
    for (const auto &[field, value] : fields)
        setField(changes, QString::fromStdString(field), QString::fromStdString(value), catalogue,
                 QStringLiteral("--"), errors);
    return changes;
}

void applyNetworkChanges(const NetworkChanges &c, NetworkConfiguration &configuration)
{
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

QList<PlanRow> readNetworkPlan(const QString &path, const MessageCatalogue &catalogue,
                               QStringList &errors)
{
    QList<PlanRow> plan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors << QStringLiteral("cannot read the plan %1: %2").arg(path, file.errorString());
        return plan;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QStringList header;
    QSet<QString> serials;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const int lineNumber = int(n + 1);
        const QStringList cells = splitCsvLine(line);
        if (header.isEmpty()) {
            header = cells;
            if (!header.contains(QStringLiteral("serial")))
                errors << QStringLiteral("row 1: the header has no column \"serial\"");
            for (const QString &column : std::as_const(header)) {
                if (column != u"serial" && !kNetworkFields.contains(column))
                    errors << QStringLiteral("row 1, column \"%1\": not a known field").arg(column);
            }
            continue;
        }
        PlanRow row;
        row.line = lineNumber;
        const QString where = QStringLiteral("row %1, column ").arg(lineNumber);
        if (cells.size() != header.size()) {
            errors << QStringLiteral("row %1: %2 cells for %3 columns")
                          .arg(lineNumber)
                          .arg(cells.size())
                          .arg(header.size());
            continue;
        }
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i] == u"serial") {
                row.serial = cells[i];
            } else if (!cells[i].isEmpty() && kNetworkFields.contains(header[i])) {
                setField(row.changes, header[i], cells[i], catalogue, where, errors);
                row.description << header[i] + u'=' + cells[i];
            }
        }
        if (row.serial.isEmpty())
            errors << where + QStringLiteral("serial: empty");
        else if (serials.contains(row.serial))
            errors << where + QStringLiteral("serial: %1 appears twice").arg(row.serial);
        serials.insert(row.serial);
        plan << row;
    }
    if (header.isEmpty())
        errors << QStringLiteral("the plan %1 is empty").arg(path);
    return plan;
}

QString describePlan(const QList<PlanRow> &plan)
{
    QString out;
    for (const PlanRow &row : plan)
        out += QStringLiteral("row %1: %2: %3\n")
                   .arg(row.line)
                   .arg(row.serial,
                        row.description.isEmpty() ? QStringLiteral("no change")
                                                  : row.description.join(QStringLiteral(", ")));
    return out;
}

void applyParameterChanges(const std::vector<std::string> &sets, const std::vector<int> &sendEmpty,
                           UdpDevice &device, QStringList &errors)
{
    for (const std::string &raw : sets) {
        const QString set = QString::fromStdString(raw);
        const qsizetype eq = set.indexOf(u'=');
        bool ok = false;
        const int id = eq > 0 ? set.left(eq).toInt(&ok) : 0;
        if (!ok) {
            errors << QStringLiteral("--set %1: expected ID=VALUE").arg(set);
            continue;
        }
        DeviceConfigurationParameter *p = device.parameters.find(id);
        if (!p) {
            errors << QStringLiteral("--set %1: the device has no parameter %2").arg(set).arg(id);
            continue;
        }
        const QString value = set.mid(eq + 1);
        switch (p->dataType) {
        case DataType::uInt8:
        case DataType::uInt16:
        case DataType::uInt32: {
            const quint64 max = *dataTypeMaximum(p->dataType);
            bool number = !value.isEmpty();
            for (QChar c : value)
                number = number && c >= u'0' && c <= u'9';
            const quint64 n = number ? value.toULongLong(&number) : 0;
            if (!number || n > max) {
                errors << QStringLiteral("--set %1: %2 (%3) takes a whole number from 0 to %4")
                              .arg(set, p->name, dataTypeName(p->dataType))
                              .arg(max);
                continue;
            }
            p->data = quint32(n);
            break;
        }
        case DataType::Bool:
            if (const auto v = onOff(value)) {
                p->data = *v;
            } else {
                errors << QStringLiteral("--set %1: %2 takes on or off").arg(set, p->name);
                continue;
            }
            break;
        case DataType::string:
        case DataType::stringenc:
            if (p->maxLength >= 0 && value.size() > p->maxLength) {
                errors << QStringLiteral("--set %1: %2 takes at most %3 characters")
                              .arg(set, p->name)
                              .arg(p->maxLength);
                continue;
            }
            p->data = value;
            break;
        }
    }
    for (int id : sendEmpty) {
        DeviceConfigurationParameter *p = device.parameters.find(id);
        if (!p || p->dataType != DataType::stringenc) {
            errors << QStringLiteral("--send-empty %1: not an encrypted text parameter").arg(id);
            continue;
        }
        p->sendEmpty = true;
    }
}
