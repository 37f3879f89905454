/*
 * Runs the whole program against a scripted push channel, a fake notification server on the
 * session bus and a fake back end, and checks what a pressed notice leads to. The init step starts
 * both fakes, builds the program around them and stores a token pair, but opens no window. A test
 * then pushes JSON through the channel or posts a notice itself, waits for the server to receive
 * it and invokes its default action by id. The outcome is read from the pending word, the quiz
 * sheet and the updater's count of checks. Most steps cross the bus or the event loop, hence the
 * waits with timeouts.
 */
#include "FakeBackend.h"
#include "FakeNotifications.h"
#include "ScriptedPushChannel.h"
#include "StandinServices.h"
#include "TaskRunner.h"
#include "shell/TestParts.h"

#include "auth/AuthStore.h"
#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "core/settings/Defaults.h"
#include "platform/Notifier.h"
#include "platform/PushChannel.h"
#include "push/NotificationRouter.h"
#include "push/PushManager.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "ui/Sheets.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

namespace {

// A hot key that only counts its registrations.
class CountingHotkey : public platform::HotkeyBackend
{
public:
    explicit CountingHotkey(int *registrations) : m_registrations(registrations) {}
    Kind kind() const override { return Kind::None; }
    // Counts the attempt and then reports failure, in line with isRegistered(), so no key is ever
    // held during a test.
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
    // Not rebuilt by init(), so its count of checks runs on from test to test: the first expects
    // 0, the second brings it to 1.
    standin::Updater updater;
    // Not owned: it points into the channel handed to the program, so it is valid only from init()
    // until cleanup() resets the program.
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
        // The counter is a member that outlives each program, so it starts again from zero here.
        hotKeyRegistrations = 0;
        options.parts.hotkey = std::make_unique<CountingHotkey>(&hotKeyRegistrations);
        auto scripted = std::make_unique<ScriptedPushChannel>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        channel = scripted.get();
        options.parts.pushChannel = std::move(scripted);
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        options.updater = &updater;
        app = std::make_unique<VESKApp>(std::move(options));
        TokenPair pair{"a1", "r1"};
        // Stored before any window opens, so the tests reach the tabs without going through a
        // sign-in.
        QVERIFY(run(app->client().vault().save(pair)).ok());
    }
    void cleanup()
    {
        // The program goes first, because its parts still use the server, the back end and the
        // counter.
        app.reset();
        server.reset();
        fake.reset();
    }

    void aPushedWordIsNoticedAndPressingItOpensTheQuiz()
    {
        // With no window yet, the one that appears later can only come from the press.
        QVERIFY(!app->window());
        channel->push(R"({"word":"apple"})");
        channel->push(R"({"body":{}})"); // no word: dropped
        QVERIFY(server->waitForNotifyCalls(1));
        QTest::qWait(100); // a real session bus: a second notice would come in its own time, with no later event to wait for
        QCOMPARE(server->notifyCalls(), 1);
        const ShownNotice notice = server->notices().constFirst();
        QCOMPARE(notice.body, QStringLiteral("apple"));
        QVERIFY(notice.actions.contains("default"));

        server->invokeAction(notice.id, "default");
        QTRY_VERIFY_WITH_TIMEOUT(app->window(), 5000);
        // The word is already pending while the window may still be starting up; the quiz sheet is
        // checked once the tabs exist.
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
        // A word different from the "pear" in the notice: had the press been taken for a quiz
        // notice, "kept" would have been replaced.
        app->push().setPendingWord(QStringLiteral("kept"));
        platform::Notification notice;
        notice.identifier = QStringLiteral("veskUpdate");
        notice.title = QStringLiteral("Update");
        notice.userInfo = {{"veskUpdate", true}, {"word", "pear"}};
        notice.actions = {{QStringLiteral("default"), QStringLiteral("Details")}};
        app->notifier().post(notice);
        QVERIFY(server->waitForNotifyCalls(1));
        // The server having received the call is not enough: the notifier learns the notice's id
        // from the reply, so the press waits until it counts the notice as shown.
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<platform::FreedesktopNotifier &>(app->notifier()).shownCount("veskUpdate"), 1, 5000);
        server->invokeAction(server->notices().constFirst().id, "default");
        QTRY_COMPARE_WITH_TIMEOUT(updater.checks(), 1, 5000);
        QVERIFY(app->window());
        QCOMPARE(app->push().pendingWord(), std::optional<QString>("kept"));
        // One attempt in all, although registerHotkey() reported failure.
        QCOMPARE(hotKeyRegistrations, 1);
    }

    // Two quiz notices in a row each open their own word; after a sign-out both are withdrawn,
    // and pressing one that a server still shows opens nothing in the next learner's session.
    void quizNoticesStandAloneAndEndWithTheSession()
    {
        fake->on("POST", "/auth/logout", Response::empty(204));
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->rootView()->tabs(), 5000);
        channel->push(R"({"word":"apple"})");
        channel->push(R"({"word":"pear"})");
        QVERIFY(server->waitForNotifyCalls(2));
        // A copy taken now, so the ids can still be pressed after the sign-out has withdrawn the
        // notices.
        const QList<ShownNotice> shown = server->notices();
        QCOMPARE(server->open().size(), 2);
        // Zero means a new notice in the notification protocol, so "pear" did not take the place
        // of "apple".
        QCOMPARE(shown.at(1).replacesId, 0u);
        auto &notifier = static_cast<platform::FreedesktopNotifier &>(app->notifier());
        QTRY_COMPARE_WITH_TIMEOUT(notifier.shownCount(push::NotificationRouter::quizIdentifier("pear")), 1, 5000);

        MainTabView *tabs = app->windowContent()->rootView()->tabs();
        for (int i : {0, 1}) {
            server->invokeAction(shown.at(i).id, "default");
            QTRY_VERIFY_WITH_TIMEOUT(tabs->quizSheet(), 5000);
            QCOMPARE(tabs->quizTerm(), shown.at(i).body);
            tabs->quizSheet()->close();
            // The next press starts only after the closed quiz has cleared its word, so the second
            // round cannot pass on what the first left behind.
            QTRY_COMPARE(app->push().pendingWord(), std::nullopt);
        }

        QVERIFY(run(app->auth().signOut()).ok());
        QTRY_COMPARE_WITH_TIMEOUT(server->open().size(), 0, 5000);
        server->invokeAction(shown.at(0).id, "default");
        // A notice posted after the press comes back after it: the press has been handled.
        platform::Notification probe;
        probe.identifier = QStringLiteral("probe");
        notifier.post(probe);
        QTRY_COMPARE_WITH_TIMEOUT(notifier.shownCount("probe"), 1, 5000);
        QCOMPARE(app->push().pendingWord(), std::nullopt);

        // A different learner, u2 with tokens of their own, is signed in directly through the
        // store.
        auth::AuthResponse other;
        other.user.id = QStringLiteral("u2");
        other.user.email = QStringLiteral("bo@example.com");
        other.user.onboardingCompleted = true;
        other.token = QStringLiteral("a2");
        other.refreshToken = QStringLiteral("r2");
        QVERIFY(run(app->auth().apply(other)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->rootView()->tabs(), 5000);
        // Lets events already queued run first, so that a quiz about to open would be seen by the
        // checks below.
        QCoreApplication::processEvents();
        QVERIFY(!app->windowContent()->rootView()->tabs()->quizSheet());
        QCOMPARE(app->push().pendingWord(), std::nullopt);
    }
};

QTEST_MAIN(TstPushTaps)
#include "tst_pushtaps.moc"
