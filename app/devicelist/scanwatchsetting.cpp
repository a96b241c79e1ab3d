#include "scanwatchsetting.h"

#include "settingsfile.h"

using namespace Qt::StringLiterals;

namespace {
const QString kWatchKey = u"scan/watch"_s;
} // namespace

bool readScanWatch(const QString &folder)
{
    return readSetting(folder, kWatchKey).toBool();
}

bool writeScanWatch(const QString &folder, bool on)
{
    return writeSetting(folder, kWatchKey, on);
}
