/*
 * Runs a PushManager against a fake back end and a scripted channel and checks the requests that
 * result. Signing in asks the channel for a registration, the endpoint it delivers is traded at
 * the push-token service for a token, and that token is posted to the back end with the learner's
 * bearer. One fake server plays both the service and the back end, so its record covers both
 * steps. Deliveries start work that ends later in the event loop: tests wait with the QTRY macros
 * for what should happen, and make a round trip before checking that nothing did.
 */
#include "BackendFixture.h"
#include "LogCapture.h"
#include "ScriptedPushChannel.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "core/settings/Defaults.h"
#include "platform/PushChannel.h"
#include "push/PushManager.h"

#include "RoundTrip.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using vesk::push::PushManager;

namespace {

const QString kEndpoint = QStringLiteral("https://push.example.org/up/AbCdEfGhIjKlMnOpQrStUvWxYz012345");
const QString kServicePath = QStringLiteral("/--/api/v2/push/getExpoPushToken");
const QString kExpoToken = QStringLiteral("ExpoToken[Zq9wXe7rTy6uIo5pAs4dFg3hJk]");

using FakeChannel = ScriptedPushChannel;

// The token is looked for under data.expoPushToken; an answer without it is a failure even with
// status 200.
Response serviceAnswer(const QString &token = kExpoToken)
{
    return Response::json(QJsonObject{{"data", QJsonObject{{"expoPushToken", token}}}});
}

// Signs in and sets `ended` once the sign-in's sync has run to its end.
QCoro::Task<> signInAndMark(PushManager &manager, bool &ended)
{
    // Both references are held across this wait, so `ended` has to outlive the coroutine. The
    // manager may go first, as nothing reads it afterwards.
    co_await manager.setSignedIn(true);
    ended = true;
}

} // namespace

class TestPushManager : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeChannel> channel;
    std::unique_ptr<PushManager> push;

    void makeManager(PushManager::Options options = {})
    {
        // The new manager is built before the old one is destroyed, so for a moment both exist on
        // the same channel and settings.
        push = std::make_unique<PushManager>(*channel, *defaults, *client, options);
    }
    void signIn(const QString &bearer)
    {
        // Fills the vault and no more: the manager learns of the sign-in from setSignedIn(). Call
        // this first, so that the registration finds its bearer.
        QVERIFY(run(client->vault().save(TokenPair{bearer, bearer + "-refresh"})).ok());
    }
    QList<RecordedRequest> tokenPosts() const { return fake->requests("POST", "/notifications/token"); }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(startBackend());
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.json"));
        // The push-token service is the fake back end too.
        defaults->set(PushManager::kServiceUrlKey, fake->baseUrl().toString());
        channel = std::make_unique<FakeChannel>();
        // Standing answers. A test changes one with another on(), or puts a single answer ahead of
        // it with enqueue().
        fake->on("POST", kServicePath, serviceAnswer());
        fake->on("POST", "/notifications/token", Response::data(QJsonObject{{"ok", true}}));
        fake->on("DELETE", "/notifications/token", Response::data(QJsonObject{{"ok", true}}));
        makeManager();
    }
    void cleanup()
    {
        // The manager goes first because it was built on the channel, the settings and the client.
        // The folder goes last, as the settings file lies in it.
        push.reset();
        channel.reset();
        stopBackend();
        defaults.reset();
        dir.reset();
    }

    void exchangesTheTokenThenRegistersItOnce()
    {
        LogCapture log("vesk.push");
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(true)).ok());
        QCOMPARE(channel->requests, 1);
        QCOMPARE(fake->requests().size(), 0); // no device token yet

        channel->deliver(kEndpoint);
        QTRY_COMPARE(tokenPosts().size(), 1);
        const RecordedRequest exchange = fake->requests("POST", kServicePath).constFirst();
        QCOMPARE(exchange.header("content-type"), QByteArray("application/json"));
        // The learner's bearer is meant for the back end, so the exchange with the push-token
        // service must not carry it.
        QVERIFY(!exchange.hasHeader("authorization"));
        QVERIFY(!exchange.hasHeader("accept"));
        // The endpoint travels as the hex of its UTF-8 bytes: "https" becomes 6874747073.
        const QString hex = QString::fromLatin1(kEndpoint.toUtf8().toHex());
        const QString id = push->installationId();
        // Compared as text and not as JSON, so the order of the keys and the lack of spaces count
        // too.
        QCOMPARE(QString::fromUtf8(exchange.body),
                 QString(R"({"type":"apns","deviceId":"%1","development":false,"appId":"app.vesk.Vesk",)"
                         R"("deviceToken":"%2","projectId":"%3"})")
                     .arg(id, hex, push->projectId()));
        const RecordedRequest post = tokenPosts().constFirst();
        QCOMPARE(post.json(), (QJsonObject{{"token", kExpoToken}, {"platform", "mac"}}));
        QCOMPARE(post.bearer(), QStringLiteral("bearer-one"));
        // The POST is recorded when it arrives, before its answer is back, so the registered token
        // needs a wait of its own.
        QTRY_COMPARE(push->registeredToken(), std::optional<QString>(kExpoToken));

        // The same endpoint again: nothing is sent.
        const int before = int(fake->requests().size());
        channel->deliver(kEndpoint);
        // A request sent by mistake would go out asynchronously; the round trip gives it time to
        // arrive before the counts are compared.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(int(fake->requests().size()), before);

        // The endpoint line comes twice and the other two once: the repeated delivery is noticed
        // but starts neither step again.
        QCOMPARE(log.lines(), (QStringList{"UnifiedPush endpoint received", "Push token obtained from the exchange",
                                           "Push token registered with backend", "UnifiedPush endpoint received"}));
        for (const QString &line : log.lines())
            for (const QString &secret : {kExpoToken, hex, id, kEndpoint})
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    void aNewDeviceTokenIsExchangedAgain()
    {
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(true)).ok());
        channel->deliver(kEndpoint);
        QTRY_COMPARE(tokenPosts().size(), 1);
        fake->on("POST", kServicePath, serviceAnswer("ExpoToken[second]"));
        // A different endpoint makes the exchanged token out of date, so both steps run again.
        channel->deliver(kEndpoint + "-new");
        QTRY_COMPARE(tokenPosts().size(), 2);
        QCOMPARE(tokenPosts().last().json().value("token").toString(), QStringLiteral("ExpoToken[second]"));
        QCOMPARE(fake->count("POST", kServicePath), 2);
    }

    void failedExchangesRegisterNothing_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("line");
        // The first 300 bytes are 50 whole repeats, trailing space included. The words are short,
        // so redaction leaves them alone.
        const QByteArray errors = QByteArray("error ").repeated(67); // 402 bytes
        QByteArray split(299, 'a');
        // Ten bytes replace ten, so the length stays 299 and the two bytes of the é fall at
        // offsets 299 and 300, one on each side of the cut.
        split.replace(0, 10, "x y z w v ");
        split += "\xc3\xa9 and more";
        // The answer does hold a token, but a status other than 200 is still a failure.
        QTest::addRow("201") << Response::json(QJsonObject{{"data", QJsonObject{{"expoPushToken", "t"}}}}, 201)
                             << R"(Push-token exchange failed (201): {"data":{"expoPushToken":"t"}})";
        QTest::addRow("200 without a token") << Response::json(QJsonObject{{"data", QJsonObject{}}})
                                             << R"(Push-token exchange failed (200): {"data":{}})";
        QTest::addRow("500, cut at 300 bytes")
            << Response::text(500, errors) << "Push-token exchange failed (500): " + QString::fromLatin1(errors.left(300));
        // The cut leaves half a character at the end, which is not valid UTF-8, so the line stops
        // after the colon with no body text.
        QTest::addRow("a character across byte 300")
            << Response::text(500, split) << "Push-token exchange failed (500): ";
        // The 28 characters in the brackets are a run long enough to be redacted: the first four
        // stay and an ellipsis stands for the rest.
        QTest::addRow("a token in the answer")
            << Response::text(400, R"({"error":"bad device ExpoToken[Zq9wXe7rTy6uIo5pAs4dFg3hJkLl]"})")
            << QString::fromUtf8(R"(Push-token exchange failed (400): {"error":"bad device ExpoToken[Zq9w…]"})");
        // Comes after 3 s, well past the 300 ms time-out this row is given.
        QTest::addRow("no answer") << serviceAnswer().withDelay(std::chrono::seconds(3))
                                   << "Push-token exchange error: The request timed out.";
    }
    void failedExchangesRegisterNothing()
    {
        QFETCH(Response, answer);
        QFETCH(QString, line);
        PushManager::Options options;
        // The service's time-out runs on the wall clock: short where no answer comes, and long
        // enough elsewhere for an answer on a busy machine.
        const bool answers = QLatin1String(QTest::currentDataTag()) != QLatin1String("no answer");
        options.serviceTimeout = answers ? Millis(std::chrono::seconds(20)) : Millis(300);
        // Options are given at construction, so the manager from init() has to be replaced.
        makeManager(options);
        fake->on("POST", kServicePath, answer);
        LogCapture log("vesk.push");
        signIn("bearer-one");
        // No endpoint has come yet, so signing in starts no exchange. The direct call below is the
        // only one, which is why exactly one error line is expected.
        QVERIFY(run(push->setSignedIn(true)).ok());
        QString device = QStringLiteral("00ff");
        QVERIFY(run(push->fetchExpoToken(std::move(device))).ok());
        QCOMPARE(log.errors(), QStringList{line});
        QVERIFY(!push->expoToken());
        QCOMPARE(tokenPosts().size(), 0);
    }

    // A sign-in syncs the token it has while the distributor hands the same token in again:
    // the two syncs overlap, and the token is still exchanged and registered once.
    void overlappingSyncsRegisterTheTokenOnce()
    {
        channel->deliver(kEndpoint); // kept while nobody is signed in
        // The delay keeps the exchange open long enough for the second delivery to fall inside it.
        fake->on("POST", kServicePath, serviceAnswer().withDelay(Millis(300)));
        signIn("bearer-one");
        // Not waited for: the coroutine runs up to its first wait and returns here, so the next
        // delivery meets a sync already on its way.
        QCoro::Task<> signingIn = push->setSignedIn(true);
        channel->deliver(kEndpoint);
        QTRY_VERIFY(push->registeredToken());
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("POST", kServicePath), 1);
        QCOMPARE(tokenPosts().size(), 1);

        // A new token handed in while a sync is on its way is registered after it.
        fake->on("POST", kServicePath, serviceAnswer("ExpoToken[second]").withDelay(Millis(300)));
        channel->deliver(kEndpoint + "-new");
        channel->deliver(kEndpoint + "-newer");
        QTRY_COMPARE(push->registeredToken(), std::optional<QString>("ExpoToken[second]"));
        // One exchange from before and one for each new endpoint. The service answers both new
        // ones with the same token, so one further POST is enough, two in all.
        QTRY_COMPARE(fake->count("POST", kServicePath), 3);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(tokenPosts().size(), 2);
    }

    // The manager goes (the program quits) while the exchange is on its way: the sync waiting
    // for it runs to its end then, and nothing is registered.
    void goingEndsAnExchangeOnItsWay()
    {
        channel->deliver(kEndpoint);
        // This answer cannot come within the test, so the sync ends through the manager's
        // destruction and not by itself.
        fake->on("POST", kServicePath, serviceAnswer().withDelay(std::chrono::seconds(60)));
        signIn("bearer-one");
        bool ended = false;
        QCoro::Task<> signingIn = signInAndMark(*push, ended);
        QTRY_COMPARE(fake->count("POST", kServicePath), 1);
        QVERIFY(!ended);
        push.reset();
        // Checked with no turn of the event loop in between: the waiting coroutine has to finish
        // while the manager is being destroyed.
        QVERIFY(ended);
        QCOMPARE(tokenPosts().size(), 0);
    }

    // A registration answered after the learner left is not kept: the next sign-in registers
    // the token again, with its own bearer.
    void aRegistrationEndingAfterASignOutIsNotKept()
    {
        channel->deliver(kEndpoint);
        // The request is recorded on arrival and answered 300 ms later, which leaves the gap that
        // sessionExpired() has to fall into.
        fake->on("POST", "/notifications/token", Response::data(QJsonObject{{"ok", true}}).withDelay(Millis(300)));
        signIn("bearer-one");
        bool ended = false;
        QCoro::Task<> signingIn = signInAndMark(*push, ended);
        QTRY_COMPARE(tokenPosts().size(), 1);
        push->sessionExpired();
        QTRY_VERIFY(ended);
        // The answer was a success, but for a session already over. Keeping it would make the next
        // sign-in believe its token is registered.
        QVERIFY(!push->registeredToken());
        signIn("bearer-two");
        QVERIFY(run(push->setSignedIn(true)).ok());
        QTRY_COMPARE(tokenPosts().size(), 2);
        QCOMPARE(tokenPosts().last().bearer(), QStringLiteral("bearer-two"));
    }

    void aRefusedRegistrationIsRetriedWithoutANewExchange()
    {
        // Used up by the first POST; the second one gets the standing answer from init().
        fake->enqueue("POST", "/notifications/token", Response::text(500, ""));
        LogCapture log("vesk.push");
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(true)).ok());
        channel->deliver(kEndpoint);
        QTRY_COMPARE(tokenPosts().size(), 1);
        QTRY_VERIFY(log.errors().size() == 1);
        QCOMPARE(log.errors().constFirst(), QStringLiteral("Backend token registration failed: Server error (500)"));
        QVERIFY(!push->registeredToken());
        // After a success the same endpoint sends nothing. Here the token is known but not
        // registered, so the POST alone is repeated.
        channel->deliver(kEndpoint);
        QTRY_COMPARE(tokenPosts().size(), 2);
        QCOMPARE(fake->count("POST", kServicePath), 1);
    }

    void unregisterWithdrawsWhatIsKnown_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("exchanged");
        QTest::addRow("registered") << true << true;
        QTest::addRow("only exchanged") << false << true;
        QTest::addRow("nothing") << false << false;
    }
    void unregisterWithdrawsWhatIsKnown()
    {
        QFETCH(bool, registered);
        QFETCH(bool, exchanged);
        // Refusing the POST gives the middle case: a token that was exchanged but never
        // registered.
        if (!registered)
            fake->on("POST", "/notifications/token", Response::error(503, "down"));
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(true)).ok());
        if (exchanged) {
            channel->deliver(kEndpoint);
            QTRY_COMPARE(tokenPosts().size(), 1);
            QTRY_VERIFY(push->registeredToken().has_value() == registered);
        }
        push->setPendingWord(QStringLiteral("apple"));
        QVERIFY(run(push->unregister()).ok());
        const auto deletes = fake->requests("DELETE", "/notifications/token");
        if (exchanged) {
            // A refused registration is withdrawn just like an accepted one: knowing the token is
            // enough for a DELETE.
            QCOMPARE(deletes.size(), 1);
            QCOMPARE(deletes.constFirst().json(), (QJsonObject{{"token", kExpoToken}, {"platform", "mac"}}));
            // The DELETE needs the bearer of the learner who is leaving, so unregister() has to
            // run while the vault still holds it.
            QCOMPARE(deletes.constFirst().bearer(), QStringLiteral("bearer-one"));
        } else {
            QCOMPARE(deletes.size(), 0);
        }
        QVERIFY(!push->signedIn());
        QVERIFY(!push->registeredToken());
        QCOMPARE(push->pendingWord(), std::nullopt);
    }

    void signingInAgainRegistersAgain()
    {
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(true)).ok());
        channel->deliver(kEndpoint);
        QTRY_COMPARE(tokenPosts().size(), 1);

        // Forgets the registration but keeps the exchanged token, which is why this test's three
        // POSTs need a single exchange.
        QVERIFY(run(push->unregister()).ok());
        QVERIFY(run(push->setSignedIn(true)).ok());
        QTRY_COMPARE(tokenPosts().size(), 2);

        // The session expires: nothing is sent, and the next account registers with its bearer.
        push->sessionExpired();
        QVERIFY(!push->signedIn());
        // The one counted here is from unregister() above; the expired session adds none.
        QCOMPARE(fake->count("DELETE", "/notifications/token"), 1);
        signIn("bearer-two");
        QVERIFY(run(push->setSignedIn(true)).ok());
        QTRY_COMPARE(tokenPosts().size(), 3);
        QCOMPARE(tokenPosts().last().bearer(), QStringLiteral("bearer-two"));
        QCOMPARE(fake->count("POST", kServicePath), 1);
    }

    void signedOutOrDeniedRegistersNothing()
    {
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(false)).ok());
        QCOMPARE(channel->requests, 0);
        // The channel may hand in an endpoint unasked. With nobody signed in, neither the exchange
        // nor the registration may follow.
        channel->deliver(kEndpoint);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->requests().size(), 0);

        channel->status = platform::PushAuthorization::Denied;
        QVERIFY(run(push->setSignedIn(true)).ok());
        QCOMPARE(channel->requests, 0);
        // Provisional permission is enough to ask for a registration, unlike Denied above.
        channel->status = platform::PushAuthorization::Provisional;
        QVERIFY(run(push->registerIfAuthorized()).ok());
        QCOMPARE(channel->requests, 1);
    }

    void aFailedRegistrationIsLoggedOncePerRequest()
    {
        channel->failing = true;
        LogCapture log("vesk.push");
        signIn("bearer-one");
        QVERIFY(run(push->setSignedIn(true)).ok());
        // The second request; the first came from signing in. Each fails and logs a line of its
        // own.
        QVERIFY(run(push->registerIfAuthorized()).ok());
        QTRY_COMPARE(log.errors().size(), 2);
        // Leaves time for a third line or a stray request to appear before the exact comparison.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(log.errors(), QStringList(2, "UnifiedPush registration failed: no UnifiedPush distributor is running"));
        QCOMPARE(fake->requests().size(), 0);
    }

    void installationIdIsKeptAsStored()
    {
        const QString made = push->installationId();
        // Lower case and without braces, the same form that is rescued from a damaged file in the
        // next test.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(made).hasMatch());
        QCOMPARE(push->installationId(), made);
        QCOMPARE(defaults->string(PushManager::kInstallationIdKey), made);
        defaults->set(PushManager::kInstallationIdKey, QString());
        // A stored value is handed back as it stands; no new id is made in its place.
        QCOMPARE(push->installationId(), QString());
    }

    // A damaged settings file that still names the installation keeps its id.
    void installationIdOutlivesADamagedSettingsFile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::addRow("as this program writes it") << "0b8e4c1a-2f3d-4e5a-9b6c-7d8e9f0a1b2c" << true;
        QTest::addRow("upper case") << "0B8E4C1A-2F3D-4E5A-9B6C-7D8E9F0A1B2C" << false;
        QTest::addRow("not an id") << "hello" << false;
    }
    void installationIdOutlivesADamagedSettingsFile()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        const QString file = dir->filePath("damaged.json");
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The text stops inside the second key, so it is not valid JSON and the id can be found
        // only in the raw text.
        damaged.write(QStringLiteral("{\"push_installation_id\": \"%1\", \"app_lang").arg(stored).toUtf8());
        damaged.close();
        Defaults settings(file);
        PushManager manager(*channel, settings, *client);
        const QString id = manager.installationId();
        // Just the lower-case form is taken over. For the other rows a new id is made, which
        // cannot equal the stored text.
        QCOMPARE(id == stored, kept);
        QVERIFY(!id.isEmpty());
        // Written out and read through a second Defaults, which shows that the id reached the disk
        // and not just memory.
        QVERIFY(settings.flush());
        QCOMPARE(Defaults(file).string(PushManager::kInstallationIdKey), id);
    }

    void helpers()
    {
        // The length is given because the data starts with a zero byte, which would end a C
        // string. Each byte gives two digits, so zero becomes 00.
        QCOMPARE(PushManager::hexDeviceToken(QByteArray("\x00\xab\xff", 3)), QStringLiteral("00abff"));
        QCOMPARE(PushManager::hexDeviceToken({}), QString());
        // A run of 24 characters is cut to its first four; the second run has 23 and stays whole.
        QCOMPARE(PushManager::redacted("a 0123456789abcdefghijklmn b 0123456789abcdefghijklm"),
                 QString::fromUtf8("a 0123… b 0123456789abcdefghijklm"));
        defaults->set(PushManager::kServiceUrlKey, "http://example.org");
        // A plain http address on this host gives an invalid URL, while the https one below is
        // taken.
        QVERIFY(!push->serviceUrl().isValid());
        defaults->set(PushManager::kServiceUrlKey, "https://push.example.org/base");
        // The service path is added after the base's own path and does not replace it.
        QCOMPARE(push->serviceUrl().toString(), "https://push.example.org/base" + kServicePath);
    }
};

QTEST_GUILESS_MAIN(TestPushManager)
#include "tst_pushmanager.moc"
