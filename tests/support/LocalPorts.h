#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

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

// Whether something listens on `port` within about ten seconds.
inline bool waitForPort(int port)
{
    for (int i = 0; i < 200; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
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
