#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The two per-device reads behind the settings pages.

// Network configuration (two attempts), then the parameter structure; true
// when the structure arrived. `configurationRead` hears of the configuration
// the moment it has arrived (the record may hold an older one when it has
// not).
QCoro::Task<bool> loadConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device,
                                    std::function<void(const UdpDevice &)> configurationRead = {});

// Current parameter values; afterwards the key is forgotten unless stored.
QCoro::Task<bool> loadSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device);
