#include "core/settings/Defaults.h"

#include "core/text/Text.h"
#include "core/time/Clock.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "vesk.defaults")

// Why a save that failed with `error` failed.
Defaults::SaveFailure failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Defaults::SaveFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return Defaults::SaveFailure::FolderNotWritable;
    case EISDIR: return Defaults::SaveFailure::PathIsFolder;
    default: return Defaults::SaveFailure::Other;
    }
}

// A save's outcome: written, failed (and why), or refused as more than a start reads.
struct Written
{
    enum class Outcome { Yes, No, TooLarge };
    Outcome outcome;
    Defaults::SaveFailure failure = Defaults::SaveFailure::Other;
};

Written failed(Defaults::SaveFailure why)
{
    return {Written::Outcome::No, why};
}

// Writes `bytes` in place of the file, or leaves the file as it was. The new text goes to a
// temporary file beside it, which takes the old one's place only once every byte of it is on
// disk: QSaveFile::commit() alone reports success after a write that a full disk cut short.
Written writeFile(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const Defaults::SaveFailure why = failureOf(errno);
        qCWarning(lcDefaults).noquote() << "cannot write the settings file:" << file.errorString();
        // The folder was found writable: a refusal here is of the file itself (read-only).
        return failed(why == Defaults::SaveFailure::FolderNotWritable ? Defaults::SaveFailure::Other : why);
    }
    struct stat written{};
    const bool stored = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0
                        && ::fstat(file.handle(), &written) == 0;
    if (!stored || written.st_size != bytes.size()) {
        const int error = stored ? ENOSPC : errno; // a short file: the disk took no more
        const QString failure = !stored ? qt_error_string(error)
                                        : QStringLiteral("%1 of %2 bytes written").arg(written.st_size).arg(bytes.size());
        qCWarning(lcDefaults).noquote() << "cannot save the settings file, the last one stays:" << failure;
        file.cancelWriting(); // the temporary file goes with `file`
        return failed(failureOf(error));
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        qCWarning(lcDefaults).noquote() << "cannot save the settings file, the last one stays:" << file.errorString();
        return failed(failureOf(error));
    }
    return {Written::Outcome::Yes};
}

// What each member of the object that `json` writes compactly takes in it, in order, without
// the comma between members: one pass over the text, which a writer escaped whole.
QList<qint64> memberSizes(const QByteArray &json)
{
    QList<qint64> sizes;
    int depth = 0;
    bool inText = false;
    qsizetype memberStart = 1; // after "{"
    for (qsizetype i = 1; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
        case '"': inText = true; break;
        case '{':
        case '[': ++depth; break;
        case ']': --depth; break;
        case '}':
            if (depth-- > 0)
                break;
            if (i > memberStart) // not an empty object
                sizes.append(i - memberStart);
            return sizes;
        case ',':
            if (depth == 0) {
                sizes.append(i - memberStart);
                memberStart = i + 1;
            }
            break;
        default: break;
        }
    }
    return sizes;
}

// What one member takes in the written file, without the comma between members.
qint64 writtenSize(const QString &key, const QJsonValue &value)
{
    return QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact).size() - 2;
}

// Whether anything at all is at `path`: a link to nothing is.
bool presentAt(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Reads the settings file when it is a regular file (a link is followed) of at most
// Defaults::kMaxFileSize bytes. Opening never waits (a FIFO, a device), and nothing else is read.
// A link to nothing (its file or its folder gone) is not a missing file: saving through it
// would write where the link points, and fail there at every save.
struct FileRead
{
    enum class Outcome { Read, Missing, Folder, NotReadable, NotPermitted, NotAFile, TooBig, DanglingLink, LinkLoop };
    Outcome outcome;
    QByteArray bytes;
};

FileRead readFile(const QString &filePath, const DefaultsAccess &access)
{
    using Outcome = FileRead::Outcome;
    const int fd = access.openToRead(QFile::encodeName(filePath), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT: break;
        case ELOOP: return {Outcome::LinkLoop, {}};
        case EACCES:
        case EPERM: return {Outcome::NotPermitted, {}};
        default: return {Outcome::NotReadable, {}};
        }
        struct stat link{};
        const bool dangling = ::lstat(QFile::encodeName(filePath).constData(), &link) == 0 && S_ISLNK(link.st_mode);
        return {dangling ? Outcome::DanglingLink : Outcome::Missing, {}};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {Outcome::NotReadable, {}};
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0)
        return {Outcome::NotReadable, {}};
    if (S_ISDIR(status.st_mode))
        return {Outcome::Folder, {}};
    if (!S_ISREG(status.st_mode))
        return {Outcome::NotAFile, {}};
    if (status.st_size > Defaults::kMaxFileSize)
        return {Outcome::TooBig, {}};
    // As much as the file holds, and a byte more to see whether it grew while read.
    QByteArray bytes = file.read(status.st_size + 1);
    if (bytes.size() > status.st_size)
        bytes += file.read(Defaults::kMaxFileSize + 1 - bytes.size());
    if (bytes.size() > Defaults::kMaxFileSize)
        return {Outcome::TooBig, {}};
    return {Outcome::Read, std::move(bytes)};
}

// A file of more than this many bytes may hold values that take more than a file may hold as
// written: a raw control character in a text, one byte read, is written as six ("\u0001").
constexpr qint64 kMeasuredFrom = Defaults::kMaxFileSize / 6;

// How many of the values dropped from a save too large the log names.
constexpr qsizetype kLoggedKeys = 10;

// What stays of values too large to be written, and the first few keys of those that go, for
// the log.
struct Kept
{
    QJsonObject values;
    QStringList named;
};

// The largest go first (of equal ones, the later key), until the rest fills no more than half a
// file: the program's own values have room to grow again. `sizes` is what each member of
// `values` takes as written, in order, `total` the whole. What stays is built once, in order:
// taking members out of an object one at a time moves all behind each of them.
Kept keptWithinHalf(const QJsonObject &values, const QList<qint64> &sizes, qint64 total)
{
    // The size from which values go, and how many of that size go (the last ones): only the
    // sizes are sorted, and what goes is marked in one pass.
    std::vector<qint64> largestFirst(sizes.cbegin(), sizes.cend());
    std::sort(largestFirst.begin(), largestFirst.end(), std::greater<>());
    qint64 threshold = std::numeric_limits<qint64>::max();
    qsizetype ofThreshold = 0;
    for (const qint64 size : largestFirst) {
        if (total <= Defaults::kMaxFileSize / 2)
            break;
        if (size != threshold) {
            threshold = size;
            ofThreshold = 0;
        }
        ++ofThreshold;
        total -= size + 1;
    }
    std::vector<bool> drop(sizes.size(), false);
    qsizetype dropped = 0;
    for (qsizetype i = sizes.size() - 1; i >= 0; --i) {
        const qint64 size = sizes.at(i);
        if (size > threshold || (size == threshold && ofThreshold > 0)) {
            ofThreshold -= size == threshold;
            drop[i] = true;
            ++dropped;
        }
    }
    Kept kept;
    qsizetype index = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it, ++index) {
        if (!drop[index])
            kept.values.insert(it.key(), it.value());
        else if (kept.named.size() < kLoggedKeys)
            kept.named.append(it.key());
    }
    if (dropped > kept.named.size())
        kept.named.append(QStringLiteral("%1 more").arg(dropped - kept.named.size()));
    return kept;
}

// The values of a save that came to more than a file may hold, what each member took as
// written, in their order, and what stays of them: worked out beside the save, off the main
// thread.
struct Oversize
{
    QJsonObject values;
    QList<qint64> sizes;
    Kept kept;
    bool ofTheRead = false; // measured as read, before any save
};

Oversize measuredOversize(const QJsonObject &values, const QByteArray &written)
{
    Oversize found{values, memberSizes(written), {}};
    found.kept = keptWithinHalf(values, found.sizes, written.size());
    return found;
}

// A free name beside `filePath` for the copy kept aside, with why and the time of the move:
// "defaults.json.damaged-2026-12-15T03-04-05" (UTC), then "…-2", "…-3" within the same second.
QString keptCopyName(const QString &filePath, const QString &why)
{
    const QString base = filePath + QLatin1Char('.') + why + QLatin1Char('-')
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    QString name = base;
    for (int n = 2; presentAt(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}
} // namespace

// Saves the newest values handed over, one save at a time, on a thread of its own: values
// handed over while a save runs are saved next, and only the newest of them.
class Defaults::Writer : public std::enable_shared_from_this<Writer>
{
public:
    // `failed` runs on the writer's thread after each save that failed, `tooLarge` after one that
    // failed because the values came to more than a file may hold (see takeOversize()).
    Writer(QString filePath, std::shared_ptr<const DefaultsAccess> access, std::function<void(SaveFailure)> failed,
           std::function<void()> tooLarge)
        : m_filePath(std::move(filePath))
        , m_access(std::move(access))
        , m_failed(std::move(failed))
        , m_tooLarge(std::move(tooLarge))
    {
    }

    const QString &filePath() const { return m_filePath; }

    // The file is not to be written over: it is moved aside before the next save, under a name
    // that says `why` ("damaged").
    void keepAsideBeforeSaving(QString why = QStringLiteral("damaged"))
    {
        std::lock_guard guard(m_lock);
        m_keepAside = true;
        m_keepAsideAs = std::move(why);
    }

    // After a save whose values came to more than a file may hold: those values and what each
    // of them took as written. Taken once.
    std::optional<Oversize> takeOversize()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_oversize, std::nullopt);
    }

    // What the damaged file holds, wherever it is now; empty when there is none or it can't be read.
    QByteArray damagedText()
    {
        std::lock_guard guard(m_lock);
        const QString path = m_keepAside ? m_filePath : m_keptCopy;
        return path.isEmpty() ? QByteArray() : readFile(path, *m_access).bytes;
    }

    void submit(QJsonObject values) { start(std::move(values), false); }

    // Measures `values` as a save would, and writes nothing: only a measure that finds them too
    // large is reported (as a save too large is). Values handed over to be saved meanwhile are
    // then dropped: the store hands them over again, without what can't go, once the file is
    // kept aside.
    void measure(QJsonObject values) { start(std::move(values), true); }

    // The keys set or removed since the values were read (the program's own: a few), which a
    // measure of the values as read does not hold.
    void noteChange(const QString &key)
    {
        std::lock_guard guard(m_lock);
        m_changedSinceRead.insert(key);
    }
    QSet<QString> changedSinceRead()
    {
        std::lock_guard guard(m_lock);
        return m_changedSinceRead;
    }

    // Waits until nothing is pending or being written; the last save's outcome.
    bool wait()
    {
        std::unique_lock guard(m_lock);
        m_idle.wait(guard, [this] { return !m_writing; });
        return m_lastOk;
    }

    bool lastOk()
    {
        std::lock_guard guard(m_lock);
        return m_lastOk;
    }

private:
    void start(QJsonObject values, bool measureOnly)
    {
        std::lock_guard guard(m_lock);
        m_pending = std::move(values); // shares the store's data: a later change copies
        m_measureOnly = measureOnly;
        if (m_writing)
            return;
        m_writing = true;
        std::thread([self = shared_from_this()] { self->drain(); }).detach();
    }

    void drain()
    {
        for (;;) {
            QJsonObject values;
            bool measureOnly = false;
            {
                std::lock_guard guard(m_lock);
                if (!m_pending) {
                    m_writing = false;
                    m_idle.notify_all();
                    return;
                }
                values = std::move(*m_pending);
                measureOnly = m_measureOnly;
                m_pending.reset();
            }
            std::optional<Oversize> oversize;
            const Written written = save(values, measureOnly, oversize);
            {
                std::lock_guard guard(m_lock);
                if (measureOnly && !oversize)
                    continue; // fits: nothing to say
                if (measureOnly)
                    m_pending.reset();
                else
                    m_lastOk = written.outcome == Written::Outcome::Yes;
                if (oversize)
                    m_oversize = std::move(oversize);
            }
            if (written.outcome == Written::Outcome::TooLarge)
                m_tooLarge();
            else if (written.outcome == Written::Outcome::No)
                m_failed(written.failure);
        }
    }

    // Writes `values` in place of the file, or leaves the file as it was: also when they come
    // to more than a start reads (Defaults::kMaxFileSize), so a readable file is never replaced
    // by one the next start would refuse; then `oversize` has them and what each took.
    Written save(const QJsonObject &values, bool measureOnly, std::optional<Oversize> &oversize)
    {
        if (!measureOnly) {
            const QFileInfo info(m_filePath);
            if (info.isDir())
                return failed(SaveFailure::PathIsFolder);
            if (!QDir().mkpath(info.absolutePath())) {
                qCWarning(lcDefaults) << "cannot create the settings folder";
                return failed(SaveFailure::Other);
            }
            if (m_access->mayWriteIn(QFile::encodeName(info.absolutePath())) != 0) {
                const int error = errno;
                qCWarning(lcDefaults).noquote() << "cannot write in the settings folder:" << qt_error_string(error);
                return failed(failureOf(error));
            }
            // A damaged file is never written over: the learner's only copy stays where it is.
            if (const std::optional<SaveFailure> notMoved = moveDamagedAsideIfKept())
                return failed(*notMoved);
        }
        // Compact: indenting puts every level of a nested value on a line of its own, and a file
        // read within the bound could come out many times over it.
        const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Compact);
        if (bytes.size() > Defaults::kMaxFileSize) {
            qCWarning(lcDefaults).noquote() << "cannot save the settings file, the last one stays: its" << bytes.size()
                                            << "bytes are more than a start reads";
            oversize = measuredOversize(values, bytes);
            oversize->ofTheRead = measureOnly;
            return {Written::Outcome::TooLarge};
        }
        return measureOnly ? Written{Written::Outcome::Yes} : writeFile(m_filePath, bytes);
    }

    // Moves a file that is not to be written over aside; why not, when it can't be.
    std::optional<SaveFailure> moveDamagedAsideIfKept()
    {
        std::lock_guard guard(m_lock);
        if (!m_keepAside)
            return std::nullopt;
        const QString copy = keptCopyName(m_filePath, m_keepAsideAs);
        // The entry itself goes, a link included (QFile::rename() follows it, and finds nothing
        // behind a link to nothing).
        if (presentAt(m_filePath)
            && ::rename(QFile::encodeName(m_filePath).constData(), QFile::encodeName(copy).constData()) != 0) {
            const int error = errno;
            qCWarning(lcDefaults).noquote() << "cannot keep the settings file aside as" << QFileInfo(copy).fileName()
                                            << "; it is not written over";
            return failureOf(error);
        }
        qCWarning(lcDefaults).noquote() << "the settings file is kept as" << QFileInfo(copy).fileName();
        m_keepAside = false;
        if (m_keptCopy.isEmpty())
            m_keptCopy = copy; // the damaged one, where salvagedString() reads
        return std::nullopt;
    }

    const QString m_filePath;
    const std::shared_ptr<const DefaultsAccess> m_access;
    const std::function<void(SaveFailure)> m_failed;
    const std::function<void()> m_tooLarge;
    bool m_keepAside = false;
    QString m_keepAsideAs;
    std::optional<Oversize> m_oversize;
    QString m_keptCopy;
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::optional<QJsonObject> m_pending;
    QSet<QString> m_changedSinceRead;
    bool m_measureOnly = false;
    bool m_writing = false;
    bool m_lastOk = true;
};

int DefaultsAccess::openToRead(const QByteArray &path, int flags) const
{
    return ::open(path.constData(), flags);
}

int DefaultsAccess::mayWriteIn(const QByteArray &folder) const
{
    return ::access(folder.constData(), W_OK);
}

Defaults::Defaults(QString filePath)
    : Defaults(std::move(filePath), std::make_shared<DefaultsAccess>())
{
}

Defaults::Defaults(QString filePath, std::shared_ptr<const DefaultsAccess> access)
    : m_filePath(std::move(filePath))
    , m_context(std::make_unique<QObject>())
    , m_access(std::move(access))
{
    // Stores of this process over the same file: their changes go to disk before it is read.
    for (Defaults *other : std::as_const(liveStores())) {
        if (other->m_filePath == m_filePath)
            other->flush();
    }
    // The store's failure handler runs on its own thread; the store waits for its writer before
    // it goes, and the queued call goes with the context.
    m_writer = std::make_shared<Writer>(
        m_filePath, m_access,
        [this, context = m_context.get()](SaveFailure why) {
            QMetaObject::invokeMethod(context, [this, why] {
                if (m_saveFailed)
                    m_saveFailed(why);
                retryLater();
            }, Qt::QueuedConnection);
        },
        [this, context = m_context.get()] {
            QMetaObject::invokeMethod(context, [this] {
                if (keepTooLargeAside())
                    handOver();
            }, Qt::QueuedConnection);
        });
    liveStores().append(this);
    removeStaleTemporaryFiles(m_filePath);
    FileRead read = readFile(m_filePath, *m_access);
    const auto unread = [this](Damage damage, const QString &why, const QString &keptAs = QStringLiteral("damaged")) {
        m_loadedCleanly = false;
        m_damage = damage;
        m_writer->keepAsideBeforeSaving(keptAs);
        qCWarning(lcDefaults).noquote()
            << QStringLiteral("the settings file %1; starting with defaults (it is kept aside at the first change)").arg(why);
    };
    switch (read.outcome) {
    case FileRead::Outcome::Missing:
        return;
    case FileRead::Outcome::Folder:
    case FileRead::Outcome::NotReadable:
        m_loadedCleanly = false;
        qCWarning(lcDefaults) << "cannot read the settings file; starting with defaults";
        return;
    case FileRead::Outcome::DanglingLink:
        unread(Damage::DanglingLink,
               QStringLiteral("is a link to %1, which does not exist").arg(QFileInfo(m_filePath).symLinkTarget()));
        return;
    case FileRead::Outcome::LinkLoop:
        unread(Damage::LinkLoop, QStringLiteral("is a link that loops (it never reaches a file)"));
        return;
    case FileRead::Outcome::NotPermitted:
        unread(Damage::NotPermitted, QStringLiteral("may not be read"), QStringLiteral("unreadable"));
        return;
    case FileRead::Outcome::NotAFile:
    case FileRead::Outcome::TooBig:
    case FileRead::Outcome::Read:
        break;
    }
    QJsonParseError error{};
    const QJsonDocument doc = read.outcome == FileRead::Outcome::Read ? QJsonDocument::fromJson(read.bytes, &error)
                                                                      : QJsonDocument();
    if (read.outcome != FileRead::Outcome::Read || error.error != QJsonParseError::NoError || !doc.isObject()) {
        unread(Damage::Content, read.outcome == FileRead::Outcome::NotAFile ? QStringLiteral("is not a regular file")
                                : read.outcome == FileRead::Outcome::TooBig ? QStringLiteral("is too large to be read")
                                                                            : QStringLiteral("is damaged"));
        return;
    }
    m_values = doc.object();
    // A file kept aside at a save nobody was told of (the one at quit) is told now, once.
    if (m_values.contains(keptAsideNoteKey())) {
        m_keptAsideUntold = true;
        m_values.remove(keptAsideNoteKey());
        scheduleSave();
    }
    // Values that can't be written back are found now, beside the start, not by the save at quit.
    if (read.bytes.size() > kMeasuredFrom)
        m_writer->measure(m_values);
}

QString Defaults::keptAsideNoteKey()
{
    return QStringLiteral("settings_kept_aside");
}

int Defaults::removeStaleTemporaryFiles(const QString &filePath, std::chrono::seconds minAge)
{
    const QFileInfo target(filePath);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return 0;
    // Exactly the temporary names a save makes: the file's own name and six letters or digits.
    const QRegularExpression own = text::regex(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                     .arg(QRegularExpression::escape(target.fileName())));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAge.count());
    int removed = 0;
    const QFileInfoList entries = folder.entryInfoList({target.fileName() + QStringLiteral(".??????")},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!own.match(entry.fileName()).hasMatch() || entry.lastModified().toUTC() >= before)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcDefaults) << "removed" << removed << "temporary file(s) left by an interrupted save";
    return removed;
}

Defaults::~Defaults()
{
    m_retryStop.request_stop();
    liveStores().removeOne(this);
    flush();
}

QList<Defaults *> &Defaults::liveStores()
{
    static QList<Defaults *> stores;
    return stores;
}

QString Defaults::sharedFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/app.vesk.Vesk/defaults.json");
}

QJsonValue Defaults::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? QJsonValue(QJsonValue::Undefined) : *it;
}

std::optional<QString> Defaults::string(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<QString> Defaults::salvagedString(const QString &key) const
{
    if (m_loadedCleanly)
        return std::nullopt;
    return readableString(m_writer->damagedText(), key);
}

std::optional<QString> Defaults::readableString(const QByteArray &damaged, const QString &key)
{
    // The member as the writer writes it: after "{" or ",", a key in quotes, then a string of
    // no raw control character and whole escapes.
    const QRegularExpression member = text::regex(
        QStringLiteral(R"re((?:^|[{,])\s*"%1"\s*:\s*"((?:[^"\\\x00-\x1f]|\\.)*)")re")
            .arg(QRegularExpression::escape(key)));
    std::optional<QString> found;
    QRegularExpressionMatchIterator it = member.globalMatch(QString::fromUtf8(damaged));
    while (it.hasNext()) {
        const QString literal = it.next().captured(1);
        QJsonParseError error{};
        const QJsonDocument one =
            QJsonDocument::fromJson(QStringLiteral("[\"%1\"]").arg(literal).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        const QString value = one.array().at(0).toString();
        if (found && *found != value)
            return std::nullopt; // two different answers: neither is trusted
        found = value;
    }
    return found;
}

std::optional<bool> Defaults::boolean(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<double> Defaults::number(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

bool Defaults::set(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        return remove(key);
    m_values.insert(key, value);
    m_writer->noteChange(key);
    scheduleSave();
    return m_writer->lastOk();
}

bool Defaults::remove(const QString &key)
{
    m_values.remove(key);
    m_writer->noteChange(key);
    scheduleSave();
    return m_writer->lastOk();
}

void Defaults::scheduleSave()
{
    if (std::exchange(m_saveQueued, true))
        return;
    QMetaObject::invokeMethod(m_context.get(), [this] { handOver(); }, Qt::QueuedConnection);
}

void Defaults::handOver()
{
    if (!std::exchange(m_saveQueued, false))
        return;
    m_writer->submit(m_values);
}

QCoro::Task<> Defaults::retryLater()
{
    if (std::exchange(m_retryWaiting, true))
        co_return;
    // Ended by the store's end; the context goes with the store.
    const std::stop_token stop = m_retryStop.get_token();
    const QPointer<QObject> alive(m_context.get());
    const bool waited = co_await Clock::instance().sleep(kRetryAfter, stop);
    if (!waited || stop.stop_requested() || !alive)
        co_return;
    m_retryWaiting = false;
    // A save since (a change, a flush) wrote them, or failed and waits again itself.
    if (m_writer->lastOk())
        co_return;
    m_saveQueued = true;
    handOver();
}

void Defaults::setSaveFailedHandler(std::function<void(SaveFailure)> handler)
{
    m_saveFailed = std::move(handler);
}

void Defaults::setTooLargeHandler(std::function<void()> handler)
{
    m_tooLarge = std::move(handler);
}

bool Defaults::keepTooLargeAside()
{
    std::optional<Oversize> measured = m_writer->takeOversize();
    if (!measured)
        return false;
    Kept kept;
    if (m_values == measured->values) {
        // Unchanged since (the usual case: their data is shared, and the comparison ends at
        // once): what stays was worked out beside the save.
        kept = std::move(measured->kept);
    } else if (measured->ofTheRead) {
        // The values as read, and the few set or removed since (the save at quit sets the
        // window's place), which join what stays as they are now.
        kept = std::move(measured->kept);
        for (const QString &key : m_writer->changedSinceRead()) {
            if (const auto it = m_values.constFind(key); it != m_values.constEnd())
                kept.values.insert(key, *it);
            else
                kept.values.remove(key);
        }
    } else {
        // What each value takes as written: as the failed save measured it, or measured now for
        // a value set since (the program's own, small).
        QList<qint64> sizes;
        sizes.reserve(m_values.size());
        qint64 total = 2; // the braces
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            const auto was = measured->values.constFind(it.key());
            const qint64 size = was != measured->values.constEnd() && *was == it.value()
                                    ? measured->sizes.at(was - measured->values.constBegin())
                                    : writtenSize(it.key(), it.value());
            sizes.append(size);
            total += size + 1; // and a comma
        }
        measured.reset();
        if (total <= kMaxFileSize) { // a change since took enough away: they only need their save
            m_saveQueued = true;
            return true;
        }
        kept = keptWithinHalf(m_values, sizes, total);
    }
    m_values = std::move(kept.values);
    qCWarning(lcDefaults).noquote() << "the settings came to more than a file may hold; the file is kept aside and"
                                    << "the settings are saved afresh without" << kept.named.join(QStringLiteral(", "));
    m_writer->keepAsideBeforeSaving(QStringLiteral("too-large"));
    m_saveQueued = true;
    if (m_tooLarge)
        m_tooLarge();
    else // nobody to tell now (the save at quit): the next start tells
        m_values.insert(keptAsideNoteKey(), QStringLiteral("too-large"));
    return true;
}

bool Defaults::flush()
{
    // A measure under way ends first: values it finds too large are not saved whole first.
    m_writer->wait();
    keepTooLargeAside();
    // After a failed save the values still differ from the file's: they go again.
    if (!m_writer->lastOk())
        m_saveQueued = true;
    handOver();
    if (m_writer->wait())
        return true;
    if (!keepTooLargeAside())
        return false;
    handOver();
    return m_writer->wait();
}

} // namespace vesk
