#include "core/i18n/Localization.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "core/settings/Drafts.h"
#include "core/time/Clock.h"
#include "support/RefusingDefaultsAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vesk;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Files this process writes can't grow beyond `bytes` for the life of a scope: a write past it
// is cut short, as on a full disk (SIGXFSZ is ignored, so the write fails instead of the test).
struct FileSizeLimit
{
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit limited = before;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    rlimit before{};
};

// What a test finds at the settings file's path.
enum class AtPath {
    LinkToZero,
    LinkToRandom,
    Fifo,
    TooBig,
    Folder,
    LinkIntoMissingFolder,
    LinkToMissingFile,
    LinkLoop,
    Unreadable,
    ReadOnlyFolder,
    FullDisk
};

// Sets the locale that QLocale() reports for the life of a scope.
struct ScopedLocale
{
    explicit ScopedLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(QLocale::system()); }
};
} // namespace

class TstSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // nothing here may touch the real home
        QVERIFY(m_dir.isValid());
    }

    void sharedStoreIsNotTheRealHomeUnderTest()
    {
        QVERIFY(Defaults::sharedFilePath().contains(QLatin1String(".qttest")));
        QVERIFY(Defaults::sharedFilePath().endsWith(QLatin1String("/app.vesk.Vesk/defaults.json")));
    }

    void typedReadsAndAtomicSave()
    {
        const QString file = path("nested/deeper/typed.json");
        {
            Defaults d(file);
            QVERIFY(d.loadedCleanly());
            QVERIFY(!d.contains("a"));
            QVERIFY(d.set("a", QStringLiteral("x")));
            QVERIFY(d.set("b", true));
            QVERIFY(d.set("c", 2.5));
        }
        Defaults d(file);
        QCOMPARE(d.string("a"), std::optional<QString>("x"));
        QCOMPARE(d.boolean("b"), std::optional<bool>(true));
        QCOMPARE(d.number("c"), std::optional<double>(2.5));
        // Another kind reads as absent.
        QCOMPARE(d.boolean("a"), std::nullopt);
        QCOMPARE(d.number("b"), std::nullopt);
        QCOMPARE(d.string("c"), std::nullopt);
        QVERIFY(d.remove("a"));
        QVERIFY(!Defaults(file).contains("a"));
    }

    // Changes are kept at once and saved together on a later turn, away from the interface's
    // thread; a store over the same file, or one going away, waits for the save.
    void savesAreCoalescedAndLater()
    {
        const QString file = path("later.json");
        QFile::remove(file);
        auto d = std::make_unique<Defaults>(file);
        for (int i = 0; i < 50; ++i)
            QVERIFY(d->set("n", i));
        QVERIFY(d->set("big", QString(1 << 20, 'x')));
        QCOMPARE(d->number("n"), std::optional<double>(49));
        QVERIFY(!QFile::exists(file)); // nothing written within the turn
        QTRY_COMPARE(readObject(file).value("n"), QJsonValue(49));
        QCOMPARE(readObject(file).value("big").toString().size(), 1 << 20);

        d->set("n", 50);
        QCOMPARE(Defaults(file).number("n"), std::optional<double>(50)); // read after the save
        d->set("n", 51);
        d.reset();
        QCOMPARE(readObject(file).value("n"), QJsonValue(51));
    }

    // Texts kept when a session ended belong to the learner who typed them: taken once by the
    // same learner, dropped at anyone else's sign-in or a chosen sign-out.
    void draftsStayWithTheirLearner()
    {
        Drafts drafts;
        drafts.setLearner(QStringLiteral("a"));
        drafts.keep("k", "text of a");
        drafts.setLearner(std::nullopt);
        drafts.setLearner(QStringLiteral("a"));
        QCOMPARE(drafts.take("k"), std::optional<QString>("text of a"));
        QCOMPARE(drafts.take("k"), std::nullopt);
        drafts.keep("k", "again");
        drafts.setLearner(std::nullopt);
        drafts.setLearner(QStringLiteral("b"));
        QVERIFY(!drafts.has("k"));
        drafts.keep("k", "text of b");
        drafts.forgetAll();
        QVERIFY(!drafts.has("k"));
    }

    // A read takes memory for what the file holds, not for the largest file a start reads: a
    // store over a small file is made within a few MiB more than the process has mapped.
    void aReadTakesWhatTheFileHolds()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the address sanitizer maps more than a limit on the address space leaves");
#endif
        const QString file = path("small.json");
        writeFile(file, R"({"app_language": "ru"})");
        // Large blocks come from the system each time, and the free memory the heap holds goes
        // back to it: an allocation past the limit below fails instead of reusing what is free.
        ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
        ::malloc_trim(0);
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        QByteArray vmSize; // "VmSize:  123456 kB"
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                vmSize = line;
        }
        bool read = false;
        const rlim_t mapped = vmSize.mid(7).trimmed().split(' ').value(0).toULongLong(&read) * 1024;
        QVERIFY2(read, vmSize.constData());
        rlimit before{};
        ::getrlimit(RLIMIT_AS, &before);
        rlimit limited = before;
        limited.rlim_cur = mapped + 8 * 1024 * 1024;
        std::optional<QString> lang;
        {
            ::setrlimit(RLIMIT_AS, &limited);
            const auto restore = qScopeGuard([&before] { ::setrlimit(RLIMIT_AS, &before); });
            Defaults d(file);
            lang = d.string("app_language");
        }
        QCOMPARE(lang, QStringLiteral("ru"));
    }

    // A save killed between writing and renaming leaves "defaults.json.XXXXXX": the next start
    // removes old ones of its own name in its own folder, and nothing else.
    void staleTemporaryFilesOfAKilledSaveGo()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("defaults.json");
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
        auto make = [&](const QString &name, bool aged) {
            const QString p = dir.filePath(name);
            writeFile(p, "{");
            if (aged) {
                QFile f(p);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
            }
        };
        make("defaults.json", true);
        make("defaults.json.aB3xY9", true);  // left by a killed save: goes
        make("defaults.json.Qw12er", false); // a save in progress elsewhere: stays
        make("defaults.json.bak", true);     // not a temporary name: stays
        make("defaults.json.aB3xY9z", true); // seven characters: stays
        make("settings.json.aB3xY9", true);  // another file's: stays
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        make("sub/defaults.json.aB3xY9", true); // another folder: stays
        QVERIFY(QDir(dir.path()).mkpath("defaults.json.Zz99zz")); // a folder: stays
        const Defaults d(file);
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({"defaults.json", "defaults.json.Qw12er", "defaults.json.Zz99zz",
                                    "defaults.json.aB3xY9z", "defaults.json.bak", "settings.json.aB3xY9", "sub"}));
        QVERIFY(QFile::exists(dir.filePath("sub/defaults.json.aB3xY9")));
    }

    void corruptFileGivesDefaultsAndIsKeptUntilTheNextChange()
    {
        const QString file = path("corrupt.json");
        const QByteArray garbage = "{\"app_language\": \"ru\", oops";
        writeFile(file, garbage);
        Localization loc(m_dir.path());
        ScopedLocale locale(QStringLiteral("en_US"));
        Defaults d(file);
        QVERIFY(!d.loadedCleanly());
        AppSettings s(d, loc);
        QCOMPARE(s.lang(), AppLang::en);
        QCOMPARE(s.readerFontSize(), 18.0);
        QCOMPARE(s.foxSounds(), true);
        QCOMPARE(readFile(file), garbage); // reading alone never rewrites it
        s.setFoxSounds(false);
        QVERIFY(d.flush());
        QCOMPARE(readObject(file), QJsonObject({{"fox_sounds", false}}));
    }

    // A damaged file goes aside, with its bytes as they were, before the first save writes the
    // new one; an installation id it still holds in readable form is found there.
    void damagedFileIsKeptAsideBeforeTheFirstSave_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("readableId");
        const QByteArray id = "7f1c2d3e-4b5a-4c6d-8e7f-9a0b1c2d3e4f";
        const QByteArray member = "\"push_installation_id\": \"" + id + "\"";
        QTest::addRow("cut short") << "{\n    \"app_language\": \"ru\",\n    " + member + ",\n    \"reader_fo" << QString(id);
        QTest::addRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage{{", 19) << QString();
        QTest::addRow("an array") << QByteArray("[\"push_installation_id\", \"" + id + "\"]") << QString();
        QTest::addRow("empty") << QByteArray() << QString();
        QTest::addRow("invalid UTF-8") << "{" + member + ", \"app_language\": \"r\xff\xfe\"}" << QString(id);
        QTest::addRow("too deep") << "{" + member + ", \"x\": " + QByteArray(3000, '[') + QByteArray(3000, ']') + "}"
                                  << QString(id);
        QTest::addRow("two ids") << "{" + member + ", \"push_installation_id\": \"other\", oops" << QString();
        QTest::addRow("an id inside a text") << QByteArray("{\"chat\": \"say \\\"push_installation_id\\\": \\\"x\\\"\", ")
                                             << QString();
    }
    void damagedFileIsKeptAsideBeforeTheFirstSave()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, readableId);
        QTemporaryDir dir;
        const QString file = dir.filePath("defaults.json");
        writeFile(file, damaged);
        const auto copies = [&] {
            return QDir(dir.path()).entryList({"defaults.json.damaged-*"}, QDir::Files | QDir::Hidden);
        };
        Defaults d(file);
        QVERIFY(!d.loadedCleanly());
        QCOMPARE(d.salvagedString("push_installation_id").value_or(QString()), readableId);
        QCOMPARE(readFile(file), damaged);
        QVERIFY(copies().isEmpty());

        QVERIFY(d.set("fox_sounds", false));
        QVERIFY(d.flush());
        QCOMPARE(readObject(file), QJsonObject({{"fox_sounds", false}}));
        QCOMPARE(copies().size(), 1);
        const QString copy = copies().constFirst();
        QVERIFY2(QRegularExpression("^defaults\\.json\\.damaged-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$").match(copy).hasMatch(),
                 qPrintable(copy));
        QCOMPARE(readFile(dir.filePath(copy)), damaged);
        // Still read from where it is kept; later saves leave the copy alone.
        QCOMPARE(d.salvagedString("push_installation_id").value_or(QString()), readableId);
        QVERIFY(d.set("fox_sounds", true));
        QVERIFY(d.flush());
        QCOMPARE(copies(), QStringList{copy});
        QCOMPARE(readFile(dir.filePath(copy)), damaged);
    }

    // What is not a regular file of a bounded size is not read: a device or a FIFO at the path
    // (neither ever ends nor may block), a link to nothing or one that loops (a save through it
    // would fail at every start, or replace it unsaid), a file the user may not read and a file
    // larger than the program ever writes read as damaged, each told apart, and go aside at the
    // first save. A save that can't be written (a full disk, a folder at the path or one the
    // user may not write in) leaves the file as it was and is reported with why each time; the
    // values stay and go with the next save once it can be written.
    void specialFilesAndFailedSaves_data()
    {
        QTest::addColumn<AtPath>("atPath");
        QTest::addColumn<Defaults::Damage>("damage");
        QTest::addColumn<QString>("keptAs"); // the name a damaged file goes aside under
        QTest::addColumn<int>("failure");    // a Defaults::SaveFailure, or -1 when saves work
        using D = Defaults::Damage;
        using F = Defaults::SaveFailure;
        QTest::addRow("a link to /dev/zero") << AtPath::LinkToZero << D::Content << "damaged" << -1;
        QTest::addRow("a link to /dev/urandom") << AtPath::LinkToRandom << D::Content << "damaged" << -1;
        QTest::addRow("a FIFO") << AtPath::Fifo << D::Content << "damaged" << -1;
        QTest::addRow("a file over the bound") << AtPath::TooBig << D::Content << "damaged" << -1;
        QTest::addRow("a folder") << AtPath::Folder << D::None << "" << int(F::PathIsFolder);
        QTest::addRow("a link into a missing folder") << AtPath::LinkIntoMissingFolder << D::DanglingLink << "damaged" << -1;
        QTest::addRow("a link to a missing file") << AtPath::LinkToMissingFile << D::DanglingLink << "damaged" << -1;
        QTest::addRow("a link that loops") << AtPath::LinkLoop << D::LinkLoop << "damaged" << -1;
        QTest::addRow("a file the user may not read") << AtPath::Unreadable << D::NotPermitted << "unreadable" << -1;
        QTest::addRow("a folder the user may not write in") << AtPath::ReadOnlyFolder << D::None << "" << int(F::FolderNotWritable);
        QTest::addRow("a full disk") << AtPath::FullDisk << D::None << "" << int(F::DiskFull);
    }
    void specialFilesAndFailedSaves()
    {
        QFETCH(AtPath, atPath);
        QFETCH(Defaults::Damage, damage);
        QFETCH(QString, keptAs);
        QFETCH(int, failure);
        const bool saves = failure < 0;
        QTemporaryDir dir;
        const QString file = dir.filePath("defaults.json");
        const QByteArray before = R"({"app_language": "ru", "push_installation_id": "id-1"})";
        auto access = std::make_shared<test::RefusingDefaultsAccess>();
        switch (atPath) {
        case AtPath::LinkToZero: QVERIFY(QFile::link("/dev/zero", file)); break;
        case AtPath::LinkToRandom: QVERIFY(QFile::link("/dev/urandom", file)); break;
        case AtPath::Fifo: QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); break;
        case AtPath::TooBig: // good JSON, but more than the program writes
            writeFile(file, "{\"app_language\": \"ru\", \"pad\": \"" + QByteArray(Defaults::kMaxFileSize, 'x') + "\"}");
            break;
        case AtPath::Folder: QVERIFY(QDir(dir.path()).mkdir("defaults.json")); break;
        case AtPath::LinkIntoMissingFolder: QVERIFY(QFile::link(dir.filePath("gone/defaults.json"), file)); break;
        case AtPath::LinkToMissingFile: QVERIFY(QFile::link(dir.filePath("gone.json"), file)); break;
        case AtPath::LinkLoop:
            QVERIFY(QFile::link(dir.filePath("other.json"), file));
            QVERIFY(QFile::link(file, dir.filePath("other.json")));
            break;
        case AtPath::Unreadable:
            writeFile(file, before);
            access->refuseReading = true;
            break;
        case AtPath::ReadOnlyFolder:
            writeFile(file, before);
            access->refuseWriting = true;
            break;
        case AtPath::FullDisk: writeFile(file, before); break;
        }
        const auto leftovers = [&] {
            return QDir(dir.path()).entryList({"defaults.json.??????"}, QDir::AllEntries | QDir::Hidden | QDir::System);
        };
        QList<Defaults::SaveFailure> failures;
        Defaults d(file, access);
        d.setSaveFailedHandler([&failures](Defaults::SaveFailure why) { failures.append(why); });
        QCOMPARE(d.wasDamaged(), damage != Defaults::Damage::None);
        QCOMPARE(d.damage(), damage);
        const bool readable = atPath == AtPath::FullDisk || atPath == AtPath::ReadOnlyFolder;
        QCOMPARE(d.loadedCleanly(), readable);
        QCOMPARE(d.salvagedString("push_installation_id"), std::nullopt);

        const QString chat(64 * 1024, QLatin1Char('c')); // far more than the limit below lets through
        QVERIFY(d.set("fox_sounds", false));
        QVERIFY(d.set("chat", chat));
        {
            FileSizeLimit limit(atPath == AtPath::FullDisk ? 4096 : RLIM_INFINITY);
            QCOMPARE(d.flush(), saves);
            if (!saves) {
                QVERIFY(!d.set("fox_sounds", true)); // the last save failed
                QCOMPARE(d.flush(), false);
            }
        }
        if (!saves) {
            // Each failed save is reported, with why; the shell says it once.
            const auto why = Defaults::SaveFailure(failure);
            QTRY_COMPARE(failures, QList<Defaults::SaveFailure>({why, why}));
            if (readable)
                QCOMPARE(readFile(file), before);
            // Once the file can be written, the next save holds every value.
            if (atPath == AtPath::Folder)
                QVERIFY(QDir(file).removeRecursively());
            access->refuseWriting = false;
            QVERIFY(d.flush());
        }
        QCOMPARE(failures.size(), saves ? 0 : 2);
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(' ')));
        const QJsonObject saved = readObject(file);
        QCOMPARE(saved.value("chat").toString(), chat);
        QCOMPARE(saved.value("fox_sounds"), QJsonValue(!saves));
        QCOMPARE(saved.value("app_language"), readable ? QJsonValue("ru") : QJsonValue(QJsonValue::Undefined));
        const QStringList kept = QDir(dir.path()).entryList({"defaults.json.*-*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), keptAs.isEmpty() ? 0 : 1);
        if (!keptAs.isEmpty())
            QVERIFY2(kept.constFirst().startsWith("defaults.json." + keptAs + "-"), qPrintable(kept.constFirst()));
        if (atPath == AtPath::Unreadable)
            QCOMPARE(readFile(dir.filePath(kept.constFirst())), before);
        // A link goes aside as it is, and the settings are saved in a file of their own.
        QVERIFY(!QFileInfo(file).isSymLink());
        if (damage == Defaults::Damage::DanglingLink || damage == Defaults::Damage::LinkLoop)
            QVERIFY(QFileInfo(dir.filePath(kept.constFirst())).isSymLink());
    }

    // A save that failed for room goes again a while later, and after each failure, until the
    // values are written, with no change to set it off; a store that goes while it waits leaves
    // no wait behind.
    void aFailedSaveIsTriedAgainOnceThereIsRoom()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        QTemporaryDir dir;
        const QString file = dir.filePath("defaults.json");
        const QByteArray before = R"({"app_language": "ru"})";
        writeFile(file, before);
        QList<Defaults::SaveFailure> failures;
        auto d = std::make_unique<Defaults>(file);
        d->setSaveFailedHandler([&failures](Defaults::SaveFailure why) { failures.append(why); });
        const QString chat(64 * 1024, QLatin1Char('c'));
        {
            FileSizeLimit limit(4096);
            QVERIFY(d->set("chat", chat));
            QTRY_COMPARE(failures.size(), 1);
            QTRY_COMPARE(clock.sleepers(), 1);
            clock.advance(Defaults::kRetryAfter - 1s);
            QCOMPARE(failures.size(), 1);
            clock.advance(1s); // still no room
            QTRY_COMPARE(failures, QList<Defaults::SaveFailure>({Defaults::SaveFailure::DiskFull,
                                                                 Defaults::SaveFailure::DiskFull}));
            QTRY_COMPARE(clock.sleepers(), 1);
        }
        QCOMPARE(readFile(file), before);
        clock.advance(Defaults::kRetryAfter); // room again
        QTRY_COMPARE(readObject(file).value("chat").toString(), chat);
        QCOMPARE(readObject(file).value("app_language"), QJsonValue("ru"));
        QCOMPARE(failures.size(), 2);
        QCOMPARE(clock.sleepers(), 0);

        {
            FileSizeLimit limit(4096);
            QVERIFY(d->set("chat", QString(chat + chat)));
            QTRY_COMPARE(failures.size(), 3);
            QTRY_COMPARE(clock.sleepers(), 1);
        }
        d.reset(); // the save as it goes writes them
        QCOMPARE(clock.sleepers(), 0);
        QCOMPARE(readObject(file).value("chat").toString(), QString(chat + chat));
    }

    // What a start read, the next start reads again: a save writes it within the bound a start
    // reads (nested values once spread a 10 KB file over 20 MB), and values that can't fit leave
    // the file as it was.
    void aSavedFileReadsAgain_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("added"); // characters of a text set before the save
        QTest::addColumn<bool>("saves");
        const QByteArray settings = "{\"app_language\": \"ru\", \"push_installation_id\": \"id-1\", ";
        QByteArray nested;
        for (int i = 0; i < 5; ++i)
            nested += "\"deep" + QByteArray::number(i) + "\": " + QByteArray(1000, '[') + QByteArray(1000, ']') + ", ";
        QByteArray small = "[";
        for (int i = 0; i < 400000; ++i)
            small += "[1,2],";
        small.back() = ']';
        QTest::addRow("arrays nested 1,000 deep") << settings + nested + "\"x\": 1}" << 0 << true;
        QTest::addRow("many small arrays") << settings + "\"small\": " + small + "}" << 0 << true;
    }
    void aSavedFileReadsAgain()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, added);
        QFETCH(bool, saves);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        writeFile(path, file);
        const QJsonObject read = QJsonDocument::fromJson(file).object();
        QVERIFY(!read.isEmpty());
        int failures = 0;
        {
            Defaults d(path);
            QVERIFY(d.loadedCleanly());
            d.setSaveFailedHandler([&failures](Defaults::SaveFailure) { ++failures; });
            QVERIFY(d.set("fox_sounds", false));
            if (added > 0)
                QVERIFY(d.set("chat", QString(added, QLatin1Char('c'))));
            QCOMPARE(d.flush(), saves);
            QTRY_COMPARE(failures, saves ? 0 : 1);
        }
        if (!saves)
            QCOMPARE(readFile(path), file);
        QVERIFY(QFileInfo(path).size() <= Defaults::kMaxFileSize);
        Defaults again(path);
        QVERIFY(again.loadedCleanly());
        QVERIFY(!again.wasDamaged());
        QJsonObject expected = read;
        if (saves)
            expected.insert("fox_sounds", false);
        for (const QString &key : expected.keys())
            QVERIFY2(again.value(key) == expected.value(key), qPrintable(key));
        QVERIFY(QDir(dir.path()).entryList({"defaults.json.*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    // A file that reads cleanly but can never be written back (read at the bound, to which any
    // change adds; numbers or control characters that take more room written than read): the
    // first save that can't fit keeps the file aside, with its bytes as they were, and writes the
    // settings afresh without the values too large to go, once, and says so once. Later saves
    // go as usual. So does the save made as the store goes (at quit), where nobody is told: the
    // next store over the file says it, once.
    void aFileThatCanNeverBeWrittenBackIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("large"); // the key of the value that can't go; "" for many small ones
        QTest::addColumn<QString>("when");  // "flush", "later turn" or "store goes"
        const QByteArray settings = "{\"app_language\":\"ru\",\"push_installation_id\":\"id-1\",";
        const QByteArray padStart = settings + "\"pad\":\"";
        const QByteArray atBound = padStart + QByteArray(Defaults::kMaxFileSize - padStart.size() - 2, 'p') + "\"}";
        QByteArray numbers = settings + "\"numbers\":[";
        while (numbers.size() < 10'000'000)
            numbers += "1e9,";
        numbers.back() = ']';
        numbers += '}';
        const QByteArray controls = settings + "\"chat\":\"" + QByteArray(3'000'000, '\x01') + "\"}";
        // A million members of 16 bytes, 35 as written: 16 MB read, 35 MB to write.
        QByteArray million = settings;
        million.reserve(16'000'100);
        for (int i = 0; i < 1'000'000; ++i)
            million += '"' + QByteArray::number(i).rightJustified(6, '0') + "\":\"\x01\x01\x01\x01\",";
        million.back() = '}';
        QTest::addRow("exactly 16 MiB") << atBound << "pad" << "flush";
        QTest::addRow("10 MB of 1e9") << numbers << "numbers" << "flush";
        QTest::addRow("3 MB of U+0001 in a text") << controls << "chat" << "flush";
#ifndef __SANITIZE_ADDRESS__
        // Under the address sanitizer each of its millions of allocations records its whole
        // stack, which takes minutes: the row shows how the time grows, which the plain tree runs.
        QTest::addRow("a million small members") << million << "" << "flush";
#endif
        QTest::addRow("exactly 16 MiB, saved on a later turn") << atBound << "pad" << "later turn";
        QTest::addRow("3 MB of U+0001 in a text, saved as the store goes") << controls << "chat" << "store goes";
    }
    void aFileThatCanNeverBeWrittenBackIsKeptAside()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, large);
        QFETCH(QString, when);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        writeFile(path, file);
        const auto copies = [&] { return QDir(dir.path()).entryList({"defaults.json.*"}, QDir::Files | QDir::Hidden); };
        int failures = 0;
        int tooLarge = 0;
        const bool told = when != "store goes"; // at quit the window that says it is gone
        {
            Defaults d(path);
            QVERIFY(d.loadedCleanly());
            QVERIFY(large.isEmpty() || d.contains(large));
            d.setSaveFailedHandler([&failures](Defaults::SaveFailure) { ++failures; });
            if (told)
                d.setTooLargeHandler([&tooLarge] { ++tooLarge; });
            d.set("fox_sounds", false);
            if (when == "flush") {
                QVERIFY(d.flush());
                QCOMPARE(tooLarge, 1);
            } else if (when == "later turn") {
                QTRY_COMPARE_WITH_TIMEOUT(tooLarge, 1, 60000);
                QTRY_VERIFY_WITH_TIMEOUT(readObject(path).value("fox_sounds") == QJsonValue(false), 60000);
            }
            if (told) {
                QVERIFY(large.isEmpty() || !d.contains(large));
                QVERIFY(d.set("reader_font_size", 20));
                QVERIFY(d.flush());
            }
        }
        QCOMPARE(tooLarge, told ? 1 : 0);
        QCOMPARE(failures, 0);
        const QStringList kept = copies();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(QRegularExpression("^defaults\\.json\\.too-large-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$").match(kept.first()).hasMatch(),
                 qPrintable(kept.first()));
        QVERIFY(readFile(dir.filePath(kept.first())) == file);
        QJsonObject expected{{"app_language", "ru"}, {"push_installation_id", "id-1"}, {"fox_sounds", false}};
        if (told)
            expected.insert("reader_font_size", 20);
        Defaults again(path);
        QVERIFY(again.loadedCleanly());
        QCOMPARE(again.keptAsideUntold(), !told);
        QVERIFY(again.flush());
        QVERIFY(!Defaults(path).keptAsideUntold()); // said once
        const QJsonObject saved = readObject(path);
        if (!large.isEmpty()) {
            QCOMPARE(saved, expected);
            return;
        }
        // Of many values as large, the first keys stay, as far as half a file holds them.
        const QJsonObject read = QJsonDocument::fromJson(file).object();
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QVERIFY2(saved.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(saved.size() > 100'000 && saved.size() < read.size());
        QVERIFY(QFileInfo(path).size() < Defaults::kMaxFileSize / 2 + 100); // and the value set since
        QVERIFY(saved.contains("000000") && !saved.contains("999999"));
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            QVERIFY2(expected.contains(it.key()) || read.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // A file whose values as they stand can't be written back goes aside soon after it is read,
    // without waiting for a change: the save at quit is then one of what is left. A large file
    // that can be written back is only read.
    void aFileThatCannotBeWrittenBackGoesAsideUnasked_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("fits");
        const QByteArray settings = "{\"app_language\": \"ru\", \"push_installation_id\": \"id-1\", ";
        // Marks that end a text or a member in the written file, inside the text that can't go.
        QTest::addRow("3 MB of U+0001 in a text") << settings + "\"chat\": \"\\\",}]{[" + QByteArray(3'000'000, '\x01') + "\"}"
                                                  << false;
        QTest::addRow("3 MB of letters in a text") << settings + "\"chat\": \"" + QByteArray(3'000'000, 'a') + "\"}" << true;
    }
    void aFileThatCannotBeWrittenBackGoesAsideUnasked()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        writeFile(path, file);
        int tooLarge = 0;
        Defaults d(path);
        d.setTooLargeHandler([&tooLarge] { ++tooLarge; });
        QVERIFY(d.loadedCleanly());
        const QStringList none;
        const auto kept = [&] { return QDir(dir.path()).entryList({"defaults.json.*"}, QDir::Files | QDir::Hidden); };
        if (fits) {
            QVERIFY(d.flush()); // the measure is over
            QCoreApplication::processEvents();
            QCOMPARE(tooLarge, 0);
            QCOMPARE(kept(), none);
            QCOMPARE(readFile(path), file);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(tooLarge, 1, 60000);
        QVERIFY(!d.contains("chat"));
        QVERIFY(d.flush());
        QCOMPARE(kept().size(), 1);
        QCOMPARE(readFile(dir.filePath(kept().constFirst())), file);
        QCOMPARE(readObject(path), QJsonObject({{"app_language", "ru"}, {"push_installation_id", "id-1"}}));
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<AppLang>("lang");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("sounds");

        for (const char *loc : {"ru_RU", "en_US"}) {
            const AppLang system = QByteArray(loc).startsWith("ru") ? AppLang::ru : AppLang::en;
            QTest::addRow("%s: ru", loc) << loc << QByteArray(R"({"app_language":"ru"})") << AppLang::ru << 18.0 << true;
            QTest::addRow("%s: en", loc) << loc << QByteArray(R"({"app_language":"en"})") << AppLang::en << 18.0 << true;
            QTest::addRow("%s: RU", loc) << loc << QByteArray(R"({"app_language":"RU"})") << system << 18.0 << true;
            QTest::addRow("%s: de", loc) << loc << QByteArray(R"({"app_language":"de"})") << system << 18.0 << true;
            QTest::addRow("%s: number", loc) << loc << QByteArray(R"({"app_language":1})") << system << 18.0 << true;
            QTest::addRow("%s: missing", loc) << loc << QByteArray("{}") << system << 18.0 << true;
        }
        QTest::addRow("sounds false") << "en_US" << QByteArray(R"({"fox_sounds":false})") << AppLang::en << 18.0 << false;
        QTest::addRow("sounds \"no\"") << "en_US" << QByteArray(R"({"fox_sounds":"no"})") << AppLang::en << 18.0 << true;
        QTest::addRow("sounds 0") << "en_US" << QByteArray(R"({"fox_sounds":0})") << AppLang::en << 18.0 << true;
        QTest::addRow("size 0") << "en_US" << QByteArray(R"({"reader_font_size":0})") << AppLang::en << 18.0 << true;
        QTest::addRow("size 22") << "en_US" << QByteArray(R"({"reader_font_size":22})") << AppLang::en << 22.0 << true;
        QTest::addRow("size 13") << "en_US" << QByteArray(R"({"reader_font_size":13})") << AppLang::en << 13.0 << true;
        QTest::addRow("size abc") << "en_US" << QByteArray(R"({"reader_font_size":"abc"})") << AppLang::en << 18.0 << true;
        QTest::addRow("size -5") << "en_US" << QByteArray(R"({"reader_font_size":-5})") << AppLang::en << 18.0 << true;
        QTest::addRow("size 1000") << "en_US" << QByteArray(R"({"reader_font_size":1000})") << AppLang::en << 72.0 << true;
        QTest::addRow("top level array") << "en_US" << QByteArray("[1,2]") << AppLang::en << 18.0 << true;
    }

    void storedValues()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, stored);
        QFETCH(AppLang, lang);
        QFETCH(double, fontSize);
        QFETCH(bool, sounds);

        ScopedLocale scoped(locale);
        const QString file = path("stored.json");
        writeFile(file, stored);
        Defaults d(file);
        Localization loc(m_dir.path());
        loc.setCurrentLang(lang == AppLang::en ? AppLang::ru : AppLang::en);
        AppSettings s(d, loc);
        QCOMPARE(s.lang(), lang);
        QCOMPARE(loc.currentLang(), lang); // the settings hand their language to the texts
        QCOMPARE(s.readerFontSize(), fontSize);
        QCOMPARE(s.foxSounds(), sounds);
        QCOMPARE(AppSettings::storedFoxSounds(d), sounds);
        QCOMPARE(readFile(file), stored); // an unusable value is not rewritten by reading
    }

    void writesGoToTheDefaultsAndSignalOnlyRealChanges()
    {
        ScopedLocale scoped(QStringLiteral("en_US"));
        const QString file = path("writes.json");
        QFile::remove(file);
        Defaults d(file);
        Localization loc(m_dir.path());
        AppSettings s(d, loc);
        QSignalSpy langSpy(&s, &AppSettings::langChanged);
        QSignalSpy locSpy(&loc, &Localization::languageChanged);
        QSignalSpy sizeSpy(&s, &AppSettings::readerFontSizeChanged);
        QSignalSpy soundSpy(&s, &AppSettings::foxSoundsChanged);

        s.setLang(AppLang::en); // same value: written, no signal
        QVERIFY(d.flush());
        QCOMPARE(readObject(file).value("app_language"), QJsonValue("en"));
        QCOMPARE(langSpy.size(), 0);
        s.setLang(AppLang::ru);
        QCOMPARE(langSpy.size(), 1);
        QCOMPARE(locSpy.size(), 1);
        QCOMPARE(loc.currentLang(), AppLang::ru);
        QVERIFY(d.flush());
        QCOMPARE(readObject(file).value("app_language"), QJsonValue("ru"));

        s.setReaderFontSize(24);
        s.setReaderFontSize(24);
        QCOMPARE(sizeSpy.size(), 1);
        QVERIFY(d.flush());
        QCOMPARE(readObject(file).value("reader_font_size"), QJsonValue(24.0));
        s.setReaderFontSize(qQNaN());
        QCOMPARE(s.readerFontSize(), 18.0);

        s.setFoxSounds(true);
        QCOMPARE(soundSpy.size(), 0);
        s.setFoxSounds(false);
        QCOMPARE(soundSpy.size(), 1);
        QVERIFY(d.flush());
        QCOMPARE(readObject(file).value("fox_sounds"), QJsonValue(false));

        AppSettings again(d, loc);
        QCOMPARE(again.lang(), AppLang::ru);
        Defaults reread(file);
        AppSettings fromDisk(reread, loc);
        QCOMPARE(fromDisk.lang(), AppLang::ru);
        QCOMPARE(fromDisk.readerFontSize(), 18.0);
        QCOMPARE(fromDisk.foxSounds(), false);
    }

    // Run by CTest twice, under LANG=ru_RU.UTF-8 and LANG=en_US.UTF-8.
    void systemLanguageFollowsTheEnvironment()
    {
        const QByteArray lang = qgetenv("LANG");
        if (lang.isEmpty())
            QSKIP("LANG is not set");
        QCOMPARE(systemAppLang(), lang.startsWith("ru") ? AppLang::ru : AppLang::en);
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
