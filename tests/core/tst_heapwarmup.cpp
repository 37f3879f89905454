#include "core/threads/HeapWarmup.h"

#include <QTest>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace vesk;

namespace {

// How many of the `pages` pages from `at` the process has mapped in.
int residentPages(const char *at, int pages)
{
    std::vector<unsigned char> resident(size_t(pages), 0);
    if (mincore(const_cast<char *>(at), size_t(pages) * size_t(sysconf(_SC_PAGESIZE)), resident.data()) != 0)
        return -1;
    int count = 0;
    for (unsigned char r : resident)
        count += r & 1;
    return count;
}

} // namespace

class TestHeapWarmup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every page the range touches is mapped in; nothing outside the range is written, and
    // pages beyond it stay unmapped.
    void mapsInExactlyTheRange_data()
    {
        QTest::addColumn<int>("offset"); // bytes into the first page
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("pagesTouched");
        const int page = int(sysconf(_SC_PAGESIZE));
        QTest::addRow("whole pages") << 0 << 3 * page << 3;
        QTest::addRow("inside one page") << 100 << 200 << 1;
        QTest::addRow("across a page boundary") << page - 10 << 20 << 2;
        QTest::addRow("unaligned, many pages") << 123 << 100 * page << 101;
        QTest::addRow("nothing") << 0 << 0 << 0;
    }
    void mapsInExactlyTheRange()
    {
        QFETCH(int, offset);
        QFETCH(int, bytes);
        QFETCH(int, pagesTouched);
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const int pages = 128;
        auto *area = static_cast<char *>(
            mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        QVERIFY(area != MAP_FAILED);
        // The first page holds marks around the range's start; it is mapped in by the test.
        const int first = int((size_t(offset) + page) / page); // the range starts on the second page
        char *start = area + page + offset;
        QCOMPARE(residentPages(area + page, pages - 1), 0);
        std::memset(area, 0x5a, page);
        mapInPages(start, size_t(bytes));
        QCOMPARE(residentPages(area + page, pages - 1), pagesTouched);
        QCOMPARE(residentPages(area + first * page + pagesTouched * page, 1), 0);
        QCOMPARE(static_cast<unsigned char>(area[page - 1]), 0x5a); // the byte before the range
        munmap(area, pages * page);
    }

    // A buffer being filled is mapped in ahead without being written; once closed, the mapping
    // touches it no more, so it may be unmapped at once.
    void mapsInAheadOfTheWritesUntilClosed()
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const int pages = 256;
        auto *area = static_cast<char *>(
            mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        QVERIFY(area != MAP_FAILED);
        {
            AheadMapping ahead(area, pages * page);
            std::memcpy(area, "written", 8); // the filling thread goes on meanwhile
            QTRY_COMPARE(residentPages(area, pages), pages);
        }
        QCOMPARE(QByteArray(area), QByteArray("written"));
        QVERIFY(std::all_of(area + 8, area + pages * page, [](char c) { return c == 0; }));
        munmap(area, pages * page);

        // A big buffer closed and unmapped at once, many times over: a mapping that went on
        // after its close would fault on the unmapped pages.
        for (int round = 0; round < 20; ++round) {
            const size_t bytes = size_t(16) << 20;
            void *big = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            QVERIFY(big != MAP_FAILED);
            AheadMapping(big, bytes).close();
            munmap(big, bytes);
        }
    }

    // Memory a thread warmed and freed comes back mapped in for its next allocation.
    void aWarmedHeapServesMappedInMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's heap is its own");
#endif
        keepFreedHeapPages();
        const size_t bytes = size_t(8) << 20;
        warmThisThreadHeap(bytes);
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        auto *block = static_cast<char *>(std::malloc(bytes / 2));
        QVERIFY(block);
        const auto *firstWhole = reinterpret_cast<const char *>((reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1));
        const int pages = int(bytes / 2 / page) - 1;
        QCOMPARE(residentPages(firstWhole, pages), pages);
        std::free(block);
    }
};

QTEST_GUILESS_MAIN(TestHeapWarmup)
#include "tst_heapwarmup.moc"
