#pragma once

#include "restoreplan.h"
#include "udpclient.h"
#include "udpdevice.h"

#include <qcoro/qcorotask.h>

#include <memory>

enum class RestoreOutcome
{
    restored, // everything the plan holds was written (or nothing had to be)
    failed,   // nothing was written
    // The parameters were written, the network settings were not.
    partlyRestored,
};

// Writes what the plan holds: the parameters first, with one
// setDeviceSpecificConfig of the changed values only (secrets inside the
// envelope alone, as every parameter write), then the network settings with
// one setConfig, as every network write; last because a new address may
// take the device away from where the parameters would go. A key lent to
// the restore (not stored) serves both writes and is dropped at the end.
// The device's record takes what was written.
QCoro::Task<RestoreOutcome> restoreConfiguration(std::shared_ptr<UdpClient> client,
                                                 DevicePtr device, RestorePlan plan);
