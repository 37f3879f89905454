#pragma once

// What the answer benchmarks watch while a screen takes in an answer: the longest stall of the
// GUI thread (the gap between two beats of a 1 ms heartbeat, and the thread's CPU time in it),
// and the process's peak memory.
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

namespace vesk::bench {

inline long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Beats from construction until stop(); with VESK_BENCH_STALLS set, prints every stall over
// 30 ms as it ends.
class GuiStalls
{
public:
    GuiStalls()
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { beat(); });
        m_total.start();
        m_beat.start();
        m_lastCpu = threadCpuMs();
        m_heartbeat.start();
    }

    void stop() { m_heartbeat.stop(); }
    qint64 longest() const { return m_longest; }
    double longestCpu() const { return m_longestCpu; }
    qint64 elapsed() const { return m_total.elapsed(); }

private:
    void beat()
    {
        const qint64 gap = m_beat.restart();
        const double cpu = threadCpuMs();
        if (m_list && gap > 30)
            std::printf("  stall %lld ms (%.1f ms on the CPU) ending at %lld ms\n", gap, cpu - m_lastCpu,
                        m_total.elapsed());
        m_longest = std::max(m_longest, gap);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }

    QTimer m_heartbeat;
    QElapsedTimer m_total;
    QElapsedTimer m_beat;
    double m_lastCpu = 0;
    qint64 m_longest = 0;
    double m_longestCpu = 0;
    const bool m_list = qEnvironmentVariableIsSet("VESK_BENCH_STALLS");
};

} // namespace vesk::bench
