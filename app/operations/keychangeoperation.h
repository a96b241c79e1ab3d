#pragma once

#include "udpdevice.h"
#include "udpclient.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

enum class KeyChangeResult
{
    failed,  // the device keeps its key
    changed, // the device took the new key; a stored entry now holds it
    // The device took the new key, but the key store could not take it in
    // place of the old one. The entry is removed (when that write works),
    // and the device's key no longer counts as stored: an old key left in
    // the store would be loaded as a proven one.
    changedNotStored,
};

// Gives the device the text key made from newKeyText: initKeyExchange, then
// keyExchange with the 16 new key bytes. When the first step had to be
// encrypted, the second goes out only as an envelope under that step's
// challenge, never in plain. On success the new key replaces the device's
// key and, when the store held the old one, the stored entry; the write is
// awaited, so that a failed one is told. Changed when both steps were
// answered `success`.
QCoro::Task<KeyChangeResult> changeKey(std::shared_ptr<UdpClient> client, DevicePtr device,
                                       QString newKeyText);
