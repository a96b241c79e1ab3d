#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <qcoro/qcorotask.h>

#include <memory>

// Both succeed only when the device answers `reboot`, its word for "about to
// restart"; `success` or `error` means it did not.
QCoro::Task<bool> restartDevice(std::shared_ptr<UdpClient> client, DevicePtr device);
QCoro::Task<bool> resetToFactory(std::shared_ptr<UdpClient> client, DevicePtr device);
