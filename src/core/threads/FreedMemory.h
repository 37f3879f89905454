#pragma once

#include <QtGlobal>

namespace vesk {

// Hands the pages of freed heap memory back to the system, from the heaps of every thread, on a
// worker thread (a request while one is under way joins it). The allocator keeps the room that
// the passing buffers of a big piece of work took (a long list decoded on several threads, then
// indexed), scattered among what stays: called once such work is over, the program does not go
// on holding that room for as long as it runs.
void releaseFreedMemory();

// Called once at the start of the program: blocks of 1 MiB and more are mapped each on its own,
// so that freeing one (a big answer, a parser's buffers, a long list's storage) gives its memory
// back at once. The allocator would otherwise raise that size to the largest block freed so far
// (up to 32 MiB): once a big answer's parser buffers went, the next answers and lists would
// live in the heap, whose freed room stays resident.
void mapBigBlocksApart();

// Asks the system to back the whole pages within [data, data + size), memory not touched yet,
// with huge pages (2 MiB) where it can. A long buffer filled at once then takes a page fault
// for each 2 MiB rather than for each 4 KiB, and each fault is a costly trip through the kernel
// (the more so on a virtual machine). For memory about to be filled whole and freed whole: a
// huge page is resident as soon as any of it is touched. Nothing for less than a huge page.
void adviseHugePages(void *data, qsizetype size);

// From the program's start until its window is up: the heaps grow and give room back in steps of
// 1 MiB rather than 128 KiB. Each step maps, unmaps or re-protects memory, and meanwhile the
// program's other threads wait to touch new memory; giving room back also interrupts every
// thread of it running on another core, and waits for them (slowest on a virtual machine). A
// start that decodes a long list on every core while it builds its window would otherwise take
// hundreds of such steps.
void beginBigHeapSteps();
// The usual steps again, and what the start freed goes back (releaseFreedMemory()). Once;
// nothing without beginBigHeapSteps() first.
void endBigHeapSteps();

} // namespace vesk
