#include "FakeBackend.h"
#include "TaskRunner.h"
#include "shell/TestParts.h"
#include "support/TestServices.h"
#include "words/WordFixture.h"

#include "auth/AuthStore.h"
#include "auth/ui/AuthViews.h"
#include "core/net/APIClient.h"
#include "core/settings/Drafts.h"
#include "profile/ui/ProfileView.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "StandinServices.h"
#include "ui/ConfirmationSheet.h"
#include "ui/FocusLayer.h"
#include "ui/Sheets.h"
#include "ui/VQField.h"
#include "wordcard/ui/LimitedEditorSheet.h"
#include "wordcard/ui/WordLabView.h"
#include "wordcard/ui/WordNotesView.h"
#include "wordcard/ui/WordOriginView.h"
#include "words/WordsStore.h"
#include "words/ui/WordsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

namespace {

const QJsonObject kUser{{"id", "u1"}, {"email", "ana@example.com"}, {"name", "Ana"}, {"onboarding_completed", true}};

} // namespace

// The sign-in form that takes the place of the signed-in screens, in the program as it ships:
// whatever lay over those screens (an editor's sheet, the question over it, the account sheet)
// goes with them, the keyboard is the form's from its first empty field, and the text a save
// kept when the session ended comes back after the sign-in.
class TstSessionEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<VESKApp> app;
    QTemporaryDir dir;
    standin::Updater updater;

    RootView *root() const { return app->windowContent()->rootView(); }
    MainTabView *tabs() const { return root()->tabs(); }
    auth::ui::SignInView *signInView() const
    {
        auto *flow = root()->pageWidget() ? root()->pageWidget()->findChild<auth::ui::AuthFlow *>() : nullptr;
        return flow ? flow->signInView() : nullptr;
    }

    // Signed in, the window open and active.
    void start()
    {
        VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        options.updater = &updater;
        app = std::make_unique<VESKApp>(std::move(options));
        app->settings().setLang(AppLang::en);
        TokenPair pair{"a1", "r1"};
        QVERIFY(run(app->client().vault().save(pair)).ok());
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
        QVERIFY(tabs());
        app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->window()));
    }

    // The word screen of the saved word on the Words tab.
    wordcard::ui::WordLabView *openWord()
    {
        if (!tabs())
            return nullptr;
        tabs()->setTab(MainTab::Words);
        auto *stack = qobject_cast<vesk::ui::NavStack *>(tabs()->currentScreen());
        auto *list = stack ? stack->page(0)->findChild<words::ui::WordsView *>() : nullptr;
        if (!list)
            list = stack ? qobject_cast<words::ui::WordsView *>(stack->page(0)) : nullptr;
        if (!list || !QTest::qWaitFor([this] { return app->words().loaded(); }, 5000))
            return nullptr;
        Q_EMIT list->openTerm(QStringLiteral("apple"));
        return stack->depth() == 2 ? stack->currentPage()->findChild<wordcard::ui::WordLabView *>() : nullptr;
    }

    // Opens the note or origin editor of the word screen.
    wordcard::ui::LimitedEditorSheet *openEditor(const QString &editor)
    {
        wordcard::ui::WordLabView *lab = openWord();
        if (!lab)
            return nullptr;
        if (editor == "origin") {
            if (!QTest::qWaitFor([lab] { return lab->findChild<wordcard::ui::WordOriginView *>() != nullptr; }, 5000))
                return nullptr;
            auto *origin = lab->findChild<wordcard::ui::WordOriginView *>();
            origin->openEditor();
            return qobject_cast<wordcard::ui::LimitedEditorSheet *>(origin->editor());
        }
        if (!QTest::qWaitFor([lab] { return lab->findChild<wordcard::ui::WordNotesView *>() != nullptr; }, 5000))
            return nullptr;
        auto *notes = lab->findChild<wordcard::ui::WordNotesView *>();
        if (!QTest::qWaitFor([notes] { return notes->addButton() && notes->addButton()->isVisible(); }, 5000))
            return nullptr;
        QTest::mouseClick(notes->addButton(), Qt::LeftButton);
        return qobject_cast<wordcard::ui::LimitedEditorSheet *>(notes->editor());
    }

    // Whether a "Discard changes?" question is up anywhere in the window.
    bool asks() const
    {
        const auto questions = app->window()->findChildren<vesk::ui::ConfirmationSheet *>(QStringLiteral("discardChanges"));
        return std::any_of(questions.begin(), questions.end(), [](QWidget *q) { return q->isVisible(); });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(dir.filePath("defaults.json"));
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        fake->on("GET", "/events", Response::events());
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", kUser}}));
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "apple"}, {"translation", "яблоко"}})}));
        fake->on("GET", "/words/w1/notes", Response::data(QJsonArray{}));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "gone"));
        fake->on("POST", "/auth/logout", Response::json(QJsonObject{{"success", true}}));
        fake->on("POST", "/auth/signin", Response::json(QJsonObject{{"user", kUser}, {"token", "a2"}, {"refresh_token", "r2"}}));
    }
    void cleanup()
    {
        app.reset();
        fake.reset();
        reinstallTestServices();
    }

    // The session ends with an editor open (its save refused with the refresh, or while the
    // question over it is up), or the learner is signed out: the sign-in form has the keyboard,
    // Escape and Enter ask nothing, and after the sign-in by keys the text a refused save kept
    // is back in the editor.
    void theSignInFormHasTheKeyboard_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("asking");
        QTest::addColumn<bool>("signOut");
        for (const char *editor : {"note", "origin"}) {
            QTest::addRow("%s editor, its save refused", editor) << QString::fromLatin1(editor) << false << false;
            QTest::addRow("question over the %s editor, refused", editor) << QString::fromLatin1(editor) << true << false;
            QTest::addRow("%s editor, signed out", editor) << QString::fromLatin1(editor) << false << true;
            QTest::addRow("question over the %s editor, signed out", editor) << QString::fromLatin1(editor) << true << true;
        }
    }
    void theSignInFormHasTheKeyboard()
    {
        QFETCH(QString, editor);
        QFETCH(bool, asking);
        QFETCH(bool, signOut);
        start();
        QWidget *window = app->window();
        QPointer<wordcard::ui::LimitedEditorSheet> sheet = openEditor(editor);
        QVERIFY(sheet);
        QTRY_COMPARE(QApplication::focusWidget(), sheet->field());
        QTest::keyClicks(sheet->field(), "Typed before the end");
        QPointer<QWidget> question;
        if (asking) {
            QTest::keyClick(sheet->field(), Qt::Key_Escape);
            QVERIFY(asks());
            question = vesk::ui::topLayer(window);
            QVERIFY(question && !question->isAncestorOf(sheet));
        }

        // The session ends.
        const bool saving = !asking && !signOut; // the save meets the refused refresh
        if (signOut) {
            app->auth().signOut();
        } else if (saving) {
            fake->enqueue("POST", "/words/w1/notes", Response::error(401, "expired"));
            fake->enqueue("PUT", "/words/w1", Response::error(401, "expired"));
            QTest::keyClick(sheet->field(), Qt::Key_Return, Qt::ControlModifier);
        } else {
            fake->enqueue("GET", "/words", Response::error(401, "expired"));
            app->words().load(true);
        }
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::AuthFlow, 5000);
        auth::ui::SignInView *form = signInView();
        QVERIFY(form);
        QLineEdit *email = form->emailField()->lineEdit();
        QLineEdit *password = form->passwordField()->lineEdit();
        // Its first empty field: the password, after an ended session kept the address.
        QCOMPARE(email->text(), signOut ? QString() : QString("ana@example.com"));
        QTRY_COMPARE(QApplication::focusWidget(), signOut ? email : password);
        QTRY_VERIFY(!sheet);
        QVERIFY(!question);
        QVERIFY(!vesk::ui::topLayer(window));

        // Typed by keys alone, nothing asks.
        if (signOut) {
            QTest::keyClicks(QApplication::focusWidget(), "ana@example.com");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), password);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClicks(QApplication::focusWidget(), "demo1234");
        QCOMPARE(password->text(), "demo1234");
        QCOMPARE(email->text(), "ana@example.com");
        QVERIFY(!asks());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!asks());
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::Tabs, 5000);
        QCOMPARE(fake->requests("POST", "/auth/signin").last().json(),
                 (QJsonObject{{"email", "ana@example.com"}, {"password", "demo1234"}}));

        // An ended session kept the text for the same learner (the editor's refused save, or its
        // sheet going with the screens); a chosen sign-out keeps nothing.
        QTRY_VERIFY_WITH_TIMEOUT(tabs(), 5000);
        wordcard::ui::LimitedEditorSheet *again = openEditor(editor);
        QVERIFY(again);
        QCOMPARE(again->text(), signOut ? QString() : QString("Typed before the end"));
        // Typing goes on after the kept text.
        QTRY_COMPARE(QApplication::focusWidget(), again->field());
        QTest::keyClicks(again->field(), "!");
        QCOMPARE(again->text(), signOut ? QString("!") : QString("Typed before the end!"));
    }

    // Sign Out from the account sheet: the form that follows has the keyboard in its e-mail field.
    void signOutLeavesTheKeyboardInTheEmptyAddress()
    {
        start();
        QWidget *window = app->window();
        tabs()->showProfile();
        QPointer<vesk::ui::Sheet> sheet = tabs()->profileSheet();
        auto *profile = qobject_cast<profile::ui::ProfileView *>(sheet->content());
        QVERIFY(profile);
        QTRY_VERIFY(profile->isAncestorOf(QApplication::focusWidget()));
        QAbstractButton *signOut = profile->rootPage()->signOutButton();
        signOut->setFocus(Qt::TabFocusReason);
        QTest::keyClick(signOut, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::AuthFlow, 5000);
        auth::ui::SignInView *form = signInView();
        QVERIFY(form);
        QTRY_COMPARE(QApplication::focusWidget(), form->emailField()->lineEdit());
        QVERIFY(!vesk::ui::topLayer(window));
        QTRY_VERIFY(!sheet);
        QTest::keyClicks(QApplication::focusWidget(), "ana@example.com");
        QCOMPARE(form->emailField()->text(), "ana@example.com");
    }
};

QTEST_MAIN(TstSessionEnd)
#include "tst_sessionend.moc"
