#include "core/threads/FreedMemory.h"

#include <QTest>

#include <cstdlib>
#include <vector>

#include <unistd.h>

using namespace vesk;

namespace {

// How far the end of the heap moves the first time it grows for small blocks (those kept, to be
// freed by the caller).
qsizetype firstGrowth(std::vector<void *> &kept)
{
    const char *before = static_cast<const char *>(sbrk(0));
    for (int i = 0; i < 4096; ++i) {
        kept.push_back(std::malloc(16 << 10));
        if (const char *now = static_cast<const char *>(sbrk(0)); now != before)
            return now - before;
    }
    return 0;
}

} // namespace

class TstHeapSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // While the program starts its heap grows in big steps; once its window is up, in the usual
    // small ones again (a start that never ended would keep megabytes it freed).
    void theStartsBigStepsEnd()
    {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
        QSKIP("the steps are the GNU C library's allocator's");
#endif
        std::vector<void *> kept;
        beginBigHeapSteps();
        QVERIFY(firstGrowth(kept) >= qsizetype(1) << 20);
        endBigHeapSteps();
        for (void *block : kept)
            std::free(block);
        kept.clear();
        // The room the start took is used up first.
        std::vector<void *> filler;
        for (int i = 0; i < 256; ++i)
            filler.push_back(std::malloc(16 << 10));
        const qsizetype usual = firstGrowth(kept);
        QVERIFY2(usual > 0 && usual < (qsizetype(512) << 10), qPrintable(QString::number(usual)));
        for (void *block : filler)
            std::free(block);
        for (void *block : kept)
            std::free(block);
    }
};

QTEST_GUILESS_MAIN(TstHeapSteps)
#include "tst_heapsteps.moc"
