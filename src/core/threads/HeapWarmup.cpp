#include "core/threads/HeapWarmup.h"

#include "core/threads/WorkerPool.h"

#include <QThreadPool>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vesk {

namespace {

// Under AddressSanitizer the heap is the sanitizer's own: none of this applies.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnHeap = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnHeap = false;
#else
constexpr bool kOwnHeap = true;
#endif
#else
constexpr bool kOwnHeap = true;
#endif

} // namespace

void keepFreedHeapPages()
{
#ifdef __GLIBC__
    if (!kOwnHeap)
        return;
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

void mapInPages(void *data, std::size_t bytes)
{
    if (!data || bytes == 0)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = std::uintptr_t(data);
    const std::uintptr_t end = begin + bytes;
    // The kernel maps a run of pages in one call far more cheaply than page by page as they are
    // first written (where it can: from Linux 5.14); a virtual machine's host still maps each
    // page at its first write, which the loop then does here too.
    const std::uintptr_t step = 64 * page;
    for (std::uintptr_t at = begin & ~(page - 1); at < end; at += step) {
        const std::uintptr_t stop = std::min(end, at + step);
        const std::uintptr_t from = std::max(at, begin);
#ifdef MADV_POPULATE_WRITE
        const std::uintptr_t whole = (from + page - 1) & ~(page - 1);
        if (whole < (stop & ~(page - 1)))
            madvise(reinterpret_cast<void *>(whole), (stop & ~(page - 1)) - whole, MADV_POPULATE_WRITE);
#endif
        for (std::uintptr_t p = from; p < stop; p = (p & ~(page - 1)) + page)
            *reinterpret_cast<volatile char *>(p) = 0;
    }
}

void warmThisThreadHeap(std::size_t bytes)
{
    thread_local bool warmed = false;
    if (!kOwnHeap || warmed)
        return;
    warmed = true;
    if (void *block = std::malloc(bytes)) {
        mapInPages(block, bytes);
        std::free(block);
    }
}

void warmMainHeap(std::size_t bytes)
{
    if (!kOwnHeap)
        return;
    // Blocks allocated back to back lie side by side, and join again as they are freed.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    for (std::size_t done = 0; done < bytes; done += kBlock) {
        void *block = std::malloc(kBlock);
        if (!block)
            return;
        workerPool().start([block] {
            mapInPages(block, kBlock);
            std::free(block);
        });
    }
}

struct AheadMapping::State
{
    std::mutex lock;
    bool open = true;
};

AheadMapping::AheadMapping(const void *data, std::size_t bytes)
    : m_state(std::make_shared<State>())
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (std::uintptr_t(data) + bytes) & ~(page - 1);
    if (!data || from >= to)
        return;
    workerPool().start([state = m_state, from, to, page] {
        const std::uintptr_t step = 64 * page;
        for (std::uintptr_t at = from; at < to; at += step) {
            std::lock_guard guard(state->lock);
            if (!state->open)
                return;
            const std::uintptr_t end = std::min(to, at + step);
#ifdef MADV_POPULATE_WRITE
            madvise(reinterpret_cast<void *>(at), end - at, MADV_POPULATE_WRITE);
#endif
            // Atomic reads: the filling thread writes these bytes meanwhile.
            for (std::uintptr_t p = at; p < end; p += page)
                (void)__atomic_load_n(reinterpret_cast<const char *>(p), __ATOMIC_RELAXED);
        }
    });
}

AheadMapping::~AheadMapping()
{
    close();
}

void AheadMapping::close()
{
    std::lock_guard guard(m_state->lock);
    m_state->open = false;
}

} // namespace vesk
