#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <qcoro/qcorotask.h>

#include <memory>

// The two per-device reads behind the settings pages.

// Network configuration (two attempts), then the parameter structure; true
// when the structure arrived.
QCoro::Task<bool> loadConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device);

// Current parameter values; afterwards the key is forgotten unless stored.
QCoro::Task<bool> loadSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device);
