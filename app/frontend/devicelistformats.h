#pragma once

#include "udpdevice.h"
#include "writefailure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The machine-readable forms of the device list, the same from the command
// line (scan --json / --csv) and from the window's export.

// One device: members named as the record's fields.
QJsonObject deviceJson(const UdpDevice &device);
// Every device, each with its address conflicts.
QJsonArray devicesJson(const DeviceList &devices);

// A CSV cell: quoted where needed (a ',' or ';', a quote, a line break),
// and a leading = + - @ (or tab, carriage return) guarded with a single
// quote, also after each ';' inside the cell, so a spreadsheet never runs a
// device's text as a formula, whichever of the two it separates by.
QString csvCell(const QString &text);
// The same columns as deviceJson flat, with a header row, and the address
// conflicts of devicesJson: ipConflict, and ipConflictWith with the other
// serial numbers separated by spaces.
QString devicesCsv(const DeviceList &devices);

enum class DeviceListFormat
{
    csv,
    json
};

// Where an export goes and in which form: a name ending in .csv or .json
// has that format, any other the one of the file dialog's chosen filter,
// and a name without an extension gets that format's.
struct DeviceListTarget
{
    QString path;
    DeviceListFormat format = DeviceListFormat::csv;
};
DeviceListTarget deviceListTarget(const QString &chosenPath, const QString &chosenFilter);

// Writes the list whole or not at all: a file that was there stays as it
// was when the write fails. Why, when it fails.
std::optional<WriteFailure> writeDeviceList(const DeviceListTarget &target,
                                            const DeviceList &devices);
