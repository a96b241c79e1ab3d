#pragma once

#include "udpdevice.h"
#include "returncode.h"
#include "udpclient.h"
#include "udprequest.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <memory>

// The one-request operations: true when the device answered with
// `expected`. A request that cannot be bound counts as a failure, so the
// caller always gets an answer. The device's lent key is dropped afterwards
// whatever happened, and nothing is retried.
QCoro::Task<bool> sendExpecting(std::shared_ptr<UdpClient> client, DevicePtr device,
                                UdpRequest request, ReturnCode expected,
                                QByteArray alternativePayload = {});

// For an operation that ends before anything was sent: writes why and drops
// the lent key, as a failed exchange would.
void failBeforeSending(UdpDevice &device, const std::exception &why);
