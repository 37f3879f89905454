#include "platform/BackgroundWork.h"

#include <QCoreApplication>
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
        QVERIFY(child.waitForFinished(20000));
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
