#pragma once

#include <QList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How many operations of a batch run at once unless the user says: enough
// to keep the loop busy while devices think, few enough that a mistake in
// the plan is seen before it has reached every device.
inline constexpr int kDefaultParallel = 8;
// Each running operation holds a socket and a share of the one loop; a
// firmware upload keeps its device busy for seconds. Beyond this many the
// loop, not the devices, sets the pace.
inline constexpr int kMaxParallel = 64;

// Runs job(i) for every i from 0 to count - 1, in that order, at most
// `parallel` at a time: as one ends, the next starts. Each result stays at
// its index. Once `stopped` answers true no further job starts; the running
// ones end as they do, and an index whose job never started holds none.
// Jobs report their trouble in their result: one that throws ends the run.
template <typename Result>
QCoro::Task<QList<std::optional<Result>>>
runBatch(qsizetype count, int parallel, std::function<QCoro::Task<Result>(qsizetype)> job,
         std::function<bool()> stopped = {})
{
    struct Shared
    {
        qsizetype next = 0;
        QList<std::optional<Result>> results;
    };
    auto shared = std::make_shared<Shared>();
    shared->results.resize(count);
    // Each worker takes the next index as it becomes free; the counter is
    // only touched on the loop's thread.
    auto worker = [](std::shared_ptr<Shared> s, qsizetype count,
                     std::function<QCoro::Task<Result>(qsizetype)> job,
                     std::function<bool()> stopped) -> QCoro::Task<> {
        while (s->next < count && !(stopped && stopped())) {
            const qsizetype index = s->next++;
            s->results[index] = co_await job(index);
        }
    };
    std::vector<QCoro::Task<>> workers;
    const qsizetype width = std::min<qsizetype>(std::max(parallel, 1), count);
    for (qsizetype w = 0; w < width; ++w)
        workers.push_back(worker(shared, count, job, stopped));
    for (QCoro::Task<> &running : workers)
        co_await running;
    co_return std::move(shared->results);
}
