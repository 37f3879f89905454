#pragma once

#include "auth/AuthModels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <stop_token>

// The state and actions of the sign-in screens, without any widget: what each form holds,
// when its button is enabled, what its action sends and where it leads.
//
// An action runs as a task that belongs to no screen: leaving the screen neither cancels the
// request nor stops its effect on the flow's path. Only the form's own fields are left alone
// once the form is gone.
namespace vesk {
class APIClient;
}

namespace vesk::auth {

class AuthStore;

// The e-mail as it is sent: spaces and tabs trimmed at both ends (line breaks stay), lower-cased.
QString normalisedEmail(const QString &typed);
// The code field's rule: only the ASCII digits 0-9, cut to `length`.
QString otpDigits(const QString &typed, int length);
constexpr int kCodeLength = 6;
constexpr int kMinPasswordLength = 8; // user-perceived characters

// The navigation path of the sign-in flow; the last route is the screen on top.
class AuthPath : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const QList<AuthRoute> &routes() const { return m_routes; }
    void append(AuthRoute route);
    void removeLast();
    void clear();
    // The password of `email` was changed: tells the sign-in screen, then empties the path.
    void returnAfterReset(const QString &email);

Q_SIGNALS:
    void changed();
    void passwordReset(const QString &email);

private:
    QList<AuthRoute> m_routes;
};

// What every form shares: the busy flag and the inline error line.
class AuthForm : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error);

Q_SIGNALS:
    void changed(); // any field, busy or error

protected:
    void setBusy(bool busy);
    void setText(QString &field, const QString &value);

private:
    bool m_busy = false;
    std::optional<QString> m_error;
};

class SignInForm : public AuthForm
{
    Q_OBJECT
public:
    SignInForm(AuthStore *store, AuthPath *path, QObject *parent = nullptr);
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    void setEmail(const QString &v) { setText(m_email, v); }
    void setPassword(const QString &v) { setText(m_password, v); }
    bool canSubmit() const;
    // The password was changed by a reset that led back here, until the next sign-in starts.
    bool passwordChanged() const { return m_passwordChanged; }

    // Signs in; a 403 (account not confirmed) asks for a new sign-up code and opens the code
    // screen without an error line, whether or not that request worked.
    QCoro::Task<> signIn();

private:
    // Back from a reset: the reset address, no password and no error of the old one.
    void followReset(const QString &email);

    APIClient &m_client; // the store's
    QPointer<AuthStore> m_store;
    QPointer<AuthPath> m_path;
    QString m_email;
    QString m_password;
    bool m_passwordChanged = false;
};

class SignUpForm : public AuthForm
{
    Q_OBJECT
public:
    SignUpForm(APIClient &client, AuthPath *path, QObject *parent = nullptr);
    QString email() const { return m_email; }
    void setEmail(const QString &v) { setText(m_email, v); }
    void setPassword(const QString &v) { setText(m_password, v); }
    void setConfirm(const QString &v) { setText(m_confirm, v); }
    bool canSubmit() const;
    QCoro::Task<> signUp();

private:
    APIClient &m_client;
    QPointer<AuthPath> m_path;
    QString m_email;
    QString m_password;
    QString m_confirm;
};

class ForgotPasswordForm : public AuthForm
{
    Q_OBJECT
public:
    ForgotPasswordForm(APIClient &client, AuthPath *path, QObject *parent = nullptr);
    void setEmail(const QString &v) { setText(m_email, v); }
    bool canSubmit() const;
    QCoro::Task<> sendCode();

private:
    APIClient &m_client;
    QPointer<AuthPath> m_path;
    QString m_email;
};

class VerifyOTPForm : public AuthForm
{
    Q_OBJECT
public:
    VerifyOTPForm(AuthStore *store, AuthPath *path, QString email, OTPType type, QObject *parent = nullptr);
    ~VerifyOTPForm() override;

    const QString &email() const { return m_email; }
    OTPType type() const { return m_type; }
    const QString &code() const { return m_code; }
    // Keeps the digits only; reaching the sixth digit starts the check by itself.
    void setCode(const QString &typed);
    bool canVerify() const;
    int cooldown() const { return m_cooldown; }
    bool canResend() const { return m_cooldown <= 0; }

    // The check; a second start while one runs does nothing.
    QCoro::Task<> verify();
    // Asks for a new code; a success starts the 30 s countdown.
    QCoro::Task<> resend();

private:
    void setCooldown(int seconds);
    static QCoro::Task<> tick(QPointer<VerifyOTPForm> form, std::stop_token stop);

    APIClient &m_client; // the store's
    QPointer<AuthStore> m_store;
    QPointer<AuthPath> m_path;
    QString m_email;
    OTPType m_type;
    QString m_code;
    int m_cooldown = 0;
    std::stop_source m_countdown;
};

class ResetPasswordForm : public AuthForm
{
    Q_OBJECT
public:
    ResetPasswordForm(APIClient &client, AuthPath *path, QString email, QString token, QObject *parent = nullptr);
    void setPassword(const QString &v) { setText(m_password, v); }
    void setConfirm(const QString &v) { setText(m_confirm, v); }
    bool canSubmit() const;
    // Success goes back to the sign-in screen (AuthPath::returnAfterReset).
    QCoro::Task<> resetPassword();

private:
    APIClient &m_client;
    QPointer<AuthPath> m_path;
    QString m_email;
    QString m_token;
    QString m_password;
    QString m_confirm;
};

// The Google button's action: its own busy flag; a failure other than a cancellation writes
// the "auth.googleSignInFailed" text into the host form's error line.
class GoogleSignInAction : public QObject
{
    Q_OBJECT
public:
    GoogleSignInAction(AuthStore *store, AuthForm *host, QObject *parent = nullptr);
    bool busy() const { return m_busy; }
    QCoro::Task<> signIn();
    // Ends the wait for the browser as a cancellation.
    void cancel();

Q_SIGNALS:
    void changed();

private:
    void setBusy(bool busy);

    QPointer<AuthStore> m_store;
    QPointer<AuthForm> m_host;
    bool m_busy = false;
};

} // namespace vesk::auth
