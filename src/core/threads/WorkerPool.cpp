#include "core/threads/WorkerPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace vesk {

QThreadPool &workerPool()
{
    static QThreadPool *pool = [] {
        // The application waits for the pool's jobs when it ends, as it does for Qt's global
        // pool: a job still indexing a list while the program's statics are torn down would
        // crash the exit.
        qAddPostRoutine([] { workerPool().waitForDone(); });
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("worker"));
        return p;
    }();
    return *pool;
}

} // namespace vesk
