#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

class QThreadPool;

// Long work that must never hold up the window (decoding and scaling a photo, reading its text)
// runs on threads of its own pool, below the GUI thread's scheduling priority: when every core is
// busy the GUI thread still gets one first. The pool is apart from Qt's global pool, which the GUI
// thread itself waits on while Qt paints large areas in parallel, so a long job never holds the
// threads a paint is waiting for.
namespace vesk::platform {

// How much lower than the process background threads run (as nice values, at most 19).
inline constexpr int kBackgroundNice = 10;

// The application waits for the pool's jobs as it ends. Made on the GUI thread, which it first is,
// it also starts the threads of Qt's shared pool there and keeps them: Qt's image code hands
// slices of its work to that pool from background jobs too, and a thread started by a background
// thread would keep the background priority.
QThreadPool &backgroundPool();

// Lowers the calling thread by kBackgroundNice, once, when it is one of the pool's own (a thread
// cannot be raised again without privileges, so no other thread is ever lowered).
void lowerBackgroundThread();

// The calling thread's nice value.
int currentThreadNice();

// Runs `work` on the background pool.
template<typename Work>
auto runInBackground(Work &&work) -> QFuture<std::invoke_result_t<std::decay_t<Work>>>
{
    return QtConcurrent::run(&backgroundPool(), [work = std::forward<Work>(work)]() mutable {
        lowerBackgroundThread();
        return work();
    });
}

} // namespace vesk::platform
