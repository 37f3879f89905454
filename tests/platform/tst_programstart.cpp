#include "platform/ProgramStart.h"

#include <QTest>

#include <cstdlib>
#include <cstring>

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
    // laid out) comes from the heap the second time: the process started as the program does
    // leaves the allocator to raise, as it runs, the size from which a block is mapped on its own.
    // Mapped fresh each time, every one of its pages would be faulted in again.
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
};

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    TstProgramStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programstart.moc"
