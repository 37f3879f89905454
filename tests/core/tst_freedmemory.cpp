#include "core/threads/FreedMemory.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <cstdlib>
#include <cstring>

using namespace vesk;

namespace {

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

class TstFreedMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A long buffer about to be filled is asked to come on huge pages; a short one is left be.
    // Once filled, the advice ends while the buffer is held: the room it lies in gets no more
    // huge pages after it is freed.
    void aLongBufferHasHugePagesWhileItFills()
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
        {
            HugePagesWhileFilling longFilling(longBuffer, longSize);
            const HugePagesWhileFilling shortFilling(shortBuffer, shortSize);
            QVERIFY(mappingFlags(longBuffer + longSize / 2).contains("hg"));
            const QByteArrayList shortFlags = mappingFlags(shortBuffer + shortSize / 2);
            QVERIFY(!shortFlags.isEmpty());
            QVERIFY(!shortFlags.contains("hg"));
            // Moved, the advice is ended once, by its new holder.
            HugePagesWhileFilling held = std::move(longFilling);
            longFilling.end();
            QVERIFY(mappingFlags(longBuffer + longSize / 2).contains("hg"));
            // Filled and read back whole, as before.
            std::memset(longBuffer, 7, size_t(longSize));
            QCOMPARE(longBuffer[longSize - 1], 7);
        }
        const QByteArrayList filledFlags = mappingFlags(longBuffer + longSize / 2);
        QVERIFY(!filledFlags.isEmpty());
        QVERIFY(!filledFlags.contains("hg"));
        QCOMPARE(longBuffer[longSize / 2], 7);
    }
};

QTEST_GUILESS_MAIN(TstFreedMemory)
#include "tst_freedmemory.moc"
