#include "FakeBackend.h"
#include "TaskRunner.h"

#include "auth/AuthForms.h"
#include "auth/AuthKit.h"
#include "auth/AuthStore.h"
#include "auth/AuthTexts.h"
#include "auth/AuthViews.h"
#include "auth/AuthWidgets.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCoroSignal>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::test;

namespace {

const QJsonObject kUser{{"id", "u1"}, {"email", "ana@x.com"}};
const QJsonObject kSession{{"user", kUser}, {"token", "a1"}, {"refresh_token", "r1"}};

// Types into a line edit as the learner would; a text with tabs or separators is pasted.
void paste(QLineEdit *edit, const QString &s)
{
    edit->setFocus();
    QApplication::clipboard()->setText(s);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Lets pending layout settle, then renders the widget.
QPixmap shot(QWidget *w)
{
    QTest::qWait(30);
    return w->grab();
}

struct ScriptedGoogle : GoogleSignIn
{
    std::optional<GoogleSignInError> error;
    bool wait = false;
    ScriptedGoogle() : GoogleSignIn(GoogleSignInConfig{}, {}) {}
    QCoro::Task<QString> signIn() override
    {
        QPointer<ScriptedGoogle> self(this);
        while (self && self->wait) {
            auto finished = qCoro(this, &GoogleSignIn::attemptFinished);
            co_await std::move(finished);
        }
        if (self && self->error)
            throw *self->error;
        co_return QStringLiteral("gid");
    }
    void release(std::optional<GoogleSignInError> e)
    {
        error = e;
        wait = false;
        Q_EMIT attemptFinished();
    }
};

} // namespace

class TstAuthViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<AuthStore> store;
    std::unique_ptr<ScriptedGoogle> google;
    std::unique_ptr<AuthFlow> flow;

    template<typename V>
    V *top()
    {
        return qobject_cast<V *>(flow->currentView());
    }

private Q_SLOTS:
    void init()
    {
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        client = std::make_unique<APIClient>(fake->baseUrl());
        APIClient::setShared(client.get());
        store = std::make_unique<AuthStore>();
        google = std::make_unique<ScriptedGoogle>();
        store->setGoogleSignIn(google.get());
        flow = std::make_unique<AuthFlow>(store.get());
        flow->resize(AuthFlow::kMaxWidth, 760);
        flow->show();
        QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
    }
    void cleanup()
    {
        flow.reset();
        store.reset();
        google.reset();
        APIClient::setShared(nullptr);
        client.reset();
        fake.reset();
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("VESK_SCREENSHOT_DIR is not set");
        QDir().mkpath(dir);
        fake->on("POST", "/auth/signin", Response::error(401, "Invalid email or password"));
        for (const auto appearance : {ui::Appearance::Light, ui::Appearance::Dark}) {
            ui::Theme::instance().setAppearance(appearance);
            const QString suffix = appearance == ui::Appearance::Light ? "light" : "dark";
            flow = std::make_unique<AuthFlow>(store.get());
            flow->resize(AuthFlow::kMaxWidth, 860);
            flow->show();
            QVERIFY(QTest::qWaitForWindowExposed(flow.get()));
            SignInView *signIn = flow->signInView();
            QVERIFY(shot(flow.get()).save(dir + "/signin-empty-" + suffix + ".png"));
            QTest::keyClicks(signIn->emailField()->edit(), "demo@vesk.app");
            QTest::keyClicks(signIn->passwordField()->edit(), "wrong");
            QTest::mouseClick(signIn->signInButton(), Qt::LeftButton);
            QTRY_VERIFY(signIn->errorText()->isVisible());
            QVERIFY(shot(flow.get()).save(dir + "/signin-error-" + suffix + ".png"));

            flow->path()->append(AuthRoute::signUp());
            auto *signUp = top<SignUpView>();
            QTest::keyClicks(signUp->emailField()->edit(), "new@vesk.app");
            QTest::keyClicks(signUp->passwordField()->edit(), "secret123");
            QTest::keyClicks(signUp->confirmField()->edit(), "secret123");
            QVERIFY(shot(flow.get()).save(dir + "/signup-" + suffix + ".png"));
            flow->path()->clear();
            flow->path()->append(AuthRoute::forgot());
            QVERIFY(shot(flow.get()).save(dir + "/forgot-" + suffix + ".png"));
            flow->path()->append(AuthRoute::verify("new@vesk.app", OTPType::signup));
            top<VerifyOTPView>()->codeField()->input()->setFocus();
            QTest::keyClicks(top<VerifyOTPView>()->codeField()->input(), "123");
            QVERIFY(shot(flow.get()).save(dir + "/verify-" + suffix + ".png"));
            flow->path()->append(AuthRoute::reset("new@vesk.app", "t"));
            QVERIFY(shot(flow.get()).save(dir + "/reset-" + suffix + ".png"));
        }
    }
};

QTEST_MAIN(TstAuthViews)
#include "tst_authviews.moc"
