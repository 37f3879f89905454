/*
 * Drives a NotificationRouter from both ends without a desktop: raw messages go in through a
 * scripted channel, and presses come back through a notifier that records instead of showing. A
 * message with a word becomes a notice; pressing it stores the word in the PushManager as pending
 * and raises the window. The tests read these effects from the recorder, the manager and three
 * counters. init() builds a new manager and router for each test, while the notifier and the
 * channel live as long as the test object.
 */
#include "MemorySecretStore.h"
#include "ScriptedPushChannel.h"
#include "TaskRunner.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "platform/Notifier.h"
#include "platform/PushChannel.h"
#include "push/NotificationRouter.h"
#include "push/PushManager.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::push;
using vesk::test::run;

namespace {

// post() appends even when the identifier was used before, so `posted` is the history of calls and
// not what would be on screen. press() plays the user: it emits the signal with the payload the
// notice carried.
class RecordingNotifier : public platform::Notifier
{
public:
    QList<platform::Notification> posted;
    QStringList removed;
    bool isAvailable() const override { return true; }
    void post(const platform::Notification &n) override { posted << n; }
    void remove(const QString &identifier) override { removed << identifier; }
    void press(const QVariantMap &payload, const QString &identifier = QStringLiteral("pushQuiz"))
    {
        Q_EMIT actionInvoked(identifier, QStringLiteral("default"), payload);
    }
    void press(const platform::Notification &n) { press(n.userInfo, n.identifier); }
};

// Text that is not a JSON object gives an empty map, not a failure.
QVariantMap parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

} // namespace

class TestNotificationRouter : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<APIClient> client;
    RecordingNotifier notifier;
    test::ScriptedPushChannel channel;
    std::unique_ptr<PushManager> manager;
    std::unique_ptr<NotificationRouter> router;
    int windows = 0;
    int checks = 0;
    int hotKeys = 0;

private Q_SLOTS:
    void init()
    {
        defaults = std::make_unique<Defaults>(dir.filePath("d.json"));
        // A loopback address: whatever a test makes the client send stays on this machine.
        client = std::make_unique<APIClient>(QUrl("http://127.0.0.1:9/api"), std::make_unique<test::MemorySecretStore>());
        manager = std::make_unique<PushManager>(channel, *defaults, *client);
        // Zeroed before the router is made, because the router asks for the hot key while it is
        // being built and theHotKeyIsRegisteredOnce counts that call.
        windows = checks = hotKeys = 0;
        notifier.posted.clear();
        notifier.removed.clear();
        NotificationRouter::Actions actions;
        actions.showWindow = [this] { ++windows; };
        actions.checkForUpdates = [this] { ++checks; };
        actions.registerGlobalHotKey = [this] { ++hotKeys; };
        router = std::make_unique<NotificationRouter>(notifier, channel, *manager, actions);
    }
    void cleanup()
    {
        // Last built, first down: the router was built on the manager, and the manager on the
        // client and the settings.
        router.reset();
        manager.reset();
        client.reset();
        defaults.reset();
    }

    void theWordOfAPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("word"); // "-" for none
        QTest::addRow("top-level word") << R"({"word":"apple"})" << "apple";
        QTest::addRow("kept as sent") << R"({"word":" Apple "})" << " Apple ";
        // A word that is not a string is passed over and the search goes on in body, which may be
        // an object or JSON text holding one.
        QTest::addRow("number skipped, body object") << R"({"word":7,"body":{"word":"cat"}})" << "cat";
        QTest::addRow("body as JSON text") << "{\"body\":\"{\\\"word\\\":\\\"dog\\\"}\"}" << "dog";
        QTest::addRow("body object without word") << R"({"body":{}})" << "-";
        QTest::addRow("body text not JSON") << R"({"body":"x"})" << "-";
        QTest::addRow("body text an array") << R"({"body":"[1]"})" << "-";
        // Spaces alone count as no word, though those around a real word are kept, as in " Apple "
        // above.
        QTest::addRow("blank word") << R"({"word":"  "})" << "-";
        QTest::addRow("body object with a number") << R"({"body":{"word":1}})" << "-";
        QTest::addRow("nothing") << R"({})" << "-";
    }
    void theWordOfAPayload()
    {
        QFETCH(QString, payload);
        QFETCH(QString, word);
        // The temporary byte array lives to the end of this full expression, so the pointer stays
        // good while parsed() reads it.
        const auto found = notificationWord(parsed(payload.toUtf8().constData()));
        if (word == "-")
            QCOMPARE(found, std::nullopt);
        else
            QCOMPARE(found, std::optional<QString>(word));
    }

    void theHotKeyIsRegisteredOnce() { QCOMPARE(hotKeys, 1); }

    void aMessageWithAWordIsPosted()
    {
        channel.push(R"({"word":"serendipity","extra":1})");
        // Has no word and so posts nothing: the count below stays at 1.
        channel.push(R"({"body":{}})");
        QCOMPARE(notifier.posted.size(), 1);
        const platform::Notification &n = notifier.posted.constFirst();
        QCOMPARE(n.title, localized("pushQuiz.title"));
        QCOMPARE(n.body, QStringLiteral("serendipity"));
        QVERIFY(n.sound);
        QCOMPARE(n.actions.size(), 1);
        QCOMPARE(n.actions.constFirst().first, QStringLiteral("default"));
        // The notice has to carry the payload, since a press hands this map back and the router
        // takes the word from it.
        QCOMPARE(n.userInfo.value("word").toString(), QStringLiteral("serendipity"));
    }

    void pressesGoToTheUpdateCheckOrTheQuiz()
    {
        // Set beforehand to show that an update press leaves the pending word alone, even though
        // its own payload has a word.
        manager->setPendingWord(QStringLiteral("kept"));
        notifier.press(parsed(R"({"veskUpdate":true,"word":"apple"})"), "veskUpdate");
        QCOMPARE(checks, 1);
        QCOMPARE(windows, 1);
        QCOMPARE(manager->pendingWord(), std::optional<QString>("kept"));

        notifier.press(parsed(R"({"word":"apple"})"));
        QCOMPARE(manager->pendingWord(), std::optional<QString>("apple"));
        QCOMPARE(windows, 2);

        // No word: the pending one is cleared and no window comes up.
        notifier.press(parsed(R"({"body":"x"})"));
        QCOMPARE(manager->pendingWord(), std::nullopt);
        QCOMPARE(windows, 2);
        QCOMPARE(checks, 1);
    }

    void eachWordHasANoticeOfItsOwn()
    {
        channel.push(R"({"word":"apple"})");
        channel.push(R"({"word":"pear"})");
        channel.push(R"({"word":"apple"})"); // the same word again stands in for its own notice
        QCOMPARE(notifier.posted.size(), 3);
        // The identifier follows from the word, so the first and third notices share one while
        // pear gets another.
        QCOMPARE(notifier.posted.at(0).identifier, notifier.posted.at(2).identifier);
        QVERIFY(notifier.posted.at(0).identifier != notifier.posted.at(1).identifier);

        // The older notice is pressed after newer ones came: it must give its own word, not the
        // latest.
        notifier.press(notifier.posted.at(0));
        QCOMPARE(manager->pendingWord(), std::optional<QString>("apple"));
        notifier.press(notifier.posted.at(1));
        QCOMPARE(manager->pendingWord(), std::optional<QString>("pear"));
    }

    // After a sign-out the notices are withdrawn, one still on screen opens nothing, and a late
    // message for the learner who left is not shown; the next sign-in takes quizzes again.
    void aSignOutEndsTheQuizNotices()
    {
        // Nobody has called setSignedIn() yet and both are still posted: messages are held back
        // from a sign-out on, not until a first sign-in.
        channel.push(R"({"word":"apple"})");
        channel.push(R"({"word":"pear"})");
        const QList<platform::Notification> shown = notifier.posted;
        manager->setPendingWord(QStringLiteral("apple"));
        QVERIFY(run(manager->unregister()).ok());
        QCOMPARE(manager->pendingWord(), std::nullopt);
        QStringList removed = notifier.removed;
        // Both lists are sorted because the order of withdrawal does not matter here.
        removed.sort();
        QStringList identifiers{shown.at(0).identifier, shown.at(1).identifier};
        identifiers.sort();
        QCOMPARE(removed, identifiers);

        notifier.press(shown.at(0));
        QCOMPARE(manager->pendingWord(), std::nullopt);
        QCOMPARE(windows, 0);
        channel.push(R"({"word":"plum"})");
        // Still the two from before the sign-out. This plum is dropped, not queued: the count
        // reaches 3 only with the one sent again after the sign-in.
        QCOMPARE(notifier.posted.size(), 2);

        QVERIFY(run(manager->setSignedIn(true)).ok());
        channel.push(R"({"word":"plum"})");
        QCOMPARE(notifier.posted.size(), 3);
        notifier.press(notifier.posted.last());
        QCOMPARE(manager->pendingWord(), std::optional<QString>("plum"));
    }

    // A word pressed while the stored session was still being restored is dropped when the
    // restore finds nobody: whoever signs in next is not quizzed on it.
    void aStartWithNobodySignedInDropsThePendingWord()
    {
        channel.push(R"({"word":"apple"})");
        notifier.press(notifier.posted.constFirst());
        QCOMPARE(manager->pendingWord(), std::optional<QString>("apple"));
        QVERIFY(run(manager->setSignedIn(false)).ok());
        QCOMPARE(manager->pendingWord(), std::nullopt);
        // The notice is withdrawn as well, although it has already been pressed.
        QCOMPARE(notifier.removed, QStringList{notifier.posted.constFirst().identifier});
    }
};

QTEST_GUILESS_MAIN(TestNotificationRouter)
#include "tst_notificationrouter.moc"
