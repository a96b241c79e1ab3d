#pragma once

#include "udpdevice.h"

#include <optional>

// States compare devices the way device records compare (identity and key),
// so a state naming the same device again is not news.
inline bool sameDevice(const DevicePtr &a, const DevicePtr &b)
{
    return a == b || (a && b && *a == *b);
}

// The state of the controllers that run one operation at a time: nothing
// before their first event, then the device concerned and how its operation
// stands.
template <typename Status> struct OperationResultState
{
    DevicePtr device;
    std::optional<Status> status; // none: the first state

    bool isInitial() const { return !status; }

    friend bool operator==(const OperationResultState &a, const OperationResultState &b)
    {
        return a.status == b.status && sameDevice(a.device, b.device);
    }
};
