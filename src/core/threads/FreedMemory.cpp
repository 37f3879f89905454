#include "core/threads/FreedMemory.h"

#include "core/threads/WorkerPool.h"

#include <QThreadPool>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vesk {

void releaseFreedMemory()
{
#ifdef __GLIBC__
    static std::atomic<bool> pending{false};
    if (pending.exchange(true))
        return;
    workerPool().start([] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

void mapBigBlocksApart()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace vesk
