#pragma once

#include <QJsonObject>
#include <QList>
#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QObject;

// The user defaults: one JSON object in a file, typed reads, and an atomic save after changes.
// The file is read once, when the store is made; values changed in the file by anything else
// later are not picked up.
//
// Changes made in one turn of the event loop are saved together, on a thread of their own
// (write to a temporary file, then rename), so a big value never holds up the interface. A store
// made over a file that another store of this process is still saving waits for that save, and
// a store that goes away saves what it has first. A save that cannot be written whole (a full
// disk, a folder that can't be written) leaves the file as it was; the values stay in the store
// and go again kRetryAfter later (on vesk::Clock), after each failure until one is written, and
// with the next save, also the one when the store goes. The file is written as compact
// JSON, so what was read comes back at about its size; values that still come to more than
// kMaxFileSize as written (a file read at the bound, to which a change adds; numbers or
// control characters that take more room written than read) could never be saved: the file is
// moved aside as "<name>.too-large-<UTC date and time>", and the values are saved afresh without
// the largest of them, until what is left fills at most half the bound. When nobody is there to
// be told (the save as the store goes, at quit), the fresh file carries a note of it, and the
// next store over it reports it (keptAsideUntold()) and drops the note.
//
// A file large enough that its values may take more than kMaxFileSize as written is measured
// on the writer's thread as soon as it is read; when they would, it is kept aside and what is
// left saved at once, as after a change, so the save at quit writes only what is left.
//
// A missing file is an empty store. A damaged file (not JSON, or not an object; also anything
// but a regular file, such as a FIFO, a device, a link to nothing or a link that loops, a file
// the user may not read, and a file larger than kMaxFileSize, none of which is read) is an
// empty store too, and stays on disk as it is until the next change: that save first moves it
// aside, beside it (a link as a link), as "<name>.damaged-<UTC date and time>" (and writes
// nothing when it cannot). A folder at the path is neither read nor written over: every save
// fails, naming it.
//
// Main thread only.
namespace vesk {

// Where the user's permissions decide what the store may do: the file system as this process
// finds it, or in tests one that refuses as it would refuse a user who is not root.
class DefaultsAccess
{
public:
    virtual ~DefaultsAccess() = default;
    // open(2) of the file to read it: a descriptor, or -1 with errno set.
    virtual int openToRead(const QByteArray &path, int flags) const;
    // Whether files may be made and renamed in `folder`: 0, or -1 with errno set.
    virtual int mayWriteIn(const QByteArray &folder) const;
};

class Defaults
{
public:
    // Why the file the store was made over was not read (see the top).
    enum class Damage { None, Content, DanglingLink, LinkLoop, NotPermitted };
    // Why a save failed.
    enum class SaveFailure { Other, DiskFull, FolderNotWritable, PathIsFolder };

    // A store over `filePath` (tests give a temporary file), reached through `access`. Removes
    // temporary files that an earlier save left beside it when it was killed before the rename.
    explicit Defaults(QString filePath);
    Defaults(QString filePath, std::shared_ptr<const DefaultsAccess> access);
    ~Defaults(); // saves what is pending, and waits for it
    Defaults(const Defaults &) = delete;
    Defaults &operator=(const Defaults &) = delete;

    // Removes "<name>.XXXXXX" files (six letters or digits: the save's own temporary names)
    // in the file's folder whose last change is older than `minAge`. A younger one may belong
    // to a save in progress in another process, and is left alone. Returns how many went.
    static int removeStaleTemporaryFiles(const QString &filePath, std::chrono::seconds minAge = kStaleAfter);
    static constexpr std::chrono::seconds kStaleAfter{120};
    // How long after a failed save the values go again.
    static constexpr std::chrono::seconds kRetryAfter{30};

    // The program's file, which the application builds its store over: "defaults.json" in the
    // "app.vesk.Vesk" folder of the user's configuration directory.
    static QString sharedFilePath();

    // The largest file read. What the program writes here is bounded by the sentence tools'
    // records: 896 Ki UTF-16 units of text in all, 1,408 Ki as written (a chat's sentence is
    // written twice), which is at most about 8.7 MB when every unit is a control character
    // written as six bytes, and 1.4 to 2.9 MB of ordinary English or Russian text; the other
    // settings add a few kilobytes. The bound is about twice the most the program writes.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    const QString &filePath() const { return m_filePath; }
    // False when the file existed but could not be read as a JSON object.
    bool loadedCleanly() const { return m_loadedCleanly; }
    // True when the file was read but is not a JSON object, or could not be read as a file (it
    // is moved aside at the first save).
    bool wasDamaged() const { return m_damage != Damage::None; }
    // Why: its text, or a link to a file that does not exist, a link that loops, a file the
    // user may not read.
    Damage damage() const { return m_damage; }
    // True when the last store over this file kept it aside as too large at a save nobody was
    // told of (the one at quit).
    bool keptAsideUntold() const { return m_keptAsideUntold; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QJsonValue value(const QString &key) const; // Undefined when absent

    // After a damaged file: the text value of `key` as it still stands in that file (see
    // readableString), wherever the file is kept. None after a clean load.
    std::optional<QString> salvagedString(const QString &key) const;
    // The value of every `"key": "text"` member in `damaged`, read as JSON text, when there is
    // at least one and all agree; none otherwise.
    static std::optional<QString> readableString(const QByteArray &damaged, const QString &key);

    // Typed reads: a value of another kind reads as absent.
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<double> number(const QString &key) const;

    // The value is kept at once and saved on a later turn with the other changes of this one.
    // False when the last save failed (the folder or the file could not be written).
    bool set(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);

    // Hands the changes (or, after a failed save, all the values) over to be saved now and waits
    // until they are on disk. False when the save failed.
    bool flush();

    // Called on the main thread after each save that failed (but for one too large, below),
    // with why.
    void setSaveFailedHandler(std::function<void(SaveFailure)> handler);
    // Called on the main thread when the values came to more than a file may hold, before they
    // are saved afresh without the largest (see the top).
    void setTooLargeHandler(std::function<void()> handler);

    class Writer;

private:
    void scheduleSave();
    void handOver();
    // After a failed save: hands the values over again kRetryAfter later, unless a save went
    // through meanwhile. One wait at a time.
    QCoro::Task<> retryLater();
    // After a save (or the measure after the read) too large to be written: drops the largest
    // values, has the file kept aside and queues a save of what is left; when the values fit by
    // now, only queues their save. False when nothing was too large.
    bool keepTooLargeAside();
    static QList<Defaults *> &liveStores();
    // The member that notes a file kept aside untold.
    static QString keptAsideNoteKey();

    QString m_filePath;
    QJsonObject m_values;
    bool m_loadedCleanly = true;
    Damage m_damage = Damage::None;
    bool m_keptAsideUntold = false;
    bool m_saveQueued = false;
    std::unique_ptr<QObject> m_context; // the queued save goes with the store
    std::function<void(SaveFailure)> m_saveFailed;
    std::function<void()> m_tooLarge;
    std::shared_ptr<const DefaultsAccess> m_access;
    std::shared_ptr<Writer> m_writer;
    std::stop_source m_retryStop; // ends the wait of retryLater() when the store goes
    bool m_retryWaiting = false;
};

} // namespace vesk
