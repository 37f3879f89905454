/*
 * Runs the Google sign-in flow over the loopback address, with a Browser playing the user's
 * browser and a FakeBackend answering the token endpoint. The flow opens an authorisation address,
 * listens on a local port for the redirect, compares the state and exchanges the code for an ID
 * token. Tests begin with startSignIn(), because the redirect address and the state are read from
 * the address the flow opened. Both ends live in this one thread, so the event loop has to turn
 * before anything arrives, which is what waitFor() and the QTRY macros do.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"

#include "auth/GoogleSignIn.h"
#include "core/settings/Defaults.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

namespace {

// Turns the event loop in slices of up to 10 ms until done() holds or the time is up. A timeout is
// not reported, so the caller's own checks have to notice it.
void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer d(ms);
    while (!done() && !d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Plays the browser: keeps the authorisation address and visits the redirect address.
struct Browser
{
    // Filled by the callback that init() gives to GoogleSignIn.
    QList<QUrl> opened;
    QNetworkAccessManager network;

    // value(0) gives an empty address when nothing has been opened yet, so the query is then empty
    // too.
    QUrlQuery query() const { return QUrlQuery(opened.value(0)); }
    // The redirect address is percent-encoded inside the query and has to be decoded fully before
    // it can be parsed as an address of its own.
    QUrl redirect() const { return QUrl(query().queryItemValue("redirect_uri", QUrl::FullyDecoded)); }

    // Visits the loopback redirect with the given items and waits for the page.
    int visit(const QList<QPair<QString, QString>> &items)
    {
        QUrl url = redirect();
        QUrlQuery q;
        for (const auto &[k, v] : items)
            q.addQueryItem(k, v);
        url.setQuery(q);
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        // The listener answers from this same thread, so blocking here instead of turning the
        // event loop would leave the reply unfinished.
        waitFor([reply] { return reply->isFinished(); });
        reply->deleteLater();
        // Still readable, as deleteLater() waits for the event loop. The result is 0 when no HTTP
        // answer came.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
};

// Tries a blocking connection for up to 500 ms. The system completes it for a listening socket by
// itself, so the listener's side needs no event loop for the port to count as open.
bool portOpen(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(500);
}

} // namespace

class TstGoogleSignIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<Browser> browser;
    // Its callback keeps a bare pointer to browser, so it has to go first. The member order and
    // cleanup() both see to that.
    std::unique_ptr<GoogleSignIn> google;

    // Needs a listening backend, because the base address contains its port.
    GoogleSignInConfig config() const
    {
        GoogleSignInConfig c;
        c.clientId = "client-1.apps";
        c.authorizationUrl = QUrl(fake->baseUrl().toString() + "/google/authorize");
        c.tokenUrl = QUrl(fake->baseUrl().toString() + "/google/token");
        return c;
    }

    // Starts the flow without waiting for its end: the shared outcome is filled in later. It
    // returns once the address has been opened, from when browser->query() has something to read.
    std::shared_ptr<Outcome<QString>> startSignIn()
    {
        auto out = start(google->signIn());
        waitFor([this] { return browser->opened.size() == 1; });
        return out;
    }

private Q_SLOTS:
    void init()
    {
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        browser = std::make_unique<Browser>();
        google = std::make_unique<GoogleSignIn>(config(), [b = browser.get()](const QUrl &url) { b->opened.append(url); });
        // The answer for a successful exchange. Tests that need a different one register it again
        // for the same path before sending their redirect.
        fake->on("POST", "/google/token",
                 Response::json(QJsonObject{{"access_token", "at"}, {"token_type", "Bearer"}, {"expires_in", 3600}, {"id_token", "google-id-1"}}));
    }
    void cleanup()
    {
        google.reset();
        browser.reset();
        fake.reset();
    }

    void authoriseAddressCarriesPkceAndState()
    {
        auto out = startSignIn();
        const QUrl url = browser->opened.at(0);
        QCOMPARE(url.adjusted(QUrl::RemoveQuery), config().authorizationUrl);
        const QUrlQuery q = browser->query();
        QCOMPARE(q.queryItemValue("response_type"), "code");
        QCOMPARE(q.queryItemValue("client_id"), "client-1.apps");
        QCOMPARE(q.queryItemValue("code_challenge_method"), "S256");
        // A SHA-256 digest has 32 bytes, or 256 bits. Base64url carries 6 bits a character, which
        // makes 43 characters without padding.
        QCOMPARE(q.queryItemValue("code_challenge").size(), 43);
        QVERIFY(!q.queryItemValue("state").isEmpty());
        QVERIFY(q.queryItemValue("scope", QUrl::FullyDecoded).split(' ').contains("openid"));
        QCOMPARE(browser->redirect().host(), "127.0.0.1");
        QCOMPARE(browser->redirect().port(), google->listeningPort());
        // The flow is still waiting for a redirect here, so it is ended before cleanup() destroys
        // it.
        google->cancel();
        QTRY_VERIFY(out->finished);
    }

    void codeIsExchangedWithTheVerifier()
    {
        auto out = startSignIn();
        const QString state = browser->query().queryItemValue("state");
        const QString challenge = browser->query().queryItemValue("code_challenge");
        // Kept now, because the port is tried again after the flow has closed its listener.
        const quint16 port = google->listeningPort();
        // The slash in the code shows that it survives the encoding in the redirect and again in
        // the token request's form.
        QCOMPARE(browser->visit({{"code", "c0de/1"}, {"state", state}}), 200);
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        QVERIFY(out->ok());
        QCOMPARE(*out->value, "google-id-1");

        QCOMPARE(fake->count("POST", "/google/token"), 1);
        const QUrlQuery form(QString::fromUtf8(fake->requests("POST", "/google/token").at(0).body));
        QCOMPARE(form.queryItemValue("grant_type"), "authorization_code");
        QCOMPARE(form.queryItemValue("code", QUrl::FullyDecoded), "c0de/1");
        QCOMPARE(form.queryItemValue("client_id"), "client-1.apps");
        // The token request has to repeat the redirect address of the first request.
        QCOMPARE(QUrl(form.queryItemValue("redirect_uri", QUrl::FullyDecoded)), browser->redirect());
        // The first request carried just the challenge. Hashing the verifier sent now must give
        // that same challenge, which ties the two requests together.
        const QByteArray verifier = form.queryItemValue("code_verifier").toLatin1();
        QCOMPARE(PkcePair::challengeFor(verifier), challenge.toLatin1());

        QVERIFY(!google->isRunning());
        QVERIFY(!portOpen(port)); // the loopback listener is closed afterwards
    }

    void wrongStateAndSecondRedirectAreIgnored()
    {
        auto out = startSignIn();
        const QString state = browser->query().queryItemValue("state");
        // With a foreign state an error must not cancel the flow, and a code must not be
        // exchanged.
        browser->visit({{"error", "access_denied"}, {"state", "forged"}});
        browser->visit({{"code", "x"}, {"state", "forged"}});
        QVERIFY(!out->finished);
        QCOMPARE(fake->count("POST", "/google/token"), 0);

        // The real redirect still counts; a repeat of it sends nothing more.
        fake->on("POST", "/google/token",
                 Response::json(QJsonObject{{"access_token", "at"}, {"token_type", "Bearer"}, {"id_token", "id-2"}}).withDelay(std::chrono::milliseconds(200)));
        // The answer registered above takes 200 ms, which leaves room for the second redirect to
        // arrive while the exchange is still running.
        auto port = google->listeningPort();
        // Sent directly because visit() would wait for the first page before the second request
        // could go out.
        QNetworkReply *first = browser->network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/?code=good&state=%2").arg(port).arg(state))));
        QNetworkReply *second = browser->network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/?code=again&state=%2").arg(port).arg(state))));
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        QVERIFY(out->ok());
        QCOMPARE(*out->value, "id-2");
        QCOMPARE(fake->count("POST", "/google/token"), 1);
        first->deleteLater();
        second->deleteLater();
    }

    void endingsWithoutAToken_data()
    {
        // "how" selects both the token endpoint's answer and what the user does; "kind" is the
        // expected error as a number.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        QTest::addRow("access denied") << "denied" << int(GoogleSignInError::Kind::Cancelled);
        QTest::addRow("cancel button") << "cancel" << int(GoogleSignInError::Kind::Cancelled);
        QTest::addRow("other error in the redirect") << "error" << int(GoogleSignInError::Kind::Failed);
        QTest::addRow("token endpoint refuses") << "token400" << int(GoogleSignInError::Kind::Failed);
        QTest::addRow("token answer without access token") << "noAccess" << int(GoogleSignInError::Kind::Failed);
        QTest::addRow("no ID token") << "noId" << int(GoogleSignInError::Kind::NoToken);
    }
    void endingsWithoutAToken()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        // Set before the flow starts. The other three rows keep the answer from init(), since they
        // end without a code to exchange.
        if (how == "token400")
            fake->on("POST", "/google/token", Response::json(QJsonObject{{"error", "invalid_grant"}}, 400));
        else if (how == "noAccess")
            fake->on("POST", "/google/token", Response::json(QJsonObject{{"id_token", "x"}}));
        else if (how == "noId")
            fake->on("POST", "/google/token", Response::json(QJsonObject{{"access_token", "at"}, {"token_type", "Bearer"}}));
        auto out = startSignIn();
        const QString state = browser->query().queryItemValue("state");
        const quint16 port = google->listeningPort();
        // The last branch serves the three token rows: their redirect is valid, so the failure has
        // to come from the exchange.
        if (how == "denied")
            browser->visit({{"error", "access_denied"}, {"state", state}});
        else if (how == "cancel")
            google->cancel();
        else if (how == "error")
            browser->visit({{"error", "server_error"}, {"state", state}});
        else
            browser->visit({{"code", "c"}, {"state", state}});
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        const auto *error = out->errorAs<GoogleSignInError>();
        // errorAs() gives null for an outcome of another type, so this check has to come before
        // the kind is read.
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QVERIFY(!google->isRunning());
        QVERIFY(!portOpen(port));
    }

    void waitingTooLongCountsAsCancelled()
    {
        VirtualClock clock;
        // In place before the sign-in starts, so that its waiting time is measured on the virtual
        // clock and five minutes pass at once.
        ScopedClock scoped(clock);
        auto out = startSignIn();
        clock.advance(std::chrono::minutes(5));
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 2000);
        QVERIFY(out->errorAs<GoogleSignInError>()->isCancelled());
    }

    void configComesFromSettingsThenEnvironment()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("defaults.json"));
        // Removes the variable on every way out, including a failed check that returns early;
        // otherwise it would reach the tests that follow in this process.
        auto restore = qScopeGuard([] { qunsetenv("VESK_GOOGLE_CLIENT_ID"); });
        // With nothing set the client ID is empty, while the token address has a default.
        QCOMPARE(GoogleSignInConfig::fromSettings(defaults).clientId, "");
        QCOMPARE(GoogleSignInConfig::fromSettings(defaults).tokenUrl.host(), "oauth2.googleapis.com");
        defaults.set("google_client_id", "stored-id");
        defaults.set("google_token_url", "http://127.0.0.1:9/token");
        QCOMPARE(GoogleSignInConfig::fromSettings(defaults).clientId, "stored-id");
        QCOMPARE(GoogleSignInConfig::fromSettings(defaults).tokenUrl, QUrl("http://127.0.0.1:9/token"));
        // The environment wins over the stored value: "stored-id" stays in the settings, yet
        // "env-id" is returned.
        qputenv("VESK_GOOGLE_CLIENT_ID", "env-id");
        QCOMPARE(GoogleSignInConfig::fromSettings(defaults).clientId, "env-id");
    }

    void missingClientIdFailsAtOnce()
    {
        // No redirect can come, as this callback opens nothing. run() therefore ends because the
        // flow itself gives up on the empty client ID.
        GoogleSignIn bare(GoogleSignInConfig{}, [](const QUrl &) {});
        auto out = run(bare.signIn());
        QCOMPARE(out.errorAs<GoogleSignInError>()->kind(), GoogleSignInError::Kind::Failed);
    }
};

QTEST_GUILESS_MAIN(TstGoogleSignIn)
#include "tst_googlesignin.moc"
