#pragma once

#include <QDir>
#include <QString>

// settings.ini in the key store's folder: what the user chose to keep
// (default keys, search addresses, the list's order), for both tools.
inline QString settingsFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("settings.ini"));
}
