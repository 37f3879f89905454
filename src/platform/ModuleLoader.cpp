#include "platform/ModuleLoader.h"

#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace vesk::platform {

namespace {

// Guards the loaded libraries: a module may be loaded on a background thread while another
// is looked up on the GUI thread.
QRecursiveMutex &librariesMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

} // namespace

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

QLibrary *ModuleLoader::load(const QString &name, QString *error) const
{
    const QString path = find(name);
    if (path.isEmpty()) {
        if (error) {
            *error = QStringLiteral("%1 is not in %2")
                         .arg(fileName(name), m_directories.isEmpty() ? QStringLiteral("any folder")
                                                                      : m_directories.join(QStringLiteral(", ")));
        }
        return nullptr;
    }
    // One library object per file for the life of the process: a module is never unloaded
    // (its objects and the libraries it brought in may still be in use).
    // The table is never destroyed either: left to a static destructor it would drop the only
    // pointers to the loaded libraries before the leak check at exit.
    static auto &loaded = *new QHash<QString, QLibrary *>;
    QMutexLocker lock(&librariesMutex());
    QLibrary *&library = loaded[path];
    if (!library) {
        library = new QLibrary(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
    }
    if (!library->isLoaded() && !library->load()) {
        if (error)
            *error = library->errorString();
        return nullptr;
    }
    return library;
}

void *ModuleLoader::resolve(const QString &name, const char *symbol, QString *error) const
{
    QMutexLocker lock(&librariesMutex());
    QLibrary *library = load(name, error);
    if (!library)
        return nullptr;
    void *function = reinterpret_cast<void *>(library->resolve(symbol));
    if (!function && error)
        *error = QStringLiteral("%1 has no %2").arg(library->fileName(), QString::fromLatin1(symbol));
    return function;
}

QFuture<QString> ModuleLoader::loadInBackground(const QString &name) const
{
    return runInBackground([modules = *this, name] {
        QString error;
        modules.load(name, &error);
        return error;
    });
}

} // namespace vesk::platform
