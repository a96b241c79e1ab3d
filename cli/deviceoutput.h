#pragma once

#include "devicestream.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Machine-readable forms of a device: members named as the record's fields.
QJsonObject deviceJson(const UdpDevice &device);
QJsonArray devicesJson(const DeviceList &devices);

// The same columns flat, with a header row.
QString devicesCsv(const DeviceList &devices);

// A table for people.
QString devicesTable(const DeviceList &devices);
