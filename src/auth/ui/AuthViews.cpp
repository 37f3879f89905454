/*
 * Builds the screens of the sign-in flow and keeps them stacked. Each view owns a form: text from
 * the fields goes into it through setters, button presses call its actions, and refresh() copies
 * the form's state back to the widgets whenever the form reports a change. The constructors
 * therefore connect the fields first and call refresh() last. Navigation runs over a shared
 * AuthPath: AuthFlow::sync() makes the stack match the path, and followStack() shortens the path
 * when the stack pops a page by itself.
 */
#include "auth/ui/AuthViews.h"

#include "auth/AuthForms.h"
#include "auth/AuthStore.h"
#include "auth/AuthTexts.h"
#include "auth/ui/AuthWidgets.h"
#include "ui/Buttons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Panel.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/VQField.h"

#include <utility>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

namespace vesk::auth::ui {

using vesk::ui::Theme;

namespace {

// Tighter than the 20 pixels the scaffold leaves between the blocks of its column, so the fields
// read as one group.
constexpr int kFieldSpacing = 14;

// Nests a layout of its own in the content column, since a QVBoxLayout has one spacing for all its
// items. The content layout takes ownership of it.
QVBoxLayout *fieldStack(QVBoxLayout *content)
{
    auto *stack = new QVBoxLayout;
    stack->setSpacing(kFieldSpacing);
    content->addLayout(stack);
    return stack;
}

vesk::ui::VQField *makeEmailField(QWidget *parent)
{
    return new vesk::ui::VQField(text(QStringLiteral("auth.email")), text(QStringLiteral("auth.emailPlaceholder")), false,
                           vesk::ui::PlatformKeyboardType::EmailAddress, vesk::ui::TextContentType::EmailAddress, parent);
}

// Takes text keys, not shown strings; they are converted as Latin-1 before text() looks them up.
// newPassword is true on the sign-up and reset screens, where a password is being chosen, and
// false on sign-in, where an existing one is entered.
vesk::ui::VQField *makePasswordField(const char *title, const char *placeholder, bool newPassword, QWidget *parent)
{
    return new vesk::ui::VQField(text(QString::fromLatin1(title)), text(QString::fromLatin1(placeholder)), true,
                           vesk::ui::PlatformKeyboardType::Default,
                           newPassword ? vesk::ui::TextContentType::NewPassword : vesk::ui::TextContentType::Password, parent);
}

// A centred grey line such as "or sign in with".
QLabel *dividerText(const QString &s, QWidget *parent)
{
    auto *label = vesk::ui::label(s, 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Fills the view with a scaffold that the view owns. The view must not have a layout yet, because
// a widget accepts only one.
AuthScaffold *frame(QWidget *view, const QString &title, const QString &subtitle)
{
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new AuthScaffold(title, subtitle, view);
    layout->addWidget(scaffold);
    return scaffold;
}

// Being busy wins over being enabled: with busy and enabled both true the button ends up disabled,
// so a second press cannot start the same request again.
void showBusy(vesk::ui::PrimaryButton *button, bool busy, bool enabled)
{
    button->setBusy(busy);
    button->setEnabled(enabled && !busy);
}

} // namespace

// ---- sign-in ----

SignInView::SignInView(AuthStore *store, AuthPath *path, QWidget *parent)
    : QWidget(parent)
    , m_form(new SignInForm(store, path, this))
{
    m_scaffold = frame(this, text(QStringLiteral("auth.welcomeBack")), text(QStringLiteral("auth.signInSubtitle")));
    QVBoxLayout *content = m_scaffold->content();
    QWidget *column = m_scaffold->widget();

    // After an expired session: why the form shows, above it.
    m_notice = new vesk::ui::Panel(vesk::ui::ColorToken::AccentSoft, 12, column);
    m_notice->setObjectName(QStringLiteral("sessionExpiredNotice"));
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(14, 10, 14, 10);
    m_noticeLabel = vesk::ui::label(text(QStringLiteral("auth.sessionExpired")), 14, QFont::Medium, vesk::ui::ColorToken::TextPrimary, m_notice);
    noticeRow->addWidget(m_noticeLabel);
    content->addWidget(m_notice);
    // Read once and used twice: here for the first state of the notice, and at the end of the
    // constructor to fill in the address. Without a store there is no expired session to tell of.
    const std::optional<QString> expiredEmail = store ? store->expiredSessionEmail() : std::nullopt;
    m_notice->setVisible(expiredEmail.has_value());

    // After a password reset: that the new password is set.
    m_changedNotice = new vesk::ui::Panel(vesk::ui::ColorToken::AccentSoft, 12, column);
    m_changedNotice->setObjectName(QStringLiteral("passwordChangedNotice"));
    auto *changedRow = new QHBoxLayout(m_changedNotice);
    changedRow->setContentsMargins(14, 10, 14, 10);
    m_changedLabel = vesk::ui::label(text(QStringLiteral("resetPassword.passwordChanged")), 14, QFont::Medium,
                                     vesk::ui::ColorToken::TextPrimary, m_changedNotice);
    m_changedLabel->setObjectName(QStringLiteral("passwordChangedLabel"));
    changedRow->addWidget(m_changedLabel);
    content->addWidget(m_changedNotice);
    // Stays hidden until refresh() finds that the form reports a changed password.
    m_changedNotice->hide();

    // After a start whose check of the kept session failed: why the form shows, and a retry.
    m_restoreNotice = new vesk::ui::Panel(vesk::ui::ColorToken::Fill, 12, column);
    m_restoreNotice->setObjectName(QStringLiteral("restoreFailedNotice"));
    auto *restoreRow = new QVBoxLayout(m_restoreNotice);
    restoreRow->setContentsMargins(14, 12, 14, 12);
    m_restoreFailure = new vesk::ui::LoadFailureNotice(QString(), m_restoreNotice);
    m_restoreFailure->setDetail(text(QStringLiteral("auth.sessionKept")));
    restoreRow->addWidget(m_restoreFailure);
    content->addWidget(m_restoreNotice);
    m_restoreNotice->hide();
    // The store may be null; the form then shows without a restore notice or a retry. The
    // connections hold the store through a QPointer, because the view is their context and may
    // live longer than the store.
    if (store) {
        QPointer<AuthStore> guarded(store);
        connect(m_restoreFailure, &vesk::ui::LoadFailureNotice::retryRequested, this, [guarded] {
            if (guarded)
                guarded->retryRestore();
        });
        connect(store, &AuthStore::signInNoticeChanged, this, [this, guarded] {
            if (guarded)
                showNotices(*guarded);
        });
        // The signal tells only of later changes, so the present state is read once by hand. This
        // needs the three notices and m_form, which all exist by now.
        showNotices(*store);
    }

    QVBoxLayout *fields = fieldStack(content);
    m_email = makeEmailField(column);
    m_password = makePasswordField("auth.password", "auth.passwordPlaceholder", false, column);
    m_forgot = new vesk::ui::LinkButton(text(QStringLiteral("auth.forgotPassword")), vesk::ui::systemFont(14, QFont::Medium), column);
    fields->addWidget(m_email);
    fields->addWidget(m_password);
    fields->addWidget(m_forgot, 0, Qt::AlignRight);

    m_error = new ErrorText(column);
    content->addWidget(m_error);
    m_submit = new vesk::ui::PrimaryButton(text(QStringLiteral("auth.signIn")), column);
    content->addWidget(m_submit);
    content->addWidget(dividerText(text(QStringLiteral("auth.otherSignIn")), column));
    m_google = new GoogleButton(store, m_form, column);
    content->addWidget(m_google);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    auto *noAccount = vesk::ui::label(text(QStringLiteral("auth.noAccount")), 15, QFont::Normal, vesk::ui::ColorToken::TextSecondary, column);
    // Kept on one line, so that the question and its link stay side by side, centred by the
    // stretches at both ends.
    noAccount->setWordWrap(false);
    m_signUp = new vesk::ui::LinkButton(text(QStringLiteral("auth.signUp")), vesk::ui::systemFont(15, QFont::DemiBold), column);
    row->addStretch(1);
    row->addWidget(noAccount);
    row->addWidget(m_signUp);
    row->addStretch(1);
    content->addLayout(row);

    // textEdited comes only from the user's own typing, unlike textChanged. Text set by refresh()
    // or by the prefill below therefore does not count as typing and does not hold back the queued
    // focus change in showEvent().
    for (vesk::ui::VQField *field : {m_email, m_password})
        connect(field->lineEdit(), &QLineEdit::textEdited, this, [this] { m_typedSinceShown = true; });
    // Connected before the address is filled in below. Otherwise the field would hold an address
    // the form does not know, and refresh() would overwrite it with the form's own text.
    connect(m_email, &vesk::ui::VQField::textChanged, m_form, &SignInForm::setEmail);
    connect(m_password, &vesk::ui::VQField::textChanged, m_form, &SignInForm::setPassword);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { m_form->signIn(); });
    vesk::ui::submitOnEnter(this, m_submit);
    // The path may be null, in which case the two links do nothing.
    connect(m_forgot, &QAbstractButton::clicked, this, [path] {
        if (path)
            path->append(AuthRoute::forgot());
    });
    connect(m_signUp, &QAbstractButton::clicked, this, [path] {
        if (path)
            path->append(AuthRoute::signUp());
    });
    connect(m_form, &AuthForm::changed, this, &SignInView::refresh);
    if (expiredEmail && !expiredEmail->isEmpty())
        m_email->setText(*expiredEmail);
    // Brings the widgets to the form's starting state; from here on the changed signal does it.
    refresh();
}

void SignInView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window shown again keeps the focus it had
    // Cleared before the queued call is posted, so that when the call runs the flag speaks only of
    // typing since this showing.
    m_typedSinceShown = false;
    focusFirstEmptyField();
    // Again after the flow has put the focus into its first field, unless the learner has begun
    // typing meanwhile: a window that comes up while the program is still busy takes the keys
    // before this runs, and moving the focus then would send the rest of an address into the
    // password field (and the Tab and Return after it to "Forgot password?").
    QMetaObject::invokeMethod(this, [this] {
        if (!m_typedSinceShown)
            focusFirstEmptyField();
    }, Qt::QueuedConnection);
}

void SignInView::focusFirstEmptyField()
{
    // The queued call from showEvent() may run after another screen has taken this one's place; a
    // hidden form must not ask for the focus.
    if (!isVisible())
        return;
    // Only a filled address with an empty password leads to the password field. With both empty,
    // both filled, or only the password filled, the focus goes to the address.
    const bool onPassword = !m_email->text().isEmpty() && m_password->text().isEmpty();
    (onPassword ? m_password : m_email)->setFocus(Qt::OtherFocusReason);
}

// Puts the store's state on the expired-session and restore notices. It runs once from the
// constructor and then on each signInNoticeChanged. The password-changed notice belongs to
// refresh(), since that news comes from the form.
void SignInView::showNotices(const AuthStore &store)
{
    // A password changed since the session expired is the newer news: it alone is said.
    m_notice->setVisible(store.expiredSessionEmail().has_value() && !m_form->passwordChanged());
    const AuthStore::RestoreFailure failure = store.restoreFailure();
    m_restoreNotice->setVisible(failure != AuthStore::RestoreFailure::None);
    // The title for a failure other than the two tested below. It is also set when there is no
    // failure, where it does not matter because the notice is hidden.
    QString title = QStringLiteral("auth.serverAnsweredWrongly");
    if (failure == AuthStore::RestoreFailure::Unreachable)
        title = QStringLiteral("auth.serverUnreachable");
    else if (failure == AuthStore::RestoreFailure::InsecureConnection)
        title = QStringLiteral("network.secureConnectionFailed"); // as a sign-in on the form says it
    m_restoreFailure->titleLabel()->setText(text(title));
    // Disabled while a retry runs, so that a second one is not started from here. The button is
    // enabled again only when the store signals and this method runs once more.
    m_restoreFailure->retryButton()->setEnabled(!store.isRetryingRestore());
}

// Runs on every change the form reports. A field is written only when its text differs from the
// form's, because QLineEdit::setText moves the cursor to the end: someone correcting a letter in
// the middle of an address would lose their place.
void SignInView::refresh()
{
    // The form changes its fields itself only after a reset.
    if (m_email->text() != m_form->email())
        m_email->setText(m_form->email());
    if (m_password->text() != m_form->password())
        m_password->setText(m_form->password());
    m_changedNotice->setVisible(m_form->passwordChanged());
    // This only hides. The expired-session notice may have been shown before the reset, and the
    // store need not signal when the form's state changes; showNotices() applies the same rule
    // when it does.
    if (m_form->passwordChanged())
        m_notice->hide();
    showBusy(m_submit, m_form->busy(), m_form->canSubmit());
    m_error->setMessage(m_form->error());
}

// ---- sign-up ----

SignUpView::SignUpView(AuthStore *store, AuthPath *path, QWidget *parent)
    : QWidget(parent)
    , m_form(new SignUpForm(store->client(), path, this))
{
    // The initialiser list has already called store->client(), so unlike the sign-in screen this
    // one cannot be made without a store.
    m_scaffold = frame(this, text(QStringLiteral("auth.createAccount")), text(QStringLiteral("auth.signUpSubtitle")));
    QVBoxLayout *content = m_scaffold->content();
    QWidget *column = m_scaffold->widget();

    QVBoxLayout *fields = fieldStack(content);
    m_email = makeEmailField(column);
    m_password = makePasswordField("auth.password", "auth.passwordMin", true, column);
    m_confirm = makePasswordField("auth.confirmPassword", "auth.confirmPasswordPlaceholder", true, column);
    fields->addWidget(m_email);
    fields->addWidget(m_password);
    fields->addWidget(m_confirm);

    m_error = new ErrorText(column);
    content->addWidget(m_error);
    m_submit = new vesk::ui::PrimaryButton(text(QStringLiteral("auth.signUp")), column);
    content->addWidget(m_submit);
    content->addWidget(dividerText(text(QStringLiteral("auth.otherSignUp")), column));
    // No pointer is kept, as the column owns the button. The sign-up form is handed over as the
    // host of the Google action.
    content->addWidget(new GoogleButton(store, m_form, column));

    connect(m_email, &vesk::ui::VQField::textChanged, m_form, &SignUpForm::setEmail);
    connect(m_password, &vesk::ui::VQField::textChanged, m_form, &SignUpForm::setPassword);
    connect(m_confirm, &vesk::ui::VQField::textChanged, m_form, &SignUpForm::setConfirm);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { m_form->signUp(); });
    vesk::ui::submitOnEnter(this, m_submit);
    connect(m_form, &AuthForm::changed, this, &SignUpView::refresh);
    refresh();
}

// Text flows one way here, from the fields into the form. If the form ever changes its own fields,
// this method must copy them back as SignInView::refresh() does.
void SignUpView::refresh()
{
    showBusy(m_submit, m_form->busy(), m_form->canSubmit());
    m_error->setMessage(m_form->error());
}

// ---- forgotten password ----

ForgotPasswordView::ForgotPasswordView(APIClient &client, AuthPath *path, const QString &email, QWidget *parent)
    : QWidget(parent)
    , m_form(new ForgotPasswordForm(client, path, this))
{
    m_scaffold = frame(this, text(QStringLiteral("forgotPassword.title")), text(QStringLiteral("forgotPassword.subtitle")));
    QVBoxLayout *content = m_scaffold->content();
    QWidget *column = m_scaffold->widget();
    m_email = makeEmailField(column);
    content->addWidget(m_email);
    m_error = new ErrorText(column);
    content->addWidget(m_error);
    m_submit = new vesk::ui::PrimaryButton(text(QStringLiteral("forgotPassword.sendCode")), column);
    content->addWidget(m_submit);

    connect(m_email, &vesk::ui::VQField::textChanged, m_form, &ForgotPasswordForm::setEmail);
    // Set after the connection above, so that the address carried over from the sign-in screen
    // reaches the form as well as the field. In the other order the field would look filled while
    // the form had no address.
    m_email->setText(email);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { m_form->sendCode(); });
    vesk::ui::submitOnEnter(this, m_submit);
    connect(m_form, &AuthForm::changed, this, &ForgotPasswordView::refresh);
    refresh();
}

void ForgotPasswordView::refresh()
{
    showBusy(m_submit, m_form->busy(), m_form->canSubmit());
    m_error->setMessage(m_form->error());
}

// ---- code ----

VerifyOTPView::VerifyOTPView(AuthStore *store, AuthPath *path, QString email, OTPType type, QWidget *parent)
    : QWidget(parent)
    , m_form(new VerifyOTPForm(store, path, email, type, this))
{
    m_scaffold = frame(this, text(QStringLiteral("otp.checkEmail")),
                       text(QStringLiteral("otp.codeSentTo")) + QLatin1Char(' ') + email);
    QVBoxLayout *content = m_scaffold->content();
    QWidget *column = m_scaffold->widget();
    m_code = new OTPField(kCodeLength, column);
    content->addWidget(m_code);
    m_error = new ErrorText(column);
    content->addWidget(m_error);
    m_submit = new vesk::ui::PrimaryButton(text(QStringLiteral("otp.verify")), column);
    content->addWidget(m_submit);
    m_resend = new vesk::ui::LinkButton(text(QStringLiteral("otp.resendCode")), vesk::ui::systemFont(15, QFont::Medium), column);
    content->addWidget(m_resend, 0, Qt::AlignHCenter);

    // codeEdited comes only from the user's edits, not from setCode(), so refresh() can write the
    // code back without starting a loop.
    connect(m_code, &OTPField::codeEdited, m_form, &VerifyOTPForm::setCode);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { m_form->verify(); });
    vesk::ui::submitOnEnter(this, m_submit);
    connect(m_resend, &QAbstractButton::clicked, this, [this] { m_form->resend(); });
    connect(m_form, &AuthForm::changed, this, &VerifyOTPView::refresh);
    refresh();
}

void VerifyOTPView::refresh()
{
    showBusy(m_submit, m_form->busy(), m_form->canVerify());
    m_error->setMessage(m_form->error());
    // Copies the form's code into the field, so a code the form has cleared or altered also
    // changes on screen.
    m_code->setCode(m_form->code());
    QString title = text(QStringLiteral("otp.resendCode"));
    // With 30 left the title ends in " (30)"; at 0 it is the plain title again. The number moves
    // only when the form reports a change.
    if (m_form->cooldown() >= 1)
        title += QStringLiteral(" (%1)").arg(m_form->cooldown());
    m_resend->setText(title);
    m_resend->setEnabled(m_form->canResend());
    // The title's width changes with the number, for example from "(10)" to "(9)" and then to
    // none, so the layout is told to ask for the link's size again.
    m_resend->updateGeometry();
}

// ---- reset ----

ResetPasswordView::ResetPasswordView(APIClient &client, AuthPath *path, QString email, QString token, QWidget *parent)
    : QWidget(parent)
    , m_form(new ResetPasswordForm(client, path, std::move(email), std::move(token), this))
{
    // The address and the token have been moved into the form by now, so the parameters must not
    // be read in this body.
    m_scaffold = frame(this, text(QStringLiteral("resetPassword.title")), text(QStringLiteral("resetPassword.subtitle")));
    QVBoxLayout *content = m_scaffold->content();
    QWidget *column = m_scaffold->widget();
    QVBoxLayout *fields = fieldStack(content);
    m_password = makePasswordField("resetPassword.newPassword", "auth.passwordMin", true, column);
    m_confirm = makePasswordField("auth.confirmPassword", "auth.confirmPasswordPlaceholder", true, column);
    fields->addWidget(m_password);
    fields->addWidget(m_confirm);
    m_error = new ErrorText(column);
    content->addWidget(m_error);
    m_submit = new vesk::ui::PrimaryButton(text(QStringLiteral("resetPassword.resetPassword")), column);
    content->addWidget(m_submit);

    connect(m_password, &vesk::ui::VQField::textChanged, m_form, &ResetPasswordForm::setPassword);
    connect(m_confirm, &vesk::ui::VQField::textChanged, m_form, &ResetPasswordForm::setConfirm);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { m_form->resetPassword(); });
    vesk::ui::submitOnEnter(this, m_submit);
    connect(m_form, &AuthForm::changed, this, &ResetPasswordView::refresh);
    refresh();
}

void ResetPasswordView::refresh()
{
    showBusy(m_submit, m_form->busy(), m_form->canSubmit());
    m_error->setMessage(m_form->error());
}

// ---- the flow ----

AuthFlow::AuthFlow(AuthStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_path(new AuthPath(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The sign-in screen is made first because the stack is built around it. It is the root page
    // and is never listed in m_pushed.
    m_root = new SignInView(store, m_path);
    m_nav = new vesk::ui::NavStack(m_root);
    // Every screen of the flow is a form: its first field takes the focus when it shows.
    vesk::ui::setFocusesFirstField(m_nav);
    layout->addWidget(new vesk::ui::ScreenFrame(m_nav, kMaxWidth, this));

    // No first call of sync() is needed: a new path is empty, which already matches a stack
    // showing only its root.
    connect(m_path, &AuthPath::changed, this, &AuthFlow::sync);
    // The stack's own back control pops a page: the path follows.
    connect(m_nav, &vesk::ui::NavStack::depthChanged, this, &AuthFlow::followStack);
}

// Returns the form view itself, not the page that withWindowBack() wraps around it for the stack.
QWidget *AuthFlow::currentView() const
{
    return m_pushed.isEmpty() ? static_cast<QWidget *>(m_root) : m_pushed.last().view;
}

QAbstractButton *AuthFlow::backButton() const
{
    if (m_pushed.isEmpty())
        return nullptr;
    // Looked up by object name within the top page, so the name must stay the one withWindowBack()
    // gives its control. The result is null when the page has no such child.
    return m_nav->currentPage()->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
}

// Makes the view for a route without a parent; sync() wraps it and hands it to the stack. The
// forgotten-password screen takes the address as it stands on the sign-in form at this moment, so
// later edits there do not reach it.
QWidget *AuthFlow::makeView(const AuthRoute &route)
{
    switch (route.kind) {
    case AuthRoute::Kind::SignUp: return new SignUpView(m_store, m_path);
    case AuthRoute::Kind::Forgot: return new ForgotPasswordView(m_store->client(), m_path, m_root->form()->email());
    case AuthRoute::Kind::Verify: return new VerifyOTPView(m_store, m_path, route.email, route.type);
    case AuthRoute::Kind::Reset: return new ResetPasswordView(m_store->client(), m_path, route.email, route.token);
    }
    // Reached only by a kind without a case above. A new kind needs its own case, since sync()
    // uses the result without testing it.
    return nullptr;
}

void AuthFlow::sync()
{
    // Keep the screens whose routes still lead the path; drop the rest, then build the new ones.
    // A dropped screen's request goes on without it.
    const QScopedValueRollback guard(m_syncing, true);
    // This is a reference to the path's own list, not a copy, so building or pushing a view must
    // not change the path while the loops below run.
    const QList<AuthRoute> &routes = m_path->routes();
    qsizetype keep = 0;
    // Counts the matching routes from the bottom and stops at the first difference, because a page
    // can only be removed from the top. With Forgot and Verify on the stack and Forgot and Reset
    // in the path, keep is 1: Verify is popped and Reset is pushed.
    while (keep < m_pushed.size() && keep < routes.size() && m_pushed.at(keep).route == routes.at(keep))
        ++keep;
    while (m_pushed.size() > keep) {
        // The entry goes before its page, so m_pushed does not list a view that the stack has
        // already dropped.
        m_pushed.removeLast();
        m_nav->pop();
    }
    for (qsizetype i = keep; i < routes.size(); ++i) {
        QWidget *view = makeView(routes.at(i));
        m_pushed.append({routes.at(i), view});
        // The stack gets the wrapped page, while m_pushed keeps the bare view for currentView().
        m_nav->push(vesk::ui::withWindowBack(view));
    }
}

// Shortens the path after the stack has popped pages by itself. The depth counts the root, so
// m_pushed should hold depth - 1 entries: with three entries and a new depth of 2, two are removed
// and one stays.
void AuthFlow::followStack(int depth)
{
    // While sync() works on the stack, the depth changes are its own doing and the path is already
    // right.
    if (m_syncing)
        return;
    const QScopedValueRollback guard(m_syncing, true);
    while (m_pushed.size() > depth - 1) {
        // Removed here before it is removed from the path. A sync() set off by the shorter path
        // then finds both lists equal and pops nothing more; sync() sets m_syncing but does not
        // test it, so this order matters.
        m_pushed.removeLast();
        m_path->removeLast();
    }
}

} // namespace vesk::auth::ui
