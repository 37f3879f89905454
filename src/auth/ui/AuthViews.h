#pragma once

#include "auth/AuthModels.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QAbstractButton;

namespace vesk {
class APIClient;
}
namespace vesk::auth {
class AuthStore;
class AuthPath;
class SignInForm;
class SignUpForm;
class ForgotPasswordForm;
class VerifyOTPForm;
class ResetPasswordForm;
}
namespace vesk::ui {
class LinkButton;
class LoadFailureNotice;
class NavStack;
class PrimaryButton;
class VQField;
}

// The five screens of the sign-in flow and the flow itself. Each screen shows its form (the
// state and actions live in AuthForms.h) inside an AuthScaffold.
namespace vesk::auth::ui {

class AuthScaffold;
class ErrorText;
class GoogleButton;
class OTPField;

class SignInView : public QWidget
{
    Q_OBJECT
public:
    SignInView(AuthStore *store, AuthPath *path, QWidget *parent = nullptr);
    SignInForm *form() const { return m_form; }
    AuthScaffold *scaffold() const { return m_scaffold; }
    vesk::ui::VQField *emailField() const { return m_email; }
    vesk::ui::VQField *passwordField() const { return m_password; }
    vesk::ui::PrimaryButton *signInButton() const { return m_submit; }
    vesk::ui::LinkButton *forgotLink() const { return m_forgot; }
    vesk::ui::LinkButton *signUpLink() const { return m_signUp; }
    GoogleButton *googleButton() const { return m_google; }
    ErrorText *errorText() const { return m_error; }
    // Shown when the form follows an expired session.
    QWidget *sessionNotice() const { return m_notice; }
    QLabel *sessionNoticeLabel() const { return m_noticeLabel; }
    // Shown when the form follows a password reset.
    QWidget *passwordChangedNotice() const { return m_changedNotice; }
    QLabel *passwordChangedLabel() const { return m_changedLabel; }
    // Shown when the start could not check the kept session: why, with Try Again.
    QWidget *restoreNotice() const { return m_restoreNotice; }
    vesk::ui::LoadFailureNotice *restoreFailure() const { return m_restoreFailure; }

    // Gives the focus to the e-mail field, or to the password once the address is filled in
    // and the password is not.
    void focusFirstEmptyField();

protected:
    // Each time it comes on screen (the flow opens, or goes back to it), typing goes to its
    // first empty field.
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void showNotices(const AuthStore &store);
    SignInForm *m_form;
    AuthScaffold *m_scaffold;
    QWidget *m_notice;
    QLabel *m_noticeLabel;
    QWidget *m_changedNotice;
    QLabel *m_changedLabel;
    QWidget *m_restoreNotice;
    vesk::ui::LoadFailureNotice *m_restoreFailure;
    vesk::ui::VQField *m_email;
    vesk::ui::VQField *m_password;
    vesk::ui::LinkButton *m_forgot;
    ErrorText *m_error;
    vesk::ui::PrimaryButton *m_submit;
    GoogleButton *m_google;
    vesk::ui::LinkButton *m_signUp;
    bool m_typedSinceShown = false; // the learner typed into a field since the form last came on screen
};

class SignUpView : public QWidget
{
    Q_OBJECT
public:
    SignUpView(AuthStore *store, AuthPath *path, QWidget *parent = nullptr);
    SignUpForm *form() const { return m_form; }
    AuthScaffold *scaffold() const { return m_scaffold; }
    vesk::ui::VQField *emailField() const { return m_email; }
    vesk::ui::VQField *passwordField() const { return m_password; }
    vesk::ui::VQField *confirmField() const { return m_confirm; }
    vesk::ui::PrimaryButton *signUpButton() const { return m_submit; }
    ErrorText *errorText() const { return m_error; }

private:
    void refresh();
    SignUpForm *m_form;
    AuthScaffold *m_scaffold;
    vesk::ui::VQField *m_email;
    vesk::ui::VQField *m_password;
    vesk::ui::VQField *m_confirm;
    ErrorText *m_error;
    vesk::ui::PrimaryButton *m_submit;
};

class ForgotPasswordView : public QWidget
{
    Q_OBJECT
public:
    // Starts with the address typed on the sign-in screen.
    ForgotPasswordView(APIClient &client, AuthPath *path, const QString &email, QWidget *parent = nullptr);
    ForgotPasswordForm *form() const { return m_form; }
    AuthScaffold *scaffold() const { return m_scaffold; }
    vesk::ui::VQField *emailField() const { return m_email; }
    vesk::ui::PrimaryButton *sendButton() const { return m_submit; }
    ErrorText *errorText() const { return m_error; }

private:
    void refresh();
    ForgotPasswordForm *m_form;
    AuthScaffold *m_scaffold;
    vesk::ui::VQField *m_email;
    ErrorText *m_error;
    vesk::ui::PrimaryButton *m_submit;
};

class VerifyOTPView : public QWidget
{
    Q_OBJECT
public:
    VerifyOTPView(AuthStore *store, AuthPath *path, QString email, OTPType type, QWidget *parent = nullptr);
    VerifyOTPForm *form() const { return m_form; }
    AuthScaffold *scaffold() const { return m_scaffold; }
    OTPField *codeField() const { return m_code; }
    vesk::ui::PrimaryButton *verifyButton() const { return m_submit; }
    vesk::ui::LinkButton *resendButton() const { return m_resend; }
    ErrorText *errorText() const { return m_error; }

private:
    void refresh();
    VerifyOTPForm *m_form;
    AuthScaffold *m_scaffold;
    OTPField *m_code;
    ErrorText *m_error;
    vesk::ui::PrimaryButton *m_submit;
    vesk::ui::LinkButton *m_resend;
};

class ResetPasswordView : public QWidget
{
    Q_OBJECT
public:
    ResetPasswordView(APIClient &client, AuthPath *path, QString email, QString token, QWidget *parent = nullptr);
    ResetPasswordForm *form() const { return m_form; }
    AuthScaffold *scaffold() const { return m_scaffold; }
    vesk::ui::VQField *passwordField() const { return m_password; }
    vesk::ui::VQField *confirmField() const { return m_confirm; }
    vesk::ui::PrimaryButton *resetButton() const { return m_submit; }
    ErrorText *errorText() const { return m_error; }

private:
    void refresh();
    ResetPasswordForm *m_form;
    AuthScaffold *m_scaffold;
    vesk::ui::VQField *m_password;
    vesk::ui::VQField *m_confirm;
    ErrorText *m_error;
    vesk::ui::PrimaryButton *m_submit;
};

// The sign-in flow: a stack over a path of routes with the sign-in screen at its root. A new
// flow starts on the sign-in screen with an empty path. It ends by itself only in the sense that
// the store gets a user and the shell shows something else.
class AuthFlow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;

    explicit AuthFlow(AuthStore *store, QWidget *parent = nullptr);
    AuthPath *path() const { return m_path; }
    SignInView *signInView() const { return m_root; }
    // The screen on top.
    QWidget *currentView() const;
    // The back control of the screen on top; none on the sign-in screen.
    QAbstractButton *backButton() const;
    vesk::ui::NavStack *stack() const { return m_nav; }

private:
    void sync();
    void followStack(int depth);
    QWidget *makeView(const AuthRoute &route);

    struct Pushed
    {
        AuthRoute route;
        QWidget *view;
    };

    QPointer<AuthStore> m_store;
    AuthPath *m_path;
    vesk::ui::NavStack *m_nav;
    SignInView *m_root;
    QList<Pushed> m_pushed;
    bool m_syncing = false;
};

} // namespace vesk::auth::ui
