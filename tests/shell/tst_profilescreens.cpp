#include "FakeBackend.h"
#include "TaskRunner.h"
#include "shell/TestParts.h"
#include "support/TestServices.h"

#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "profile/ui/AccountPages.h"
#include "profile/ui/NotesView.h"
#include "ui/Buttons.h"
#include "profile/ui/DemoWebView.h"
#include "profile/ui/ProfileView.h"
#include "profile/ui/TutorialsSheet.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "StandinServices.h"
#include "ui/FocusLayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextEdit>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

// The account sheet in the program as it ships: opened from the home screen, talking to the
// back end through the program's client, and surviving a language switch made on its page.
class TstProfileScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<VESKApp> app;
    QTemporaryDir dir;
    standin::Updater updater;

    MainTabView *tabs() const { return app->windowContent()->rootView()->tabs(); }

    void start()
    {
        VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        options.updater = &updater;
        app = std::make_unique<VESKApp>(std::move(options));
        app->settings().setLang(AppLang::en);
        test::testDefaults().set("VESKStartTab", "home");
        TokenPair pair{"a1", "r1"};
        QVERIFY(run(app->client().vault().save(pair)).ok());
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
        QVERIFY(tabs());
    }

    // Opens the tutorials and the first tutorial with a demonstration.
    void openFirstDemonstration(profile::ui::DemoWebView **web)
    {
        tabs()->showTutorials();
        auto *sheet = qobject_cast<profile::ui::TutorialsSheet *>(tabs()->tutorialsSheet()->content());
        QVERIFY(sheet);
        const auto tutorials = profile::Tutorial::allTutorials();
        const auto withDemo = std::find_if(tutorials.begin(), tutorials.end(), [](const profile::Tutorial &t) { return bool(t.demo); });
        QVERIFY(withDemo != tutorials.end());
        sheet->open(*withDemo);
        *web = sheet->findChild<profile::ui::DemoWebView *>();
    }

    // Opens the profile's notes and a new note's editor, which takes the keyboard.
    void openNewNote(QPointer<profile::ui::UserNoteEditor> *editor)
    {
        QVERIFY(QTest::qWaitForWindowActive(app->window()));
        tabs()->showProfile();
        auto *profile = qobject_cast<profile::ui::ProfileView *>(tabs()->profileSheet()->content());
        profile->push(profile::ProfileRoute::Notes);
        auto *notes = profile->stack()->currentPage()->findChild<profile::ui::NotesView *>();
        QVERIFY(notes);
        QTRY_VERIFY(notes->addButton()->isEnabled());
        QTest::mouseClick(notes->addButton(), Qt::LeftButton);
        *editor = qobject_cast<profile::ui::UserNoteEditor *>(notes->editor());
        QVERIFY(*editor);
        QTRY_COMPARE(QApplication::focusWidget(), (*editor)->field());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(dir.filePath("defaults.json"));
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        fake->on("GET", "/events", Response::events());
        fake->on("GET", "/auth/me", Response::json(QJsonObject{
                                        {"user", QJsonObject{{"id", "u1"}, {"email", "ana@example.com"}, {"name", "Ana"},
                                                             {"onboarding_completed", true}}}}));
        fake->on("GET", "/reviews/stats",
                 Response::data(QJsonObject{{"wordsCount", 12}, {"reviewsCount", 40}, {"streak", 3},
                                            {"weeklyDelta", 2}, {"heatmap", QJsonArray{1, 2}}}));
    }
    void cleanup()
    {
        app.reset();
        fake.reset();
        reinstallTestServices();
    }

    void homeOpensTheProfile()
    {
        start();
        QVERIFY(QTest::qWaitForWindowActive(app->window()));
        auto *button = tabs()->currentScreen()->findChild<QAbstractButton *>("homeProfileButton");
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(tabs()->profileSheet());
        auto *profile = qobject_cast<profile::ui::ProfileView *>(tabs()->profileSheet()->content());
        QVERIFY(profile);
        // The sheet opens with the keyboard on its first control.
        QTRY_VERIFY(profile->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(qobject_cast<QAbstractButton *>(QApplication::focusWidget()));
        QTRY_COMPARE(profile->rootPage()->cardValue(profile::StatKind::Words), "12");
        QCOMPARE(profile->rootPage()->nameText(), "Ana");
        QCOMPARE(fake->requests("GET", "/reviews/stats").first().bearer(), "a1");
        // A second press does not stack a second sheet.
        tabs()->showProfile();
        QCOMPARE(app->window()->findChildren<profile::ui::ProfileView *>().size(), 1);
        profile->rootPage()->foxSoundsSwitch()->click();
        QVERIFY(!app->settings().foxSounds());
    }

    void languageSwitchReopensTheLanguagePage()
    {
        start();
        tabs()->showProfile();
        QPointer<profile::ui::ProfileView> profile = qobject_cast<profile::ui::ProfileView *>(tabs()->profileSheet()->content());
        profile->push(profile::ProfileRoute::Language);
        auto *page = profile->stack()->currentPage()->findChild<profile::ui::LanguageView *>();
        QTest::mouseClick(page->row(1), Qt::LeftButton);
        QTRY_COMPARE(app->settings().lang(), AppLang::ru);
        QTRY_VERIFY(tabs() && tabs()->profileSheet());
        auto *reopened = qobject_cast<profile::ui::ProfileView *>(tabs()->profileSheet()->content());
        QVERIFY(reopened && !profile); // a new sheet (the new one may take the old one's address)
        QCOMPARE(reopened->currentRoute(), "language");
        auto *again = reopened->stack()->currentPage()->findChild<profile::ui::LanguageView *>();
        QVERIFY(again->isChecked(1) && !again->isChecked(0));
        QCOMPARE(reopened->stack()->currentPage()->findChild<QLabel *>("sheetTitle")->text(), "Язык приложения");

        // A switch made elsewhere does not open the profile.
        reopened->stack()->pop();
        app->settings().setLang(AppLang::en);
        QTRY_VERIFY(tabs() && tabs()->profileSheet() == nullptr);
    }

    // Without a tray the learner checks for updates from the help screen, through the same
    // checker as the tray menu.
    void helpChecksForUpdatesLikeTheTray()
    {
        start();
        tabs()->showProfile();
        auto *profile = qobject_cast<profile::ui::ProfileView *>(tabs()->profileSheet()->content());
        profile->push(profile::ProfileRoute::Help);
        auto *help = profile->stack()->currentPage()->findChild<profile::ui::HelpView *>();
        QVERIFY(help && help->updateButton());
        QCOMPARE(help->updateButton()->accessibleName(), "Check for Updates…");
        QTest::mouseClick(help->updateButton(), Qt::LeftButton);
        QCOMPARE(updater.checks(), 1);
        // Greyed out while the checker cannot check.
        updater.setCanCheck(false);
        QVERIFY(!help->updateButton()->isEnabled());
        QTest::mouseClick(help->updateButton(), Qt::LeftButton);
        QCOMPARE(updater.checks(), 1);
        updater.setCanCheck(true);
        QVERIFY(help->updateButton()->isEnabled());
    }

    // A resize, maximise or restore keeps every layer in its order: a sheet opened from the
    // account sheet stays over it with its text and the keyboard (the window's layout raises the
    // sheets it opened itself, and must not bury the ones opened over them), and the note typed
    // there is saved once.
    void aResizeKeepsTheLayersInTheirOrder_data()
    {
        QTest::addColumn<bool>("asking");
        QTest::addColumn<QString>("change");
        for (const char *change : {"larger", "smaller", "maximised and restored"}) {
            QTest::addRow("note editor over the notes, %s", change) << false << QString::fromLatin1(change);
            QTest::addRow("question over the note editor, %s", change) << true << QString::fromLatin1(change);
        }
    }
    void aResizeKeepsTheLayersInTheirOrder()
    {
        QFETCH(bool, asking);
        QFETCH(QString, change);
        const QJsonObject saved{{"id", "n1"}, {"text", "Keep me!"}, {"created_at", "2026-03-01T10:00:00Z"}, {"updated_at", "2026-03-01T10:00:00Z"}};
        fake->enqueue("GET", "/notes", Response::data(QJsonArray{}));
        fake->on("GET", "/notes", Response::data(QJsonArray{saved}));
        fake->on("POST", "/notes", Response::data(saved));
        start();
        QWidget *window = app->window();
        QPointer<profile::ui::UserNoteEditor> editor;
        openNewNote(&editor);
        QVERIFY(editor);
        QTest::keyClicks(editor->field(), "Keep me");
        QWidget *top = editor->parentWidget()->parentWidget(); // the editor's sheet
        if (asking) {
            QTest::keyClick(editor->field(), Qt::Key_Escape);
            top = vesk::ui::topLayer(window);
            QVERIFY(top && top->objectName() == "sheet" && !top->isAncestorOf(editor));
        }
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == top || top->isAncestorOf(focus)));
        QCOMPARE(vesk::ui::topLayer(window), top);

        const QSize before = tabs()->size();
        const auto changed = [&] { return tabs()->size() != before; };
        if (change == "larger") {
            window->resize(window->size() + QSize(200, 120));
            QTRY_VERIFY(changed());
        } else if (change == "smaller") {
            window->resize(window->size() - QSize(120, 80));
            QTRY_VERIFY(changed());
        } else {
            window->showMaximized();
            QTRY_VERIFY(changed());
            window->showNormal();
            QTRY_COMPARE(tabs()->size(), before);
        }
        QCOMPARE(vesk::ui::topLayer(window), top);
        QCOMPARE(QApplication::focusWidget(), focus);
        if (asking) {
            QTest::keyClick(focus, Qt::Key_Escape); // Keep editing
            QTRY_COMPARE(vesk::ui::topLayer(window), editor->parentWidget()->parentWidget());
            QCOMPARE(QApplication::focusWidget(), editor->field());
        }
        // Typing still reaches the note on top, and its save is sent once.
        QTest::keyClicks(QApplication::focusWidget(), "!");
        QCOMPARE(editor->text(), "Keep me!");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!editor);
        QCOMPARE(fake->count("POST", "/notes"), 1);
        QCOMPARE(QJsonDocument::fromJson(fake->requests("POST", "/notes").first().body).object(), (QJsonObject{{"text", "Keep me!"}}));
        QVERIFY(tabs()->profileSheet());
    }

    // A new note the back end refused says it couldn't be saved, and the keyboard stays in the
    // editor with the text: the next keys go on with the note, and Enter asks nothing.
    void aFailedNewNoteKeepsTheKeyboardInItsEditor_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addRow("saved by Ctrl+Enter") << true;
        QTest::addRow("saved by a click") << false;
    }
    void aFailedNewNoteKeepsTheKeyboardInItsEditor()
    {
        QFETCH(bool, byKeyboard);
        fake->on("GET", "/notes", Response::data(QJsonArray{}));
        fake->on("POST", "/notes", Response::error(500, "down"));
        start();
        QWidget *window = app->window();
        QPointer<profile::ui::UserNoteEditor> editor;
        openNewNote(&editor);
        QVERIFY(editor);
        QWidget *sheet = editor->parentWidget()->parentWidget();
        QTest::keyClicks(editor->field(), "Keep me");
        if (byKeyboard)
            QTest::keyClick(editor->field(), Qt::Key_Return, Qt::ControlModifier);
        else
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(app->toast().current().has_value());
        QCOMPARE(app->toast().current()->text, "The note couldn’t be saved. Please try again.");
        QVERIFY(app->toast().current()->isError);
        QTRY_VERIFY(!editor->isSaving());
        QCOMPARE(fake->count("POST", "/notes"), 1);
        QCOMPARE(vesk::ui::topLayer(window), sheet);
        QTRY_COMPARE(QApplication::focusWidget(), editor->field());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "!");
        QCOMPARE(vesk::ui::topLayer(window), sheet); // no question asked
        QCOMPARE(editor->text(), "Keep me\n!");
    }

    void tutorialsButtonOpensItsSheet()
    {
        start();
        auto *button = tabs()->currentScreen()->findChild<QAbstractButton *>("homeTutorialsButton");
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(tabs()->tutorialsSheet());
        auto *sheet = qobject_cast<profile::ui::TutorialsSheet *>(tabs()->tutorialsSheet()->content());
        QVERIFY(sheet);
        QCOMPARE(sheet->rows().size(), 4);
        // Presented again, it starts on its list.
        sheet->open(profile::Tutorial::allTutorials().at(1));
        tabs()->tutorialsSheet()->close();
        QTRY_VERIFY(!tabs()->tutorialsSheet());
        tabs()->showTutorials();
        auto *again = qobject_cast<profile::ui::TutorialsSheet *>(tabs()->tutorialsSheet()->content());
        QCOMPARE(again->stack()->depth(), 1);
    }

    // Opening the first demonstration leaves the window as it is, on a display with a window
    // system (the offscreen one never makes a window anew): the same window, still maximised.
    // The engine starts without the system's OpenGL driver (the page is drawn in software: the
    // driver would cost tens of milliseconds and megabytes), and leaves no setting behind for
    // the programs started from here. CTest runs it on an X display of its own
    // (tst_profilescreens_x11).
    void windowStaysThroughTheFirstDemonstration()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        start();
        QWidget *window = app->window();
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        const WId before = window->winId();
        profile::ui::DemoWebView *web = nullptr;
        openFirstDemonstration(&web);
        QVERIFY(web);
        QTRY_VERIFY_WITH_TIMEOUT(web->view(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(web->hasLoaded(), 60000);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("_dri.so") && !mapped.contains("libGLX_mesa"), "the OpenGL driver was loaded");
        QVERIFY(!qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"));
        QCOMPARE(window->winId(), before);
        QVERIFY(window->isMaximized());
        QVERIFY(window->isVisible());
    }

    // The web engine does not load with the program: it comes with the web view module the first time
    // a demonstration shows, and the page loads.
    void tutorialLoadsItsDemonstration()
    {
        start();
        profile::ui::DemoWebView *web = nullptr;
        openFirstDemonstration(&web);
        QVERIFY(web);
        QTRY_VERIFY(web->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(web->view(), 30000);
        QVERIFY(!web->unavailableNotice());
        QTRY_VERIFY_WITH_TIMEOUT(web->hasLoaded(), 60000);
    }
};

QTEST_MAIN(TstProfileScreens)
#include "tst_profilescreens.moc"
