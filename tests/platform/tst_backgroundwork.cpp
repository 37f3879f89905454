#include "platform/BackgroundWork.h"
#include "support/ProcessWaits.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

using namespace vesk::platform;

class TstBackgroundWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Background work runs off the GUI thread, below its priority; Qt's own pool, which the GUI
    // thread waits on while it paints, keeps the process's priority.
    void runsBelowTheGuiThread()
    {
        const int guiNice = currentThreadNice();
        const int expected = std::min(19, guiNice + kBackgroundNice);
        for (int i = 0; i < 3; ++i) { // also a thread's second job: lowered once, not again
            QFuture<std::pair<QThread *, int>> job = runInBackground([] {
                return std::pair{QThread::currentThread(), currentThreadNice()};
            });
            QTRY_VERIFY(job.isFinished());
            QVERIFY(job.result().first != QCoreApplication::instance()->thread());
            QCOMPARE(job.result().second, expected);
        }
        QVERIFY(QThreadPool::globalInstance() != &backgroundPool());
        QFuture<int> shared = QtConcurrent::run([] { return currentThreadNice(); });
        QTRY_VERIFY(shared.isFinished());
        QCOMPARE(shared.result(), guiNice);
    }

    // Qt's image code splits a large scale or conversion over Qt's shared pool, also from a
    // background job; the shared pool's threads, which the GUI thread waits on, keep the
    // process's priority all the same. Qt splits an image of more than 128K pixels; this one is
    // kept small because the job runs below every other test on a busy machine.
    void theSharedPoolKeepsTheProcessPriority()
    {
        const int guiNice = currentThreadNice();
        QFuture<qsizetype> job = runInBackground([] {
            QImage photo(1000, 750, QImage::Format_RGB32);
            photo.fill(Qt::gray);
            return photo.scaled(500, 375, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).sizeInBytes()
                   + photo.convertToFormat(QImage::Format_ARGB32).sizeInBytes();
        });
        QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 20000);

        // Every thread of the shared pool at once, each telling its priority.
        QThreadPool *shared = QThreadPool::globalInstance();
        const int count = shared->maxThreadCount();
        QSemaphore started;
        QSemaphore release;
        QMutex lock;
        QList<int> nices;
        for (int i = 0; i < count; ++i) {
            shared->start([&] {
                {
                    QMutexLocker locked(&lock);
                    nices.append(currentThreadNice());
                }
                started.release();
                release.acquire();
            });
        }
        QVERIFY(started.tryAcquire(count, 10000));
        release.release(count);
        shared->waitForDone();
        QCOMPARE(nices.size(), count);
        QCOMPARE(nices.count(guiNice), count);
    }

    // A thread that waits for a job may run it itself: it is not lowered for good.
    void aWaitingThreadKeepsItsPriority()
    {
        const int guiNice = currentThreadNice();
        for (int i = 0; i < 20; ++i) {
            QList<QFuture<int>> jobs;
            for (int j = 0; j < backgroundPool().maxThreadCount() + 2; ++j)
                jobs.append(runInBackground([] { return currentThreadNice(); }));
            for (QFuture<int> &job : jobs)
                job.waitForFinished();
            QCOMPARE(currentThreadNice(), guiNice);
        }
    }

    // The program ends only once its background jobs have: a job cut off while the program's
    // statics are torn down would crash the exit.
    void theApplicationWaitsForItsJobs()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-during-a-job")});
        QVERIFY(child.waitForFinished(vesk::test::kProcessWaitMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("job started\njob finished\n"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--quit-during-a-job") == 0) {
        {
            QCoreApplication app(argc, argv);
            QSemaphore started;
            runInBackground([&started] {
                std::printf("job started\n");
                std::fflush(stdout);
                started.release();
                QThread::msleep(300);
                std::printf("job finished\n");
                std::fflush(stdout);
            });
            started.acquire();
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstBackgroundWork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backgroundwork.moc"
