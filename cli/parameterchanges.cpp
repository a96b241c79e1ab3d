/*
 * Turns "ID=VALUE" and "ID=FILE" texts into typed values and puts them into a device's parameters.
 * Secret files are read first, then all requested values are checked against the device's
 * parameter structure, and only applyParameterValues changes the device. A faulty entry is
 * reported and skipped while the rest are still checked, so a caller has to find `errors` empty
 * before it applies the result.
 */
#include "parameterchanges.h"

#include "clioutput.h"
#include "clitexts.h"
#include "datatype.h"
#include "onoff.h"

namespace {
std::optional<QString> checkText(const DeviceConfigurationParameter &p, const QString &value,
                                 const QString &where, const CliTexts &texts)
{
    if (!fitsMaxLength(p, value))
        return texts.textTooLong(where, p.name, p.maxLength);
    return std::nullopt;
}
} // namespace

QList<std::pair<int, QString>> readSecretFiles(const std::vector<std::string> &secretFiles,
                                               const CliTexts &texts, QStringList &errors)
{
    QList<std::pair<int, QString>> secrets;
    for (const std::string &raw : secretFiles) {
        const QString entry = QString::fromStdString(raw);
        const qsizetype eq = entry.indexOf(u'=');
        bool ok = false;
        // Needs at least one character before the "=", so "=wlan.txt" and "6" both leave `ok`
        // false. Only the first "=" divides: "6=a=b.txt" means id 6 and the file a=b.txt.
        const int id = eq > 0 ? entry.left(eq).toInt(&ok) : 0;
        if (!ok) {
            errors << texts.expectedIdFile(entry);
            continue;
        }
        const QString path = entry.mid(eq + 1);
        const LineRead read = readFirstLine(path);
        if (read.tooLong) {
            errors << texts.lineTooLong(path);
            continue;
        }
        if (!read.line) {
            errors << texts.secretFileUnreadable(id, path, read.systemError);
            continue;
        }
        secrets.append({id, *read.line});
    }
    return secrets;
}

QList<ParameterValue> checkParameterChanges(const ParameterRequest &request,
                                            const QList<std::pair<int, QString>> &secrets,
                                            const UdpDevice &device, const CliTexts &texts,
                                            QStringList &errors)
{
    QList<ParameterValue> values;
    for (const std::string &raw : request.sets) {
        const QString set = QString::fromStdString(raw);
        const qsizetype eq = set.indexOf(u'=');
        bool ok = false;
        const int id = eq > 0 ? set.left(eq).toInt(&ok) : 0;
        if (!ok) {
            // The message is given no part of the input: without an id, nothing tells whether it
            // holds an encrypted parameter's value.
            errors << texts.expectedIdValue();
            continue;
        }
        const DeviceConfigurationParameter *p = device.parameters.find(id);
        if (!p) {
            errors << texts.noSuchParameter(id);
            continue;
        }
        // May be empty, as in "5=": a text parameter can take that, a number or a switch refuses
        // it.
        const QString value = set.mid(eq + 1);
        switch (p->dataType) {
        case DataType::uInt8:
        case DataType::uInt16:
        case DataType::uInt32: {
            const quint64 max = *dataTypeMaximum(p->dataType);
            // The digit test comes first because toULongLong() would also accept a sign or
            // surrounding spaces. The conversion then clears `number` if the value overflows 64
            // bits, and the last test applies the type's own limit: with a maximum of 255, "007"
            // gives 7 and "256" is refused.
            bool number = !value.isEmpty();
            for (QChar c : value)
                number = number && c >= u'0' && c <= u'9';
            const quint64 n = number ? value.toULongLong(&number) : 0;
            if (!number || n > max) {
                errors << texts.numberRange(set, p->name, dataTypeName(p->dataType), max);
                continue;
            }
            values.append({id, quint32(n), false});
            break;
        }
        case DataType::Bool:
            if (const auto v = onOffValue(value)) {
                values.append({id, *v, false});
            } else {
                errors << texts.takesOnOrOff(set, p->name);
            }
            break;
        case DataType::string:
            if (const auto error = checkText(*p, value, QStringLiteral("--set %1").arg(id), texts))
                errors << *error;
            else
                values.append({id, value, false});
            break;
        case DataType::stringenc:
            errors << texts.encryptedOnCommandLine(id, p->name);
            break;
        }
    }
    // Gives the parameter only if it exists and is encrypted; both failures share one message, and
    // the caller just skips the id.
    const auto encrypted = [&](int id, const QString &option) -> const DeviceConfigurationParameter * {
        const DeviceConfigurationParameter *p = device.parameters.find(id);
        if (!p || p->dataType != DataType::stringenc) {
            errors << texts.notEncrypted(option, id);
            return nullptr;
        }
        return p;
    };
    for (const auto &[id, value] : secrets) {
        const auto *p = encrypted(id, QStringLiteral("--secret"));
        if (!p)
            continue;
        if (const auto error = checkText(*p, value, QStringLiteral("--secret %1").arg(id), texts))
            errors << *error;
        else
            values.append({id, value, false});
    }
    for (int id : request.sendEmpty) {
        // The flag, not the empty text, marks a value that is to be sent although empty.
        if (encrypted(id, QStringLiteral("--send-empty")))
            values.append({id, QString(), true});
    }
    return values;
}

void applyParameterValues(const QList<ParameterValue> &values, UdpDevice &device)
{
    // Values are applied in list order, so the last entry for an id wins. checkParameterChanges
    // lists --set first, then secrets, then --send-empty. Both members are written each time, so
    // no earlier flag is left behind.
    for (const ParameterValue &v : values) {
        DeviceConfigurationParameter *p = device.parameters.find(v.id);
        if (!p)
            continue;
        p->data = v.data;
        p->sendEmpty = v.sendEmpty;
    }
}
