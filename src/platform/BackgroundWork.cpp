#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vesk::platform {

namespace {

id_t threadId()
{
    return id_t(::syscall(SYS_gettid));
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Qt's shared pool starts its threads when work arrives, from the thread that hands it the work,
// and a new thread takes that thread's priority. Qt's image code hands slices of a large scale or
// conversion to that pool, from a background job too: a thread started then would keep the
// background priority for good, and the GUI thread, which waits on that pool when it paints
// large areas and images, would wait behind every other program. So all of its threads are
// started here, from the GUI thread, and kept. Each start job sleeps until every one has a
// thread of its own (or a quarter of a second has passed), then ends.
void startSharedPoolThreads()
{
    QThreadPool *shared = QThreadPool::globalInstance();
    shared->setExpiryTimeout(-1);
    const int count = shared->maxThreadCount();
    auto arrived = std::make_shared<std::atomic<int>>(0);
    auto allThere = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i) {
        shared->start([arrived, allThere, count] {
            if (arrived->fetch_add(1) + 1 == count)
                allThere->release(count - 1);
            else
                allThere->tryAcquire(1, 250);
        });
    }
}

} // namespace

QThreadPool &backgroundPool()
{
    static QThreadPool *pool = [] {
        if (onMainThread())
            startSharedPoolThreads();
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
