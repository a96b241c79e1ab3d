#pragma once

#include "defaultkeys.h"
#include "udpdevice.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class KeyStore;

// Asks the user for a device's key: the desktop's dialog, or the command-line
// tool's key file or terminal prompt. True: go on (OK); false: cancelled.
using KeyPrompt = std::function<QCoro::Task<bool>(std::shared_ptr<UdpDevice>)>;

// The gate every protected operation passes before it starts. True: the
// operation may start (a usable key is installed or none is needed); false:
// it must not. Installs a default key where one applies, and asks only when
// encryption is on and no verified key is known.
QCoro::Task<bool> ensureSecurityKey(std::shared_ptr<UdpDevice> device, DefaultKeys defaultKeys,
                                    KeyPrompt prompt);

// forgetUnsavedKey(UdpDevice &) lives with the device record (udpdevice.h).

// "Reset stored keys": every entry leaves the store, and every listed device
// loses its key (keyStored stays as it is).
void forgetKeys(const DeviceList &devices);
void resetStoredKeys(KeyStore &store, const DeviceList &devices);
