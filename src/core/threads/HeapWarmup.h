#pragma once

#include <cstddef>
#include <memory>

namespace vesk {

// Memory mapped in ahead of its use. The first write to a page of fresh memory costs the kernel a
// page fault, and on a virtual machine the host's work on top of it: there it can cost over ten
// microseconds a page, more than the work that fills the page. A start fills tens of megabytes
// (its screens, the word list's answer, its decoded records), so it maps them in on idle pool
// threads while it waits for its answers, and the heap keeps freed pages for reuse.

// Keeps freed heap memory in the process (up to 64 MB at the top of each heap) and serves blocks
// up to 32 MB from the heap, rather than from mappings of their own that are unmapped when freed.
// Called once, early in the program's start.
void keepFreedHeapPages();

// Maps in the pages of `bytes` bytes at `data`, writing a zero byte to each: only for memory
// that nothing else uses yet (a block just allocated and not handed out).
void mapInPages(void *data, std::size_t bytes);

// Grows the calling thread's heap by `bytes` mapped-in bytes and frees them for its next
// allocations, once per thread.
void warmThisThreadHeap(std::size_t bytes);

// Allocates `bytes` from the calling (GUI) thread's heap in blocks that pool jobs map in and
// free: what the GUI thread allocates from then on mostly reuses them.
void warmMainHeap(std::size_t bytes);

// Maps in, on a pool thread, memory that the calling thread is about to fill, ahead of its
// writes: the kernel maps its pages a run at a time, and with Reads a read of each page has the
// host map it too (the pool thread never writes to it). With Reads the memory must stay where it
// is until close() has returned; with KernelOnly it may go at any time (a run no longer mapped
// ends the mapping). The destructor closes.
class AheadMapping
{
public:
    enum class Depth { Reads, KernelOnly };
    AheadMapping(const void *data, std::size_t bytes, Depth depth = Depth::Reads);
    ~AheadMapping();
    AheadMapping(const AheadMapping &) = delete;
    AheadMapping &operator=(const AheadMapping &) = delete;

    // Stops the mapping, waiting for the few pages in hand; the buffer may move or go after it.
    void close();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace vesk
