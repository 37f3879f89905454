/*
 * Holds the state and submit steps behind the account screens: sign-in, sign-up, forgotten
 * password, code check, reset and Google sign-in. A submit coroutine copies its input to locals,
 * marks the form busy and awaits the request. It then passes a session to AuthStore or a route to
 * AuthPath, and touches the form last, if it still exists. The routes carry the email, and later
 * the reset token, from one screen to the next. When a reset succeeds, AuthPath signals the
 * sign-in form and empties itself.
 */
#include "auth/AuthForms.h"

#include "auth/AuthAPI.h"
#include "auth/AuthStore.h"
#include "auth/AuthTexts.h"
#include "auth/GoogleSignIn.h"
#include "core/text/Text.h"
#include "core/time/Clock.h"

namespace vesk::auth {

// Requests and routes carry this form of the address, so the same address typed with other
// capitals or outer spaces compares equal in followReset().
QString normalisedEmail(const QString &typed)
{
    return text::trimmedWhitespace(typed).toLower();
}

// Keeps the first digits and drops the rest: "12 34-567" with length 6 gives "123456". Only ASCII
// 0 to 9 count, not the digits of other scripts.
QString otpDigits(const QString &typed, int length)
{
    QString out;
    for (const QChar c : typed) {
        if (out.size() >= length)
            break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    }
    return out;
}

// ---- path ----

void AuthPath::append(AuthRoute route)
{
    m_routes.append(std::move(route));
    Q_EMIT changed();
}

void AuthPath::removeLast()
{
    if (m_routes.isEmpty())
        return;
    m_routes.removeLast();
    Q_EMIT changed();
}

void AuthPath::clear()
{
    if (m_routes.isEmpty())
        return;
    m_routes.clear();
    Q_EMIT changed();
}

void AuthPath::returnAfterReset(const QString &email)
{
    // Signalled before the routes go, so the sign-in form is already filled in when changed()
    // brings it back into view.
    Q_EMIT passwordReset(email);
    clear();
}

// ---- shared form state ----

void AuthForm::setError(std::optional<QString> error)
{
    // Two empty optionals are equal, so clearing an error that is not there emits nothing.
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT changed();
}

void AuthForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

// The field is a reference to the form's own member. Skipping equal values keeps a view that
// writes the text back on changed() from looping.
void AuthForm::setText(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

namespace {
QString failureText(const std::exception &e)
{
    return describe(e);
}
} // namespace

// ---- sign-in ----

SignInForm::SignInForm(AuthStore *store, AuthPath *path, QObject *parent)
    : AuthForm(parent)
    , m_client(store->client())
    , m_store(store)
    , m_path(path)
{
    if (path)
        connect(path, &AuthPath::passwordReset, this, &SignInForm::followReset);
}

void SignInForm::followReset(const QString &email)
{
    // The address the reset was for, unless the one typed here is the same.
    if (normalisedEmail(m_email) != email)
        m_email = email;
    // The typed password may be the old one, so it has to be entered again.
    m_password.clear();
    m_passwordChanged = true;
    // One changed() goes out on either path, after all fields are set.
    if (error())
        setError(std::nullopt); // says changed() too
    else
        Q_EMIT changed();
}

bool SignInForm::canSubmit() const
{
    return !busy() && !m_email.isEmpty() && !m_password.isEmpty();
}

// Call it when canSubmit() holds; the coroutine does not test that again.
QCoro::Task<> SignInForm::signIn()
{
    // The form, store or path may be destroyed during a wait. From the first co_await on, only
    // these locals are used, and the guarded pointers are tested before use.
    QPointer<SignInForm> self(this);
    APIClient &client = m_client;
    QPointer<AuthStore> store = m_store;
    QPointer<AuthPath> path = m_path;
    QString email = normalisedEmail(m_email);
    QString password = m_password;
    // Cleared before setBusy(), whose changed() then reports both.
    m_passwordChanged = false;
    setBusy(true);
    setError(std::nullopt);

    std::optional<AuthResponse> answer;
    std::optional<QString> failure;
    bool notConfirmed = false;
    try {
        QString sentEmail = email;
        answer = co_await AuthAPI::signIn(std::move(sentEmail), std::move(password), client);
    } catch (const ApiError &e) {
        // Status 403 is taken as an address not confirmed yet. It shows no error but leads to the
        // code screen, while another status, such as 401, becomes an error text.
        if (e.kind() == ApiError::Kind::Http && e.status() == 403)
            notConfirmed = true;
        else
            failure = failureText(e);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }

    if (answer && store) {
        // Awaited while the form is still busy, so the form cannot be submitted again until the
        // session has been applied.
        co_await store->apply(std::move(*answer));
    } else if (notConfirmed) {
        try {
            // The request takes its argument by move, so a copy is sent and the address stays
            // whole for the route below.
            QString resendEmail = email;
            QString type = rawValue(OTPType::signup);
            co_await AuthAPI::resendOTP(std::move(resendEmail), std::move(type), client);
        } catch (...) {
            // The code screen has its own resend button.
        }
        if (path)
            path->append(AuthRoute::verify(email, OTPType::signup));
    }
    if (self) {
        // The error is set before busy ends, so the last changed() shows the finished state.
        if (failure)
            self->setError(failure);
        self->setBusy(false);
    }
}

// ---- sign-up ----

SignUpForm::SignUpForm(APIClient &client, AuthPath *path, QObject *parent)
    : AuthForm(parent)
    , m_client(client)
    , m_path(path)
{
}

// Length is counted in graphemes, so a letter with a combining accent or a joined emoji counts as
// one character.
bool SignUpForm::canSubmit() const
{
    return !busy() && !m_email.isEmpty() && text::graphemeCount(m_password) >= kMinPasswordLength
        && m_password == m_confirm;
}

QCoro::Task<> SignUpForm::signUp()
{
    QPointer<SignUpForm> self(this);
    APIClient &client = m_client;
    QPointer<AuthPath> path = m_path;
    const QString email = normalisedEmail(m_email);
    QString sentEmail = email;
    QString password = m_password;
    QString confirm = m_confirm;
    setBusy(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await AuthAPI::signUp(std::move(sentEmail), std::move(password), std::move(confirm), client);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    // Sign-up gives no session. The code screen opens next, and its check returns one.
    if (!failure && path)
        path->append(AuthRoute::verify(email, OTPType::signup));
    if (self) {
        self->setError(failure);
        self->setBusy(false);
    }
}

// ---- forgotten password ----

ForgotPasswordForm::ForgotPasswordForm(APIClient &client, AuthPath *path, QObject *parent)
    : AuthForm(parent)
    , m_client(client)
    , m_path(path)
{
}

bool ForgotPasswordForm::canSubmit() const
{
    return !busy() && !m_email.isEmpty();
}

// Success opens the code screen with the passwordReset type, which makes verify() there ask for a
// reset token instead of a session.
QCoro::Task<> ForgotPasswordForm::sendCode()
{
    QPointer<ForgotPasswordForm> self(this);
    APIClient &client = m_client;
    QPointer<AuthPath> path = m_path;
    const QString email = normalisedEmail(m_email);
    QString sentEmail = email;
    setBusy(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await AuthAPI::forgotPassword(std::move(sentEmail), client);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!failure && path)
        path->append(AuthRoute::verify(email, OTPType::passwordReset));
    if (self) {
        self->setError(failure);
        self->setBusy(false);
    }
}

// ---- code check ----

VerifyOTPForm::VerifyOTPForm(AuthStore *store, AuthPath *path, QString email, OTPType type, QObject *parent)
    : AuthForm(parent)
    , m_client(store->client())
    , m_store(store)
    , m_path(path)
    , m_email(std::move(email))
    , m_type(type)
{
}

VerifyOTPForm::~VerifyOTPForm()
{
    // Wakes the waiting tick() so that it ends now instead of sleeping out its second.
    m_countdown.request_stop();
}

void VerifyOTPForm::setCode(const QString &typed)
{
    const QString digits = otpDigits(typed, kCodeLength);
    // Writing the same digits again must not send the code a second time.
    if (digits == m_code)
        return;
    m_code = digits;
    Q_EMIT changed();
    // The last digit starts the check by itself, with no button press.
    if (m_code.size() == kCodeLength)
        verify();
}

// setCode() cuts the code at kCodeLength, so this is true only for a code of exactly that length.
bool VerifyOTPForm::canVerify() const
{
    return !busy() && m_code.size() >= kCodeLength;
}

QCoro::Task<> VerifyOTPForm::verify()
{
    // The automatic start in setCode() and another caller can both get here; the second one
    // returns without sending.
    if (busy() || m_code.size() != kCodeLength)
        co_return;
    QPointer<VerifyOTPForm> self(this);
    APIClient &client = m_client;
    QPointer<AuthStore> store = m_store;
    QPointer<AuthPath> path = m_path;
    const QString email = m_email;
    const OTPType type = m_type;
    QString sentEmail = email;
    QString code = m_code;
    setBusy(true);
    setError(std::nullopt);

    std::optional<QString> failure;
    std::optional<AuthResponse> session;
    std::optional<QString> resetToken;
    try {
        // At most one of session and resetToken gets a value, so at most one of the two steps
        // after the request runs.
        if (type == OTPType::signup)
            session = co_await AuthAPI::verifySignupOTP(std::move(sentEmail), std::move(code), client);
        else
            resetToken = co_await AuthAPI::verifyResetOTP(std::move(sentEmail), std::move(code), client);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (session && store)
        co_await store->apply(std::move(*session));
    // A new route may lead to this form being destroyed, which is why self is tested only
    // afterwards.
    if (resetToken && path)
        path->append(AuthRoute::reset(email, *resetToken));
    if (self) {
        if (failure) {
            self->setError(failure);
            // Changed without a signal of its own; the setBusy(false) below announces it.
            self->m_code.clear(); // ready for a new attempt
        }
        self->setBusy(false);
    }
}

// Leaves the busy flag alone, so a code can still be typed and checked during the request. Only a
// success starts the 30 second cooldown.
QCoro::Task<> VerifyOTPForm::resend()
{
    QPointer<VerifyOTPForm> self(this);
    APIClient &client = m_client;
    QString email = m_email;
    QString type = rawValue(m_type);
    std::optional<QString> failure;
    try {
        co_await AuthAPI::resendOTP(std::move(email), std::move(type), client);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure)
        self->setError(failure);
    else
        self->setCooldown(30);
}

// Each step of the countdown comes back through here: 30 starts a one-second wait, which sets 29,
// and so on until 0 starts no further wait. A full run emits changed() 31 times.
void VerifyOTPForm::setCooldown(int seconds)
{
    if (m_cooldown == seconds)
        return;
    m_cooldown = seconds;
    m_countdown.request_stop();
    // A stop source stays stopped once asked, so the next wait needs a new one.
    m_countdown = std::stop_source();
    Q_EMIT changed();
    if (m_cooldown > 0)
        tick(QPointer<VerifyOTPForm>(this), m_countdown.get_token());
}

// Works through the guarded pointer instead of this, since the form may be gone when the wait
// ends.
QCoro::Task<> VerifyOTPForm::tick(QPointer<VerifyOTPForm> form, std::stop_token stop)
{
    const bool elapsed = co_await Clock::instance().sleep(1s, stop);
    // A stopped wait means the form is gone or the count was set anew.
    if (elapsed && form)
        form->setCooldown(form->m_cooldown - 1);
}

// ---- reset ----

ResetPasswordForm::ResetPasswordForm(APIClient &client, AuthPath *path, QString email, QString token, QObject *parent)
    : AuthForm(parent)
    , m_client(client)
    , m_path(path)
    , m_email(std::move(email))
    , m_token(std::move(token))
{
}

// The same password rules as in sign-up. The email is not tested, because it came with the route
// and is not typed here.
bool ResetPasswordForm::canSubmit() const
{
    return !busy() && text::graphemeCount(m_password) >= kMinPasswordLength && m_password == m_confirm;
}

QCoro::Task<> ResetPasswordForm::resetPassword()
{
    QPointer<ResetPasswordForm> self(this);
    APIClient &client = m_client;
    QPointer<AuthPath> path = m_path;
    // A second copy, because the other one is moved into the request and the address is needed
    // again after success.
    const QString address = m_email;
    QString email = m_email;
    QString password = m_password;
    QString token = m_token;
    setBusy(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await AuthAPI::resetPassword(std::move(email), std::move(password), std::move(token), client);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    // This empties the path, and the form may go with its screen, so self is tested after it.
    if (!failure && path)
        path->returnAfterReset(address);
    if (self) {
        self->setError(failure);
        self->setBusy(false);
    }
}

// ---- Google ----

GoogleSignInAction::GoogleSignInAction(AuthStore *store, AuthForm *host, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_host(host)
{
}

void GoogleSignInAction::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

// Leaves m_busy alone; the waiting signIn() clears it when its own wait ends.
void GoogleSignInAction::cancel()
{
    if (m_store)
        m_store->google().cancel();
}

// Has its own busy flag, separate from the host form's. The host only receives the error text.
QCoro::Task<> GoogleSignInAction::signIn()
{
    if (m_busy || !m_store)
        co_return;
    QPointer<GoogleSignInAction> self(this);
    QPointer<AuthForm> host = m_host;
    setBusy(true);
    bool failed = false;
    try {
        co_await m_store->signInWithGoogle();
    } catch (const GoogleSignInError &e) {
        // Giving up on purpose is not a failure, so no message appears. The second handler does
        // the same for cancellations reported through other exception types.
        failed = !e.isCancelled();
    } catch (const std::exception &e) {
        failed = !isCancellation(e);
    }
    if (failed && host)
        host->setError(text(QStringLiteral("auth.googleSignInFailed")));
    if (self)
        self->setBusy(false);
}

} // namespace vesk::auth
