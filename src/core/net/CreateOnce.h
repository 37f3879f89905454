#pragma once

#include "core/net/APIError.h"

#include <QCoroTask>
#include <QList>

#include <exception>
#include <functional>
#include <optional>

namespace vesk {

// Sends a create (a note, a page, a book, a word) that a retry by the learner would make twice.
// When it fails in a way that leaves its outcome unknown (outcomeUnknown(): the request had gone
// out and its answer was lost or could not be read), `lookAgain` fetches the items the create adds
// to and the first one `isCreated` accepts is the result, as if the create had answered it. When
// none is there, or the look fails too, the create's own error is thrown: nothing was made, and a
// retry makes one.
template<typename T>
QCoro::Task<T> createOnce(std::function<QCoro::Task<T>()> create, std::function<QCoro::Task<QList<T>>()> lookAgain,
                          std::function<bool(const T &)> isCreated)
{
    std::exception_ptr failure;
    try {
        T created = co_await create();
        co_return created;
    } catch (const std::exception &e) {
        if (!outcomeUnknown(e))
            throw;
        failure = std::current_exception();
    }
    std::optional<T> found;
    try {
        const QList<T> items = co_await lookAgain();
        for (const T &item : items) {
            if (isCreated(item)) {
                found = item;
                break;
            }
        }
    } catch (...) {
        // The look failed as well: what the create threw says more.
    }
    if (!found)
        std::rethrow_exception(failure);
    T result = std::move(*found);
    co_return result;
}

} // namespace vesk
