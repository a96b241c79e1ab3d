#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class RequestChannel;

// Runs at most a fixed number of jobs at once; the others wait their turn.
// A job is a coroutine that ends by its own timeout, so a waiting job waits
// at most for the ones ahead of it. Each slot hands its jobs one request
// channel, so a slot's exchanges share one socket instead of opening one
// each.
//
// Jobs may name a group (a scan's reads: the address the device answered
// from). Groups take turns, and a group runs at most a few jobs at once, so
// one host that floods the queue under many names delays everyone else's
// jobs by no more than its share. Within a group jobs run in the order they
// came.
class ExchangeSlots : public std::enable_shared_from_this<ExchangeSlots>
{
public:
    using Job = std::function<QCoro::Task<>(std::shared_ptr<RequestChannel>)>;

    struct Limits
    {
        int slots = 1;
        int perGroup = 0;          // jobs of one group at once; 0: up to all slots
        qsizetype maxWaiting = -1; // jobs waiting at most; -1: no bound
        // Jobs of one group waiting at most; -1: no bound of its own. Keeps
        // one group from taking all of maxWaiting, so that others still get in.
        qsizetype maxWaitingPerGroup = -1;
        // A group's jobs start only this long from the start of its first
        // one; the rest are dropped. Zero: no limit. Keeps one group from
        // stretching the whole run however slowly it answers.
        std::chrono::milliseconds groupTime{0};
    };

    // Made shared only: the running jobs keep the queue alive.
    static std::shared_ptr<ExchangeSlots> create(int slots);
    static std::shared_ptr<ExchangeSlots> create(Limits limits);

    // False, and the job dropped, when the queue or its group's share is full.
    bool run(Job job, quint32 group = 0);

    int running() const { return m_running; }
    qsizetype waiting() const { return m_waiting; }
    // Jobs dropped so far because their group's time had run out.
    qsizetype droppedLate() const { return m_droppedLate; }

private:
    explicit ExchangeSlots(Limits limits);

    // A scan has a group per device address: an empty QList costs nothing,
    // where an empty std::deque allocates its first block.
    struct Group
    {
        QList<Job> jobs;
        int running = 0;
    };

    // The next job whose group has room, taking groups in turn.
    bool takeNext(Job &job, quint32 &group);
    static QCoro::Task<> serve(std::shared_ptr<ExchangeSlots> self);

    const Limits m_limits;
    int m_running = 0;
    qsizetype m_waiting = 0;
    QHash<quint32, Group> m_groups;
    std::deque<quint32> m_turns; // groups with waiting jobs, each once
    // When each group's time runs out, from its first job on; kept after the
    // group has emptied, so a group cannot start its time afresh.
    QHash<quint32, QDeadlineTimer> m_groupEnds;
    qsizetype m_droppedLate = 0;
};
