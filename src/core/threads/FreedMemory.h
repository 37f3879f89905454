#pragma once

#include <QtGlobal>

namespace vesk {

// Hands the pages of freed heap memory back to the system, from the heaps of every thread, on a
// worker thread (a request while one is under way joins it). The allocator keeps the room that
// the passing buffers of a big piece of work took (a long list decoded on several threads, then
// indexed), scattered among what stays: called once such work is over, the program does not go
// on holding that room for as long as it runs.
void releaseFreedMemory();

// Sets how the allocator holds the room of freed blocks, once, when the word list is first read
// again (its first reload): a block under 32 MiB comes from the heaps, and freed room of more
// than 1 MiB at the end of a heap goes back to the system at once, from every thread's heap. Left
// to itself the allocator raises the size it maps blocks from, and with it the room it keeps at
// each heap's end, to that of the biggest block freed so far: once a long answer had been read
// whole, the worker threads' heaps kept its parser's room in pages (14 MiB for 10,000 words, more
// each time), which releaseFreedMemory() does not reach (of a heap's end it gives back only the
// main heap's). Not from the start: while the first list is read, the big blocks the allocator
// maps on their own go back as soon as they are freed, and a start with 50,000 words peaked some
// 30 MiB higher with the sizes fixed from its first moment. The price: a big buffer made again at
// a heap's end has its pages faulted in again (a whole answer decoded over and over, as a
// benchmark does, takes a few milliseconds more each time).
void keepFreedHeapEndsSmall();

// Huge pages (2 MiB) for a long buffer while it is filled: asks the system to back the whole
// pages within [data, data + size), memory not touched yet, with huge pages where it can, until
// end() or the end of this object. A long buffer filled at once then takes a page fault for each
// 2 MiB rather than for each 4 KiB, and each fault is a costly trip through the kernel (the more
// so on a virtual machine). For memory about to be filled whole: a huge page is resident as soon
// as any of it is touched. Nothing for less than a huge page.
//
// End it once the buffer is filled, while the buffer is still held: the advice belongs to the
// addresses, not to the buffer. Left on a heap's room after the buffer is freed, it lets the
// kernel's background collapsing fill that room with whole huge pages, the allocator's freed
// chunks and the heap's room past its end alike: megabytes no trim gives back, in every worker
// thread's heap that ever held such a buffer. Ended, the range gets no huge pages from then on;
// those it has keep until the allocator gives their room back.
class HugePagesWhileFilling
{
public:
    HugePagesWhileFilling() = default;
    HugePagesWhileFilling(void *data, qsizetype size);
    ~HugePagesWhileFilling() { end(); }
    HugePagesWhileFilling(HugePagesWhileFilling &&other) noexcept;
    HugePagesWhileFilling &operator=(HugePagesWhileFilling &&other) noexcept;
    HugePagesWhileFilling(const HugePagesWhileFilling &) = delete;
    HugePagesWhileFilling &operator=(const HugePagesWhileFilling &) = delete;

    void end();

private:
    quintptr m_from = 0;
    quintptr m_to = 0; // past the last page asked for; equal to m_from when nothing was
};

} // namespace vesk
