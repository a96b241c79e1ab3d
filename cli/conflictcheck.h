#pragma once

#include "udpdevice.h"

#include <QStringList>

class CliTexts;

// The listed devices that already use the address planned for `device`;
// printed as a refusal, unless `force` lets the change go through (then
// printed as a warning). True when the change may go on.
bool plannedAddressAccepted(const DeviceList &listed, const UdpDevice &device,
                            std::optional<Ipv4Address> planned, bool force, const CliTexts &texts);
