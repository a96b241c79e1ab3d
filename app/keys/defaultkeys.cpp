/*
 * Reads two optional keys from settings.ini and matches device types to them by prefix. Both
 * lookups walk kRows, but defaultKeyFor needs the loaded keys while defaultKeySettingFor looks at
 * the type alone. With no key b, "Orvu-Tile" gets no key from the first and still "b" from the
 * second.
 */
#include "defaultkeys.h"

#include "diagnostics.h"
#include "securitykey.h"
#include "settingsfile.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <array>

using namespace Qt::StringLiterals;

namespace {

enum class Which
{
    a,
    b
};

struct DefaultKeyRow
{
    std::array<QStringView, 2> prefixes;
    Which key;
};

// No prefix here begins another one, so at most one row matches a type and the row order does not
// affect the result.
constexpr std::array<DefaultKeyRow, 2> kRows = {{
    {{u"Orvu-Hub2", u"Orvu-Hub3"}, Which::a},
    {{u"Orvu-Tile", u"Orvu-Bridge"}, Which::b},
}};

std::optional<QByteArray> readDefaultKey(const QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    // QSettings reads an INI value with unquoted commas as a string list. Such a value becomes
    // empty text here and ends in the diagnostic below.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (text.size() == 32) {
        if (auto key = keyFromHex(text))
            return key;
    }
    // The value is a key, so the line names the setting, never its text.
    diagnostic(u"default key %1 in settings.ini is not 32 hexadecimal digits; ignored"_s.arg(name));
    return std::nullopt;
}

} // namespace

DefaultKeys loadDefaultKeys(const QString &folder)
{
    const QString path = settingsFilePath(folder);
    const QSettings settings(path, QSettings::IniFormat);
    DefaultKeys keys{readDefaultKey(settings, u"defaultKeys/a"_s),
                     readDefaultKey(settings, u"defaultKeys/b"_s)};
    // Devices that ship with a default key would otherwise just ask for a
    // key, with nothing to say where the default one was meant to come from.
    QStringList unset;
    // Tests for the entry, not for a usable key: a malformed one has already had its own line from
    // readDefaultKey. With both entries absent the message lists "a= and b=".
    if (!settings.contains(u"defaultKeys/a"_s))
        unset << u"a="_s;
    if (!settings.contains(u"defaultKeys/b"_s))
        unset << u"b="_s;
    if (!unset.isEmpty()) {
        diagnostic(u"default key not configured: set [defaultKeys] %1 in %2 "
                   "(32 hexadecimal digits)"_s.arg(unset.join(u" and "_s), path));
    }
    return keys;
}

std::optional<QByteArray> defaultKeyFor(QStringView deviceType, const DefaultKeys &keys)
{
    for (const DefaultKeyRow &row : kRows) {
        const auto &key = row.key == Which::a ? keys.a : keys.b;
        if (!key)
            continue;
        for (const QStringView prefix : row.prefixes) {
            if (deviceType.startsWith(prefix, Qt::CaseSensitive))
                return key;
        }
    }
    return std::nullopt;
}

std::optional<QString> defaultKeySettingFor(QStringView deviceType)
{
    for (const DefaultKeyRow &row : kRows) {
        for (const QStringView prefix : row.prefixes) {
            if (deviceType.startsWith(prefix, Qt::CaseSensitive))
                return row.key == Which::a ? u"a"_s : u"b"_s;
        }
    }
    return std::nullopt;
}
