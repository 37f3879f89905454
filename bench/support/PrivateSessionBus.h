#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vesk::bench {

// A session bus of the benchmark's own when it runs without one: otherwise the program's first
// D-Bus call would start one itself (dbus-launch and its dbus-daemon, and the notification daemon
// that bus starts on demand), which would stay after the benchmark. The bus runs in a process
// group of its own, which is ended with everything the bus started in it when this goes, and the
// bus ends with this process whatever ends it. Make it before the application, which may use the
// bus at once.
class PrivateSessionBus
{
public:
    explicit PrivateSessionBus(const char *benchmark)
    {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            return;
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::dup2(out[1], STDOUT_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid < 0) {
            ::close(out[0]);
            return;
        }
        ::setpgid(pid, pid);
        m_group = pid;
        std::string address;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(out[0]);
        if (address.empty())
            std::fprintf(stderr, "%s: could not start a session bus (dbus-daemon)\n", benchmark);
        else
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~PrivateSessionBus()
    {
        if (m_group <= 0)
            return;
        ::kill(-m_group, SIGTERM);
        ::waitpid(m_group, nullptr, 0);
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

private:
    pid_t m_group = -1;
};

} // namespace vesk::bench
