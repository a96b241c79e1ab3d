#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The two per-type default keys. They are configuration, never part of the
// program: defaultKeys/a and defaultKeys/b in settings.ini, 32 hexadecimal
// digits each. A key that is missing or malformed does not exist.
struct DefaultKeys
{
    std::optional<QByteArray> a;
    std::optional<QByteArray> b;

    friend bool operator==(const DefaultKeys &, const DefaultKeys &) = default;
};

// Reads settings.ini in folder (the key store's folder).
DefaultKeys loadDefaultKeys(const QString &folder);

// The default key for a device type, tried row by row with a case-sensitive
// prefix test: "Orvu-Hub2" or "Orvu-Hub3" take key A, "Orvu-Tile" or
// "Orvu-Bridge" key B. A row whose key does not exist does not apply.
std::optional<QByteArray> defaultKeyFor(QStringView deviceType, const DefaultKeys &keys);

// The setting ("a" or "b") whose key a device type's family ships with,
// by the same rows; nothing for a type of no such family.
std::optional<QString> defaultKeySettingFor(QStringView deviceType);
