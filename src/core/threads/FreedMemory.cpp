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

namespace {

std::atomic<bool> bigSteps{false};

} // namespace

void beginBigHeapSteps()
{
#ifdef __GLIBC__
    // A heap grows 1 MiB past what it needs (room only: pages count once touched), and gives
    // back only what its top has freed beyond that. Bigger steps make the start no quicker, and
    // the freed room each thread's heap keeps at its top stays until that heap frees again.
    mallopt(M_TOP_PAD, 1 << 20);
    bigSteps = true;
#endif
}

void endBigHeapSteps()
{
#ifdef __GLIBC__
    if (!bigSteps.exchange(false))
        return;
    // The allocator's default.
    mallopt(M_TOP_PAD, 128 << 10);
    releaseFreedMemory();
#endif
}

} // namespace vesk
