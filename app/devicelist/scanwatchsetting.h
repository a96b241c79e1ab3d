#pragma once

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// Whether the window scans every half minute: [scan] watch= in settings.ini
// (the key store's folder). Off when the file or the entry is missing.
bool readScanWatch(const QString &folder);
// False when settings.ini could not be written.
bool writeScanWatch(const QString &folder, bool on);

// Longer retentions than a year are forever in effect; the bound on absent
// devices holds whatever the retention.
inline constexpr std::chrono::seconds kMaxForgetAfter = std::chrono::days(365);

// A retention as settings.ini and --forget-after write it: whole seconds,
// or a whole number with a unit (90s, 30m, 24h, 7d); above zero and at most
// kMaxForgetAfter. Nothing for anything else.
std::optional<std::chrono::seconds> parseForgetAfter(QStringView text);

// How long a watch keeps a device that stopped answering: [scan]
// forget-after= in settings.ini. The default when the entry is missing, or
// is not a retention (said in a diagnostic line).
std::chrono::seconds readForgetAfter(const QString &folder);
