#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

// The user defaults: one JSON object in a file, typed reads, and an atomic save after every
// change. The file is read once, when the store is made; values changed in the file by anything
// else later are not picked up.
//
// A missing file is an empty store. A corrupt file (not JSON, or not an object) is an empty
// store too, and stays on disk as it is until the next change overwrites it.
//
// Main thread only.
namespace vesk {

class Defaults
{
public:
    // A store over `filePath` (tests give a temporary file). Removes temporary files that an
    // earlier save left beside it when it was killed before the rename.
    explicit Defaults(QString filePath);

    // Removes "<name>.XXXXXX" files (six letters or digits: the save's own temporary names)
    // in the file's folder whose last change is older than `minAge`. A younger one may belong
    // to a save in progress in another process, and is left alone. Returns how many went.
    static int removeStaleTemporaryFiles(const QString &filePath, std::chrono::seconds minAge = kStaleAfter);
    static constexpr std::chrono::seconds kStaleAfter{120};

    // The store the application installed at start-up (over sharedFilePath()); tests install
    // one over a temporary file. Using it before one was installed stops the program.
    static Defaults &shared();
    static void setShared(Defaults *defaults); // not owned; nullptr takes it out
    // "defaults.json" in the "app.vesk.Vesk" folder of the user's configuration directory.
    static QString sharedFilePath();

    const QString &filePath() const { return m_filePath; }
    // False when the file existed but could not be read as a JSON object.
    bool loadedCleanly() const { return m_loadedCleanly; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QJsonValue value(const QString &key) const; // Undefined when absent

    // Typed reads: a value of another kind reads as absent.
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<double> number(const QString &key) const;

    // Each write saves the whole file at once (write to a temporary file, then rename).
    // False when the file could not be written; the value is kept in memory either way.
    bool set(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);

private:
    bool save() const;

    QString m_filePath;
    QJsonObject m_values;
    bool m_loadedCleanly = true;
};

} // namespace vesk
