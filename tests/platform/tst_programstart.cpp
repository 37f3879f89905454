#include "platform/ProgramStart.h"
#include "platform/RelocationRecords.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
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

// The kibibytes of the files' own pages the process holds in memory.
qint64 residentFileKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssFile:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    return -1;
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

    // Once started, the process gives back the loader's relocation tables, which it held for as
    // long as it ran, and goes on as before: a library loaded afterwards (a picture format's
    // plugin) and code not yet run work.
    void theLoadersTablesGoBack()
    {
#ifndef Q_OS_LINUX
        QSKIP("the tables are those of the Linux loader");
#else
        const qint64 before = residentFileKiB();
        const qint64 released = vesk::platform::releaseRelocationRecords();
        const qint64 after = residentFileKiB();
        QVERIFY2(released >= 64 << 10, qPrintable(QString::number(released)));
        QVERIFY2(before - after >= released / 1024 / 2,
                 qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(before).arg(after)));

        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&written, "JPG"));
        const QImage read = QImage::fromData(written.data(), "JPG");
        QCOMPARE(read.size(), picture.size());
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
