/*
 * Keeps one on/off choice in an ini file in the given folder; a missing entry reads as off.
 */
#include "scanwatchsetting.h"

#include <QDir>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
const QString kSettingsFile = u"settings.ini"_s;
const QString kWatchKey = u"scan/watch"_s;
} // namespace

bool readScanWatch(const QString &folder)
{
    const QSettings settings(QDir(folder).filePath(kSettingsFile), QSettings::IniFormat);
    return settings.value(kWatchKey, false).toBool();
}

bool writeScanWatch(const QString &folder, bool on)
{
    QDir().mkpath(folder);
    QSettings settings(QDir(folder).filePath(kSettingsFile), QSettings::IniFormat);
    settings.setValue(kWatchKey, on);
    // QSettings writes lazily; without sync, status() could not tell of a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
