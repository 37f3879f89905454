#pragma once

#include <QtGlobal>

namespace vesk {

// Hands the pages of freed heap memory back to the system, from the heaps of every thread, on a
// worker thread (a request while one is under way joins it). The allocator keeps the room that
// the passing buffers of a big piece of work took (a long list decoded on several threads, then
// indexed), scattered among what stays: called once such work is over, the program does not go
// on holding that room for as long as it runs.
void releaseFreedMemory();

// Asks the system to back the whole pages within [data, data + size), memory not touched yet,
// with huge pages (2 MiB) where it can. A long buffer filled at once then takes a page fault
// for each 2 MiB rather than for each 4 KiB, and each fault is a costly trip through the kernel
// (the more so on a virtual machine). For memory about to be filled whole and freed whole: a
// huge page is resident as soon as any of it is touched. Nothing for less than a huge page.
void adviseHugePages(void *data, qsizetype size);

} // namespace vesk
