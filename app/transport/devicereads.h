#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <qcoro/qcorotask.h>

#include <memory>

// The two per-device reads behind the settings pages.

// How a read went. A device that protects its reads demands the key first:
// the caller can ask for one and read again.
enum class DeviceRead
{
    read,       // everything asked for arrived
    keyNeeded,  // the device demanded encryption, and no key was known
    keyRefused, // the device ignored the key it was given; the key is forgotten
    failed      // no answer, or none that could be read
};

// Network configuration (two attempts), then the parameter structure.
QCoro::Task<DeviceRead> loadConfiguration(std::shared_ptr<UdpClient> client, DevicePtr device);

// The two halves of loadConfiguration, for a caller that acts on the
// configuration before the structure's answer: a form may already be
// editing the record by then.
QCoro::Task<DeviceRead> loadNetworkConfiguration(std::shared_ptr<UdpClient> client,
                                                 DevicePtr device);
QCoro::Task<DeviceRead> loadParameterStructure(std::shared_ptr<UdpClient> client,
                                               DevicePtr device);

// Current parameter values; afterwards the key is forgotten unless stored.
QCoro::Task<DeviceRead> loadSpecificValues(std::shared_ptr<UdpClient> client, DevicePtr device);
