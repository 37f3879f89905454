#pragma once

#include "ProcessWaits.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

// Ports on 127.0.0.1 for a server started in another process (the demo back end of a benchmark).
namespace vesk::test {

// A port free at this moment.
inline int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Whether `server` listens on `port`; waits as long as it runs, up to kProcessWaitMs.
inline bool waitForPort(int port, QProcess &server)
{
    const QDeadlineTimer deadline(kProcessWaitMs);
    while (server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        server.waitForFinished(50); // a pause that also sees the server end
    }
    return false;
}

// Makes what `process` starts (a server, a measured program) end with this process, whatever ends it (a crash, a kill, an
// interrupt): the system sends it SIGTERM then. Called before process.start().
inline void endWithThisProcess(QProcess &process)
{
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // This process ended before the request was made: nothing would send the signal.
        if (getppid() != parent)
            raise(SIGTERM);
    });
}

} // namespace vesk::test
