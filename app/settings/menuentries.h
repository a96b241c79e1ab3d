#pragma once

#include "udpdevice.h"

// Which entries a device's settings page offers. Decided by the device type
// and protocol version alone, so it is worked out again at every drawing.
struct MenuEntries
{
    bool specificSettings = false;
    bool networkSettings = false;
    bool securityKey = false;
    bool restart = false;
    bool factoryReset = false;
    bool firmwareUpload = false;

    bool any() const
    {
        return specificSettings || networkSettings || securityKey || restart || factoryReset ||
               firmwareUpload;
    }

    friend bool operator==(const MenuEntries &, const MenuEntries &) = default;
};

// The device families are told apart by prefixes (and two by suffixes) of
// the type, case-sensitive; no rule names a whole type.
MenuEntries menuEntriesFor(const UdpDevice &device);
