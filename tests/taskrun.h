#pragma once

// The one way tests run a coroutine to its end: on a local event loop, with
// a watchdog. A task that has not ended when the watchdog fires gives
// nothing back and is left to end on its own; everything it writes lives in
// a shared run that it owns, never in the caller's variables, which are gone
// by then.

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace testsupport {

inline constexpr std::chrono::milliseconds kTaskWatchdog{30000};

namespace detail {
template <typename T> struct TaskRun
{
    QEventLoop loop;
    // void tasks report only that they ended.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
};

template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::shared_ptr<TaskRun<T>> run)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        run->result = true;
    } else {
        run->result = co_await std::move(task);
    }
    run->loop.quit();
}
} // namespace detail

// The task's result, or nothing when it has not ended within the timeout.
// For a task without a result: true once it has ended.
template <typename T>
auto runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = kTaskWatchdog)
{
    auto run = std::make_shared<detail::TaskRun<T>>();
    detail::finishInto(std::move(task), run);
    if (!run->result) {
        QTimer::singleShot(timeout, &run->loop, &QEventLoop::quit);
        run->loop.exec();
    }
    return run->result;
}

} // namespace testsupport
