#include "FakeBackend.h"
#include "FakeNotifications.h"
#include "ScriptedPushChannel.h"
#include "TaskRunner.h"
#include "shell/TestParts.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "core/settings/Defaults.h"
#include "platform/Notifier.h"
#include "platform/PushChannel.h"
#include "push/PushManager.h"
#include "shell/MainTabView.h"
#include "shell/RootView.h"
#include "shell/VESKApp.h"
#include "shell/WindowContent.h"
#include "ui/Sheets.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::test;

namespace {

// A hot key that only counts its registrations.
class CountingHotkey : public platform::HotkeyBackend
{
public:
    explicit CountingHotkey(int *registrations) : m_registrations(registrations) {}
    Kind kind() const override { return Kind::None; }
    bool registerHotkey() override
    {
        ++*m_registrations;
        return false;
    }
    bool isRegistered() const override { return false; }

private:
    int *m_registrations;
};

} // namespace


// The program as shipped, with a desktop notification server: a pushed word becomes a notice,
// and pressing notices reaches the quiz or the update check.
class TstPushTaps : public QObject
{
    Q_OBJECT

    int hotKeyRegistrations = 0;

    QTemporaryDir dir;
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<FakeNotifications> server;
    standin::Updater updater;
    ScriptedPushChannel *channel = nullptr;
    std::unique_ptr<VESKApp> app;

private Q_SLOTS:
    void init()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        server = std::make_unique<FakeNotifications>();
        QVERIFY(server->start());
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        fake->on("GET", "/auth/me",
                 Response::json(QJsonObject{{"user", QJsonObject{{"id", "u1"}, {"email", "ana@example.com"},
                                                                 {"onboarding_completed", true}}}}));
        fake->on("GET", "/words", Response::data(QJsonArray{}));
        VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        options.parts.notifier = std::make_unique<platform::FreedesktopNotifier>();
        hotKeyRegistrations = 0;
        options.parts.hotkey = std::make_unique<CountingHotkey>(&hotKeyRegistrations);
        auto scripted = std::make_unique<ScriptedPushChannel>();
        channel = scripted.get();
        options.parts.pushChannel = std::move(scripted);
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        options.updater = &updater;
        app = std::make_unique<VESKApp>(std::move(options));
        TokenPair pair{"a1", "r1"};
        QVERIFY(run(app->client().vault().save(pair)).ok());
    }
    void cleanup()
    {
        app.reset();
        server.reset();
        fake.reset();
    }

    void aPushedWordIsNoticedAndPressingItOpensTheQuiz()
    {
        QVERIFY(!app->window());
        channel->push(R"({"word":"apple"})");
        channel->push(R"({"body":{}})"); // no word: dropped
        QVERIFY(server->waitForNotifyCalls(1));
        QTest::qWait(100);
        QCOMPARE(server->notifyCalls(), 1);
        const ShownNotice notice = server->notices().constFirst();
        QCOMPARE(notice.body, QStringLiteral("apple"));
        QVERIFY(notice.actions.contains("default"));

        server->invokeAction(notice.id, "default");
        QTRY_VERIFY_WITH_TIMEOUT(app->window(), 5000);
        QCOMPARE(app->push().pendingWord(), std::optional<QString>("apple"));
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
        MainTabView *tabs = app->windowContent()->rootView()->tabs();
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->quizSheet());
        QCOMPARE(tabs->quizTerm(), QStringLiteral("apple"));
        QCOMPARE(updater.checks(), 0);
    }

    void pressingTheUpdateNoticeChecksAndLeavesTheWord()
    {
        app->push().setPendingWord(QStringLiteral("kept"));
        platform::Notification notice;
        notice.identifier = QStringLiteral("veskUpdate");
        notice.title = QStringLiteral("Update");
        notice.userInfo = {{"veskUpdate", true}, {"word", "pear"}};
        notice.actions = {{QStringLiteral("default"), QStringLiteral("Details")}};
        app->notifier().post(notice);
        QVERIFY(server->waitForNotifyCalls(1));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<platform::FreedesktopNotifier &>(app->notifier()).shownCount("veskUpdate"), 1, 5000);
        server->invokeAction(server->notices().constFirst().id, "default");
        QTRY_COMPARE_WITH_TIMEOUT(updater.checks(), 1, 5000);
        QVERIFY(app->window());
        QCOMPARE(app->push().pendingWord(), std::optional<QString>("kept"));
        QCOMPARE(hotKeyRegistrations, 1);
    }
};

QTEST_MAIN(TstPushTaps)
#include "tst_pushtaps.moc"
