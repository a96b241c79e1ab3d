#pragma once

#include "udpdevice.h"

#include <QList>
#include <QNetworkInterface>

// Interfaces a scan searches, in the platform's order: running, not
// loopback, with at least one IPv4 address that is not link-local.
QList<NetworkInterfaceInfo> usableInterfaces();

// Name and every usable address, for the diagnostic line of a search.
QString interfaceDescription(const NetworkInterfaceInfo &interface);

// Each network-address read of a large scan holds a socket; the default soft
// limit of 1024 descriptors would cut a scan of thousands of devices short.
void raiseOpenFileLimit();
