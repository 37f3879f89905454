#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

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
};

QTEST_GUILESS_MAIN(TstBackgroundWork)
#include "tst_backgroundwork.moc"
