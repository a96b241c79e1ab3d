#include "exchangeslots.h"

#include "diagnostics.h"
#include "requestexchange.h"

#include <exception>

std::shared_ptr<ExchangeSlots> ExchangeSlots::create(int slots)
{
    return std::shared_ptr<ExchangeSlots>(new ExchangeSlots(qMax(1, slots)));
}

void ExchangeSlots::run(Job job)
{
    m_queue.push_back(std::move(job));
    if (m_running >= m_slots)
        return;
    ++m_running;
    serve(shared_from_this());
}

// One slot: takes jobs from the queue until it is empty.
QCoro::Task<> ExchangeSlots::serve(std::shared_ptr<ExchangeSlots> self)
{
    const auto channel = std::make_shared<RequestChannel>();
    while (!self->m_queue.empty()) {
        const Job job = std::move(self->m_queue.front());
        self->m_queue.pop_front();
        try {
            co_await job(channel);
        } catch (const std::exception &e) {
            // One failed job must not take its slot, and the jobs queued
            // behind it, down with it.
            diagnostic(QString::fromUtf8(e.what()));
        }
    }
    --self->m_running;
}
