// The defaults file: any bytes on disk load without harm (a value is read back from them as
// from a damaged file), and a change saves a file that reads back the same.
#include "core/settings/Defaults.h"

#include <QCoreApplication>
#include <QDir>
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
    (void)defaults.salvagedString(QStringLiteral("push_installation_id"));
    if (!defaults.set(QStringLiteral("fuzz"), QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    const vesk::Defaults again(path);
    if (!again.loadedCleanly() || again.value(QStringLiteral("fuzz")) != defaults.value(QStringLiteral("fuzz")))
        __builtin_trap();
    // The damaged inputs' kept copies go, or the folder fills over a run.
    QDir folder(dir.path());
    for (const QString &copy : folder.entryList({QStringLiteral("defaults.json.damaged-*")}, QDir::Files))
        folder.remove(copy);
    return 0;
}
