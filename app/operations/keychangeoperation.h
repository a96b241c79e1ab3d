#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

// Gives the device the text key made from newKeyText: initKeyExchange, then
// keyExchange with the 16 new key bytes. When the first step had to be
// encrypted, the second goes out only as an envelope under that step's
// challenge, never in plain. On success the new key replaces the device's
// key and, when the store held the old one, the stored entry. True when both
// steps were answered `success`.
QCoro::Task<bool> changeKey(std::shared_ptr<UdpClient> client, DevicePtr device,
                            QString newKeyText);
