/*
 * Checks how AuthStore restores, retries, applies and ends a session against a scripted back end.
 * Push and Google are replaced by recorders that write to one shared log, so a single list
 * comparison proves both which calls were made and their order. Tokens are read back from the
 * client's vault rather than from the store, which lets a test tell a cleared user from cleared
 * tokens. init makes the recorders before the store that is given pointers to them, and cleanup
 * undoes this in reverse.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"

#include <QSignalSpy>
#include <QTest>

// Lets the enum travel through the data tables and QFETCH. The macro specialises a Qt template, so
// it has to stand outside any namespace.
Q_DECLARE_METATYPE(vesk::auth::AuthStore::RestoreFailure)

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

namespace {

const QJsonObject kUser{{"id", "u1"}, {"email", "ana@x.com"}};

// Builds a session as the server would grant it. Leaving onboarded out gives a user without that
// field, which is not the same as false.
AuthResponse session(QString token, std::optional<bool> onboarded = std::nullopt)
{
    AuthResponse r;
    r.user.id = "u1";
    r.user.email = "ana@x.com";
    r.user.onboardingCompleted = onboarded;
    r.token = std::move(token);
    // Reads r.token because token has been moved from. Access token "a2" gives refresh token
    // "r-a2", so a test can tell which pair it is looking at.
    r.refreshToken = "r-" + r.token;
    return r;
}

// Writes each call to the log and finishes at once, so the log order is the order in which the
// store made the calls.
struct RecordingPush : PushLink
{
    QStringList *log;
    explicit RecordingPush(QStringList *l) : log(l) {}
    QCoro::Task<> setSignedIn(bool signedIn) override
    {
        log->append(signedIn ? "push:signedIn" : "push:signedOut");
        co_return;
    }
    QCoro::Task<> unregister() override
    {
        log->append("push:unregister");
        co_return;
    }
};

// Set error or token before a sign-in: error is looked at first, and without it token is
// dereferenced and so must hold a value.
struct RecordingGoogle : GoogleSignIn
{
    QStringList *log;
    std::optional<QString> token;
    std::optional<GoogleSignInError> error;
    explicit RecordingGoogle(QStringList *l) : GoogleSignIn(GoogleSignInConfig{}, {}), log(l) {}
    QCoro::Task<QString> signIn() override
    {
        if (error)
            throw *error;
        co_return *token;
    }
    void signOut() override { log->append("google:signOut"); }
};

} // namespace

class TstAuthStore : public QObject, protected BackendFixture
{
    Q_OBJECT

    Drafts drafts; // outlives the store
    std::unique_ptr<AuthStore> store;
    // Declared before the recorders, which keep a pointer to it, so it is destroyed after them.
    QStringList log;
    std::unique_ptr<RecordingPush> push;
    std::unique_ptr<RecordingGoogle> google;

    // Fills the vault behind the store's back, as if an earlier run had left a session there: "a1"
    // is saved with "r-a1".
    void storeTokens(const QString &access)
    {
        TokenPair pair{access, "r-" + access};
        QVERIFY(run(client->vault().save(pair)).ok());
    }
    // The star unwraps the outcome of the task; what remains is itself optional, and empty means
    // that no token is stored.
    std::optional<QString> accessToken() { return *run(client->vault().accessToken()).value; }
    std::optional<QString> refreshToken() { return *run(client->vault().refreshToken()).value; }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        // QtTest uses one object for all the test functions, so entries from the test before would
        // still be here.
        log.clear();
        push = std::make_unique<RecordingPush>(&log);
        google = std::make_unique<RecordingGoogle>(&log);
        store = std::make_unique<AuthStore>(*client, drafts);
        store->setPushLink(push.get());
        store->setGoogleSignIn(google.get());
    }
    void cleanup()
    {
        // The store goes first, as it holds pointers to both recorders.
        store.reset();
        google.reset();
        push.reset();
        stopBackend();
    }

    void restoreWithoutATokenSendsNothing()
    {
        // A new store counts as loading until restore() has finished, even when there is nothing
        // to restore.
        QVERIFY(store->isLoading());
        QVERIFY(run(store->restore()).ok());
        QVERIFY(!store->isLoading());
        QVERIFY(!store->isSignedIn());
        QCOMPARE(fake->requests().size(), 0);
    }

    // Separates three ways of ending signed out. BadAnswer means something replied but not with a
    // usable user, Unreachable means no whole answer came, and None means the session itself was
    // refused, which is no fault to report.
    void restoreOutcomes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("needsOnboarding");
        QTest::addColumn<AuthStore::RestoreFailure>("failure");
        using F = AuthStore::RestoreFailure;
        // A missing onboarding field counts as done; the next row shows that an explicit false
        // asks for it.
        QTest::addRow("user, onboarding absent") << "ok" << true << false << F::None;
        QTest::addRow("user, onboarding false") << "onboarding" << true << true << F::None;
        QTest::addRow("wrapped user") << "wrapped" << true << false << F::None;
        QTest::addRow("server error") << "500" << false << false << F::BadAnswer;
        QTest::addRow("an HTML page") << "html" << false << false << F::BadAnswer;
        QTest::addRow("wrong types") << "types" << false << false << F::BadAnswer;
        QTest::addRow("answer cut") << "cut" << false << false << F::Unreachable;
        QTest::addRow("no connection") << "down" << false << false << F::Unreachable;
        QTest::addRow("refused and no refresh") << "401" << false << false << F::None;
    }
    void restoreOutcomes()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedIn);
        QFETCH(bool, needsOnboarding);
        QFETCH(AuthStore::RestoreFailure, failure);
        storeTokens("a1");
        QJsonObject onboarding = kUser;
        onboarding.insert("onboarding_completed", false);
        if (answer == "ok")
            fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", kUser}}));
        else if (answer == "onboarding")
            fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", onboarding}}));
        else if (answer == "wrapped")
            fake->on("GET", "/auth/me", Response::data(QJsonObject{{"user", kUser}}));
        else if (answer == "500")
            fake->on("GET", "/auth/me", Response::error(500, "boom"));
        else if (answer == "html")
            fake->on("GET", "/auth/me", Response::text(200, "<html>portal</html>", "text/html"));
        else if (answer == "types")
            fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", QJsonObject{{"id", 7}, {"email", "ana@x.com"}}}}));
        else if (answer == "cut") {
            Response cut = Response::json(QJsonObject{{"user", kUser}});
            // Breaks the answer off part way. That has to count as a lost connection, not as a bad
            // answer, although a reply had begun.
            cut.dropAfter = 10;
            fake->on("GET", "/auth/me", cut);
        }
        else if (answer == "401") {
            // A 401 makes the client try a refresh first, so the refresh has to be refused too
            // before the session counts as over.
            fake->on("GET", "/auth/me", Response::error(401, "expired"));
            fake->on("POST", "/auth/refresh-token", Response::error(401, "expired"));
        }
        else
            fake.reset();
        QVERIFY(run(store->restore()).ok());
        QVERIFY(!store->isLoading());
        QCOMPARE(store->isSignedIn(), signedIn);
        QCOMPARE(store->needsOnboarding(), needsOnboarding);
        QCOMPARE(store->restoreFailure(), failure);
        // The 401 row is left out: its refresh is refused, and the stored pair need not survive
        // that.
        if (answer != "401") {
            QCOMPARE(accessToken(), "a1"); // restore never deletes tokens itself
            QCOMPARE(refreshToken(), "r-a1");
        }
        // In the "down" row the fake server is gone, so there is no request to look at.
        if (fake)
            QCOMPARE(fake->requests().at(0).bearer(), "a1");
    }

    // A server in trouble says nothing about the session, so the 503 leaves the user in place; a
    // 401 followed by a refused refresh ends it.
    void onlyUnauthorizedClearsAKnownUser()
    {
        store->setUser(session("x").user);
        storeTokens("a1");
        fake->on("GET", "/auth/me", Response::error(503, "later"));
        QVERIFY(run(store->restore()).ok());
        QVERIFY(store->isSignedIn());
        fake->on("GET", "/auth/me", Response::error(401, "expired"));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "expired"));
        QVERIFY(run(store->restore()).ok());
        QVERIFY(!store->isSignedIn());
    }

    // Try Again after a failed start check: a user in the answer signs in as a sign-in does;
    // a failure says why again; a refused session asks for a sign-in; an answer that comes after
    // a sign-in made meanwhile is dropped.
    void retryingTheStartCheck_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<AuthStore::RestoreFailure>("failure");
        using F = AuthStore::RestoreFailure;
        QTest::addRow("server back") << "ok" << true << F::None;
        QTest::addRow("still failing") << "500" << false << F::BadAnswer;
        QTest::addRow("session refused") << "401" << false << F::None;
        QTest::addRow("signed in meanwhile") << "late" << true << F::None;
    }
    void retryingTheStartCheck()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedIn);
        QFETCH(AuthStore::RestoreFailure, failure);
        storeTokens("a1");
        // Serves the first check only; the answers set further down are then left for the retry.
        fake->enqueue("GET", "/auth/me", Response::error(502, "bad gateway"));
        QVERIFY(run(store->restore()).ok());
        QCOMPARE(store->restoreFailure(), AuthStore::RestoreFailure::BadAnswer);
        QVERIFY(!store->isSignedIn());
        log.clear();

        if (answer == "500")
            fake->on("GET", "/auth/me", Response::error(500, "boom"));
        else if (answer == "401") {
            fake->on("GET", "/auth/me", Response::error(401, "expired"));
            fake->on("POST", "/auth/refresh-token", Response::error(401, "expired"));
        } else {
            // A different user for the late row, so that an old answer taken by mistake would show
            // in the id.
            const QJsonObject other{{"id", "u-old"}, {"email", "old@x.com"}};
            fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", answer == "late" ? other : kUser}})
                                            .withDelay(std::chrono::milliseconds(answer == "late" ? 200 : 0)));
        }
        // Made after the first check, so it counts only what the retry announces.
        QSignalSpy notices(store.get(), &AuthStore::signInNoticeChanged);
        auto retry = start(store->retryRestore());
        QVERIFY(store->isRetryingRestore());
        QCOMPARE(notices.size(), 1);
        store->retryRestore(); // a second press while one runs sends nothing more
        if (answer == "late") {
            QVERIFY(fake->waitForRequests(1));
            // Signs in while the old answer is still held back by its 200 ms delay.
            QVERIFY(run(store->apply(session("a2"))).ok());
        }
        QTRY_VERIFY(retry->finished);
        // One request from the failed start check and one from the retry; the second press added
        // none.
        QCOMPARE(fake->count("GET", "/auth/me"), 2);
        QVERIFY(!store->isRetryingRestore());
        QCOMPARE(store->isSignedIn(), signedIn);
        QCOMPARE(store->restoreFailure(), failure);
        // A user found by the retry is reported to push just as after a normal sign-in.
        if (answer == "ok")
            QCOMPARE(log, QStringList{"push:signedIn"});
        // The store has to keep "u1" from the sign-in; "u-old" would mean that the late answer had
        // won.
        if (answer == "late")
            QCOMPARE(store->user()->id, session("a2").user.id);
    }

    void rejectedRefreshEndsTheSession()
    {
        // Needed before the request: this handler is the way the client's refusal reaches the
        // store.
        store->installSessionExpiredHandler();
        QVERIFY(run(store->apply(session("a5"))).ok());
        fake->on("GET", "/words", Response::error(401, "expired"));
        fake->on("POST", "/auth/refresh-token", Response::error(403, "revoked"));
        ApiRequest request{.path = "/words"};
        // The caller sees Unauthorized from the first answer, not the 403 that the refresh got.
        QCOMPARE(run(client->send(request)).errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
        // The user is cleared in a later turn of the event loop, so this has to wait.
        QTRY_VERIFY(!store->isSignedIn());
        QVERIFY(!accessToken());
        QVERIFY(!refreshToken());
    }

    void changesAreAnnouncedOnlyWhenReal()
    {
        QSignalSpy user(store.get(), &AuthStore::userChanged);
        QSignalSpy signedIn(store.get(), &AuthStore::signedInChanged);
        AuthUser u = session("x").user;
        store->setUser(u);
        store->setUser(u);
        QCOMPARE(user.size(), 1);
        // An empty list is not the same as no list, so this is a real change to the user.
        u.interests = QList<QString>{};
        store->setUser(u);
        QCOMPARE(user.size(), 2);
        // Two different users were set, but the signed-in state changed just once.
        QCOMPARE(signedIn.size(), 1);
        store->setUser(std::nullopt);
        store->setUser(std::nullopt);
        // One signal for signing in and one for signing out; clearing an empty user again is
        // silent.
        QCOMPARE(signedIn.size(), 2);
    }

    void applyStoresTokensBeforeTheUserAndReportsPush()
    {
        std::optional<QString> tokenWhenUserSet;
        // Reads the vault at the very moment the user changes. Whatever reacts to this signal may
        // send requests at once, so the new token has to be stored by then.
        connect(store.get(), &AuthStore::userChanged, this, [&] { tokenWhenUserSet = accessToken(); });
        QVERIFY(run(store->apply(session("a2", false))).ok());
        QCOMPARE(tokenWhenUserSet, "a2");
        QCOMPARE(refreshToken(), "r-a2");
        QVERIFY(store->needsOnboarding());
        QCOMPARE(log, QStringList{"push:signedIn"});

        // Shows that the client picks up the stored token for its next request.
        fake->on("GET", "/words", Response::data(QJsonArray{}));
        ApiRequest next{.path = "/words"};
        QVERIFY(run(client->send(next)).ok());
        QCOMPARE(fake->requests().last().bearer(), "a2");
    }

    void signOutRunsInOrder()
    {
        QVERIFY(run(store->apply(session("a3"))).ok());
        // Drops the entry that apply() made, so the comparison below starts from signing out.
        log.clear();
        // Notes both tokens as the server receives them. The call must go out while they are still
        // stored, or the server could not tell which session to end.
        fake->handle("POST", "/auth/logout", [this](const RecordedRequest &r) {
            log.append("logout:" + r.json().value("refreshToken").toString() + ":" + r.bearer());
            return Response::empty(204);
        });
        // Adds the token as it stands when the user goes: "none" proves that the vault was emptied
        // first.
        connect(store.get(), &AuthStore::userChanged, this, [this] {
            log.append(QStringLiteral("user cleared, token ") + accessToken().value_or("none"));
        });
        QVERIFY(run(store->signOut()).ok());
        // The whole list is compared, so a missing, repeated or extra call fails as well, such as
        // a "push:signedOut".
        QCOMPARE(log, (QStringList{"push:unregister", "logout:r-a3:a3", "google:signOut", "user cleared, token none"}));
        QVERIFY(!refreshToken());
    }

    void signOutWhileOfflineStillEnds()
    {
        QVERIFY(run(store->apply(session("a4"))).ok());
        // Takes the server away after signing in. Ending the session on this device must not
        // depend on the logout call getting through.
        fake.reset();
        QVERIFY(run(store->signOut()).ok());
        QVERIFY(!store->isSignedIn());
        QVERIFY(!accessToken());
    }

    void signOutWithoutRefreshTokenSendsAnEmptyBody()
    {
        // Sets a user without putting tokens in the vault.
        store->setUser(session("x").user);
        fake->on("POST", "/auth/logout", Response::empty(204));
        QVERIFY(run(store->signOut()).ok());
        // The refreshToken key is left out altogether, rather than sent as null or as an empty
        // string.
        QCOMPARE(fake->requests().at(0).json(), QJsonObject{});
        QVERIFY(!store->isSignedIn());
    }

    void googleSignInHandsTheIdTokenToTheBackEnd()
    {
        google->token = "gid";
        // The refresh token is spelt refreshToken here and refresh_token in the session used by
        // the form tests; sign-in has to work with both.
        fake->on("POST", "/auth/google", Response::json(QJsonObject{{"user", kUser}, {"token", "g1"}, {"refreshToken", "gr"}}));
        QVERIFY(run(store->signInWithGoogle()).ok());
        QCOMPARE(fake->requests().at(0).json(), (QJsonObject{{"idToken", "gid"}}));
        QVERIFY(store->isSignedIn());
        QCOMPARE(accessToken(), "g1");
    }

    void googleFailuresChangeNothing()
    {
        google->error = GoogleSignInError(GoogleSignInError::Kind::NoToken, {});
        auto out = run(store->signInWithGoogle());
        QCOMPARE(out.errorAs<GoogleSignInError>()->kind(), GoogleSignInError::Kind::NoToken);
        // The failure comes before there is an ID token to hand over, so the back end hears
        // nothing.
        QCOMPARE(fake->requests().size(), 0);

        // Has to be cleared, or the recorder would throw again before looking at the token.
        google->error.reset();
        google->token = "gid";
        fake->on("POST", "/auth/google", Response::error(500, "no"));
        // The store passes the server's error on to its caller, leaving the choice of text to the
        // form side.
        QCOMPARE(run(store->signInWithGoogle()).errorAs<ApiError>()->status(), 500);
        QVERIFY(!store->isSignedIn());
        QVERIFY(!accessToken());
    }

    void sessionExpiryClearsTheUserLater()
    {
        store->setUser(session("x").user);
        // A callable kept apart from the store, so it can be called after the store has gone.
        auto handler = store->sessionExpiredHandler();
        handler();
        QVERIFY(store->isSignedIn()); // moved to a later turn of the event loop
        QTRY_VERIFY(!store->isSignedIn());

        store.reset();
        handler(); // the store is gone: nothing happens
        // Lets anything the handler may have queued run now, so a use of the destroyed store would
        // show up in this test. The reset in cleanup then finds an empty pointer and does nothing.
        QCoreApplication::processEvents();
    }
};

// No GUI is needed, but the event loop is: the deferred clearing of the user runs on it.
QTEST_GUILESS_MAIN(TstAuthStore)
#include "tst_authstore.moc"
