#include "changeaeskeycontroller.h"

#include <QPointer>

ChangeAesKeyController::ChangeAesKeyController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void ChangeAesKeyController::publish(ChangeAesKeyState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void ChangeAesKeyController::changeKey(const DevicePtr &device, const QString &newKeyText)
{
    publish({device, ChangeAesKeyStatus::updatePending});
    auto run = [](QPointer<ChangeAesKeyController> self, QCoro::Task<bool> change,
                  DevicePtr device) -> QCoro::Task<> {
        const bool changed = co_await std::move(change);
        if (!self)
            co_return;
        if (changed)
            self->keyChanged(device);
        else
            self->keyChangeFailed(device);
    };
    run(QPointer<ChangeAesKeyController>(this), m_repository.changeKey(device, newKeyText), device);
}

void ChangeAesKeyController::keyChanged(const DevicePtr &device)
{
    publish({device, ChangeAesKeyStatus::updateSuccessful});
}

void ChangeAesKeyController::keyChangeFailed(const DevicePtr &device)
{
    forgetKey(*device);
    publish({device, ChangeAesKeyStatus::updateFailed});
}
