#include "TestModules.h"

#include "platform/MediaModule.h"
#include "platform/ModuleLoader.h"
#include "platform/TesseractModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

using vesk::platform::ModuleLoader;

namespace {

// The media module's table as a later build would number it.
struct LaterTable
{
    static constexpr int kVersion = vesk::platform::MediaModule::kVersion + 1;
    int version;
};

} // namespace

// Modules are found in the first folder that holds them; one that is missing, not a library or
// without the function asked for is an error that says so, never a crash.
class TstModuleLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksBesideTheProgramThenInTheInstalledFolder()
    {
        const QDir program(QCoreApplication::applicationDirPath());
        const QStringList folders = ModuleLoader::besideProgram().directories();
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders.at(0), program.absolutePath());
        // bin/vesk finds lib…/vesk/ (Debian puts the libraries one folder deeper).
        QVERIFY2(folders.at(1).endsWith("/vesk") && folders.at(1).contains("/lib"), qPrintable(folders.at(1)));
        QVERIFY(QDir::isAbsolutePath(folders.at(1)));
    }

    void findsTheFirstFolderThatHoldsIt()
    {
        QTemporaryDir first, second, third;
        const QString built = vesk::test::builtModules().find(vesk::platform::kTesseractModule);
        QVERIFY2(!built.isEmpty(), "the recogniser module is not built beside the program");
        QVERIFY(QFile::copy(built, second.filePath("vesk-tesseract.so")));
        QVERIFY(QFile::copy(built, third.filePath("vesk-tesseract.so")));
        const ModuleLoader modules({first.path(), second.path(), third.path()});
        QCOMPARE(modules.find("vesk-tesseract"), second.filePath("vesk-tesseract.so"));
        QString error;
        QVERIFY(modules.resolve("vesk-tesseract", vesk::platform::kTesseractEntry, &error));
        QVERIFY(error.isEmpty());
    }

    void saysWhyAModuleCannotBeUsed_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("says");
        QTest::addRow("missing") << QByteArray() << QByteArray("f") << "vesk-x.so is not in";
        QTest::addRow("not a library") << QByteArray("text, not code") << QByteArray("f") << "vesk-x.so";
        QTest::addRow("no such function") << QByteArray("copy") << QByteArray("no_such_function") << "has no no_such_function";
    }
    void saysWhyAModuleCannotBeUsed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, says);
        QTemporaryDir folder;
        const QString file = folder.filePath("vesk-x.so");
        if (content == "copy") {
            QVERIFY(QFile::copy(vesk::test::builtModules().find(vesk::platform::kTesseractModule), file));
        } else if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const ModuleLoader modules({folder.path()});
        QString error;
        QVERIFY(!modules.resolve("vesk-x", symbol.constData(), &error));
        QVERIFY2(error.contains(says), qPrintable(error));
        if (content.isEmpty())
            QVERIFY2(error.contains(folder.path()), qPrintable(error));
        // Asking again gives the same answer.
        QString again;
        QVERIFY(!modules.resolve("vesk-x", symbol.constData(), &again));
        QCOMPARE(again, error);
    }

    // Loaded on a background thread, a module is in the process by the time the result comes,
    // and a later look-up only finds its function; one that cannot load gives resolve()'s error.
    void loadsOnABackgroundThread()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("vesk-fresh.so"); // loaded by no other test
        QVERIFY(QFile::copy(vesk::test::builtModules().find(vesk::platform::kTesseractModule), file));
        const ModuleLoader modules({folder.path()});
        QCOMPARE(modules.loadInBackground("vesk-fresh").result(), QString());
        void *loaded = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY2(loaded, "not in the process");
        dlclose(loaded);
        QVERIFY(modules.resolve("vesk-fresh", vesk::platform::kTesseractEntry));

        QString error;
        QVERIFY(!modules.resolve("vesk-none", "f", &error));
        QCOMPARE(modules.loadInBackground("vesk-none").result(), error);
    }

    // A module's table is taken only from a module of this build: one whose table has another
    // version (a module left from another build) is refused, and the error names its file.
    void takesOnlyATableOfThisBuild()
    {
        const ModuleLoader modules = vesk::test::builtModules();
        QString error;
        QVERIFY(modules.table<vesk::platform::MediaModule>(vesk::platform::kMediaModule, vesk::platform::kMediaEntry, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!modules.table<LaterTable>(vesk::platform::kMediaModule, vesk::platform::kMediaEntry, &error));
        QCOMPARE(error, modules.find(vesk::platform::kMediaModule) + " belongs to another build of VESK");
    }
};

QTEST_GUILESS_MAIN(TstModuleLoader)
#include "tst_moduleloader.moc"
