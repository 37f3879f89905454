#include "core/threads/HeapWarmup.h"

#include "core/threads/WorkerPool.h"

#include <QThreadPool>
#include <QtGlobal>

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

// Pages handed to the kernel in one call: a call holds the process's memory map while it runs,
// and every allocation and page fault of the other threads waits for it.
constexpr std::uintptr_t kPagesPerCall = 16;

std::uintptr_t pageSize()
{
    return std::uintptr_t(sysconf(_SC_PAGESIZE));
}

// Has the kernel map in the whole pages from `from` to `to` (both page-aligned) in one call,
// where it can (from Linux 5.14); false when it could not.
bool populate(std::uintptr_t from, std::uintptr_t to)
{
#ifdef MADV_POPULATE_WRITE
    return from >= to || madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
    return false;
#endif
}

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
    const std::uintptr_t page = pageSize();
    const auto begin = std::uintptr_t(data);
    const std::uintptr_t end = begin + bytes;
    // The kernel maps a run of pages far more cheaply than page by page as they are first
    // written; a virtual machine's host still maps each page at its first write, which the loop
    // then does here too.
    const std::uintptr_t step = kPagesPerCall * page;
    for (std::uintptr_t at = begin & ~(page - 1); at < end; at += step) {
        const std::uintptr_t stop = std::min(end, at + step);
        const std::uintptr_t from = std::max(at, begin);
        const std::uintptr_t firstWhole = (from + page - 1) & ~(page - 1);
        populate(firstWhole, std::max(firstWhole, stop & ~(page - 1)));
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

AheadMapping::AheadMapping(const void *data, std::size_t bytes, Depth depth)
    : m_state(std::make_shared<State>())
{
    const std::uintptr_t page = pageSize();
    const std::uintptr_t from = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (std::uintptr_t(data) + bytes) & ~(page - 1);
    if (!data || from >= to)
        return;
    workerPool().start([state = m_state, from, to, page, depth] {
        const std::uintptr_t step = kPagesPerCall * page;
        for (std::uintptr_t at = from; at < to; at += step) {
            std::lock_guard guard(state->lock);
            if (!state->open)
                return;
            const std::uintptr_t end = std::min(to, at + step);
            if (depth == Depth::KernelOnly) {
                if (!populate(at, end))
                    return;
                continue;
            }
            populate(at, end);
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
