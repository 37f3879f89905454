#include "core/threads/FreedMemory.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <cstdlib>
#include <cstring>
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

// The flags the kernel keeps for the mapping that holds `address` (/proc/self/smaps' VmFlags).
QByteArrayList mappingFlags(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = quintptr(address);
    bool inside = false;
    // Read whole: a file of /proc tells no size, so QFile finds it at its end from the start.
    const QByteArrayList lines = smaps.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool fromOk = false;
            bool toOk = false;
            const quintptr from = line.left(dash).toULongLong(&fromOk, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
            if (fromOk && toOk) {
                inside = from <= at && at < to;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.mid(8).simplified().split(' ');
    }
    return {};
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

    // A long buffer about to be filled is asked to come on huge pages; a short one is left be.
    void aLongBufferAsksForHugePages()
    {
#ifndef Q_OS_LINUX
        QSKIP("huge pages are asked for on Linux only");
#endif
        if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
            QSKIP("this kernel has no transparent huge pages");
        const qsizetype longSize = qsizetype(8) << 20;
        const qsizetype shortSize = qsizetype(1) << 20;
        auto *longBuffer = static_cast<char *>(std::malloc(size_t(longSize)));
        auto *shortBuffer = static_cast<char *>(std::malloc(size_t(shortSize)));
        const auto freeBoth = qScopeGuard([&] {
            std::free(longBuffer);
            std::free(shortBuffer);
        });
        adviseHugePages(longBuffer, longSize);
        adviseHugePages(shortBuffer, shortSize);
        QVERIFY(mappingFlags(longBuffer + longSize / 2).contains("hg"));
        const QByteArrayList shortFlags = mappingFlags(shortBuffer + shortSize / 2);
        QVERIFY(!shortFlags.isEmpty());
        QVERIFY(!shortFlags.contains("hg"));
        // Filled and read back whole, as before.
        std::memset(longBuffer, 7, size_t(longSize));
        QCOMPARE(longBuffer[longSize - 1], 7);
    }
};

QTEST_GUILESS_MAIN(TstHeapSteps)
#include "tst_heapsteps.moc"
