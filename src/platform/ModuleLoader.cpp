#include "platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace vesk::platform {

ModuleLoader::ModuleLoader(QStringList directories)
    : m_directories(std::move(directories))
{
}

ModuleLoader ModuleLoader::besideProgram()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return ModuleLoader({program.absolutePath(),
                         QDir::cleanPath(program.absoluteFilePath(QStringLiteral(VESK_MODULES_FROM_PROGRAM)))});
}

QString ModuleLoader::fileName(const QString &name)
{
    return name + QStringLiteral(".so");
}

QString ModuleLoader::find(const QString &name) const
{
    for (const QString &directory : m_directories) {
        const QFileInfo file(QDir(directory).filePath(fileName(name)));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

void *ModuleLoader::resolve(const QString &name, const char *symbol, QString *error) const
{
    const auto fail = [&](const QString &why) -> void * {
        if (error)
            *error = why;
        return nullptr;
    };
    const QString path = find(name);
    if (path.isEmpty()) {
        return fail(QStringLiteral("%1 is not in %2")
                        .arg(fileName(name),
                             m_directories.isEmpty() ? QStringLiteral("any folder")
                                                     : m_directories.join(QStringLiteral(", "))));
    }
    // One library object per file for the life of the process: a module is never unloaded
    // (its objects and the libraries it brought in may still be in use).
    // The table is never destroyed either: left to a static destructor it would drop the only
    // pointers to the loaded libraries before the leak check at exit.
    static QMutex mutex;
    static auto &loaded = *new QHash<QString, QLibrary *>;
    QMutexLocker lock(&mutex);
    QLibrary *&library = loaded[path];
    if (!library) {
        library = new QLibrary(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
    }
    if (!library->isLoaded() && !library->load())
        return fail(library->errorString());
    void *function = reinterpret_cast<void *>(library->resolve(symbol));
    if (!function)
        return fail(QStringLiteral("%1 has no %2").arg(path, QString::fromLatin1(symbol)));
    return function;
}

} // namespace vesk::platform
