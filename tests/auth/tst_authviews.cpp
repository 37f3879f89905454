/*
 * Drives the sign-in, sign-up, code and password reset screens through real widgets, with a fake
 * back end answering the requests. Before a test, init() starts the back end and compose() builds
 * the store over the fixture's client, the scripted Google sign-in and a flow on screen; cleanup()
 * takes them down in the opposite direction of use. A test usually scripts answers first, then
 * types and clicks, then waits for the screen, the store or the recorded requests to show the
 * result. The flow's path decides which screen is on top, so tests reach a screen either by
 * clicking or by appending a route.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "support/KeyboardWalk.h"

#include "auth/AuthAPI.h"
#include "auth/AuthForms.h"
#include "ui/Buttons.h"
#include "ui/LoadFailureNotice.h"
#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "auth/AuthTexts.h"
#include "auth/ui/AuthViews.h"
#include "auth/ui/AuthWidgets.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"
#include "ui/Buttons.h"
#include "ui/Theme.h"
#include "ui/VQField.h"

#include "RoundTrip.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::auth::ui;
using namespace vesk::test;
using namespace std::chrono_literals;

namespace {

// Must stay above kSession, which copies it: globals in one source file are initialised in the
// order they are defined.
const QJsonObject kUser{{"id", "u1"}, {"email", "ana@x.com"}};
// The body of a successful sign-in or code check. Some tests also serve it whole for GET /auth/me.
const QJsonObject kSession{{"user", kUser}, {"token", "a1"}, {"refresh_token", "r1"}};

// Types into a line edit as the learner would; a text with tabs or separators is pasted.
void paste(QLineEdit *edit, const QString &s)
{
    edit->setFocus();
    // The clipboard is shared with the rest of the desktop, so whatever it held before is
    // replaced. Sent as a key press, a tab would move the focus instead of entering the text.
    QApplication::clipboard()->setText(s);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Lets pending layout settle, then renders the widget.
QPixmap shot(QWidget *w)
{
    QCoreApplication::processEvents();
    return w->grab();
}

// A Google sign-in whose outcome the test chooses. With wait false an attempt ends at once,
// throwing error if one is set and otherwise giving "gid"; with wait true it stays suspended until
// release().
struct ScriptedGoogle : GoogleSignIn
{
    // Stays set from one attempt to the next, so an error given to release() also ends later
    // attempts until it is replaced.
    std::optional<GoogleSignInError> error;
    bool wait = false;
    ScriptedGoogle() : GoogleSignIn(GoogleSignInConfig{}, {}) {}
    QCoro::Task<QString> signIn() override
    {
        // The object may be destroyed while the coroutine is suspended, so after a resume self is
        // checked before any member is read.
        QPointer<ScriptedGoogle> self(this);
        // The loop looks at wait again after the signal, so an attemptFinished that comes while
        // wait is still true does not end the attempt.
        while (self && self->wait) {
            auto finished = qCoro(this, &GoogleSignIn::attemptFinished);
            co_await std::move(finished);
        }
        if (self && self->error)
            throw *self->error;
        co_return QStringLiteral("gid");
    }
    // Ends a waiting attempt: with nullopt it succeeds, otherwise it throws e.
    void release(std::optional<GoogleSignInError> e)
    {
        // Both values are set before the signal goes out, because the signal resumes signIn(),
        // which reads them.
        error = e;
        wait = false;
        Q_EMIT attemptFinished();
    }
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a test that has a _data slot. The helpers above the slots section are therefore not
// run as tests.
class TstAuthViews : public QObject, protected BackendFixture
{
    Q_OBJECT

    Drafts drafts; // outlives the store
    std::unique_ptr<AuthStore> store;
    // The store gets only a raw pointer to this, so cleanup() frees it after the store.
    std::unique_ptr<ScriptedGoogle> google;
    std::unique_ptr<AuthFlow> flow;

    // Gives the screen on top as V, or null when another kind of screen is there. Waiting with
    // QTRY_VERIFY on it is how tests wait for a screen to arrive.
    template<typename V>
    V *top()
    {
        return qobject_cast<V *>(flow->currentView());
    }

    // Signs in as ana@x.com, lets a refused refresh end the session, and answers the sign-in form
    // that follows, which says the session expired; null when it does not.
    SignInView *expiredSessionForm()
    {
        // Connects the client to the store, so that a refresh refused by the server signs the
        // store out. Without it the wait for the end of the session below would run out.
        client->setOnSessionExpired(store->sessionExpiredHandler());
        fake->on("POST", "/auth/signin", Response::json(kSession));
        SignInView *view = flow->signInView();
        // A notice already showing before the session has expired would make the final check
        // meaningless.
        if (view->sessionNotice()->isVisible())
            return nullptr;
        paste(view->emailField()->lineEdit(), "ana@x.com");
        QTest::keyClicks(view->passwordField()->lineEdit(), "pw");
        QTest::keyClick(view->passwordField()->lineEdit(), Qt::Key_Return);
        if (!QTest::qWaitFor([this] { return store->isSignedIn(); }, 5000))
            return nullptr;

        // Both must be refused: the 401 on /auth/me makes the client try a refresh, and the 401 on
        // the refresh ends the session.
        fake->on("GET", "/auth/me", Response::error(401, "expired"));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "expired"));
        // The request has to fail; if it succeeds, the helper gives up at once instead of waiting
        // five seconds for a sign-out.
        if (run(AuthAPI::me(*client)).ok() || !QTest::qWaitFor([this] { return !store->isSignedIn(); }, 5000))
            return nullptr;

        // The new flow is built while the old one still exists, and then the old one is destroyed
        // with its views. The earlier view pointer is dead from here on, which is why it is
        // fetched again below.
        flow = std::make_unique<AuthFlow>(store.get());
        flow->resize(AuthFlow::kMaxWidth, 760);
        flow->show();
        if (!QTest::qWaitForWindowExposed(flow.get()))
            return nullptr;
        view = flow->signInView();
        return view->sessionNotice()->isVisible() ? view : nullptr;
    }

    // The store and the flow over the fixture's client, the flow on screen.
    void compose()
    {
        // The Google sign-in is handed to the store before the flow is built, so the first form
        // already finds it there.
        store = std::make_unique<AuthStore>(*client, drafts);
        google = std::make_unique<ScriptedGoogle>();
        store->setGoogleSignIn(google.get());
        flow = std::make_unique<AuthFlow>(store.get());
        flow->resize(AuthFlow::kMaxWidth, 760);
        flow->show();
        QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestAuthority();
    }
    void init()
    {
        // Has to come first, as compose() dereferences the client that belongs to the fixture.
        QVERIFY(startBackend());
        compose();
    }
    // Goes from user to used: the flow holds a pointer to the store, the store one to the Google
    // sign-in and a reference to the client. It also runs after a failed test, and a test may call
    // it midway to start over with another back end.
    void cleanup()
    {
        flow.reset();
        store.reset();
        google.reset();
        stopBackend();
    }

    void signInSendsTheTrimmedLowerCasedEmail()
    {
        // The delay keeps the request in flight while the busy state is checked right after the
        // click.
        fake->on("POST", "/auth/signin", Response::json(kSession).withDelay(std::chrono::milliseconds(150)));
        SignInView *view = flow->signInView();
        // With both fields empty there is nothing to send.
        QVERIFY(!view->signInButton()->isEnabled());
        paste(view->emailField()->lineEdit(), "  Ana@X.com\t");
        QTest::keyClicks(view->passwordField()->lineEdit(), "pw");
        QVERIFY(view->signInButton()->isEnabled());
        QTest::mouseClick(view->signInButton(), Qt::LeftButton);
        QVERIFY(view->signInButton()->isBusy());
        QVERIFY(!view->signInButton()->isEnabled());
        QTRY_VERIFY(store->isSignedIn());
        // Only the request carries the cleaned address. The field keeps the blanks, the capitals
        // and the tab just as they were pasted.
        QCOMPARE(fake->requests().at(0).json().value("email").toString(), "ana@x.com");
        QCOMPARE(view->emailField()->text(), "  Ana@X.com\t");
        QTRY_VERIFY(!view->signInButton()->isBusy());
    }

    // A runaway error answer is read only up to its bound and shows as a short plain line (the
    // status alone, as its message never arrived whole), and the window stays usable.
    void hugeServerErrorStaysShortAndPlain()
    {
        // 5 << 20 is 5,242,880 characters of filler, and the tags around them bring the body to
        // 5,242,887. The markup is there to show whether any of it would be rendered.
        const QString huge = "<b>" + QString(5 << 20, 'x') + "</b>";
        fake->on("POST", "/auth/signin", Response::error(500, huge));
        SignInView *view = flow->signInView();
        QTest::keyClicks(view->emailField()->lineEdit(), "a@b.c");
        QTest::keyClicks(view->passwordField()->lineEdit(), "pw");
        QTest::mouseClick(view->signInButton(), Qt::LeftButton);
        // Five megabytes through the fake back end and the reader: give a loaded machine time.
        QTRY_VERIFY_WITH_TIMEOUT(view->errorText()->isVisible(), 30000);
        QCOMPARE(*view->errorText()->message(), QStringLiteral("Server error (500)"));
        auto *label = view->errorText()->findChild<QLabel *>();
        QVERIFY(label);
        // With plain text a label shows tags as characters; automatic detection could render a
        // server's message as rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Once the layout has taken the message in, the button is still in view.
        const auto buttonRect = [&] {
            // Worked out afresh on each call, since the layout may still be moving the button
            // while the check below retries. The position is mapped into the flow's coordinates to
            // be comparable with its rect.
            return QRect(view->signInButton()->mapTo(flow.get(), QPoint()), view->signInButton()->size());
        };
        QTRY_VERIFY2(flow->rect().contains(buttonRect()), qPrintable(QStringLiteral("%1,%2 %3x%4")
            .arg(buttonRect().x()).arg(buttonRect().y()).arg(buttonRect().width()).arg(buttonRect().height())));
    }

    void notConfirmedAccountLandsOnTheCodeScreen()
    {
        fake->on("POST", "/auth/signin", Response::error(403, "Please verify your email"));
        // The code screen has to open without an error line even with sending a new code scripted
        // to fail.
        fake->on("POST", "/auth/resend-otp", Response::error(500, "mail down"));
        SignInView *view = flow->signInView();
        paste(view->emailField()->lineEdit(), " Ana@X.com");
        QTest::keyClicks(view->passwordField()->lineEdit(), "pw");
        QTest::keyClick(view->passwordField()->lineEdit(), Qt::Key_Return);
        // The 403 is not shown as an error but leads on to the code screen, which needs the answer
        // to arrive first.
        QTRY_VERIFY(top<VerifyOTPView>());
        auto *code = top<VerifyOTPView>();
        // The cleaned address is handed on, not the text with the leading blank and the capitals.
        QCOMPARE(code->form()->email(), "ana@x.com");
        QCOMPARE(code->form()->type(), OTPType::signup);
        QVERIFY(code->scaffold()->subtitle().endsWith(" ana@x.com"));
        QVERIFY(!code->errorText()->isVisible());
        // The sign-in view lives on beneath the code screen, so a message set there would be seen
        // on going back.
        QVERIFY(!view->errorText()->message());
        QVERIFY(flow->backButton() && flow->backButton()->isVisible());
    }

    void signUpButtonFollowsTheRule()
    {
        fake->on("POST", "/auth/signup", Response::empty(201).withDelay(std::chrono::milliseconds(150)));
        QTest::mouseClick(flow->signInView()->signUpLink(), Qt::LeftButton);
        auto *view = top<SignUpView>();
        QVERIFY(view);
        QTest::keyClicks(view->emailField()->lineEdit(), "New@X.com");
        // Seven matching characters are too few. The eighth in the password alone makes the length
        // right but the two fields differ, and only the eighth in the confirmation as well enables
        // the button.
        QTest::keyClicks(view->passwordField()->lineEdit(), "1234567");
        QTest::keyClicks(view->confirmField()->lineEdit(), "1234567");
        QVERIFY(!view->signUpButton()->isEnabled());
        QTest::keyClicks(view->passwordField()->lineEdit(), "8");
        QVERIFY(!view->signUpButton()->isEnabled());
        QTest::keyClicks(view->confirmField()->lineEdit(), "8");
        QVERIFY(view->signUpButton()->isEnabled());
        QTest::mouseClick(view->signUpButton(), Qt::LeftButton);
        QVERIFY(view->signUpButton()->isBusy());
        QVERIFY(!view->signUpButton()->isEnabled());
        QTRY_VERIFY(top<VerifyOTPView>());
        QCOMPARE(top<VerifyOTPView>()->form()->email(), "new@x.com");
    }

    void codeFieldTakesDigitsAndChecksOnce()
    {
        fake->on("POST", "/auth/verify-otp", Response::json(kSession).withDelay(std::chrono::milliseconds(200)));
        // Appending the route opens the screen directly, without a sign-up request before it.
        flow->path()->append(AuthRoute::verify("ana@x.com", OTPType::signup));
        auto *view = top<VerifyOTPView>();
        QLineEdit *input = view->codeField()->input();
        QTRY_VERIFY(input->hasFocus()); // focused when shown
        // The outlined tile is the one the next digit goes into: 0 for an empty code, 3 after
        // "123". With all six digits in, it stays on the last tile, 5.
        QCOMPARE(view->codeField()->outlinedTile(), 0);
        // The letter is dropped and the digits on either side of it close up.
        QTest::keyClicks(input, "12a3");
        QCOMPARE(view->codeField()->code(), "123");
        QCOMPARE(view->codeField()->outlinedTile(), 3);
        // Both characters count as numbers in Unicode, so a test such as QChar::isNumber would let
        // them in; the code accepts neither.
        paste(input, "½²");
        QCOMPARE(view->form()->code(), "123");
        QTest::keyClicks(input, "456");
        QCOMPARE(view->codeField()->outlinedTile(), 5);
        // The sixth digit starts the check by itself, before any click on the button.
        QVERIFY(view->verifyButton()->isBusy());
        QTest::mouseClick(view->verifyButton(), Qt::LeftButton); // disabled while the check runs
        view->form()->verify();                                  // and guarded as well
        QTRY_VERIFY(store->isSignedIn());
        // One request in all, although the check was asked for three times: by the last digit, by
        // the click and by the direct call.
        QCOMPARE(fake->count("POST", "/auth/verify-otp"), 1);
    }

    void clickingTheTilesFocusesTheCode()
    {
        flow->path()->append(AuthRoute::verify("ana@x.com", OTPType::signup));
        auto *view = top<VerifyOTPView>();
        QTRY_VERIFY(view->codeField()->input()->hasFocus());
        view->codeField()->input()->clearFocus();
        // Without the focus no tile is outlined, which shows as -1.
        QCOMPARE(view->codeField()->outlinedTile(), -1);
        // The click lands ten pixels from the right edge, over the last tiles. The outline still
        // goes to tile 0, because it follows the number of digits and not the place of the click.
        QTest::mouseClick(view->codeField(), Qt::LeftButton, {}, QPoint(view->codeField()->width() - 10, 10));
        QVERIFY(view->codeField()->input()->hasFocus());
        QCOMPARE(view->codeField()->outlinedTile(), 0);

        // A field of length zero keeps no digits and has no tile to outline, so setCode() leaves
        // it empty and the index is -1.
        OTPField empty(0);
        empty.setCode("123");
        QCOMPARE(empty.code(), "");
        QCOMPARE(empty.outlinedTile(), -1);
    }

    void pastedCodeIsCleaned()
    {
        fake->on("POST", "/auth/verify-otp", Response::error(400, "Invalid or expired code"));
        flow->path()->append(AuthRoute::verify("ana@x.com", OTPType::signup));
        auto *view = top<VerifyOTPView>();
        // Eight digits are cut to the first six, and a full code is sent at once, so no click is
        // needed here.
        paste(view->codeField()->input(), "12345678");
        QTRY_VERIFY(view->errorText()->isVisible());
        QCOMPARE(fake->requests().at(0).json().value("code").toString(), "123456");
        QCOMPARE(view->errorText()->message(), "Invalid or expired code");
        // A refused code is cleared from the tiles and from the input beneath them. Left in the
        // input, old digits would leave no room for the next paste.
        QCOMPARE(view->codeField()->code(), "");
        QCOMPARE(view->codeField()->input()->text(), "");
        // Blanks and the dash are removed before the length counts: eight characters give the six
        // digits 123456, which go out as a second request.
        paste(view->codeField()->input(), "12 34-56");
        QTRY_COMPARE(fake->count("POST", "/auth/verify-otp"), 2);
        QCOMPARE(fake->requests().at(1).json().value("code").toString(), "123456");
    }

    void resendCountsDownOnTheButton()
    {
        // Put in place before the click that starts the countdown, so the thirty seconds pass only
        // as the test advances them. The scope ends before the clock does, as it is declared after
        // it.
        VirtualClock clock;
        ScopedClock scoped(clock);
        fake->on("POST", "/auth/resend-otp", Response::empty(200));
        flow->path()->append(AuthRoute::verify("ana@x.com", OTPType::passwordReset));
        auto *view = top<VerifyOTPView>();
        const QString plain = text("otp.resendCode");
        QCOMPARE(view->resendButton()->text(), plain);
        QVERIFY(view->resendButton()->isEnabled());
        QTest::mouseClick(view->resendButton(), Qt::LeftButton);
        // The countdown starts when the server's answer is in, so this waits, while the later
        // texts can be compared directly.
        QTRY_COMPARE(view->resendButton()->text(), plain + " (30)");
        QVERIFY(!view->resendButton()->isEnabled());
        clock.advance(1s);
        QCOMPARE(view->resendButton()->text(), plain + " (29)");
        // With the second above, 29 more make thirty, and the button returns to its plain text.
        for (int i = 0; i < 29; ++i)
            clock.advance(1s);
        QCOMPARE(view->resendButton()->text(), plain);
        QVERIFY(view->resendButton()->isEnabled());
    }

    // A reset starts from the address typed on the sign-in screen and ends back there on the
    // address it was for, without the old password or its error, saying the password changed;
    // typing goes to the password.
    void passwordResetRoundTrip()
    {
        // An enqueued answer is used up by one request, after which the standing one set with on()
        // applies.
        fake->enqueue("POST", "/auth/signin", Response::error(401, "Invalid email or password"));
        fake->on("POST", "/auth/forgot-password", Response::json(QJsonObject{{"success", true}}));
        // The first code check succeeds without a reset_token, which the flow cannot use and
        // reports as an unreadable answer. The second gets the token from the standing answer
        // below.
        fake->enqueue("POST", "/auth/verify-otp", Response::json(QJsonObject{{"success", true}}));
        fake->on("POST", "/auth/verify-otp", Response::json(QJsonObject{{"reset_token", "rt"}}));
        fake->on("POST", "/auth/reset-password", Response::json(QJsonObject{{"success", true}}));

        SignInView *signIn = flow->signInView();
        QTest::keyClicks(signIn->emailField()->lineEdit(), "Kept@x.com");
        QTest::keyClicks(signIn->passwordField()->lineEdit(), "typed");
        QTest::keyClick(signIn->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(signIn->errorText()->message(), QString("Invalid email or password"));
        QVERIFY(!signIn->passwordChangedNotice()->isVisible());
        QTest::mouseClick(signIn->forgotLink(), Qt::LeftButton);
        auto *forgot = top<ForgotPasswordView>();
        QVERIFY(forgot);
        QCOMPARE(forgot->emailField()->text(), "Kept@x.com");
        QVERIFY(forgot->sendButton()->isEnabled());
        // The address carried over is selected so that the paste replaces it instead of adding to
        // it.
        forgot->emailField()->lineEdit()->selectAll();
        paste(forgot->emailField()->lineEdit(), " Ana@X.com ");
        QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(top<VerifyOTPView>());
        auto *code = top<VerifyOTPView>();
        QVERIFY(code->scaffold()->subtitle().endsWith(" ana@x.com"));

        QTest::keyClicks(code->codeField()->input(), "111111");
        QTRY_COMPARE(code->errorText()->message(), QString("The server’s answer couldn’t be read."));
        // The code is empty again after the failure, so the six digits typed next form a full code
        // of their own.
        QCOMPARE(code->codeField()->code(), "");
        QTest::keyClicks(code->codeField()->input(), "123456");
        QTRY_VERIFY(top<ResetPasswordView>());
        auto *reset = top<ResetPasswordView>();
        QTest::keyClicks(reset->passwordField()->lineEdit(), "newpass1");
        QTest::keyClicks(reset->confirmField()->lineEdit(), "newpass1");
        QTest::mouseClick(reset->resetButton(), Qt::LeftButton);
        // The very same view as at the start comes back, so its old password, error and address
        // would still show if they were not reset. The cast gives QCOMPARE two pointers of one
        // type.
        QTRY_COMPARE(flow->currentView(), static_cast<QWidget *>(signIn));
        QVERIFY(flow->path()->routes().isEmpty());
        // QJsonObject compares by keys and values, not by the order they were written in. The
        // extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(fake->requests().last().json(),
                 (QJsonObject{{"email", "ana@x.com"}, {"newPassword", "newpass1"}, {"resetToken", "rt"}}));
        QVERIFY(!flow->backButton());
        QCOMPARE(signIn->emailField()->text(), "ana@x.com");
        QCOMPARE(signIn->passwordField()->text(), "");
        QVERIFY(!signIn->errorText()->isVisible());
        QVERIFY(signIn->passwordChangedNotice()->isVisible());
        QCOMPARE(signIn->passwordChangedLabel()->text(), "Your password has been changed. Sign in with the new one.");
        // Retried, as the focus may move only after the screen has changed.
        QTRY_COMPARE(flow->focusWidget(), signIn->passwordField()->lineEdit());

        // The notice goes with the next sign-in.
        fake->on("POST", "/auth/signin", Response::json(kSession));
        QTest::keyClicks(signIn->passwordField()->lineEdit(), "newpass1");
        QTest::keyClick(signIn->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(store->isSignedIn());
        // The last sign-in is the one meant; the first was the refused attempt with the old
        // password.
        QCOMPARE(fake->requests("POST", "/auth/signin").last().json(),
                 (QJsonObject{{"email", "ana@x.com"}, {"password", "newpass1"}}));
        QVERIFY(!signIn->passwordChangedNotice()->isVisible());
    }

    // A screen left while its request runs is not brought back by the answer: a sent code's
    // answer still leads on to the code screen, a failed check of the code shows nowhere.
    void aScreenLeftWhileItsRequestRunsStaysLeft()
    {
        VirtualClock answers;
        // Ties the fake back end's delays to the virtual clock, so an answer is held until the
        // test advances it by 200 ms.
        BackendClock delays(*fake, answers);
        fake->on("POST", "/auth/forgot-password", Response::empty(200).withDelay(std::chrono::milliseconds(200)));
        fake->on("POST", "/auth/verify-otp", Response::error(400, "Invalid code").withDelay(std::chrono::milliseconds(200)));
        QTest::mouseClick(flow->signInView()->forgotLink(), Qt::LeftButton);
        auto *forgot = top<ForgotPasswordView>();
        QTest::keyClicks(forgot->emailField()->lineEdit(), "a@b.c");
        QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
        // Leaves the screen while its request is still held back.
        QTest::mouseClick(flow->backButton(), Qt::LeftButton);
        QVERIFY(flow->path()->routes().isEmpty());
        QCOMPARE(flow->currentView(), static_cast<QWidget *>(flow->signInView()));
        // The request must have reached the back end before the clock moves; a delay that began
        // afterwards would never run out.
        QTRY_COMPARE(fake->count("POST", "/auth/forgot-password"), 1);
        answers.advance(std::chrono::milliseconds(200));
        // The answer still leads on, as a request that belongs to no screen does.
        QTRY_VERIFY(top<VerifyOTPView>());

        QTest::keyClicks(top<VerifyOTPView>()->codeField()->input(), "999999");
        // Typing the sixth digit has already started the check, so clearing the path removes the
        // screen with its request under way.
        flow->path()->clear();
        QTRY_COMPARE(fake->count("POST", "/auth/verify-otp"), 1);
        answers.advance(std::chrono::milliseconds(200)); // the failure arrives for a screen that is gone
        // Nothing is expected to change, so there is nothing to wait for. A further exchange with
        // the back end gives the failure time to be handled before the screen is checked.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(flow->currentView(), static_cast<QWidget *>(flow->signInView()));
        QVERIFY(flow->path()->routes().isEmpty());
        QCOMPARE(fake->count("POST", "/auth/verify-otp"), 1);
    }

    void googleButtonWaitsAndReports()
    {
        SignInView *view = flow->signInView();
        GoogleButton *button = view->googleButton();
        // Set before the click, or the attempt would end at once and the busy state could not be
        // seen.
        google->wait = true;
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QVERIFY(button->button()->isBusy());
        QVERIFY(!button->button()->isEnabled());
        QVERIFY(button->cancelButton()->isVisible());
        // A cancelled attempt puts the button back to rest and is not reported as an error.
        google->release(GoogleSignInError(GoogleSignInError::Kind::Cancelled, {}));
        QTRY_VERIFY(!button->button()->isBusy());
        QVERIFY(!view->errorText()->isVisible());
        QVERIFY(!button->cancelButton()->isVisible());

        // release() has already cleared wait, so this attempt fails straight away. The form shows
        // its own text for the failure, not the "boom" it carries.
        google->error = GoogleSignInError(GoogleSignInError::Kind::Failed, "boom");
        QTest::mouseClick(button->button(), Qt::LeftButton);
        QTRY_COMPARE(view->errorText()->message(), text("auth.googleSignInFailed"));
    }

    // Keys typed as the form comes on screen, before the program has caught up with its own
    // showing (a window that comes up while the program is busy), stay in the field they went to.
    void typingAsTheFormShowsStaysInItsField()
    {
        // The window is deliberately not waited for here, so the first keys come before the events
        // that showing it has queued.
        flow = std::make_unique<AuthFlow>(store.get());
        flow->resize(AuthFlow::kMaxWidth, 760);
        flow->show();
        SignInView *view = flow->signInView();
        QCOMPARE(flow->focusWidget(), view->emailField()->lineEdit());
        QTest::keyClicks(view->emailField()->lineEdit(), "ana@x");
        QCoreApplication::sendPostedEvents(); // what the form put off until after its showing
        QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
        // Sent to whichever widget has the focus now. If the queued work had moved it, ".com"
        // would end up in another field and both comparisons below would fail.
        QTest::keyClicks(flow->focusWidget(), ".com");
        QCOMPARE(view->emailField()->text(), "ana@x.com");
        QCOMPARE(view->passwordField()->text(), "");
    }

    void keyboardReachesEveryControlOfSignIn()
    {
        // A widget reports hasFocus() only while its window is the active one.
        QVERIFY(QTest::qWaitForWindowActive(flow.get()));
        SignInView *view = flow->signInView();
        // The first field has the focus as the screen shows.
        QTRY_VERIFY(view->emailField()->lineEdit()->hasFocus());
        // Walks the Tab order starting at the email field; the stops found on the view are then
        // checked against the ones reached.
        const QList<QWidget *> visited = testing::tabThrough(view, view->emailField()->lineEdit());
        for (QWidget *stop : testing::tabStops(view))
            QVERIFY2(visited.contains(stop), qPrintable(stop->objectName() + " " + stop->metaObject()->className()));
        // Compares two booleans: the button is to be reached exactly when it is enabled. On this
        // empty form it is disabled, so the walk has to pass it by.
        QVERIFY(visited.contains(view->signInButton()) == view->signInButton()->isEnabled());
        QVERIFY(visited.contains(view->signUpLink()));
        for (QWidget *stop : visited) {
            // Text fields are exempt from the focus ring check; the other controls reached have to
            // paint one.
            if (!testing::isTextField(stop))
                QVERIFY2(testing::paintsFocusRing(stop), stop->metaObject()->className());
        }
    }

    void enterSubmitsEachForm()
    {
        fake->on("POST", "/auth/signup", Response::empty(201));
        fake->on("POST", "/auth/reset-password", Response::json(QJsonObject{{"success", true}}));
        fake->on("POST", "/auth/forgot-password", Response::json(QJsonObject{{"success", true}}));

        QTest::mouseClick(flow->signInView()->signUpLink(), Qt::LeftButton);
        auto *signUp = top<SignUpView>();
        QVERIFY(signUp->emailField()->lineEdit()->hasFocus());
        QTest::keyClicks(signUp->emailField()->lineEdit(), "new@x.com");
        QTest::keyClick(signUp->emailField()->lineEdit(), Qt::Key_Return); // not ready: nothing goes
        QTest::keyClicks(signUp->passwordField()->lineEdit(), "12345678");
        QTest::keyClicks(signUp->confirmField()->lineEdit(), "12345678");
        // Key_Enter is the keypad key and Key_Return the main one, and both have to submit.
        QTest::keyClick(signUp->confirmField()->lineEdit(), Qt::Key_Enter);
        QTRY_VERIFY(top<VerifyOTPView>());
        // A count of one also proves that the earlier Return, on a form with no password yet, sent
        // nothing.
        QCOMPARE(fake->count("POST", "/auth/signup"), 1);
        QCOMPARE(fake->requests("POST", "/auth/signup").first().json().value("email").toString(), "new@x.com");

        flow->path()->clear();
        QTest::mouseClick(flow->signInView()->forgotLink(), Qt::LeftButton);
        auto *forgot = top<ForgotPasswordView>();
        QTest::keyClicks(forgot->emailField()->lineEdit(), "ana@x.com");
        QTest::keyClick(forgot->emailField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(fake->count("POST", "/auth/forgot-password"), 1);

        flow->path()->clear();
        // Opens the last screen with a ready token, without going through a code check first.
        flow->path()->append(AuthRoute::reset("ana@x.com", "rt"));
        auto *reset = top<ResetPasswordView>();
        QVERIFY(reset->passwordField()->lineEdit()->hasFocus());
        QTest::keyClicks(reset->passwordField()->lineEdit(), "newpass1");
        // The confirmation is still empty, so this Return has to send nothing; the one after the
        // second field submits.
        QTest::keyClick(reset->passwordField()->lineEdit(), Qt::Key_Return);
        QTest::keyClicks(reset->confirmField()->lineEdit(), "newpass1");
        QTest::keyClick(reset->confirmField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(fake->count("POST", "/auth/reset-password"), 1);
        QCOMPARE(fake->requests("POST", "/auth/reset-password").first().json(),
                 (QJsonObject{{"email", "ana@x.com"}, {"newPassword", "newpass1"}, {"resetToken", "rt"}}));
    }

    // A refresh refused while signed in ends the session: the next sign-in form says why and
    // keeps the address, and the notice goes with the next sign-in.
    void expiredSessionSaysSoOnTheSignInForm()
    {
        SignInView *view = expiredSessionForm();
        QVERIFY(view);
        QCOMPARE(view->sessionNoticeLabel()->text(), "Your session has expired. Please sign in again.");
        QCOMPARE(view->emailField()->text(), "ana@x.com");
        // The address is already filled in, so the focus goes to the field still to be typed.
        QTRY_COMPARE(flow->focusWidget(), view->passwordField()->lineEdit());
        // The standing sign-in answer set by the helper is still in force, so this attempt
        // succeeds.
        QTest::keyClicks(view->passwordField()->lineEdit(), "pw2");
        QTest::keyClick(view->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(store->isSignedIn());
        QCOMPARE(fake->requests("POST", "/auth/signin").last().json().value("email").toString(), "ana@x.com");
        // Signing in again clears the remembered address, so a later form would not claim an
        // expired session.
        QVERIFY(!store->expiredSessionEmail());
    }

    // A reset begun from the form that says the session expired ends there saying only that
    // the password changed: the expiry is old news.
    void aResetAfterAnExpiredSessionSaysOnlyThatThePasswordChanged()
    {
        SignInView *view = expiredSessionForm();
        QVERIFY(view);
        fake->on("POST", "/auth/forgot-password", Response::json(QJsonObject{{"success", true}}));
        fake->on("POST", "/auth/verify-otp", Response::json(QJsonObject{{"reset_token", "rt"}}));
        fake->on("POST", "/auth/reset-password", Response::json(QJsonObject{{"success", true}}));
        QTest::mouseClick(view->forgotLink(), Qt::LeftButton);
        auto *forgot = top<ForgotPasswordView>();
        QVERIFY(forgot);
        // No address is typed: the one kept for the expired session is carried over from the
        // sign-in form and is enough to send.
        QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(top<VerifyOTPView>());
        QTest::keyClicks(top<VerifyOTPView>()->codeField()->input(), "123456");
        QTRY_VERIFY(top<ResetPasswordView>());
        auto *reset = top<ResetPasswordView>();
        QTest::keyClicks(reset->passwordField()->lineEdit(), "newpass1");
        QTest::keyClicks(reset->confirmField()->lineEdit(), "newpass1");
        QTest::mouseClick(reset->resetButton(), Qt::LeftButton);
        QTRY_COMPARE(flow->currentView(), static_cast<QWidget *>(view));
        QVERIFY(view->passwordChangedNotice()->isVisible());
        // This is the view that showed the expiry notice at the start, so the notice must have
        // been taken down, not just be missing from a new form.
        QVERIFY(!view->sessionNotice()->isVisible());
    }

    // A start whose check of the kept session failed shows the form saying why, with Try Again:
    // it checks again with the kept session, and the learner is in once the server answers.
    void aFailedStartCheckOffersTryAgain_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("key");
        Response cut = Response::json(kSession);
        // An answer that breaks off midway is reported as an unreachable server, while a complete
        // 500 is reported as a server that answered wrongly.
        cut.dropAfter = 10;
        QTest::addRow("server error") << Response::error(500, "boom") << "auth.serverAnsweredWrongly";
        QTest::addRow("answer cut") << cut << "auth.serverUnreachable";
    }
    void aFailedStartCheckOffersTryAgain()
    {
        QFETCH(Response, answer);
        QFETCH(QString, key);
        QVERIFY(!flow->signInView()->restoreNotice()->isVisible());
        // There must be a kept session for the start to check, so the tokens are saved before
        // restore() runs.
        QVERIFY(run(client->vault().save({"a1", "r-a1"})).ok());
        // Good for one request only, so the retry gets the standing answer set further down.
        fake->enqueue("GET", "/auth/me", answer);
        // restore() itself reports success even though the check failed; the failure is kept in
        // the store for the form to show.
        QVERIFY(run(store->restore()).ok());
        // The flow from init() was built before the failure, so a new one is made, as at a program
        // start.
        flow = std::make_unique<AuthFlow>(store.get());
        flow->resize(AuthFlow::kMaxWidth, 760);
        flow->show();
        QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
        SignInView *view = flow->signInView();
        QVERIFY(view->restoreNotice()->isVisible());
        QVERIFY(!view->sessionNotice()->isVisible());
        QCOMPARE(view->restoreFailure()->titleLabel()->text(), text(key));

        fake->on("GET", "/auth/me", Response::json(kSession).withDelay(std::chrono::milliseconds(150)));
        QTest::mouseClick(view->restoreFailure()->retryButton(), Qt::LeftButton);
        // The delayed answer leaves time to see that a second retry cannot be started during the
        // first.
        QVERIFY(!view->restoreFailure()->retryButton()->isEnabled());
        QTRY_VERIFY(store->isSignedIn());
        // One check at the start and one for the retry. The bearer of the last shows that the kept
        // token was used again.
        QCOMPARE(fake->requests("GET", "/auth/me").size(), 2);
        QCOMPARE(fake->requests("GET", "/auth/me").last().bearer(), "a1");
        QVERIFY(!view->restoreNotice()->isVisible());
    }

    // A back end whose certificate the program refuses is sent neither the kept session nor the
    // password: the start's check says the secure connection failed and offers Try Again with the
    // session still kept, and a sign-in says the same and keeps what was typed.
    void aRefusedCertificateIsSentNothing_data()
    {
        // The rows differ only in why the certificate is refused; the outcome expected of them is
        // the same.
        QTest::addColumn<FakeBackend::Certificate>("certificate");
        QTest::addRow("expired") << FakeBackend::Certificate::Expired;
        QTest::addRow("for another host") << FakeBackend::Certificate::WrongHost;
        QTest::addRow("from an unknown authority") << FakeBackend::Certificate::Untrusted;
    }
    void aRefusedCertificateIsSentNothing()
    {
        QFETCH(FakeBackend::Certificate, certificate);
        // init() has already set up another back end, so everything built on it goes before the
        // one with the refused certificate starts.
        cleanup();
        QVERIFY(startBackend({.tokens = TokenPair{"a1", "r-a1"}, .secure = certificate}));
        // Both answers would sign the learner in, so a request that got through would be noticed.
        fake->on("GET", "/auth/me", Response::json(kSession));
        fake->on("POST", "/auth/signin", Response::json(kSession));
        compose();
        QVERIFY(run(store->restore()).ok());
        QVERIFY(!store->isSignedIn());
        QCOMPARE(store->restoreFailure(), AuthStore::RestoreFailure::InsecureConnection);

        SignInView *view = flow->signInView();
        QTRY_VERIFY(view->restoreNotice()->isVisible());
        QCOMPARE(view->restoreFailure()->titleLabel()->text(), "A secure connection to the server could not be made.");
        paste(view->emailField()->lineEdit(), "ana@x.com");
        QTest::keyClicks(view->passwordField()->lineEdit(), "secret1");
        QTest::keyClick(view->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(view->errorText()->isVisible());
        QCOMPARE(*view->errorText()->message(), "A secure connection to the server could not be made.");
        QCOMPARE(view->emailField()->text(), "ana@x.com");
        // The password is kept too, so the learner can try again without typing it a second time.
        QCOMPARE(view->passwordField()->text(), "secret1");
        QTRY_VERIFY(view->signInButton()->isEnabled());

        // Neither the start's check nor the sign-in attempt reached the back end as a request.
        QVERIFY(fake->requests().isEmpty());
        // A failed connection is no refusal of the session, so the stored token is still there for
        // Try Again.
        QCOMPARE(run(client->vault().accessToken()).value, std::optional<QString>("a1"));
        QVERIFY(view->restoreNotice()->isVisible());
        QVERIFY(view->restoreFailure()->retryButton()->isEnabled());
    }

    void flowOpensOnTheSignInScreen()
    {
        QCOMPARE(flow->currentView(), static_cast<QWidget *>(flow->signInView()));
        QVERIFY(flow->path()->routes().isEmpty());
        // There is no screen to go back to, so the flow has no back button at all rather than a
        // hidden one.
        QVERIFY(!flow->backButton());
        QCOMPARE(flow->signInView()->scaffold()->title(), text("auth.welcomeBack"));
        QVERIFY(!flow->signInView()->errorText()->isVisible());
    }

    void screenshots()
    {
        // The pictures are made only on request; otherwise the test is skipped and writes nothing.
        const QString dir = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("VESK_SCREENSHOT_DIR is not set");
        QDir().mkpath(dir);
        fake->on("POST", "/auth/signin", Response::error(401, "Invalid email or password"));
        // Runs however the slot is left, including a failed check that returns early, so later
        // tests still find the English texts they compare with.
        auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        for (const QString suffix : {"light", "dark", "ru-light"}) {
            // Only "dark" selects the dark appearance, so "ru-light" is drawn light like "light".
            vesk::ui::Theme::instance().setAppearance(suffix == "dark" ? vesk::ui::Appearance::Dark : vesk::ui::Appearance::Light);
            Localization::shared().setCurrentLang(suffix.startsWith("ru") ? AppLang::ru : AppLang::en);
            // Built after the appearance and language are set, so the views start out with both.
            flow = std::make_unique<AuthFlow>(store.get());
            flow->resize(AuthFlow::kMaxWidth, 860);
            flow->show();
            QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
            SignInView *signIn = flow->signInView();
            QVERIFY(shot(flow.get()).save(dir + "/signin-empty-" + suffix + ".png"));
            QTest::keyClicks(signIn->emailField()->lineEdit(), "demo@vesk.app");
            QTest::keyClicks(signIn->passwordField()->lineEdit(), "wrong");
            QTest::mouseClick(signIn->signInButton(), Qt::LeftButton);
            QTRY_VERIFY(signIn->errorText()->isVisible());
            QVERIFY(shot(flow.get()).save(dir + "/signin-error-" + suffix + ".png"));
            // Holds the attempt open so that the picture shows the button waiting; the release
            // below ends it before the next screen opens.
            google->wait = true;
            QTest::mouseClick(signIn->googleButton()->button(), Qt::LeftButton);
            QVERIFY(shot(flow.get()).save(dir + "/signin-google-waiting-" + suffix + ".png"));
            google->release(GoogleSignInError(GoogleSignInError::Kind::Cancelled, {}));
            QTRY_VERIFY(!signIn->googleButton()->button()->isBusy());

            flow->path()->append(AuthRoute::signUp());
            auto *signUp = top<SignUpView>();
            QTest::keyClicks(signUp->emailField()->lineEdit(), "new@vesk.app");
            QTest::keyClicks(signUp->passwordField()->lineEdit(), "secret123");
            QTest::keyClicks(signUp->confirmField()->lineEdit(), "secret123");
            QVERIFY(shot(flow.get()).save(dir + "/signup-" + suffix + ".png"));
            flow->path()->clear();
            flow->path()->append(AuthRoute::forgot());
            QVERIFY(shot(flow.get()).save(dir + "/forgot-" + suffix + ".png"));
            flow->path()->append(AuthRoute::verify("new@vesk.app", OTPType::signup));
            // The focus is needed for the outline around the next tile to be in the picture.
            top<VerifyOTPView>()->codeField()->input()->setFocus();
            // Three digits leave the code incomplete, so no check starts while the picture is
            // taken.
            QTest::keyClicks(top<VerifyOTPView>()->codeField()->input(), "123");
            QVERIFY(shot(flow.get()).save(dir + "/verify-" + suffix + ".png"));
            flow->path()->append(AuthRoute::reset("new@vesk.app", "t"));
            QVERIFY(shot(flow.get()).save(dir + "/reset-" + suffix + ".png"));
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstAuthViews)
#include "tst_authviews.moc"
