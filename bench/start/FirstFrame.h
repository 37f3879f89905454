#pragma once

#include <QByteArray>

#include <cstdio>
#include <ctime>

// The moment a benchmark child puts its first frame on screen, on the machine-wide monotonic
// clock, printed for the parent that started it: "frame <nanoseconds>".
namespace vesk::bench {

inline qint64 monotonicNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline void reportFrame()
{
    std::printf("frame %lld\n", static_cast<long long>(monotonicNanos()));
    std::fflush(stdout);
}

} // namespace vesk::bench
