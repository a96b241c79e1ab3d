#pragma once

#include "udpdevice.h"

#include <QList>
#include <QNetworkInterface>

// Interfaces a scan searches, in the platform's order: running, not
// loopback, with at least one IPv4 address that is not link-local.
QList<NetworkInterfaceInfo> usableInterfaces();

// Name and every usable address, for the diagnostic line of a search.
QString interfaceDescription(const NetworkInterfaceInfo &interface);

// A scan holds a search socket per interface and kind and one socket per
// read slot, and every operation the user starts beside it opens its own:
// on a machine with many interfaces the default soft limit of 1024
// descriptors can run out, so the hard limit is taken.
void raiseOpenFileLimit();
