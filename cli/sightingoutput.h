#pragma once

#include "devicesightings.h"

#include <QJsonObject>
#include <QString>

// What `scan --watch` prints for one difference between two scans.

// The device's members as `scan --json` has them, with `event` beside them
// and, for `changed`, `previous`: the earlier values of what changed; for
// `forgotten`, `lastSeen`: when it last answered.
QJsonObject sightingJson(const Sighting &sighting);

// "changed  SERIAL  TYPE  VERSION  ADDRESS  version 1.0 -> 1.1" without the
// line break; device texts escaped as in the table.
QString sightingLine(const Sighting &sighting);
