#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

#include <exception>
#include <memory>
#include <optional>

// Runs a coroutine to its end from a test, keeping what it returned or threw. Unlike
// QCoro::waitFor, a throwing task does not leave the test waiting for ever.
namespace vesk::test {

// What a task threw, readable as the error type a test expects.
struct OutcomeError
{
    std::exception_ptr error;

    // The thrown error as E, or nullptr when it threw something else (or nothing).
    template<typename E>
    const E *errorAs() const
    {
        if (!error)
            return nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            static thread_local std::optional<E> keep;
            keep.reset();
            keep.emplace(e);
            return &*keep;
        } catch (...) {
            return nullptr;
        }
    }
};

template<typename T>
struct Outcome : OutcomeError
{
    std::optional<T> value;
    bool finished = false;

    bool ok() const { return finished && !error; }
};

template<>
struct Outcome<void> : OutcomeError
{
    bool finished = false;
    bool ok() const { return finished && !error; }
};

namespace detail {
template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
}
} // namespace detail

// Starts `task` and spins the event loop until it ends or `timeoutMs` passes. A task that
// outlives the wait writes into an outcome of its own, never into the caller's copy.
template<typename T>
Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto out = std::make_shared<Outcome<T>>();
    detail::collect(std::move(task), out);
    QDeadlineTimer deadline(timeoutMs);
    while (!out->finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return *out;
}

// Starts `task` without waiting; the returned outcome fills in when it ends (the task holds
// its own reference, so a test may drop it early).
template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    detail::collect(std::move(task), out);
    return out;
}

} // namespace vesk::test
