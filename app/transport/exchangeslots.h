#pragma once

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>

class RequestChannel;

// Runs at most a fixed number of jobs at once; the others wait their turn
// in the order they came. A job is a coroutine that ends by its own
// timeout, so a waiting job waits at most for the ones ahead of it. Each
// slot hands its jobs one request channel, so a slot's exchanges share one
// socket instead of opening one each.
class ExchangeSlots : public std::enable_shared_from_this<ExchangeSlots>
{
public:
    using Job = std::function<QCoro::Task<>(std::shared_ptr<RequestChannel>)>;

    // Made shared only: the running jobs keep the queue alive.
    static std::shared_ptr<ExchangeSlots> create(int slots);

    void run(Job job);

    int running() const { return m_running; }
    qsizetype waiting() const { return static_cast<qsizetype>(m_queue.size()); }

private:
    explicit ExchangeSlots(int slots) : m_slots(slots) {}

    static QCoro::Task<> serve(std::shared_ptr<ExchangeSlots> self);

    const int m_slots;
    int m_running = 0;
    std::deque<Job> m_queue;
};
