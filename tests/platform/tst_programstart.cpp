#include "support/ProcessMemory.h"

#include "core/threads/FreedMemory.h"
#include "platform/ProgramStart.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Where a block's address goes, so that the compiler keeps each block it is asked for.
void *volatile lastBlock = nullptr;

void *filledBlock(size_t size)
{
    void *block = std::malloc(size);
    std::memset(block, 1, size);
    lastBlock = block;
    return block;
}

} // namespace

class TstProgramStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A big buffer made, let go and made again (a long answer, its parser's buffers, a list being
    // laid out) comes from the heap the second time, as it did the first: blocks up to tens of
    // megabytes are not mapped on their own, each page faulted in afresh each time.
    void aBigBlockMadeAgainComesFromTheHeap_data()
    {
        QTest::addColumn<int>("mebibytes");
        QTest::newRow("2 MiB") << 2;
        QTest::newRow("24 MiB") << 24;
    }
    void aBigBlockMadeAgainComesFromTheHeap()
    {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
        QSKIP("the heap is the GNU C library's allocator's");
#else
        QFETCH(int, mebibytes);
        const size_t size = size_t(mebibytes) << 20;
        std::free(filledBlock(size));
        const size_t mappedBefore = mallinfo2().hblks;
        void *again = filledBlock(size);
        const size_t mappedWith = mallinfo2().hblks;
        std::free(again);
        QCOMPARE(mappedWith, mappedBefore);
#endif
    }

    // Once the allocator's sizes are fixed (as the word list has them from its first reload),
    // the room a big block took at the end of a thread's heap (a pool thread's, reading a long
    // answer whole) goes back once it is freed, even after bigger blocks were freed before: it
    // does not stay in, thread after thread, for as long as the program runs.
    void freedRoomAtTheEndOfAThreadsHeapGoesBack()
    {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__) || !defined(Q_OS_LINUX)
        QSKIP("reads what the GNU C library's heaps hold in pages on Linux");
#else
        vesk::keepFreedHeapEndsSmall();
        std::free(filledBlock(size_t(24) << 20));
        qint64 before = -1;
        qint64 held = -1;
        qint64 after = -1;
        std::thread([&] {
            std::free(filledBlock(1024)); // the thread's heap is there first
            before = vesk::test::processMemoryKiB();
            void *block = filledBlock(size_t(16) << 20);
            held = vesk::test::processMemoryKiB();
            std::free(block);
            after = vesk::test::processMemoryKiB();
        }).join();
        QVERIFY2(held - before >= 15 * 1024, qPrintable(QStringLiteral("%1 KiB in for 16 MiB").arg(held - before)));
        QVERIFY2(after - before < 2 * 1024, qPrintable(QStringLiteral("%1 KiB still in").arg(after - before)));
#endif
    }
};

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    TstProgramStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programstart.moc"
