/*
 * Reads and writes single INI entries through a QSettings object built anew for each call.
 */
#include "settingsfile.h"

#include <QSettings>

QVariant readSetting(const QString &folder, const QString &key)
{
    const QSettings settings(settingsFilePath(folder), QSettings::IniFormat);
    return settings.value(key);
}

bool writeSetting(const QString &folder, const QString &key, const QVariant &value)
{
    QDir().mkpath(folder);
    QSettings settings(settingsFilePath(folder), QSettings::IniFormat);
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    // Writes now; otherwise the destructor would, after the status had already been read.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
