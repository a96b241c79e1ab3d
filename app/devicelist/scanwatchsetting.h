#pragma once

#include <QString>

// Whether the window scans every half minute: [scan] watch= in settings.ini
// (the key store's folder). Off when the file or the entry is missing.
bool readScanWatch(const QString &folder);
// False when settings.ini could not be written.
bool writeScanWatch(const QString &folder, bool on);
