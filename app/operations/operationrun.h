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
