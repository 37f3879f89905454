#pragma once

#include <QByteArray>
#include <QFile>

// What this process holds, as the kernel tells it (/proc/self/smaps_rollup), for tests that see
// memory given back: `field` is a line's name with its colon ("Anonymous:", "AnonHugePages:").
// The figure in KiB, or -1 where there is no such reading (a system other than Linux).
namespace vesk::test {

inline qint64 processMemoryKiB(const QByteArray &field = "Anonymous:")
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: a file of /proc tells no size.
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace vesk::test
