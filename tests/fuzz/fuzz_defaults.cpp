// The defaults file: any bytes on disk load without harm, and a change saves a file that
// reads back the same.
#include "core/settings/Defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    vesk::Defaults defaults(path);
    (void)defaults.string(QStringLiteral("app_language"));
    (void)defaults.number(QStringLiteral("reader_font_size"));
    (void)defaults.boolean(QStringLiteral("fox_sounds"));
    if (!defaults.set(QStringLiteral("fuzz"), QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    const vesk::Defaults again(path);
    if (!again.loadedCleanly() || again.value(QStringLiteral("fuzz")) != defaults.value(QStringLiteral("fuzz")))
        __builtin_trap();
    return 0;
}
