/*
 * Drives the sign-in, sign-up, code, forgotten-password and reset forms, and the Google action,
 * against a scripted HTTP back end, then checks request bodies, error lines and the routes left on
 * the path. init builds a new store and path for each test; the forms are locals that receive
 * pointers to them, so they end before cleanup takes both away. A task is either run to its end
 * with run(), or begun with start() when the state during a request matters. Setting a full code
 * starts a request with no task to hold, so those tests wait for busy() to fall.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "auth/AuthForms.h"
#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "auth/AuthTexts.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"

#include <QTest>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

namespace {

const QJsonObject kUser{{"id", "u1"}, {"email", "ana@x.com"}};
// A complete session answer: a store that receives it from sign-in, code check or Google ends up
// signed in.
const QJsonObject kSession{{"user", kUser}, {"token", "a1"}, {"refresh_token", "r1"}};

// Takes the place of the real Google step. With error set, signIn() fails with it; otherwise it
// yields the fixed token "gid".
struct ScriptedGoogle : GoogleSignIn
{
    std::optional<GoogleSignInError> error;
    ScriptedGoogle() : GoogleSignIn(GoogleSignInConfig{}, {}) {}
    QCoro::Task<QString> signIn() override
    {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // comes out where the task is awaited, not at the call.
        if (error)
            throw *error;
        co_return QStringLiteral("gid");
    }
};

} // namespace

class TstAuthForms : public QObject, protected BackendFixture
{
    Q_OBJECT

    Drafts drafts; // outlives the store
    std::unique_ptr<AuthStore> store;
    std::unique_ptr<AuthPath> path;

    // For requests started by a setter, where the test has no task to wait on. The macro keeps the
    // event loop turning, which the answer needs in order to arrive.
    void waitIdle(AuthForm *form) { QTRY_VERIFY_WITH_TIMEOUT(!form->busy(), 5000); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        // Needs the client, so it has to come after startBackend().
        store = std::make_unique<AuthStore>(*client, drafts);
        path = std::make_unique<AuthPath>();
    }
    void cleanup()
    {
        // Reverse of init: the store was built on the client, so it goes before the back end is
        // stopped.
        path.reset();
        store.reset();
        stopBackend();
    }

    void emailIsTrimmedAndLowerCased_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addRow("spaces, tab, capitals") << "  Ana@X.com\t" << "ana@x.com";
        // Rules out QString::trimmed(), which would strip the line break as well; spaces and tabs
        // at the ends are what goes.
        QTest::addRow("line break stays") << "a@b.c\n" << "a@b.c\n";
        QTest::addRow("only spaces") << "   " << "";
    }
    void emailIsTrimmedAndLowerCased()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(normalisedEmail(typed), sent);
    }

    void codeFieldKeepsAsciiDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addRow("letter") << "12a3" << "123";
        // Filtering has to come before cutting: the first six characters are "12 34-", which would
        // leave just 1234.
        QTest::addRow("pasted with separators") << "12 34-56" << "123456";
        QTest::addRow("too long") << "12345678" << "123456";
        // These count as numbers in Unicode, so a test such as QChar::isNumber() would wrongly
        // keep them.
        QTest::addRow("numeric but not a digit") << "½²" << "";
        // QChar::isDigit() is true for these, so the filter has to compare with '0' to '9' itself.
        QTest::addRow("Arabic-Indic digits") << "١٢٣" << "";
    }
    void codeFieldKeepsAsciiDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(otpDigits(typed, kCodeLength), kept);
        // A limit of zero gives an empty string whatever was typed.
        QCOMPARE(otpDigits(typed, 0), "");
    }

    void signInSendsTheNormalisedEmailAndStoresTheSession()
    {
        // The delay holds the answer back long enough for the busy checks below to see a request
        // still under way.
        fake->on("POST", "/auth/signin", Response::json(kSession).withDelay(std::chrono::milliseconds(100)));
        SignInForm form(store.get(), path.get());
        form.setEmail("  Ana@X.com\t");
        // The outer spaces belong to the password and have to reach the server unchanged, unlike
        // those of the e-mail.
        form.setPassword(" Pw ");
        QVERIFY(form.canSubmit());
        auto out = start(form.signIn());
        // busy() must already be true when start() returns, before the event loop has run again;
        // otherwise a quick second press could send twice.
        QVERIFY(form.busy());
        QVERIFY(!form.canSubmit());
        QTRY_VERIFY(out->finished);
        QVERIFY(!form.busy());
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(fake->requests().at(0).json(), (QJsonObject{{"email", "ana@x.com"}, {"password", " Pw "}}));
        QCOMPARE(form.email(), "  Ana@X.com\t"); // the field keeps what was typed
        QVERIFY(store->isSignedIn());
        // Signing in adds no route; the change shows in the store alone.
        QVERIFY(path->routes().isEmpty());
    }

    // A 403 means the address still awaits its code. The form asks for a new one and opens the
    // code screen, and it does so even when that request fails, so both rows expect the same end
    // state.
    void signInRefusedWith403OpensTheCodeScreen_data()
    {
        QTest::addColumn<int>("resendStatus");
        QTest::addRow("code sent") << 200;
        QTest::addRow("code request fails") << 500;
    }
    void signInRefusedWith403OpensTheCodeScreen()
    {
        QFETCH(int, resendStatus);
        fake->on("POST", "/auth/signin", Response::error(403, "Email not verified"));
        fake->on("POST", "/auth/resend-otp", Response::error(resendStatus, "x"));
        SignInForm form(store.get(), path.get());
        form.setEmail("  Ana@X.com\t");
        form.setPassword("pw");
        // ok() says that the task ended without an exception: the form deals with the refusal
        // itself.
        QVERIFY(run(form.signIn()).ok());
        QCOMPARE(fake->requests("POST", "/auth/resend-otp").at(0).json(),
                 (QJsonObject{{"email", "ana@x.com"}, {"type", "signup"}}));
        // The route carries the normalised address, since the code screen sends it on as it
        // stands.
        QCOMPARE(path->routes(), QList<AuthRoute>{AuthRoute::verify("ana@x.com", OTPType::signup)});
        QVERIFY(!form.error());
        QVERIFY(!form.busy());
    }

    void signInFailureShowsItsDescription()
    {
        fake->on("POST", "/auth/signin", Response::error(401, "Invalid email or password"));
        SignInForm form(store.get(), path.get());
        form.setEmail("a@b.c");
        form.setPassword("pw");
        QVERIFY(run(form.signIn()).ok());
        QCOMPARE(form.error(), "Invalid email or password");
        // The later answer takes over from the first for this route. With no message in the body,
        // the text is made from the status: 500 gives "Server error (500)".
        fake->on("POST", "/auth/signin", Response::empty(500));
        QVERIFY(run(form.signIn()).ok());
        QCOMPARE(form.error(), "Server error (500)");
        QVERIFY(path->routes().isEmpty());
    }

    // The button needs a non-empty e-mail, at least 8 characters as a reader counts them, and a
    // confirmation that matches exactly.
    void signUpEnableRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("7 characters") << "a" << "1234567" << "1234567" << false;
        QTest::addRow("8 characters") << "a" << "12345678" << "12345678" << true;
        QTest::addRow("confirmation differs in case") << "a" << "abcdefgh" << "abcdefgH" << false;
        QTest::addRow("no e-mail") << "" << "12345678" << "12345678" << false;
        // The rule looks at the text as typed: two spaces count as filled in, although normalising
        // them gives an empty string.
        QTest::addRow("e-mail of spaces") << "  " << "12345678" << "12345678" << true;
        // One visible character made of three emoji and two joiners, 3 * 2 + 2 = 8 UTF-16 units.
        // Seven of them are 56 units long yet still one character short, so counting with size()
        // would fail the row below.
        const QString family = QString::fromUtf8("👨‍👩‍👧");
        QTest::addRow("7 graphemes, many code units") << "a" << family.repeated(7) << family.repeated(7) << false;
        QTest::addRow("8 graphemes") << "a" << family.repeated(8) << family.repeated(8) << true;
    }
    void signUpEnableRule()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, enabled);
        SignUpForm form(*client, path.get());
        form.setEmail(email);
        form.setPassword(password);
        form.setConfirm(confirm);
        QCOMPARE(form.canSubmit(), enabled);
        // The same passwords go through the reset form, which has to keep the same length and
        // match rules.
        ResetPasswordForm reset(*client, path.get(), "a@b.c", "t");
        reset.setPassword(password);
        reset.setConfirm(confirm);
        // This holds because the one row with an empty e-mail has a valid password pair. A new row
        // with an empty e-mail and a bad password would need another expression here.
        QCOMPARE(reset.canSubmit(), enabled || email.isEmpty()); // the reset screen has no e-mail field
    }

    void signUpLeadsToTheCodeScreenOrShowsTheFailure()
    {
        // The queued answer serves the first request; after that the standing answer below takes
        // over, so the second try succeeds.
        fake->enqueue("POST", "/auth/signup", Response::error(409, "Email already registered"));
        fake->on("POST", "/auth/signup", Response::empty(201));
        SignUpForm form(*client, path.get());
        form.setEmail(" New@X.com");
        form.setPassword("12345678");
        form.setConfirm("12345678");
        QVERIFY(run(form.signUp()).ok());
        QCOMPARE(form.error(), "Email already registered");
        QVERIFY(path->routes().isEmpty());
        QVERIFY(run(form.signUp()).ok());
        QVERIFY(!form.error());
        // A failed try leaves the fields alone, so pressing again sends the same body.
        QCOMPARE(fake->requests().at(1).json(), fake->requests().at(0).json());
        QCOMPARE(fake->requests().at(1).json().value("email").toString(), "new@x.com");
        QCOMPARE(path->routes(), QList<AuthRoute>{AuthRoute::verify("new@x.com", OTPType::signup)});
    }

    void forgottenPasswordSendsTheNormalisedEmail()
    {
        fake->on("POST", "/auth/forgot-password", Response::json(QJsonObject{{"success", true}}));
        // The path starts as it would on this screen; the code route is then added on top.
        path->append(AuthRoute::forgot());
        ForgotPasswordForm form(*client, path.get());
        form.setEmail(" Ana@X.com ");
        QVERIFY(run(form.sendCode()).ok());
        QCOMPARE(fake->requests().at(0).json(), (QJsonObject{{"email", "ana@x.com"}}));
        QCOMPARE(path->routes().last(), AuthRoute::verify("ana@x.com", OTPType::passwordReset));
    }

    void sixthDigitChecksOnce()
    {
        // Keeps the first check running while verify() is called below, so a count of one proves
        // that the second call was turned away.
        fake->on("POST", "/auth/verify-otp", Response::json(kSession).withDelay(std::chrono::milliseconds(150)));
        VerifyOTPForm form(store.get(), path.get(), "ana@x.com", OTPType::signup);
        form.setCode("12345");
        QCOMPARE(fake->requests().size(), 0);
        QVERIFY(!form.canVerify());
        form.setCode("123456");
        // The setter starts the check at once, without a turn of the event loop.
        QVERIFY(form.busy());
        form.verify(); // the button pressed as well
        waitIdle(&form);
        QCOMPARE(fake->count("POST", "/auth/verify-otp"), 1);
        QCOMPARE(fake->requests().at(0).json(), (QJsonObject{{"email", "ana@x.com"}, {"code", "123456"}, {"type", "signup"}}));
        QVERIFY(store->isSignedIn());
    }

    void wrongCodeShowsTheMessageAndEmptiesTheField()
    {
        fake->on("POST", "/auth/verify-otp", Response::error(400, "Invalid code"));
        VerifyOTPForm form(store.get(), path.get(), "ana@x.com", OTPType::signup);
        form.setCode("111111");
        waitIdle(&form);
        QCOMPARE(form.error(), "Invalid code");
        // The field is emptied after a refusal so that six new digits can start the next check.
        QCOMPARE(form.code(), "");
        form.setCode("222222"); // typing again checks again
        waitIdle(&form);
        // One check for each full code: emptying the field between them sends nothing.
        QCOMPARE(fake->count("POST", "/auth/verify-otp"), 2);
    }

    void resetCodeLeadsToTheResetScreen_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("error");
        QTest::addRow("token") << QJsonObject{{"reset_token", "rt"}} << "";
        // A success status is not enough: without reset_token the reset screen could not do its
        // work, so the answer counts as unreadable.
        QTest::addRow("no token") << QJsonObject{{"success", true}} << "The server’s answer couldn’t be read.";
    }
    void resetCodeLeadsToTheResetScreen()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, error);
        fake->on("POST", "/auth/verify-otp", Response::json(answer));
        path->append(AuthRoute::forgot());
        path->append(AuthRoute::verify("ana@x.com", OTPType::passwordReset));
        VerifyOTPForm form(store.get(), path.get(), "ana@x.com", OTPType::passwordReset);
        form.setCode("123456");
        waitIdle(&form);
        // An empty expected error marks the row in which the token arrives.
        if (error.isEmpty()) {
            QCOMPARE(path->routes().last(), AuthRoute::reset("ana@x.com", "rt"));
            QVERIFY(!form.error());
        } else {
            QCOMPARE(form.error(), error);
            QCOMPARE(form.code(), "");
            // Still the two routes put there above: nothing added and nothing removed.
            QCOMPARE(path->routes().size(), 2);
        }
        // A reset code proves the address but does not open a session.
        QVERIFY(!store->isSignedIn());
    }

    void resendCountsDownFromThirty()
    {
        VirtualClock clock;
        // Put in place before the form exists, so its countdown runs on the virtual clock and
        // thirty seconds pass without real waiting.
        ScopedClock scoped(clock);
        fake->enqueue("POST", "/auth/resend-otp", Response::error(429, "Too many requests"));
        fake->on("POST", "/auth/resend-otp", Response::empty(200));
        VerifyOTPForm form(store.get(), path.get(), "ana@x.com", OTPType::passwordReset);
        QVERIFY(form.canResend());

        QVERIFY(run(form.resend()).ok());
        QCOMPARE(form.error(), "Too many requests");
        // A refused resend starts no wait, so the user can try again at once.
        QCOMPARE(form.cooldown(), 0);

        QVERIFY(run(form.resend()).ok());
        QCOMPARE(fake->requests().last().json(), (QJsonObject{{"email", "ana@x.com"}, {"type", "password_reset"}}));
        QCOMPARE(form.error(), "Too many requests"); // a resend does not clear the line
        QCOMPARE(form.cooldown(), 30);
        QVERIFY(!form.canResend());
        clock.advance(1s);
        QCOMPARE(form.cooldown(), 29);
        // One second has passed already; 29 more bring the count from 29 to 0.
        for (int i = 0; i < 29; ++i)
            clock.advance(1s);
        QCOMPARE(form.cooldown(), 0);
        QVERIFY(form.canResend());
        // No sleeper is left: the countdown ends at zero instead of waiting for one more tick.
        QCOMPARE(clock.sleepers(), 0);
    }

    void resetSuccessEmptiesThePath()
    {
        fake->on("POST", "/auth/reset-password", Response::json(QJsonObject{{"success", true}}));
        path->append(AuthRoute::forgot());
        path->append(AuthRoute::verify("ana@x.com", OTPType::passwordReset));
        path->append(AuthRoute::reset("ana@x.com", "rt"));
        ResetPasswordForm form(*client, path.get(), "ana@x.com", "rt");
        form.setPassword("newpass12");
        form.setConfirm("newpass12");
        QVERIFY(run(form.resetPassword()).ok());
        QCOMPARE(fake->requests().at(0).json(),
                 (QJsonObject{{"email", "ana@x.com"}, {"newPassword", "newpass12"}, {"resetToken", "rt"}}));
        // The three routes go together, which leads back to the start rather than to the used code
        // screen.
        QVERIFY(path->routes().isEmpty());
    }

    // The task must not rely on the form after a wait. Here the form is destroyed during the
    // delay, and the result still has to reach the path, which lives on.
    void aFormLeftWhileItsRequestRunsStillMovesThePath()
    {
        fake->on("POST", "/auth/signup", Response::empty(201).withDelay(std::chrono::milliseconds(150)));
        auto form = std::make_unique<SignUpForm>(*client, path.get());
        form->setEmail("a@b.c");
        form->setPassword("12345678");
        form->setConfirm("12345678");
        auto out = start(form->signUp());
        form.reset();
        QTRY_VERIFY(out->finished);
        QVERIFY(out->ok());
        QCOMPARE(path->routes(), QList<AuthRoute>{AuthRoute::verify("a@b.c", OTPType::signup)});
    }

    void googleFailureTexts_data()
    {
        // The kind travels as an int, so the enum needs no metatype of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shown");
        QTest::addRow("cancelled") << int(GoogleSignInError::Kind::Cancelled) << false;
        QTest::addRow("failed") << int(GoogleSignInError::Kind::Failed) << true;
        QTest::addRow("no token") << int(GoogleSignInError::Kind::NoToken) << true;
    }
    void googleFailureTexts()
    {
        QFETCH(int, kind);
        QFETCH(bool, shown);
        ScriptedGoogle google;
        google.error = GoogleSignInError(GoogleSignInError::Kind(kind), {});
        store->setGoogleSignIn(&google);
        SignInForm host(store.get(), path.get());
        // A text set beforehand shows that cancelling leaves the line untouched; with an empty
        // line, clearing it would look the same.
        host.setError(QStringLiteral("earlier"));
        GoogleSignInAction action(store.get(), &host);
        QVERIFY(run(action.signIn()).ok());
        QVERIFY(!action.busy());
        QCOMPARE(host.error(), shown ? text("auth.googleSignInFailed") : QStringLiteral("earlier"));
        // Guards the comparison above: if text() merely handed back its key, both sides would
        // match and prove nothing.
        QVERIFY(!text("auth.googleSignInFailed").startsWith("auth."));
    }

    void googleBackEndFailureShowsTheFixedText()
    {
        ScriptedGoogle google;
        store->setGoogleSignIn(&google);
        fake->on("POST", "/auth/google", Response::error(500, "boom"));
        SignInForm host(store.get(), path.get());
        GoogleSignInAction action(store.get(), &host);
        QVERIFY(run(action.signIn()).ok());
        // The server's "boom" stays hidden here, unlike in the password sign-in, which shows the
        // server's message.
        QCOMPARE(host.error(), text("auth.googleSignInFailed"));
        fake->on("POST", "/auth/google", Response::json(kSession));
        // The same action is used again: a failure must not leave it busy.
        QVERIFY(run(action.signIn()).ok());
        QVERIFY(store->isSignedIn());
    }
};

// Runs without a GUI but with an event loop, which the QTRY checks depend on. The moc file is
// included below because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TstAuthForms)
#include "tst_authforms.moc"
