#pragma once

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// Catches the first state a controller publishes that satisfies a test. It
// listens directly, so a state published while the caller is not awaiting
// (even synchronously, inside the event that caused it) is not lost.
class StateSignal : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void matched();
};

template <typename Controller, typename State> class StateWaiter
{
public:
    StateWaiter(Controller &controller, void (Controller::*signal)(const State &),
                std::function<bool(const State &)> test)
    {
        QObject::connect(&controller, signal, &m_signal, [this, test](const State &state) {
            if (!m_state && test(state)) {
                m_state = state;
                Q_EMIT m_signal.matched();
            }
        });
    }

    // The matching state, or nothing when none came within the limit.
    QCoro::Task<std::optional<State>> wait(std::chrono::milliseconds limit)
    {
        if (!m_state)
            co_await qCoro(&m_signal, &StateSignal::matched, limit);
        co_return m_state;
    }

private:
    StateSignal m_signal;
    std::optional<State> m_state;
};
