#pragma once

#include <cstddef>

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

// The same on `threads` of the worker pool's threads, as pool jobs.
void warmPoolHeaps(std::size_t bytesPerThread, int threads);

// Allocates `bytes` from the calling (GUI) thread's heap in blocks that pool jobs map in and
// free: what the GUI thread allocates from then on mostly reuses them.
void warmMainHeap(std::size_t bytes);

} // namespace vesk
