#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vesk::platform {

namespace {

id_t threadId()
{
    return id_t(::syscall(SYS_gettid));
}

} // namespace

QThreadPool &backgroundPool()
{
    static QThreadPool *pool = [] {
        // The application waits for its jobs when it ends, as it does for Qt's global pool: a
        // job still decoding while the program's statics are torn down would crash the exit.
        qAddPostRoutine([] { backgroundPool().waitForDone(); });
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("background"));
        // A capture runs one job at a time; a cover's title guess may run beside it. Each thread
        // keeps its own recognition engine, so fewer threads also means fewer engines started.
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return p;
    }();
    return *pool;
}

void lowerBackgroundThread()
{
    thread_local bool lowered = false;
    // A job can also run on a thread that waits for it (QFuture::waitForFinished takes a job
    // that has not started yet): that thread, perhaps the GUI thread, keeps its priority.
    if (lowered || !backgroundPool().contains(QThread::currentThread()))
        return;
    lowered = true;
    // Linux schedules threads one by one: this lowers the calling thread alone, below whatever
    // the process runs at.
    ::setpriority(PRIO_PROCESS, threadId(), std::min(19, currentThreadNice() + kBackgroundNice));
}

int currentThreadNice()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, threadId());
}

} // namespace vesk::platform
