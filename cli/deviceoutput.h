#pragma once

#include "udpdevice.h"

#include <QString>

// The device list as a table for people; the machine-readable forms are
// devicesJson and devicesCsv, shared with the window's export.
QString devicesTable(const DeviceList &devices);
