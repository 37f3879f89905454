/*
 * Checks sign-in, sign-up, password reset and Google sign-in against the demo accounts, which
 * answer through a local fake backend while the calls go through the real client. Before every
 * test init() builds a new backend, demo and store, so a changed password or a new account does
 * not reach the next test. The calls return tasks that run() drives to an outcome. A session from
 * an outcome is handed to the store with apply() before calls that depend on being signed in.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "demo/DemoAccounts.h"

#include "auth/AuthAPI.h"
#include "auth/AuthForms.h"
#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

// The demo mode's accounts driven through the real account calls.
class TstDemoAccounts : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<DemoBackend> demo;
    Drafts drafts; // outlives the store
    std::unique_ptr<AuthStore> store;

private Q_SLOTS:
    void init()
    {
        // fake and client are dereferenced below, so the fixture has to be started before the demo
        // and the store are built on them.
        QVERIFY(startBackend());
        demo = std::make_unique<DemoBackend>(*fake);
        store = std::make_unique<AuthStore>(*client, drafts);
    }
    void cleanup()
    {
        // The reverse of init(): the store was built on client and the demo on fake, so both go
        // before the fixture stops.
        store.reset();
        demo.reset();
        stopBackend();
    }

    void demoAccountSignsIn()
    {
        auto out = run(AuthAPI::signIn(DemoBackend::kEmail, DemoBackend::kPassword, *client));
        QVERIFY(out.ok());
        QVERIFY(run(store->apply(*out.value)).ok());
        auto me = run(AuthAPI::me(*client));
        QVERIFY(me.ok());
        QCOMPARE(me.value->email, DemoBackend::kEmail);
        QCOMPARE(run(AuthAPI::signIn(DemoBackend::kEmail, "nope", *client)).errorAs<ApiError>()->status(), 401);
    }

    void signUpIsConfirmedByTheCode()
    {
        QVERIFY(run(AuthAPI::signUp("new@vesk.app", "secret123", "secret123", *client)).ok());
        // Not confirmed yet: the sign-in screen is sent to the code screen.
        AuthPath path;
        SignInForm form(store.get(), &path);
        // The capitals are deliberate: the route checked below must carry the address in lower
        // case. The outcome is still ok, because an unconfirmed account leads to another screen
        // and is not an error of the form.
        form.setEmail("New@Vesk.app");
        form.setPassword("secret123");
        QVERIFY(run(form.signIn()).ok());
        QCOMPARE(path.routes(), QList<AuthRoute>{AuthRoute::verify("new@vesk.app", OTPType::signup)});

        // A wrong code must not use up the pending sign-up, as the right one is accepted straight
        // after it.
        QCOMPARE(run(AuthAPI::verifySignupOTP("new@vesk.app", "000000", *client)).errorAs<ApiError>()->status(), 400);
        auto session = run(AuthAPI::verifySignupOTP("new@vesk.app", DemoBackend::kCode, *client));
        QVERIFY(session.ok());
        QVERIFY(run(store->apply(*session.value)).ok());
        QVERIFY(store->needsOnboarding());
        QVERIFY(run(AuthAPI::signIn("new@vesk.app", "secret123", *client)).ok());
    }

    void passwordIsReset()
    {
        QVERIFY(run(AuthAPI::forgotPassword(DemoBackend::kEmail, *client)).ok());
        auto token = run(AuthAPI::verifyResetOTP(DemoBackend::kEmail, DemoBackend::kCode, *client));
        QVERIFY(token.ok());
        // The forged token is refused without closing the reset: the token from verifyResetOTP()
        // still works on the next line.
        QCOMPARE(run(AuthAPI::resetPassword(DemoBackend::kEmail, "another1", "forged", *client)).errorAs<ApiError>()->status(), 400);
        QVERIFY(run(AuthAPI::resetPassword(DemoBackend::kEmail, "another1", *token.value, *client)).ok());
        QVERIFY(run(AuthAPI::signIn(DemoBackend::kEmail, "another1", *client)).ok());
        QVERIFY(!run(AuthAPI::signIn(DemoBackend::kEmail, DemoBackend::kPassword, *client)).ok());
    }

    void googleSignInThroughTheFakeProvider()
    {
        QNetworkAccessManager browser; // follows the provider's redirect to the loopback address
        GoogleSignInConfig config;
        config.clientId = DemoAccounts::kGoogleClientId;
        // Both endpoints lie on the fake backend, so the whole exchange stays on this machine.
        config.authorizationUrl = QUrl(fake->baseUrl().toString() + "/google/authorize");
        config.tokenUrl = QUrl(fake->baseUrl().toString() + "/google/token");
        GoogleSignIn google(config, [&browser](const QUrl &url) {
            // This request stands in for the user's browser. Nothing waits for the reply here, so
            // it deletes itself once finished.
            QNetworkReply *reply = browser.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
        store->setGoogleSignIn(&google);
        QVERIFY(run(store->signInWithGoogle()).ok());
        QCOMPARE(store->user()->email, DemoAccounts::kGoogleEmail);
        QCOMPARE(run(AuthAPI::me(*client)).value->email, DemoAccounts::kGoogleEmail);
        // An ID token is good for one sign-in only.
        QCOMPARE(fake->count("POST", "/google/token"), 1);
    }
};

QTEST_GUILESS_MAIN(TstDemoAccounts)
#include "tst_demoaccounts.moc"
