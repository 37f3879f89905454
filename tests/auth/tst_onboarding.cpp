/*
 * Drives the onboarding screen with clicks and keys through its four steps: 0 name, 1 native
 * language, 2 level, 3 interests. The fake backend serves the two lists and takes the submission,
 * and the store decides whether onboarding is still needed. Tests register their answers first,
 * then call open(), and walkToInterests() takes the common way to the last step. Checks read both
 * the widgets and the form behind them, since the form holds the answers while the view shows
 * them. Lists arrive through the event loop, so steps that depend on them wait with the QTRY
 * macros.
 */
#include "support/TestServices.h"
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "StandinServices.h"
#include "auth/AuthStore.h"
#include "auth/AuthTexts.h"
#include "auth/OnboardingForm.h"
#include "auth/ui/OnboardingView.h"
#include "core/net/APIClient.h"
#include "core/settings/Drafts.h"
#include "shell/ui/Adapters.h"
#include "shell/ui/RootView.h"
#include "ui/AnimationClock.h"
#include "ui/Buttons.h"
#include "ui/ScrollEdgeFade.h"
#include "ui/Theme.h"
#include "ui/VQField.h"
#include "ui/fox/FoxMascot.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::auth;
using namespace vesk::auth::ui;
using namespace vesk::test;
using namespace std::chrono_literals;

namespace {

// The false flag is what makes the store ask for onboarding.
const QJsonObject kNewUser{{"id", "u1"}, {"email", "ana@x.com"}, {"onboarding_completed", false}};

// The native name is decoded as UTF-8, since it may hold Cyrillic letters.
QJsonObject language(int id, const char *code, const char *name, const char *native)
{
    return {{"id", id}, {"code", code}, {"name", name}, {"native_name", QString::fromUtf8(native)}};
}

// German stands between the two languages the screen offers, so the tests see both the filtering
// and the order: three entries served, then "en" at row 0 and "ru" at row 1.
const QJsonArray kLanguages{language(1, "en", "English", "English"), language(2, "de", "German", "Deutsch"),
                            language(3, "ru", "Russian", "Русский")};

// Labels and emoji repeat after twelve entries but the slugs do not: entry 12 would be "t12" with
// the label "Travel" again.
QJsonArray topics(int count)
{
    static const char *const emoji[] = {"✈️", "🔬", "💻", "📚", "🎬", "🎵", "⚽", "🍳", "💼", "🩺", "🏛️", "🎨"};
    static const char *const labels[] = {"Travel", "Science", "Technology", "Books", "Movies", "Music",
                                         "Sports", "Food & Cooking", "Business", "Health", "History", "Art & Design"};
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"slug", QStringLiteral("t%1").arg(i)}, {"label", labels[i % 12]}, {"emoji", QString::fromUtf8(emoji[i % 12])}});
    return out;
}

// The backend's answer to an accepted submission: the new user with the flag turned to true and a
// name filled in.
QJsonObject doneUser()
{
    // A copy, so kNewUser stays the same for the other tests.
    QJsonObject user = kNewUser;
    user.insert("onboarding_completed", true);
    user.insert("name", "ab");
    return QJsonObject{{"user", user}};
}

} // namespace

class TstOnboarding : public QObject, protected BackendFixture
{
    Q_OBJECT

    Drafts drafts; // outlives the store
    std::unique_ptr<AuthStore> store;
    // Built on the store, so it is destroyed before it. It stays empty in tests that don't call
    // open().
    std::unique_ptr<OnboardingView> view;

    // Called before open(), so that both answers are ready when the screen asks for its lists.
    void serveLists(int topicCount = 12)
    {
        fake->on("GET", "/languages", Response::data(kLanguages));
        fake->on("GET", "/feed/topics", Response::data(topics(topicCount)));
    }

    // Shows a new screen at a height that suits the ordinary tests. Calling it again, as
    // screenshots() does, builds the new screen first and then destroys the old one.
    void open()
    {
        view = std::make_unique<OnboardingView>(store.get());
        view->resize(600, 860);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    OnboardingForm *form() { return view->form(); }

    // Waits before pressing, because a button can be created some turns of the event loop before
    // it is shown, and a disabled one ignores the mouse.
    void click(QAbstractButton *button)
    {
        QTRY_VERIFY(button->isVisible());
        QTRY_VERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Name "ab", Russian, B1: lands on the interests step once the lists are in.
    void walkToInterests()
    {
        // Needs the lists from serveLists() with its default of twelve topics, as the last line
        // waits for exactly that many chips.
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_COMPARE(view->languageRows().size(), 2);
        click(view->languageRows().at(1));
        click(view->primaryButton());
        // The levels go up from row 0, which makes row 2 B1 and row 5 C2.
        click(view->levelRows().at(2));
        click(view->primaryButton());
        QCOMPARE(form()->step(), 3);
        QTRY_COMPARE(view->topicChips().size(), 12);
    }

    // The body of the latest submission, found by searching the requests from the end, so a retry
    // hides the attempt before it. It is an empty object when nothing has been submitted, which a
    // caller can use to wait for the first one.
    QJsonObject lastBody()
    {
        // The index is signed: with no requests it starts at -1 and the loop is skipped.
        for (qsizetype i = fake->requests().size() - 1; i >= 0; --i) {
            if (fake->requests().at(i).path == "/auth/onboarding")
                return fake->requests().at(i).json();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        store = std::make_unique<AuthStore>(*client, drafts);
        // The user is put into the store directly, with no sign-in call and no session applied.
        store->setUser(APIClient::decodeBare<AuthUser>(QJsonDocument(kNewUser).toJson()));
        QVERIFY(store->needsOnboarding());
    }
    void cleanup()
    {
        // The view goes before the store it shows, and the store before the backend its client
        // talks to.
        view.reset();
        store.reset();
        stopBackend();
        // The theme is shared by the whole process, so a test that stopped in the dark appearance
        // must not pass it on.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }

    void nameNeedsTwoCharacters_data()
    {
        // The name counts as the reader sees it, after trimming. "👍🏽" is two code points and four
        // UTF-16 units but one character, so it is too short. "😀🎉" also has four units, yet it is
        // two characters and is enough.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one letter between spaces") << " a " << false;
        QTest::newRow("two letters between spaces") << " ab " << true;
        QTest::newRow("two emoji") << "😀🎉" << true;
        QTest::newRow("one emoji with a skin tone") << "👍🏽" << false;
        QTest::newRow("tabs only around one letter") << "\ta\t" << false;
        QTest::newRow("empty") << "" << false;
    }
    void nameNeedsTwoCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        serveLists();
        open();
        QVERIFY(!view->backButton()->isVisible());
        QCOMPARE(view->primaryButton()->text(), text("onboarding.continue"));
        // Checked before anything is typed, so the button is known to start disabled and not just
        // to become so.
        QVERIFY(!view->primaryButton()->isEnabled());
        // Set in one go, because simulated key presses are not suited to emoji and tabs.
        view->nameField()->lineEdit()->setText(typed);
        QCOMPARE(view->primaryButton()->isEnabled(), enabled);
        // The form hands over the trimmed name even when it is too short to go on.
        QCOMPARE(form()->body().name, typed.trimmed());
    }

    void languagesKeepRussianAndEnglishInServerOrder()
    {
        serveLists();
        open();
        QTest::keyClicks(view->nameField()->lineEdit(), " ab ");
        // Return in the name field works like the button and goes on to the next step.
        QTest::keyClick(view->nameField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(form()->step(), 1);
        QVERIFY(view->backButton()->isVisible());
        // No language is chosen beforehand, so the learner cannot go on without picking one.
        QVERIFY(!view->primaryButton()->isEnabled());
        QTRY_COMPARE(view->languageRows().size(), 2);
        QCOMPARE(view->languageRows().at(0)->value(), "en");
        QCOMPARE(view->languageRows().at(1)->value(), "ru");
        // The row's title is the language's own name and the English name goes below it.
        QCOMPARE(view->languageRows().at(1)->title(), QString::fromUtf8("Русский"));
        QCOMPARE(view->languageRows().at(1)->subtitle(), "Russian");
        QVERIFY(!view->loadFailureLabel()->isVisible());
        click(view->languageRows().at(1));
        QVERIFY(view->languageRows().at(1)->isSelected());
        QVERIFY(!view->languageRows().at(0)->isSelected());
        QVERIFY(view->primaryButton()->isEnabled());
    }

    // The topics come after the languages: a language row the learner already holds (pressed,
    // chosen) is the same row once they are in.
    void aLanguageRowOutlivesTheTopicsAnswer()
    {
        VirtualClock answers;
        // Ties the backend's delays to the virtual clock, so the topics stay out until the test
        // moves the time on.
        BackendClock delays(*fake, answers);
        fake->on("GET", "/languages", Response::data(kLanguages));
        fake->on("GET", "/feed/topics", Response::data(topics(12)).withDelay(Millis(500)));
        open();
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_COMPARE(view->languageRows().size(), 2);
        // A QPointer turns null when its object is deleted, so it tells a kept row from a new one
        // in the same place.
        const QPointer<ChoiceRow> held = view->languageRows().at(1);
        // The press comes before the topics and the release after them. A button counts a click
        // only when it has seen both, so a row built anew in between would lose it.
        QTest::mousePress(held, Qt::LeftButton);
        answers.advance(Millis(500));
        QTRY_COMPARE(view->topicChips().size(), 12);
        QVERIFY(held);
        QCOMPARE(view->languageRows().at(1), held.data());
        QTest::mouseRelease(held, Qt::LeftButton);
        QVERIFY(held->isSelected());
        QCOMPARE(form()->nativeCode(), "ru");
    }

    // A failed or useless language list says so and offers a retry and the sign-out, instead
    // of a spinner that never ends.
    void languageFailureOffersRetry_data()
    {
        // Three ways to end up with no usable language: an error status, a good answer without
        // "ru" or "en", and an empty list. The screen must treat them alike.
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonArray>("answer");
        QTest::newRow("server error") << 500 << QJsonArray{};
        QTest::newRow("neither ru nor en") << 200 << QJsonArray{language(2, "de", "German", "Deutsch")};
        QTest::newRow("empty list") << 200 << QJsonArray{};
    }
    void languageFailureOffersRetry()
    {
        QFETCH(int, status);
        QFETCH(QJsonArray, answer);
        // Enqueued for the first request alone; the standing answer for the retry is registered
        // further down.
        fake->enqueue("GET", "/languages", status == 200 ? Response::data(answer) : Response::error(status, "down"));
        fake->on("GET", "/feed/topics", Response::data(topics(3)));
        open();
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_VERIFY(view->loadFailureLabel()->isVisible());
        QCOMPARE(view->loadFailureLabel()->text(), text("onboarding.languagesFailed"));
        // The German row of the second case must not show up either.
        QVERIFY(view->languageRows().isEmpty());
        QVERIFY(!view->primaryButton()->isEnabled());
        QVERIFY(view->retryButton()->isVisible());

        fake->on("GET", "/languages", Response::data(kLanguages));
        click(view->retryButton());
        QTRY_COMPARE(view->languageRows().size(), 2);
        QVERIFY(!view->loadFailureLabel()->isVisible());
        // Only the failed list was asked for again.
        int topicCalls = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto &r : fake->requests())
            topicCalls += r.path == "/feed/topics";
        QCOMPARE(topicCalls, 1);
    }

    void failedTopicsStayPassableAndRetry()
    {
        fake->on("GET", "/languages", Response::data(kLanguages));
        // The enqueued error answers the first request and the standing answer registered next
        // serves the retry.
        fake->enqueue("GET", "/feed/topics", Response::error(503, "busy"));
        fake->on("GET", "/feed/topics", Response::data(topics(12)));
        open();
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_COMPARE(view->languageRows().size(), 2);
        click(view->languageRows().at(0));
        click(view->primaryButton());
        click(view->levelRows().at(0));
        click(view->primaryButton());
        QTRY_VERIFY(view->loadFailureLabel()->isVisible());
        QCOMPARE(view->loadFailureLabel()->text(), text("onboarding.topicsFailed"));
        QVERIFY(view->topicChips().isEmpty());
        // Unlike the language, the interests are optional, so a failed list must not hold the
        // learner here. With no chip to choose, the button offers to skip.
        QVERIFY(view->primaryButton()->isEnabled());
        QCOMPARE(view->primaryButton()->text(), text("onboarding.skipForNow"));
        click(view->retryButton());
        QTRY_COMPARE(view->topicChips().size(), 12);
        QVERIFY(!view->loadFailureLabel()->isVisible());
    }

    void interestsDecideLabelAndBody_data()
    {
        // Fewer than three interests count as none: chips 0 and 5 alone give the skip label and an
        // empty list in the body, and adding chip 11 sends all three. The expected slugs are in
        // text order, so "t11" comes before "t5".
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("interests");
        QTest::newRow("none") << QList<int>{} << "onboarding.skipForNow" << QStringList{};
        QTest::newRow("two") << QList<int>{0, 5} << "onboarding.skipForNow" << QStringList{};
        QTest::newRow("three") << QList<int>{0, 5, 11} << "onboarding.getStarted" << QStringList{"t0", "t11", "t5"};
        // The second click on chip 11 takes it back, leaving two, which is again too few.
        QTest::newRow("third taken back") << QList<int>{0, 5, 11, 11} << "onboarding.skipForNow" << QStringList{};
        QTest::newRow("four") << QList<int>{3, 2, 1, 0} << "onboarding.getStarted" << QStringList{"t0", "t1", "t2", "t3"};
    }
    void interestsDecideLabelAndBody()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, label);
        QFETCH(QStringList, interests);
        serveLists();
        fake->on("POST", "/auth/onboarding", Response::json(doneUser()));
        open();
        walkToInterests();
        for (int i : clicks)
            click(view->topicChips().at(i));
        QCOMPARE(view->primaryButton()->text(), text(label));
        QVERIFY(view->primaryButton()->isEnabled());
        click(view->primaryButton());
        // The wait ends when the completed user from the answer has reached the store.
        QTRY_VERIFY(!store->needsOnboarding());

        const QJsonObject body = lastBody();
        QStringList keys = body.keys();
        keys.sort();
        // Exactly these four keys; a further key in the body fails here.
        QCOMPARE(keys, (QStringList{"interests", "name", "native_lang_code", "target_lang_level"}));
        QCOMPARE(body.value("name").toString(), "ab");
        QCOMPARE(body.value("native_lang_code").toString(), "ru");
        QCOMPARE(body.value("target_lang_level").toString(), "B1");
        // Checked apart from the contents, because a missing key would also read as an empty array
        // below.
        QVERIFY(body.value("interests").isArray());
        QStringList sent;
        for (const QJsonValue &v : body.value("interests").toArray())
            sent.append(v.toString());
        // Both sides are in text order, so the order in which the slugs are sent is left open.
        sent.sort();
        QCOMPARE(sent, interests);
        QCOMPARE(store->user()->name, std::optional<QString>("ab"));
    }

    void goingBackKeepsAnswers()
    {
        serveLists();
        open();
        walkToInterests();
        // Three chips, the smallest number that changes the last button's label, so a single lost
        // choice would show at the end.
        for (int i : {1, 2, 3})
            click(view->topicChips().at(i));
        click(view->backButton());
        // Two steps back, from the interests past the level to the language.
        click(view->backButton());
        QCOMPARE(form()->step(), 1);
        QCOMPARE(view->progressDots()->current(), 1);
        // The current dot is 24 wide and the others 8, so the wide one is second on step 1.
        QCOMPARE(view->progressDots()->widths(), (QList<double>{8, 24, 8, 8}));
        QCOMPARE(view->fox()->mood(), vesk::FoxMood::Talking);
        QVERIFY(view->languageRows().at(1)->isSelected());
        click(view->backButton());
        QCOMPARE(form()->step(), 0);
        QVERIFY(!view->backButton()->isVisible());
        QCOMPARE(view->fox()->mood(), vesk::FoxMood::Wave);
        QCOMPARE(view->nameField()->text(), "ab");
        // Three presses lead from step 0 to step 3 without a new choice. They work because the
        // answers given before still count; a lost one would leave the button disabled.
        for (int n = 0; n < 3; ++n)
            click(view->primaryButton());
        QCOMPARE(form()->step(), 3);
        QVERIFY(view->levelRows().at(2)->isSelected());
        QVERIFY(view->topicChips().at(2)->isSelected());
        QCOMPARE(view->primaryButton()->text(), text("onboarding.getStarted"));
    }

    // A failed submission shows the failure line and the sign-out and keeps every answer; the
    // second press hides the line, runs busy, and its completed user brings up the tabs.
    void failedSubmissionThenRetryShowsTabs()
    {
        serveLists();
        // Queued answers are used in order: the first press meets the error, the second the
        // completed user.
        fake->enqueue("POST", "/auth/onboarding", Response::error(500, "boom"));
        fake->enqueue("POST", "/auth/onboarding", Response::json(doneUser()).withDelay(300ms));
        // The program's own session adapter and screens, as the application wires them.
        QVERIFY(run(store->restore()).ok()); // no stored token: ends loading, keeps the user
        shell::standin::StandinSet standins(*client, test::testDefaults());
        // The objects from here down to the services refer to one another by address, and the
        // window uses them in turn. They are declared before it, so they outlive it.
        shell::ui::AuthSession session(*store);
        words::WordsStore words(*client);
        AppContext context;
        context.client = client.get();
        context.auth = store.get();
        context.words = &words;
        context.defaults = &test::testDefaults();
        shell::ui::ProgramScreens screens(context, &standins.screens);
        shell::ShellServices services = standins.services();
        services.session = &session;
        services.screens = &screens;
        shell::ui::RootView root(services);
        root.resize(600, 860);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(root.page(), shell::ui::RootView::Page::Onboarding);
        // The screen inside the window is a different one from the member view, which is empty in
        // this test, so form() cannot be used here.
        auto *hosted = root.pageWidget()->findChild<OnboardingView *>();
        QVERIFY(hosted);
        QTest::keyClicks(hosted->nameField()->lineEdit(), "ab");
        // Moves the form on directly; how the buttons do it is covered by other tests.
        hosted->form()->advance();
        QTRY_COMPARE(hosted->languageRows().size(), 2);
        click(hosted->languageRows().at(0));
        hosted->form()->advance();
        click(hosted->levelRows().at(5));
        hosted->form()->advance();

        click(hosted->primaryButton());
        QTRY_VERIFY(hosted->failureLabel()->isVisible());
        QCOMPARE(hosted->failureLabel()->text(), text("onboarding.failed"));
        QVERIFY(hosted->signOutButton()->isVisible());
        // After the error the button must be ready again, neither busy nor disabled, or there
        // could be no second attempt.
        QVERIFY(hosted->primaryButton()->isEnabled());
        QVERIFY(!hosted->primaryButton()->isBusy());
        QCOMPARE(hosted->form()->step(), 3);
        QCOMPARE(hosted->form()->level(), "C2");

        click(hosted->primaryButton());
        // These checks don't wait, because they describe the time while the answer is held for 300
        // ms. Going back stays possible meanwhile.
        QVERIFY(!hosted->failureLabel()->isVisible());
        QVERIFY(hosted->primaryButton()->isBusy());
        QVERIFY(!hosted->primaryButton()->isEnabled());
        QVERIFY(hosted->backButton()->isEnabled());
        // Nothing here switches the page: the window follows the store once its user is completed.
        QTRY_COMPARE(root.page(), shell::ui::RootView::Page::Tabs);
        QVERIFY(root.tabs());
        // Taken from the second submission, so the level chosen before the error was sent again.
        QCOMPARE(lastBody().value("target_lang_level").toString(), "C2");
    }

    // A step change springs the capsules from their old widths to the new ones.
    void progressDotsSpring()
    {
        auto &clock = vesk::ui::AnimationClock::instance();
        clock.setReduceMotion(false);
        // With the clock pinned, time moves just by the ticks sent below, which makes the widths
        // in between repeatable.
        clock.pin(0);
        ProgressDots dots(4);
        dots.resize(200, 8);
        dots.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dots));
        dots.setCurrent(1);
        // Still the old widths, since the change starts with the next tick. The dots have
        // subscribed to the clock by now.
        QCOMPARE(dots.widths(), (QList<double>{24, 8, 8, 8}));
        QCOMPARE(clock.subscribers(), 1);
        Q_EMIT clock.tick(0.1);
        const QList<double> mid = dots.widths();
        QVERIFY(mid[0] < 24 && mid[0] > 8);
        QVERIFY(mid[1] > 8 && mid[1] < 24);
        // What one capsule loses the other gains, so the pair keeps its total of 24 + 8 = 32 and
        // the row does not change its length on the way.
        QCOMPARE(mid[0] + mid[1], 32.0);
        // A step long enough for the springs to settle. The dots then leave the clock, so a
        // finished animation costs no more ticks.
        Q_EMIT clock.tick(10);
        QCOMPARE(dots.widths(), (QList<double>{8, 24, 8, 8}));
        QCOMPARE(clock.subscribers(), 0);
        // The clock is shared by the whole process, so its running time and reduced motion are put
        // back for the tests after this one.
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
    }

    // On a step of one answer Enter picks the answer with the focus and goes on, and the next
    // step's answers take the keyboard; Space only picks.
    void enterPicksAndContinues()
    {
        serveLists();
        open();
        view->activateWindow();
        // Qt reports a focus widget just while one of the program's windows is active, so the
        // checks below need this.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Asks anew at each use, as the focus moves during the test.
        const auto focused = [] { return QApplication::focusWidget(); };
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        QTest::keyClick(view->nameField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(form()->step(), 1);
        QTRY_COMPARE(view->languageRows().size(), 2);
        // Rows added to a shown list are shown by a queued call of their layout: wait for both
        // before the keyboard goes from one to the other.
        QTRY_VERIFY(view->languageRows().at(0)->isVisible() && view->languageRows().at(1)->isVisible());
        view->languageRows().at(0)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), view->languageRows().at(0));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), view->languageRows().at(1));
        // One key does two things here: it chooses the focused row and moves to the next step.
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(form()->nativeCode(), "ru");
        QCOMPARE(form()->step(), 2);
        // Checked without moving the focus by hand: the new step has to take it over itself.
        QCOMPARE(focused(), view->levelRows().at(0));

        QTest::keyClick(focused(), Qt::Key_Space);
        QTRY_COMPARE(form()->level(), view->levelRows().at(0)->value());
        QCOMPARE(form()->step(), 2);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), view->levelRows().at(2));
        // Qt has separate codes for the main Return key and the keypad's Enter. Both are pressed
        // in this test, so dropping one would show.
        QTest::keyClick(focused(), Qt::Key_Enter);
        QCOMPARE(form()->level(), view->levelRows().at(2)->value());
        QCOMPARE(form()->step(), 3);

        // Back on the level step, Enter on the chosen answer goes on again.
        click(view->backButton());
        QCOMPARE(form()->step(), 2);
        // The click on the back button says nothing about where the focus goes, so it is put on
        // the chosen row by hand.
        view->levelRows().at(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(form()->step(), 3);

        // On the topics, of many answers, Space ticks the chip with the focus and Enter goes on,
        // leaving it ticked.
        QTRY_COMPARE(view->topicChips().size(), 12);
        QTRY_COMPARE(focused(), view->topicChips().at(0));
        QTest::keyClick(focused(), Qt::Key_Space);
        QTRY_VERIFY(view->topicChips().at(0)->isSelected());
        QTest::keyClick(focused(), Qt::Key_Return);
        // The form keeps the single choice, even though it takes three before interests are sent.
        // What matters here is that Enter leaves it ticked.
        QVERIFY(form()->interests().contains(view->topicChips().at(0)->value()));
        // On the last step going on means submitting. Only the request is counted, and no answer
        // is registered for it.
        QTRY_COMPARE(fake->count("POST", "/auth/onboarding"), 1);
    }

    // The topics step opens on its first chip, never on the button that would skip it, whether
    // it was reached by a click or a key and whether its topics came before it or after.
    void theTopicsOpenOnTheFirstChip_data()
    {
        // The two flags cover how the step is reached and whether its topics are there by then.
        // The late topics matter most, as there is no chip to focus when the step opens.
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<bool>("topicsLate");
        QTest::addRow("clicked, topics in") << false << false;
        QTest::addRow("clicked, topics late") << false << true;
        QTest::addRow("by keys, topics late") << true << true;
    }
    void theTopicsOpenOnTheFirstChip()
    {
        QFETCH(bool, byKeys);
        QFETCH(bool, topicsLate);
        fake->on("GET", "/languages", Response::data(kLanguages));
        Response topicsAnswer = Response::data(topics(12));
        if (topicsLate)
            topicsAnswer.heldBack();
        fake->on("GET", "/feed/topics", topicsAnswer);
        open();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_COMPARE(view->languageRows().size(), 2);
        click(view->languageRows().at(1));
        click(view->primaryButton());
        // Return on a level row chooses it and goes on, while with the mouse that takes a click on
        // the row and one on the button.
        if (byKeys) {
            view->levelRows().at(2)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(view->levelRows().at(2), Qt::Key_Return);
        } else {
            click(view->levelRows().at(2));
            click(view->primaryButton());
        }
        QCOMPARE(form()->step(), 3);
        if (topicsLate) {
            // The request has to have arrived before it can be released.
            QTRY_COMPARE(fake->heldCount(), 1);
            QVERIFY(view->topicChips().isEmpty());
            fake->releaseHeld();
        }
        // The focus can be checked once the chips exist; when they are late it has to move to the
        // first one at that time.
        QTRY_COMPARE(view->topicChips().size(), 12);
        QTRY_COMPARE(QApplication::focusWidget(), view->topicChips().at(0));
        // Space ticks it and stays on the step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(view->topicChips().at(0)->isSelected());
        QCOMPARE(form()->step(), 3);
    }

    // In a low window the level list scrolls; what goes up out of sight goes below the step
    // dots, with room between them, never under them. Above the buttons it fades out while more
    // of it lies below, and shows whole at its end.
    void theLevelListScrollsBelowTheDots()
    {
        serveLists();
        open();
        // 300 less than open() gives, so the levels no longer fit and the area has to scroll.
        view->resize(600, 560);
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_COMPARE(view->languageRows().size(), 2);
        click(view->languageRows().at(1));
        click(view->primaryButton());
        QCOMPARE(form()->step(), 2);
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        // The range is worked out again when the layout runs, so it is waited for. Without it the
        // checks below would prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        const QWidget *viewport = view->scrollArea()->viewport();
        // Mapped into the view's coordinates, as the rectangles below are, so that they can be
        // compared.
        const QRect shown(viewport->mapTo(view.get(), QPoint(0, 0)), viewport->size());
        const auto *fade = viewport->findChild<vesk::ui::ScrollEdgeFade *>();
        QVERIFY(fade);
        QTRY_VERIFY(fade->isVisible());
        const QRect faded(fade->mapTo(view.get(), QPoint(0, 0)), fade->size());
        // The fade lies along the lower edge of the visible part and covers its whole width.
        QCOMPARE(faded.bottom(), shown.bottom());
        QCOMPARE(faded.width(), shown.width());
        QVERIFY(faded.height() >= 16);
        // At the end nothing more lies below, so the fade must be gone and the last row shows
        // whole.
        bar->setValue(bar->maximum());
        QVERIFY(!fade->isVisible());
        const QRect dots = view->progressDots()->geometry();
        // The visible part starts at least 8 below the dots. If they ended at 40, it could start
        // at 48 but not at 47.
        QVERIFY2(shown.top() >= dots.bottom() + 8, qPrintable(QStringLiteral("content from %1, dots to %2").arg(shown.top()).arg(dots.bottom())));
        // The fox has gone up out of sight, not under the dots.
        const QRect fox(view->fox()->mapTo(view.get(), QPoint(0, 0)), view->fox()->size());
        // The fox is cut to the visible part first, since what is scrolled away still has a
        // position. The dots are enlarged by 8 downwards to include the room below them.
        QVERIFY(!fox.intersected(shown).intersects(dots.adjusted(0, 0, 0, 8)));
    }

    void notCompletedAnswerKeepsTheForm()
    {
        serveLists();
        // An accepted request whose user is still not completed: no failure to show, but no reason
        // to leave the screen either.
        fake->on("POST", "/auth/onboarding", Response::json(QJsonObject{{"user", kNewUser}}));
        open();
        walkToInterests();
        click(view->primaryButton());
        // Waits for the request first, because a form that has sent nothing is not busy either and
        // would pass the next line.
        QTRY_VERIFY(!lastBody().isEmpty());
        QTRY_VERIFY(!form()->busy());
        QVERIFY(!view->failureLabel()->isVisible());
        QVERIFY(store->needsOnboarding());
        QVERIFY(view->primaryButton()->isEnabled());
    }

    void signOutAfterFailureClearsTheUser()
    {
        serveLists();
        // The status is a success but the body cannot be decoded, which has to count as a failed
        // submission just like an error status.
        fake->on("POST", "/auth/onboarding", Response::text(200, "not json", "text/plain"));
        fake->on("POST", "/auth/logout", Response::json(QJsonObject{{"success", true}}));
        open();
        walkToInterests();
        click(view->primaryButton());
        QTRY_VERIFY(view->signOutButton()->isVisible());
        click(view->signOutButton());
        // The sign-out button clears the store's user, which gives a learner who cannot finish
        // onboarding a way out.
        QTRY_VERIFY(!store->isSignedIn());
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
        // Without a target directory there is nothing to write, so the test is reported as
        // skipped.
        if (dir.isEmpty())
            QSKIP("VESK_SCREENSHOT_DIR is not set");
        QDir().mkpath(dir);
        serveLists();
        // The submission is made to fail so that the failure line can be pictured as well.
        fake->on("POST", "/auth/onboarding", Response::error(500, "boom"));
        for (const auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            // Set before open(), so the new screen is built in the right appearance.
            vesk::ui::Theme::instance().setAppearance(appearance);
            const QString suffix = appearance == vesk::ui::Appearance::Light ? "light" : "dark";
            open();
            view->nameField()->lineEdit()->setText(QString::fromUtf8("Аня"));
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/onboarding-0-name-" + suffix + ".png"));
            click(view->primaryButton());
            QTRY_COMPARE(view->languageRows().size(), 2);
            click(view->languageRows().at(1));
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/onboarding-1-language-" + suffix + ".png"));
            click(view->primaryButton());
            click(view->levelRows().at(2));
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/onboarding-2-level-" + suffix + ".png"));
            click(view->primaryButton());
            QTRY_COMPARE(view->topicChips().size(), 12);
            // Three chips, so the picture shows the button with its final label instead of the
            // offer to skip.
            for (int i : {0, 3, 7})
                click(view->topicChips().at(i));
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/onboarding-3-interests-" + suffix + ".png"));
            click(view->primaryButton());
            QTRY_VERIFY(view->failureLabel()->isVisible());
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/onboarding-3-failed-" + suffix + ".png"));
        }
        // The language step when the list cannot be loaded.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        // Replaces the list served so far. A new screen is needed after it, because the present
        // one already has its languages.
        fake->on("GET", "/languages", Response::error(500, "down"));
        open();
        QTest::keyClicks(view->nameField()->lineEdit(), "ab");
        click(view->primaryButton());
        QTRY_VERIFY(view->loadFailureLabel()->isVisible());
        QCoreApplication::processEvents(); // laid out before the shot
        QVERIFY(view->grab().save(dir + "/onboarding-1-load-failed-light.png"));
    }
};

QTEST_MAIN(TstOnboarding)
#include "tst_onboarding.moc"
