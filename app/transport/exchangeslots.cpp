/*
 * Queues jobs by group and runs them on a bounded number of slots. run files a job under its group
 * and starts a slot if one is free; each slot is a serve coroutine that pulls further jobs through
 * takeNext until none may start. m_turns and m_waiting mirror the groups' job lists, so all three
 * must change together.
 */
#include "exchangeslots.h"

#include "diagnostics.h"
#include "protocolerror.h"
#include "requestexchange.h"
#include "socketerror.h"

#include <exception>

std::shared_ptr<ExchangeSlots> ExchangeSlots::create(int slots)
{
    return create(Limits{slots, 0, -1, -1});
}

std::shared_ptr<ExchangeSlots> ExchangeSlots::create(Limits limits)
{
    limits.slots = qMax(1, limits.slots);
    // With 4 slots, a perGroup of 0 or 9 becomes 4.
    if (limits.perGroup <= 0 || limits.perGroup > limits.slots)
        limits.perGroup = limits.slots;
    return std::shared_ptr<ExchangeSlots>(new ExchangeSlots(limits));
}

ExchangeSlots::ExchangeSlots(Limits limits) : m_limits(limits) {}

bool ExchangeSlots::run(Job job, quint32 group)
{
    if (m_limits.maxWaiting >= 0 && m_waiting >= m_limits.maxWaiting)
        return false;
    Group &g = m_groups[group];
    if (m_limits.maxWaitingPerGroup >= 0 && g.jobs.size() >= m_limits.maxWaitingPerGroup) {
        // With nothing waiting or running, the entry was made by the lookup above or is idle, so a
        // refusal leaves none behind.
        if (g.jobs.isEmpty() && g.running == 0)
            m_groups.remove(group);
        return false;
    }
    if (g.jobs.isEmpty())
        m_turns.push_back(group);
    g.jobs.append(std::move(job));
    ++m_waiting;
    if (m_running < m_limits.slots) {
        // Counted before serve is called, because that runs at once up to its first suspension and
        // its job may call run itself. g is not used afterwards, as serve can change m_groups.
        ++m_running;
        serve(shared_from_this());
    }
    return true;
}

bool ExchangeSlots::takeNext(Job &job, quint32 &group)
{
    // Each group with waiting jobs is looked at once at most.
    for (qsizetype looked = 0, turns = qsizetype(m_turns.size()); looked < turns; ++looked) {
        const quint32 candidate = m_turns.front();
        m_turns.pop_front();
        Group &g = m_groups[candidate];
        if (m_limits.groupTime.count() > 0) {
            const auto end = m_groupEnds.constFind(candidate);
            if (end == m_groupEnds.cend()) {
                m_groupEnds.insert(candidate, QDeadlineTimer(m_limits.groupTime));
            } else if (end->hasExpired()) {
                m_droppedLate += g.jobs.size();
                m_waiting -= g.jobs.size();
                g.jobs.clear();
                if (g.running == 0)
                    m_groups.remove(candidate);
                continue;
            }
        }
        if (g.running >= m_limits.perGroup) {
            m_turns.push_back(candidate);
            continue;
        }
        job = g.jobs.takeFirst();
        ++g.running;
        --m_waiting;
        // Back of the line: with A1, A2 and B1 waiting, a single slot runs A1, B1, A2.
        if (!g.jobs.isEmpty())
            m_turns.push_back(candidate);
        group = candidate;
        return true;
    }
    return false;
}

// One slot: takes jobs until none it may run is left. A group held back by
// its limit is taken up again by the slot that finishes its running job.
QCoro::Task<> ExchangeSlots::serve(std::shared_ptr<ExchangeSlots> self)
{
    const auto channel = std::make_shared<RequestChannel>();
    Job job;
    quint32 group = 0;
    while (self->takeNext(job, group)) {
        // One failed job must not take its slot, and the jobs queued behind
        // it, down with it.
        try {
            co_await job(channel);
        } catch (const ProtocolError &e) {
            diagnostic(QString::fromUtf8(e.what()));
        } catch (const SocketError &e) {
            diagnostic(QString::fromUtf8(e.what()));
        }
        job = {};
        // Looked up afresh, since m_groups may have changed during the await; the running count
        // has kept this entry in it.
        Group &g = self->m_groups[group];
        if (--g.running == 0 && g.jobs.isEmpty())
            self->m_groups.remove(group);
    }
    // No suspension lies between the last takeNext and this, so a job queued later finds the slot
    // free.
    --self->m_running;
}
