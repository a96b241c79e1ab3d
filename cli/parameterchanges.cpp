#include "parameterchanges.h"

#include "clioutput.h"
#include "datatype.h"
#include "onoff.h"

namespace {
QString encryptedHint(int id)
{
    return QStringLiteral("give its value with --secret %1 (asked on the terminal) or "
                          "--secret-file %1=FILE (the file's first line)")
        .arg(id);
}

std::optional<QString> checkText(const DeviceConfigurationParameter &p, const QString &value,
                                 const QString &where)
{
    if (!fitsMaxLength(p, value))
        return QStringLiteral("%1: %2 takes at most %3 bytes of UTF-8 text")
            .arg(where, p.name)
            .arg(p.maxLength);
    return std::nullopt;
}
} // namespace

QList<std::pair<int, QString>> readSecretFiles(const std::vector<std::string> &secretFiles,
                                               QStringList &errors)
{
    QList<std::pair<int, QString>> secrets;
    for (const std::string &raw : secretFiles) {
        const QString entry = QString::fromStdString(raw);
        const qsizetype eq = entry.indexOf(u'=');
        bool ok = false;
        const int id = eq > 0 ? entry.left(eq).toInt(&ok) : 0;
        if (!ok) {
            errors << QStringLiteral("--secret-file %1: expected ID=FILE").arg(entry);
            continue;
        }
        const QString path = entry.mid(eq + 1);
        const auto line = firstLine(path);
        if (!line) {
            errors << QStringLiteral("--secret-file %1: cannot read %2").arg(id).arg(path);
            continue;
        }
        secrets.append({id, *line});
    }
    return secrets;
}

QList<ParameterValue> checkParameterChanges(const ParameterRequest &request,
                                            const QList<std::pair<int, QString>> &secrets,
                                            const UdpDevice &device, QStringList &errors)
{
    QList<ParameterValue> values;
    for (const std::string &raw : request.sets) {
        const QString set = QString::fromStdString(raw);
        const qsizetype eq = set.indexOf(u'=');
        bool ok = false;
        const int id = eq > 0 ? set.left(eq).toInt(&ok) : 0;
        if (!ok) {
            // Not repeated: it may well be a password typed in the wrong place.
            errors << QStringLiteral("--set: expected ID=VALUE");
            continue;
        }
        const DeviceConfigurationParameter *p = device.parameters.find(id);
        if (!p) {
            errors << QStringLiteral("--set %1: the device has no parameter %1").arg(id);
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
            values.append({id, quint32(n), false});
            break;
        }
        case DataType::Bool:
            if (const auto v = onOffValue(value)) {
                values.append({id, *v, false});
            } else {
                errors << QStringLiteral("--set %1: %2 takes on or off").arg(set, p->name);
            }
            break;
        case DataType::string:
            if (const auto error = checkText(*p, value, QStringLiteral("--set %1").arg(id)))
                errors << *error;
            else
                values.append({id, value, false});
            break;
        case DataType::stringenc:
            errors << QStringLiteral("--set %1: %2 is an encrypted parameter, whose value never "
                                     "goes on the command line; %3")
                          .arg(id)
                          .arg(p->name, encryptedHint(id));
            break;
        }
    }
    const auto encrypted = [&](int id, const QString &option) -> const DeviceConfigurationParameter * {
        const DeviceConfigurationParameter *p = device.parameters.find(id);
        if (!p || p->dataType != DataType::stringenc) {
            errors << QStringLiteral("%1 %2: not an encrypted text parameter").arg(option).arg(id);
            return nullptr;
        }
        return p;
    };
    for (const auto &[id, value] : secrets) {
        const auto *p = encrypted(id, QStringLiteral("--secret"));
        if (!p)
            continue;
        if (const auto error = checkText(*p, value, QStringLiteral("--secret %1").arg(id)))
            errors << *error;
        else
            values.append({id, value, false});
    }
    for (int id : request.sendEmpty) {
        if (encrypted(id, QStringLiteral("--send-empty")))
            values.append({id, QString(), true});
    }
    return values;
}

void applyParameterValues(const QList<ParameterValue> &values, UdpDevice &device)
{
    for (const ParameterValue &v : values) {
        DeviceConfigurationParameter *p = device.parameters.find(v.id);
        if (!p)
            continue;
        p->data = v.data;
        p->sendEmpty = v.sendEmpty;
    }
}
