#pragma once

#include "udpdevice.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

// Awaits one repository operation and hands its success flag to the
// controller that started it. The controller may be gone by then (the
// window closed mid-operation); the outcome is dropped instead of reaching
// a destroyed object.
template <typename Controller>
QCoro::Task<> runOperation(QPointer<Controller> controller, QCoro::Task<bool> operation,
                           DevicePtr device, void (Controller::*succeeded)(const DevicePtr &),
                           void (Controller::*failed)(const DevicePtr &))
{
    const bool ok = co_await std::move(operation);
    if (!controller)
        co_return;
    (controller.data()->*(ok ? succeeded : failed))(device);
}

// The same for an operation whose result says more than success or failure.
template <typename Controller, typename Result>
QCoro::Task<> runOperation(QPointer<Controller> controller, QCoro::Task<Result> operation,
                           DevicePtr device, void (Controller::*finished)(const DevicePtr &, Result))
{
    const Result result = co_await std::move(operation);
    if (!controller)
        co_return;
    (controller.data()->*finished)(device, result);
}
