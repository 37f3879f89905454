#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

class QLibrary;

// Parts of the program that the first window does not need, kept in modules of their own
// ("vesk-<name>.so") and loaded the first time they are used: the program starts without
// mapping and relocating their libraries. A module is looked for in a list of folders, the
// first that holds it wins; a missing or broken module is an error the caller reports, never
// a crash.
namespace vesk::platform {

class ModuleLoader
{
public:
    ModuleLoader() = default; // finds nothing
    explicit ModuleLoader(QStringList directories);

    // The program's own folders: beside the program (the build tree), then the installed
    // modules' folder relative to it (bin/ → lib/vesk/).
    static ModuleLoader besideProgram();

    const QStringList &directories() const { return m_directories; }
    bool isEmpty() const { return m_directories.isEmpty(); }

    // The file name of module `name`: "vesk-webdemo" → "vesk-webdemo.so".
    static QString fileName(const QString &name);
    // The path of module `name` in the first folder that holds it; empty when none does.
    QString find(const QString &name) const;

    // Loads module `name` (once per process; it stays loaded) and returns its function
    // `symbol`. Null when the module is not found, does not load or lacks the function; then
    // `error`, when given, says which and where it looked. Safe from any thread.
    void *resolve(const QString &name, const char *symbol, QString *error = nullptr) const;

    // Loads module `name` on a background thread: mapping and relocating its libraries and
    // running their initialisers, which for a large one (the web engine's) takes tens of
    // milliseconds, happen there, and a resolve() or table() afterwards only looks the function
    // up. The result is empty once it is loaded, else the error resolve() would give.
    QFuture<QString> loadInBackground(const QString &name) const;

    // The function table that module `name` hands out from its function `entry` (one taking
    // nothing and returning `const Table *`), when the module is of this build: its `version`
    // equals Table::kVersion. Null otherwise, with `error`, when given, saying why.
    template<typename Table>
    const Table *table(const QString &name, const char *entry, QString *error = nullptr) const
    {
        using Entry = const Table *(*)();
        const auto get = reinterpret_cast<Entry>(resolve(name, entry, error));
        if (!get)
            return nullptr;
        const Table *table = get();
        if (!table || table->version != Table::kVersion) {
            if (error)
                *error = QStringLiteral("%1 belongs to another build of VESK").arg(find(name));
            return nullptr;
        }
        return table;
    }

private:
    QLibrary *load(const QString &name, QString *error) const;

    QStringList m_directories;
};

} // namespace vesk::platform
