/*
 * Steers how the process returns and obtains memory, through glibc's malloc settings and Linux
 * page advice; elsewhere the calls leave memory alone. Waiting trim requests share one pool job,
 * and the heap thresholds are set once. A movable object carries the range whose huge-page advice
 * end() withdraws.
 */
#include "core/threads/FreedMemory.h"

#include "core/threads/WorkerPool.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vesk {

void releaseFreedMemory()
{
#ifdef __GLIBC__
    static std::atomic<bool> pending{false};
    if (pending.exchange(true))
        return;
    workerPool().start([] {
        // Cleared before the trim, not after: a request made while the trim runs queues another,
        // so memory freed too late for this one still gets its turn.
        pending = false;
        malloc_trim(0);
    });
#endif
}

void keepFreedHeapEndsSmall()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        // The biggest size the allocator would raise its own threshold to on a 64-bit system.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
    });
#endif
}

HugePagesWhileFilling::HugePagesWhileFilling(void *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    constexpr quintptr kHugePage = quintptr(2) << 20;
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    if (!data || size < qsizetype(kHugePage))
        return;
    // The start rounds up and the end down, so pages shared with neighbours get no advice: with 4
    // KiB pages, 0x1010 to 0x403010 becomes 0x2000 to 0x403000.
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    // Only advice: where the system has no huge pages to give, the pages come as before.
    if (to - from >= kHugePage && madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE) == 0) {
        m_from = from;
        m_to = to;
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

HugePagesWhileFilling::HugePagesWhileFilling(HugePagesWhileFilling &&other) noexcept
    : m_from(std::exchange(other.m_from, 0))
    , m_to(std::exchange(other.m_to, 0))
{
}

HugePagesWhileFilling &HugePagesWhileFilling::operator=(HugePagesWhileFilling &&other) noexcept
{
    if (this != &other) {
        // The range held so far is ended first, since its bounds are lost once overwritten.
        end();
        m_from = std::exchange(other.m_from, 0);
        m_to = std::exchange(other.m_to, 0);
    }
    return *this;
}

void HugePagesWhileFilling::end()
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    if (m_to > m_from)
        madvise(reinterpret_cast<void *>(m_from), m_to - m_from, MADV_NOHUGEPAGE);
#endif
    m_from = m_to = 0;
}

} // namespace vesk
