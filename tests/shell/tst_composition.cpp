// The program as main() composes it: which parts it was built from, that the services it hands
// to its screens are the ones it built, and the notice it shows when the keyring fails.
#include "FakeBackend.h"
#include "ScriptedPushChannel.h"
#include "TaskRunner.h"
#include "support/RefusingDefaultsAccess.h"
#include "support/TestServices.h"
#include "core/FakeSecretStore.h"
#include "shell/TestParts.h"
#include "words/WordFixture.h"

#include "auth/AuthStore.h"
#include "books/BooksStore.h"
#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "core/threads/WorkerPool.h"
#include "push/PushManager.h"
#include "platform/KeychainSecretStore.h"
#include "shell/ui/RootView.h"
#include "shell/ui/TrayMenu.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "ui/Toasts.h"
#include "ui/fox/FoxReaction.h"
#include "ui/fox/FoxVoice.h"
#include "update/AppUpdater.h"
#include "wordcard/WordCardCache.h"
#include "words/WordsStore.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <optional>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

class TstComposition : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // The program's pool with one thread, as on one core, until the guard goes.
    static auto oneThreadPool()
    {
        QThreadPool &pool = workerPool();
        const int threads = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        return qScopeGuard([&pool, threads] { pool.setMaxThreadCount(threads); });
    }

    // The program, without a tray, against `fake` answering for a signed-in learner.
    VESKApp::Options signedInProgram(FakeBackend &fake)
    {
        fake.on("GET", "/auth/me",
                Response::json(QJsonObject{{"user", QJsonObject{{"id", "u1"}, {"email", "ana@example.com"},
                                                                {"onboarding_completed", true}}}}));
        fake.on("GET", "/events", Response::events());
        VESKApp::Options options;
        options.parts = testParts(fake.baseUrl(), dir.filePath("defaults.json"));
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        return options;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        qputenv("VESK_API_BASE_URL", "http://127.0.0.1:9/api");
    }

    void theProgramIsBuiltFromItsRealParts()
    {
        VESKApp::Options options = VESKApp::programOptions(shell::ui::readSessionAhead());
        options.autostartDirectory = dir.filePath("autostart");
        VESKApp app(std::move(options));

        // The session lives in the desktop's secret service, not in memory.
        QVERIFY(dynamic_cast<platform::KeychainSecretStore *>(&app.vault().store()));
        // The stores and the screens are handed the program's one client.
        QCOMPARE(&app.auth().client(), &app.client());
        QCOMPARE(&app.words().client(), &app.client());
        QCOMPARE(&app.books().client(), &app.client());
        QCOMPARE(app.context().client, &app.client());
        QCOMPARE(&app.client().vault(), &app.vault());
        QCOMPARE(app.client().baseUrl(), QUrl("http://127.0.0.1:9/api"));

        // Words are read aloud by QtSpeech; the fox chirps through the audio output.
        QVERIFY(dynamic_cast<platform::QtSpeaker *>(&app.speaker()));
        QCOMPARE(app.context().speaker, &app.speaker());
        const auto *foxOutput = dynamic_cast<vesk::ui::QtFoxVoiceOutput *>(app.foxVoice().output());
        QVERIFY(foxOutput);
        // ...loaded with the media module from the program's modules.
        QCOMPARE(foxOutput->modules().directories(), platform::ModuleLoader::besideProgram().directories());
        QCOMPARE(app.context().fox, &app.foxReaction());
        // Photographed pages are read by Tesseract, handed to the screens with the stores.
        QVERIFY(dynamic_cast<platform::TesseractRecognizer *>(&app.textRecognizer()));
        QCOMPARE(app.context().textRecognizer, &app.textRecognizer());
        // Modules (the recogniser, the tutorials' web view) are looked for beside the program.
        QCOMPARE(app.context().modules->directories(), platform::ModuleLoader::besideProgram().directories());

        // One notifier: the update checker posts through the application's.
        QCOMPARE(&app.appUpdater().notifier(), &app.notifier());
        QCOMPARE(&app.appUpdater().badge(), &app.badge());
        if (QDBusConnection::sessionBus().isConnected())
            QVERIFY(qobject_cast<platform::FreedesktopNotifier *>(&app.notifier()));
        // The updater runs its schedule and the tray's item reaches it.
        QVERIFY(app.appUpdater().canCheck());
        QVERIFY(app.trayMenu()->checkUpdatesAction()->isEnabled());

        QCOMPARE(app.context().cards, &app.cardCache());
        QCOMPARE(app.context().defaults, &app.defaults());
        QCOMPARE(app.defaults().filePath(), Defaults::sharedFilePath());
        QCOMPARE(&Localization::shared(), &app.localization());
    }

    // The push channel reads the distributor the user defaults name, when it registers.
    void thePushChannelReadsTheDistributorFromTheDefaults()
    {
        VESKApp::Options options;
        options.parts = testParts(QUrl("http://127.0.0.1:9/api"), dir.filePath("defaults.json"));
        auto channel = std::make_unique<ScriptedPushChannel>();
        ScriptedPushChannel *scripted = channel.get();
        options.parts.pushChannel = std::move(channel);
        options.useTray = false;
        VESKApp app(std::move(options));
        QVERIFY(scripted->distributorSetting);
        QCOMPARE(scripted->distributorSetting(), QString());
        app.defaults().set("push_distributor", "org.unifiedpush.Distributor.ntfy");
        QCOMPARE(scripted->distributorSetting(), "org.unifiedpush.Distributor.ntfy");
    }

    // Quitting while the push token is being exchanged ends the exchange and the sync waiting
    // for it: nothing is left behind (the sanitized tree reports any frame left suspended), and
    // nothing is registered.
    void quittingDuringThePushTokenExchangeLeavesNothingWaiting()
    {
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/auth/me",
                Response::json(QJsonObject{{"user", QJsonObject{{"id", "u1"}, {"email", "ana@example.com"},
                                                                {"onboarding_completed", true}}}}));
        fake.on("GET", "/words", Response::data(QJsonArray{}));
        fake.on("GET", "/events", Response::events());
        const QString exchange = QString::fromLatin1(push::PushManager::kServicePath);
        fake.on("POST", exchange, Response::json(QJsonObject{}).withDelay(std::chrono::seconds(60)));
        {
            VESKApp::Options options;
            options.parts = testParts(fake.baseUrl(), dir.filePath("defaults.json"));
            auto channel = std::make_unique<ScriptedPushChannel>();
            ScriptedPushChannel *scripted = channel.get();
            options.parts.pushChannel = std::move(channel);
            options.useTray = false;
            options.autostartDirectory = dir.filePath("autostart");
            VESKApp app(std::move(options));
            app.defaults().set(push::PushManager::kServiceUrlKey, fake.baseUrl().toString());
            QVERIFY(run(app.vault().save({"a1", "r1"})).ok());
            app.openWindow();
            QTRY_VERIFY_WITH_TIMEOUT(app.windowContent()->startUpFinished(), 30000);
            scripted->deliver(QStringLiteral("https://push.example.org/up/endpoint"));
            QTRY_COMPARE_WITH_TIMEOUT(fake.count("POST", exchange), 1, 30000);
        }
        QCOMPARE(fake.count("POST", "/notifications/token"), 0);
        reinstallTestServices();
    }

    // On one core the program's pool has one thread: the list a signed-in start waits for loads
    // whole all the same, and quitting while the next one is on its way leaves the exit nothing
    // to wait for (it waits for the pool's jobs).
    void quittingWhileTheListLoadsOnOneCoreLeavesNothingWaiting()
    {
        QThreadPool &pool = workerPool();
        const auto restore = oneThreadPool();
        FakeBackend fake;
        QVERIFY(fake.listen());
        const QByteArray list = wordsAnswer(10000);
        fake.enqueue("GET", "/words", Response::dribbled(list, 65536, 1ms));
        fake.on("GET", "/words", Response::text(200, wordsAnswer(10000, "v"), "application/json").heldBack());
        {
            VESKApp app(signedInProgram(fake));
            QVERIFY(run(app.vault().save({"a1", "r1"})).ok());
            app.openWindow();
            QTRY_VERIFY_WITH_TIMEOUT(app.words().loaded(), 60000);
            QCOMPARE(app.words().words().size(), 10000);
            app.words().load(true);
            QTRY_COMPARE_WITH_TIMEOUT(fake.heldCount(), 1, 30000);
            app.finishPendingWrites(std::chrono::seconds(5));
        }
        QVERIFY(pool.waitForDone(60000));
        reinstallTestServices();
    }

    // Quitting (the event loop ends, as SIGTERM and the tray's Quit end it) while a long list
    // decodes on a one-thread pool gives the decode up: once the quit has run, the pool's one
    // thread is free in a moment, not once the list is done, and the list is not shown.
    void quittingWhileALongListDecodesGivesTheDecodeUp()
    {
        QThreadPool &pool = workerPool();
        const auto restore = oneThreadPool();
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/words", Response::text(200, wordsAnswer(50000), "application/json"));
        {
            VESKApp app(signedInProgram(fake));
            QVERIFY(run(app.vault().save({"a1", "r1"})).ok());
            // The program quits as the list's answer is in and its decode begins.
            bool decoding = false;
            connect(&app.words(), &words::WordsStore::isFetchingChanged, &app, [&](bool fetching) {
                if (!fetching && app.words().isLoadInFlight()) {
                    decoding = true;
                    QCoreApplication::quit();
                }
            });
            QTimer::singleShot(0, &app, [&] { app.openWindow(); });
            QTimer::singleShot(60000, &app, &QCoreApplication::quit);
            QCoreApplication::exec();
            QVERIFY(decoding);
            QVERIFY(pool.waitForDone(1000));
            app.finishPendingWrites(std::chrono::seconds(5));
            QVERIFY(app.words().words().isEmpty());
        }
        QVERIFY(pool.waitForDone(1000));
        QCOMPARE(pool.activeThreadCount(), 0);
        reinstallTestServices();
    }

    void leavingTakesEveryServiceOut()
    {
        {
            VESKApp::Options options;
            options.parts = testParts(QUrl("http://127.0.0.1:9/api"), dir.filePath("defaults.json"));
            options.useTray = false;
            VESKApp app(std::move(options));
            QCOMPARE(SharedSlot<Localization>::installed(), &app.localization());
        }
        // The texts it installed went with it.
        QVERIFY(!SharedSlot<Localization>::installed());
        reinstallTestServices();
    }

    // A keyring that refuses the tokens: one error toast in the window, also when the store
    // keeps failing; a failure before any window opened shows when the window opens.
    void aFailingKeyringShowsOneNotice_data()
    {
        QTest::addColumn<bool>("windowFirst");
        QTest::addRow("window open") << true;
        QTest::addRow("window opened later") << false;
    }
    void aFailingKeyringShowsOneNotice()
    {
        QFETCH(bool, windowFirst);
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/events", Response::events());
        auto state = std::make_shared<SecretState>();
        state->failWrites = true;
        state->failDeletes = true;
        VESKApp::Options options;
        options.parts = testParts(fake.baseUrl(), dir.filePath("defaults.json"), std::make_unique<FakeSecretStore>(state));
        options.useTray = false;
        VESKApp app(std::move(options));
        app.settings().setLang(AppLang::en);
        QSignalSpy toasts(&app.toast(), &vesk::ui::ToastCenter::currentChanged);

        if (windowFirst)
            app.openWindow();
        QVERIFY(run(app.vault().save({"a1", "r1"})).ok());
        QVERIFY(run(app.vault().clear()).ok());
        QVERIFY(run(app.vault().save({"a2", "r2"})).ok());
        if (!windowFirst) {
            QCOMPARE(toasts.count(), 0);
            app.openWindow();
        }
        QVERIFY(app.sessionNoticeShown());
        QCOMPARE(toasts.count(), 1);
        QVERIFY(app.toast().current());
        QVERIFY(app.toast().current()->isError);
        QCOMPARE(app.toast().current()->text, localized("session.notPersisted"));
        QVERIFY(app.toast().current()->text.contains("won’t be remembered"));
        auto *overlay = app.windowContent()->rootView()->findChild<vesk::ui::ToastOverlay *>();
        QVERIFY(overlay);
        QTRY_VERIFY(overlay->isToastVisible());

        // The session goes on in memory for this run.
        QCOMPARE(run(app.vault().accessToken()).value, std::optional<QString>("a2"));
        // Closing and reopening the window does not bring the notice back.
        app.window()->close();
        QTRY_VERIFY(!app.window());
        app.openWindow();
        QCOMPARE(toasts.count(), 1);
    }

    // A notice still on screen when the interface language changes is said again in the new
    // language by the window built anew.
    void aNoticeOnScreenIsSaidAgainAfterALanguageSwitch()
    {
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/events", Response::events());
        auto state = std::make_shared<SecretState>();
        state->failWrites = true;
        VESKApp::Options options;
        options.parts = testParts(fake.baseUrl(), dir.filePath("defaults.json"), std::make_unique<FakeSecretStore>(state));
        options.useTray = false;
        VESKApp app(std::move(options));
        app.settings().setLang(AppLang::en);
        app.openWindow();
        QVERIFY(run(app.vault().save({"a1", "r1"})).ok());
        QTRY_VERIFY(app.sessionNoticeShown());
        QCOMPARE(app.toast().current()->text, localized("session.notPersisted", {}, AppLang::en));

        app.settings().setLang(AppLang::ru);
        const QString russian = localized("session.notPersisted", {}, AppLang::ru);
        QVERIFY(app.toast().current());
        QCOMPARE(app.toast().current()->text, russian);
        auto *overlay = app.windowContent()->rootView()->findChild<vesk::ui::ToastOverlay *>();
        QVERIFY(overlay);
        QTRY_COMPARE(overlay->shownText(), russian);
        app.settings().setLang(AppLang::en);
    }

    // A settings file the start can't use (damaged, a link to a file that does not exist) or
    // that the last run kept aside at quit, when no window could say it: the program starts
    // and says it once in the window, above the page it opens on; what can't be used is kept
    // aside when the settings are first saved, and the settings then save as usual.
    void settingsNoticesOfTheStart_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("keptAs");
        QTest::addRow("a damaged file") << "damaged" << "settings.damaged" << "damaged";
        QTest::addRow("a link to a file that does not exist") << "dangling link" << "settings.danglingLink" << "damaged";
        QTest::addRow("a link that loops") << "link loop" << "settings.linkLoop" << "damaged";
        QTest::addRow("a file the learner may not read") << "unreadable" << "settings.unreadable" << "unreadable";
        QTest::addRow("a file kept aside as too large at the last quit") << "kept aside at quit" << "settings.tooLarge"
                                                                         << "too-large";
    }
    void settingsNoticesOfTheStart()
    {
        QFETCH(QString, before);
        QFETCH(QString, notice);
        QFETCH(QString, keptAs);
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/events", Response::events());
        QTemporaryDir folder;
        const QString file = folder.filePath("defaults.json");
        const auto write = [&file](const QByteArray &bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        auto access = std::make_shared<RefusingDefaultsAccess>();
        if (before == "damaged") {
            write("{\"app_language\": \"ru\", \"reader_font");
        } else if (before == "dangling link") {
            QVERIFY(QFile::link(folder.filePath("gone/defaults.json"), file));
        } else if (before == "link loop") {
            QVERIFY(QFile::link(file, file));
        } else if (before == "unreadable") {
            write("{\"app_language\": \"ru\"}");
            access->refuseReading = true;
        } else {
            write("{\"app_language\":\"en\",\"chat\":\"" + QByteArray(3'000'000, '\x01') + "\"}");
            Defaults atQuit(file); // as at quit: no handler tells
            atQuit.set("fox_sounds", false);
        }
        VESKApp::Options options;
        options.parts = testParts(fake.baseUrl(), file);
        options.parts.defaultsAccess = access;
        options.useTray = false;
        VESKApp app(std::move(options));
        QSignalSpy toasts(&app.toast(), &vesk::ui::ToastCenter::currentChanged);
        app.openWindow();
        QCOMPARE(toasts.count(), 1);
        QVERIFY(app.toast().current()->isError);
        QCOMPARE(app.toast().current()->text, localized(notice));
        // Above the page the window opens on, which comes after the notice.
        RootView *root = app.windowContent()->rootView();
        QTRY_COMPARE(root->page(), RootView::Page::AuthFlow);
        const auto topmost = [root]() -> QWidget * {
            const QObjectList children = root->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (auto *w = qobject_cast<QWidget *>(*it); w && !w->isHidden())
                    return w;
            }
            return nullptr;
        };
        QTRY_COMPARE(topmost(), root->findChild<vesk::ui::ToastOverlay *>());

        app.settings().setLang(AppLang::en);
        QVERIFY(app.defaults().flush());
        QCoreApplication::processEvents(); // a failed save would be reported on a later turn
        const QStringList kept = QDir(folder.path()).entryList({"defaults.json.*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.constFirst().startsWith("defaults.json." + keptAs + "-"), qPrintable(kept.constFirst()));
        QVERIFY(!QFileInfo(file).isSymLink());
        QVERIFY(!Defaults(file).keptAsideUntold());
        app.window()->close();
        QTRY_VERIFY(!app.window());
        app.openWindow();
        QCOMPARE(toasts.count(), 1);
    }

    // Settings that can't be saved: the window names why once, also when the failure came
    // before it opened and when later saves fail too.
    void settingsThatCannotBeSavedAreToldOnce_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("notice");
        QTest::addRow("a folder where the file goes") << "folder" << "settings.pathIsFolder";
        QTest::addRow("a folder the learner may not write in") << "read-only folder" << "settings.folderNotWritable";
    }
    void settingsThatCannotBeSavedAreToldOnce()
    {
        QFETCH(QString, cause);
        QFETCH(QString, notice);
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/events", Response::events());
        QTemporaryDir folder;
        const QString file = folder.filePath("defaults.json");
        auto access = std::make_shared<RefusingDefaultsAccess>();
        if (cause == "folder")
            QVERIFY(QDir(folder.path()).mkdir("defaults.json"));
        else
            access->refuseWriting = true;
        VESKApp::Options options;
        options.parts = testParts(fake.baseUrl(), file);
        options.parts.defaultsAccess = access;
        options.useTray = false;
        VESKApp app(std::move(options));
        QSignalSpy toasts(&app.toast(), &vesk::ui::ToastCenter::currentChanged);
        app.settings().setFoxSounds(false);
        QVERIFY(!app.defaults().flush());
        QCoreApplication::processEvents(); // the failure is reported on a later turn
        QCOMPARE(toasts.count(), 0);
        app.openWindow();
        QCOMPARE(toasts.count(), 1);
        QVERIFY(app.toast().current()->isError);
        QCOMPARE(app.toast().current()->text, localized(notice));
        app.settings().setReaderFontSize(30);
        QVERIFY(!app.defaults().flush());
        QCoreApplication::processEvents();
        QCOMPARE(toasts.count(), 1);
    }

    // Settings that read cleanly but can never be written back: the window says once that the
    // file was kept aside and the settings saved afresh, not that the disk may be full.
    void settingsTooLargeToSaveAreToldOnce()
    {
        FakeBackend fake;
        QVERIFY(fake.listen());
        fake.on("GET", "/events", Response::events());
        QTemporaryDir folder;
        const QString file = folder.filePath("defaults.json");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"app_language\":\"en\",\"chat\":\"" + QByteArray(3'000'000, '\x01') + "\"}");
        }
        VESKApp::Options options;
        options.parts = testParts(fake.baseUrl(), file);
        options.useTray = false;
        VESKApp app(std::move(options));
        QSignalSpy toasts(&app.toast(), &vesk::ui::ToastCenter::currentChanged);
        app.openWindow();
        app.settings().setFoxSounds(false);
        QVERIFY(app.defaults().flush());
        QCOMPARE(toasts.count(), 1);
        QVERIFY(app.toast().current()->isError);
        QCOMPARE(app.toast().current()->text, localized("settings.tooLarge"));
        QCOMPARE(QDir(folder.path()).entryList({"defaults.json.too-large-*"}, QDir::Files).size(), 1);
        app.settings().setReaderFontSize(30);
        QVERIFY(app.defaults().flush());
        QCoreApplication::processEvents();
        QCOMPARE(toasts.count(), 1);
    }
};

QTEST_MAIN(TstComposition)
#include "tst_composition.moc"
