#pragma once

#include <QDeadlineTimer>
#include <QProcess>

// Waits on another process that a test or a benchmark started: a server naming its display or
// port, a program answering a line, a tool finishing.
namespace vesk::test {

// How long such a wait may last. It measures nothing: the wait ends as soon as the process
// answers or ends, and the bound only keeps a wedged process from holding the run until CTest's
// own time-out. A start that takes a second alone has taken more than ten on two busy cores.
constexpr int kProcessWaitMs = 60000;

// Whether `process` gave a whole line on its read channel; waits while it runs, up to `capMs`.
inline bool waitForLine(QProcess &process, int capMs = kProcessWaitMs)
{
    const QDeadlineTimer deadline(capMs);
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return process.canReadLine();
        process.waitForReadyRead(100);
    }
    return true;
}

} // namespace vesk::test
