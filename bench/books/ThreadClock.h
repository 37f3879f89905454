#pragma once

#include <cstdio>
#include <ctime>

// The calling thread's own clocks, for telling a thread that was busy from one that stood
// waiting for a CPU while the machine was loaded.
namespace vesk::bench {

// The CPU time the calling thread has used, in ms.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// How long the calling thread has waited on a run queue, from the scheduler's statistics.
inline double threadRunQueueWaitMs()
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
    std::fclose(file);
    return read == 2 ? waiting / 1e6 : 0;
}

} // namespace vesk::bench
