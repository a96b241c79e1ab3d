#pragma once

#include <QDir>
#include <QString>
#include <QVariant>

// settings.ini in the key store's folder: what the user chose to keep
// (default keys, search addresses, the list's order, the watch), for both
// tools.
inline QString settingsFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("settings.ini"));
}

// One entry of it ("group/name"); invalid when the file or the entry is
// missing.
QVariant readSetting(const QString &folder, const QString &key);
// An invalid value removes the entry. False when the file could not be
// written.
bool writeSetting(const QString &folder, const QString &key, const QVariant &value);
