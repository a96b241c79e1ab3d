#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <qcoro/qcorotask.h>

#include <memory>

// Writes the device's network configuration record with one setConfig
// request; true when the device answered `success`. setConfig travels like a
// discovery message, so a device with an unusable address can still be
// reconfigured. A device without a configuration record fails unsent.
QCoro::Task<bool> saveConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device);
