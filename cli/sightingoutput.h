#pragma once

#include "devicesightings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// What `scan --watch` prints for one difference between two scans, found by
// the scan that completed at `when`.

// "2024-05-01T12:00:03+02:00": the local time with its offset from UTC, to
// the second, so lines from hosts in other zones still sort and compare.
QString watchTime(const QDateTime &when);

// The device's members as `scan --json` has them, with `event` and `time`
// beside them and, for `changed`, `previous`: the earlier values of what
// changed; for `forgotten`, `lastSeen`: when it last answered.
QJsonObject sightingJson(const Sighting &sighting, const QDateTime &when);

// "TIME changed SERIAL TYPE VERSION ADDRESS version 1.0 -> 1.1" without the
// line break; device texts escaped as in the table.
QString sightingLine(const Sighting &sighting, const QDateTime &when);
