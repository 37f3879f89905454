// The step views and the session screen with real widgets: what they show and hand on.
#include "BackendFixture.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "platform/Speech.h"
#include "support/Contrast.h"
#include "support/KeyboardWalk.h"
#include "training/TrainingFixture.h"
#include "training/TrainingPrefsStore.h"
#include "training/ui/ChoiceStepView.h"
#include "training/ui/MatchStepView.h"
#include "training/ui/RecallStepView.h"
#include "training/ui/SessionScreens.h"
#include "training/ui/TrainingView.h"
#include "ui/AnimationClock.h"
#include "ui/Buttons.h"
#include "ui/Keyboard.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"
#include "words/WordFixture.h"
#include "words/WordsStore.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace vesk;
using namespace vesk::training;
using namespace vesk::training::ui;
using vesk::test::W;

// Must stand at global scope, outside the namespaces. It lets addColumn and QFETCH carry an
// Appearance from the data rows to the test.
Q_DECLARE_METATYPE(vesk::ui::Appearance)

namespace {

// Keeps what a view asks to be spoken instead of making a sound. Each speak call appends to both
// lists, so entry i of spoken and entry i of rates belong to the same call.
struct RecordingSpeaker : platform::Speaker
{
    QStringList spoken;
    QList<float> rates;
    int stops = 0;
    void speak(const QString &text, const std::optional<QString> &language, float rate) override
    {
        // A call without a language is kept as text/-, so a missing language shows up as something
        // other than a wrong one. The word cat spoken in English becomes cat/en.
        spoken << text + "/" + language.value_or("-");
        rates << rate;
    }
    void stop() override { ++stops; }
};

// The session screen's services over the fake back end, which serves `list` as the words.
struct ScreenParts
{
    // The members below are built from the ones above them. They are destroyed in reverse order,
    // so each store goes before the objects it was handed by reference. Keep the order when adding
    // a member.
    test::BackendFixture backend;
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<words::PracticeReporter> practice;
    // Declared before defaults, so the settings object is gone by the time the directory and its
    // d.json are deleted.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<TrainingPrefsStore> prefs;
    // Counts calls of the dismiss action from services(). Nothing else changes it, so a fresh
    // ScreenParts starts each test at 0.
    int dismissed = 0;

    // Has to succeed before services() is called: on failure it returns early and the pointers
    // stay null. That is why the tests wrap it in QVERIFY.
    bool start(const QJsonArray &list)
    {
        if (!backend.startBackend())
            return false;
        // The answer is registered before the store exists, so a request finds it however early
        // the store makes one.
        backend.fake->on("GET", "/words", test::Response::data(list));
        words = std::make_unique<words::WordsStore>(*backend.client);
        practice = std::make_unique<words::PracticeReporter>(*backend.client, *words);
        defaults = std::make_unique<Defaults>(dir.filePath("d.json"));
        prefs = std::make_unique<TrainingPrefsStore>(*defaults);
        return true;
    }

    // One word in learning, trained in a session of all words.
    bool startOneWord()
    {
        if (!start(QJsonArray{test::wordJson("w", {{"status", "learning"}, {"progress", 50}})}))
            return false;
        // Set before the test builds its TrainingView, so the session finds this size however
        // early it reads the preferences.
        prefs->setSize(SessionSize::All);
        return true;
    }

    // Hands out raw pointers and a lambda that captures this, so the ScreenParts must outlive the
    // view. The tests get that by declaring parts first and the view after it.
    TrainingView::Services services(vesk::ui::FoxReaction &fox, platform::Speaker &speaker)
    {
        TrainingView::Services s;
        s.session.words = words.get();
        s.session.prefs = prefs.get();
        s.session.practice = practice.get();
        s.fox = &fox;
        s.session.speaker = &speaker;
        // Only counts. The view is not closed or deleted, so a test can go on looking at it after
        // a dismissal.
        s.dismiss = [this] { ++dismissed; };
        return s;
    }
};

} // namespace

// Drives each step view alone through services(), and the whole session screen through
// ScreenParts, with simulated clicks and keys. The fox, the speaker and the two counters are
// shared by all tests of the object. The counters and the speaker are emptied before each one; the
// fox is kept.
class TstTrainingViews : public QObject
{
    Q_OBJECT

    vesk::ui::FoxReaction fox{[](vesk::FoxMood) {}};
    // A member rather than a local, so it outlives the views and still records a stop made while a
    // view is being destroyed.
    RecordingSpeaker speaker;
    int successes = 0;
    int errors = 0;

    // The services for a single step view without a session: feedback ends in the two counters,
    // speech in the recorder. The pointers lead to members of this object, so they hold for as
    // long as a test runs.
    StepServices services()
    {
        StepServices s;
        s.fox = &fox;
        s.speaker = &speaker;
        // The conditional yields the counter itself, not a copy, so the increment lands on
        // successes for true and on errors for false.
        s.feedback = [this](bool ok) { ++(ok ? successes : errors); };
        return s;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so counts
    // like successes == 1 don't depend on which tests ran earlier.
    void init()
    {
        successes = errors = 0;
        // Empties the lists and sets stops to 0 in place. The object keeps its address, so
        // pointers taken by services() stay valid.
        speaker = {};
    }

    // Answers one question wrongly and follows it to Next. Row 0 is the wrong translation and row
    // 1 the right one, as the rows keep the order of the options.
    void choiceView()
    {
        ChoiceStepView view(TrainingStep::choice(W("1").word("cat"), {"пёс", "кот"}, "кот"), services());
        view.resize(700, 700);
        view.show();
        QSignalSpy answered(&view, &ChoiceStepView::answered);
        QVERIFY(!view.nextButton()->isEnabled());
        QCOMPARE(view.prompt()->labelText(), "PICK THE TRANSLATION");
        QTest::mouseClick(view.prompt()->speakButton(), Qt::LeftButton);
        QCOMPARE(speaker.spoken, QStringList{"cat/en"});
        // The expected value needs its f suffix: 0.45 as a double is a different number from
        // 0.45f.
        QCOMPARE(speaker.rates, QList<float>{0.45f});

        // One wrong pick has four effects: the signal carries false, the picked row turns to
        // Danger, the right row turns to Success although it was not picked, and the feedback
        // callback counts an error.
        QTest::mouseClick(view.rows()[0], Qt::LeftButton);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QCOMPARE(view.rows()[0]->tint(), Tint::Danger);
        QCOMPARE(view.rows()[1]->tint(), Tint::Success);
        QCOMPARE(errors, 1);
        QVERIFY(view.nextButton()->isEnabled());
        // The first pick is final. A click on the right row afterwards must not emit answered
        // again, so the count stays at 1.
        QTest::mouseClick(view.rows()[1], Qt::LeftButton);
        QCOMPARE(answered.count(), 1);

        // A card after the pick fills in the details; an empty UK pronunciation hides the US one.
        wordcard::WordCardData card;
        card.pronunciationUk = QString();
        card.pronunciationUs = QStringLiteral("/kæt/");
        card.extras = wordcard::WordExtras{};
        card.extras->partOfSpeech = QStringLiteral("noun");
        view.setCard(card);
        // isVisibleTo asks whether the widget would show along with the view, so the check does
        // not depend on the window having reached the screen.
        QVERIFY(view.prompt()->posPill()->isVisibleTo(&view));
        QVERIFY(!view.prompt()->ipaLabel()->isVisibleTo(&view));
        // A spy records only what is emitted after it is made, so it has to stand before the
        // click.
        QSignalSpy next(&view, &ChoiceStepView::next);
        QTest::mouseClick(view.nextButton(), Qt::LeftButton);
        QCOMPARE(next.count(), 1);
    }

    void promptSizes()
    {
        // The size drops between 14 and 15 characters: 14 letters still get 52 pixels, 15 get 30.
        QCOMPARE(PromptCard(QStringLiteral("abcdefghijklmn")).wordPixelSize(), 52);
        QCOMPARE(PromptCard(QStringLiteral("abcdefghijklmno")).wordPixelSize(), 30);
        // Thirteen letters, an e and a combining acute accent make 15 code units but 14 characters
        // for the reader. The large size shows that characters are counted, not code units.
        QCOMPARE(PromptCard(QStringLiteral("abcdefghijklm\u0065\u0301")).wordPixelSize(), 52);
    }

    // Goes through a to-English recall from blank input to Next. The same main button is first the
    // way to hand in the answer and then, once the step has ended, the way on.
    void recallView()
    {
        RecallStepView view(TrainingStep::recall(W("1").word("House").translation("дом"), words::RecallDirection::ToEnglish), services());
        view.resize(700, 800);
        view.show();
        // The English word is what the learner has to recall here, so the speak button stays
        // hidden until the answer is in. It is checked again after the answer, when it must be
        // showing.
        QVERIFY(view.prompt()->speakButton()->isHidden());
        QVERIFY(!view.mainButton()->isEnabled());
        // Spaces alone count as no answer: the main button stays disabled, and Return in the field
        // neither submits nor costs a mistake.
        QTest::keyClicks(view.field(), "   ");
        QVERIFY(!view.mainButton()->isEnabled());
        QTest::keyClick(view.field(), Qt::Key_Return);
        QCOMPARE(view.rules().mistakes(), 0);
        // Takes the three spaces out again, so that the next input is exactly what is typed.
        view.field()->clear();
        // The word is House, so this passes only if both the leading article and the difference in
        // case are forgiven.
        QTest::keyClicks(view.field(), "the house");
        QSignalSpy answered(&view, &RecallStepView::answered);
        QTest::keyClick(view.field(), Qt::Key_Return);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(successes, 1);
        QVERIFY(!view.prompt()->speakButton()->isHidden());
        QCOMPARE(view.banner()->title(), "CORRECT!");
        // The gain arrives on its own after the answer. Until setGain is called the banner shows
        // the bare title, and then the percentage is appended to it.
        view.setGain(3);
        QCOMPARE(view.banner()->title(), "CORRECT! +3%");
        QCOMPARE(view.mainButton()->text(), "Next");
        QSignalSpy next(&view, &RecallStepView::next);
        QTest::mouseClick(view.mainButton(), Qt::LeftButton);
        QCOMPARE(next.count(), 1);
    }

    // Each row gives the example sentence as stored, the plain text a reader should see, and
    // whether the blank stands out in bold.
    void theContextTipShowsItsSentenceAsText_data()
    {
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("blankInBold");
        // The asterisks mark the word. They vanish from the sentence, and the word between them
        // becomes five underscores in bold.
        QTest::addRow("marked word") << "I came across “**house**” in a book yesterday."
                                     << "I came across “_____” in a book yesterday." << true;
        // Without markers the word is still found and blanked, but not in bold. The tags and the
        // ampersand belong to the sentence and must be seen literally; a label that took them for
        // HTML would lose them.
        QTest::addRow("markup is text") << "A <b>house</b> & a garden" << "A <b>_____</b> & a garden" << false;
    }
    void theContextTipShowsItsSentenceAsText()
    {
        QFETCH(QString, example);
        QFETCH(QString, shown);
        QFETCH(bool, blankInBold);
        RecallStepView view(TrainingStep::recall(W("1").word("house").translation("дом").example(example),
                                                 words::RecallDirection::ToEnglish),
                            services());
        view.resize(700, 900);
        view.show();
        QTest::mouseClick(view.tipButton(), Qt::LeftButton);
        QVERIFY(view.contextBanner()->isVisibleTo(&view));
        // The label's text may be HTML or plain. Loading it into a document according to the
        // label's format gives the text as seen in both cases, so the test does not depend on the
        // markup the view writes.
        QTextDocument document;
        if (view.contextText()->textFormat() == Qt::RichText)
            document.setHtml(view.contextText()->text());
        else
            document.setPlainText(view.contextText()->text());
        QCOMPARE(document.toPlainText(), shown);
        const QTextCursor blank = document.find(QStringLiteral("_____"));
        // Must come before the format check: a null cursor has no character to look at, and the
        // row that expects no bold could pass without a blank.
        QVERIFY(!blank.isNull());
        // The found text is selected with the cursor at its end, and charFormat describes the
        // character before the cursor, so this reads the weight of the last underscore.
        QCOMPARE(blank.charFormat().fontWeight() >= QFont::Bold, blankInBold);
    }

    void recallActionsShowTheirWholeLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addRow("English") << "en";
        QTest::addRow("Russian") << "ru";
    }
    void recallActionsShowTheirWholeLabels()
    {
        QFETCH(QString, language);
        // Chosen before the view is built, so its buttons get their labels in this language from
        // the start.
        Localization::shared().setCurrentLang(language == "ru" ? AppLang::ru : AppLang::en);
        // QVERIFY leaves the function when it fails. The guard puts English back on that path too;
        // otherwise the later tests, which compare English labels, would run in Russian.
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        RecallStepView view(TrainingStep::recall(W("1").word("house").translation("дом"), words::RecallDirection::ToNative),
                            services());
        view.resize(860, 600); // the narrowest window
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Measures with the font the buttons give for their labels. The text is put in capitals
        // first, as these are wider than the small letters text() may hold.
        const QFontMetrics metrics(RecallAction::labelFont());
        for (QAbstractButton *action : {view.tipButton(), view.revealButton(), view.skipButton()}) {
            const int label = metrics.horizontalAdvance(action->text().toUpper());
            // The message names the button with its width and the width needed, so a failure in
            // one language can be read without running it again.
            QVERIFY2(action->width() >= label, qPrintable(QStringLiteral("%1: %2 px for %3 px").arg(action->text()).arg(action->width()).arg(label)));
        }
    }

    // Each press of the same button gives the next tip: first the example sentence, then the
    // letters. After the second there is none left and the button is disabled.
    void recallTipsShowInOrder()
    {
        RecallStepView view(TrainingStep::recall(W("1").word("house").translation("дом").example("A house on the hill"),
                                                 words::RecallDirection::ToEnglish),
                            services());
        view.resize(700, 900);
        view.show();
        QVERIFY(!view.contextBanner()->isVisibleTo(&view));
        QTest::mouseClick(view.tipButton(), Qt::LeftButton);
        QVERIFY(view.contextBanner()->isVisibleTo(&view));
        QTest::mouseClick(view.tipButton(), Qt::LeftButton);
        QVERIFY(view.lettersBanner()->isVisibleTo(&view));
        // The first letter of house is given and the other four are blanks. Each of the five is
        // followed by a space, including the last.
        QCOMPARE(view.lettersPattern()->text(), "h _ _ _ _ ");
        QVERIFY(!view.tipButton()->isEnabled());
        // Reveal still works when both tips are used up, and the outcome is recorded as revealed,
        // whatever tips came before.
        QTest::mouseClick(view.revealButton(), Qt::LeftButton);
        QCOMPARE(view.rules().result(), std::optional<QString>("revealed"));
    }

    // The match cards are stops of the Tab order after the screen's own buttons; Space on a
    // word and then on its translation matches the pair.
    void matchCardsFromTheKeyboard()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Stands above the match view as the screen's own button and is where the walk starts. It
        // is made without a parent; adding it to the layout gives it to the window, which deletes
        // it.
        auto *close = new vesk::ui::SecondaryButton(QStringLiteral("Close"));
        column->addWidget(close);
        const QList<words::Word> words{W("a").word("cat").translation("кот"), W("b").word("dog").translation("собака"),
                                W("c").word("house").translation("дом")};
        auto *view = new MatchStepView(TrainingStep::match(words, {}), services());
        column->addWidget(view, 1);
        window.resize(700, 800);
        window.show();
        window.activateWindow();
        // Keyboard focus is only given within the active window, so the focus checks below need
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QList<QWidget *> visited = vesk::testing::tabThrough(&window, close);
        for (const words::Word &w : words)
            QVERIFY2(visited.contains(view->leftCell(w.id)), qPrintable(w.word));

        // The translations are stops too once a word is picked. A pair, right or wrong, hands the
        // focus to the first open word from the one picked on (the same word after a wrong
        // pair), and to Next once every word is matched.
        const auto tabTo = [](QWidget *target) {
            // At most 12 presses, so a card that Tab can't reach fails the test instead of looping
            // for ever. The focus widget is read anew each time because every press moves it.
            for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        // Expects the focus to be on the left card already: the first Space goes to whatever has
        // the focus, and left is used only to judge the result.
        const auto pair = [&](const QString &left, const QString &right) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // The translations are enabled only while a word is picked, so a disabled card here
            // means that the Space before it did not pick.
            if (!view->rightCell(right)->isEnabled() || !tabTo(view->rightCell(right)))
                return false;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // True when the outcome fits the pair. For c with a the ids differ, so c must still be
            // unmatched; for b with b it must be matched.
            return view->rules().leftMatched(left) == (left == right);
        };
        view->leftCell("b")->setFocus(Qt::TabFocusReason);
        QVERIFY(pair("b", "b"));
        // After b, the next open word in the list is c.
        QCOMPARE(QApplication::focusWidget(), view->leftCell("c"));
        QVERIFY(pair("c", "a"));
        // A wrong pair leaves c open, so the focus comes back to c itself and the learner can try
        // again at once.
        QCOMPARE(QApplication::focusWidget(), view->leftCell("c"));
        QVERIFY(pair("c", "c"));
        // The search for an open word wraps round: c is the last in the list, and a, before it, is
        // the only one left.
        QCOMPARE(QApplication::focusWidget(), view->leftCell("a"));
        QCOMPARE(vesk::ui::FocusRing::instance().ringed(), view->leftCell("a"));
        QVERIFY(pair("a", "a"));
        // No word is open any more, so the focus goes to Next, and the ring goes with it.
        QCOMPARE(QApplication::focusWidget(), view->nextButton());
        QCOMPARE(vesk::ui::FocusRing::instance().ringed(), view->nextButton());
        QSignalSpy next(view, &MatchStepView::next);
        QTest::keyClick(view->nextButton(), Qt::Key_Return);
        // Runs the event loop until the signal has come, as a key press need not take effect at
        // once.
        QTRY_COMPARE(next.count(), 1);
    }

    // Pairs made with the mouse leave the focus on Next too (without a ring): Return goes on.
    void matchSolvedWithTheMouseLeavesTheFocusOnNext()
    {
        const QList<words::Word> words{W("a").word("cat").translation("кот"), W("b").word("dog").translation("собака")};
        MatchStepView view(TrainingStep::match(words, {}), services());
        view.resize(700, 800);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // A word and its translation share the word's id, so clicking both cells of the same id
        // always makes a right pair.
        for (const words::Word &w : words) {
            QTest::mouseClick(view.leftCell(w.id), Qt::LeftButton);
            QTest::mouseClick(view.rightCell(w.id), Qt::LeftButton);
        }
        QVERIFY(view.rules().isSolved());
        QCOMPARE(QApplication::focusWidget(), view.nextButton());
        QCOMPARE(vesk::ui::FocusRing::instance().ringed(), nullptr);
        QSignalSpy next(&view, &MatchStepView::next);
        QTest::keyClick(view.nextButton(), Qt::Key_Return);
        QTRY_COMPARE(next.count(), 1);
    }

    // A matched pair stays readable on its pale tint: its text against the cell's fill, in
    // either appearance.
    void matchedPairsReadClearly_data()
    {
        QTest::addColumn<vesk::ui::Appearance>("appearance");
        QTest::addRow("light") << vesk::ui::Appearance::Light;
        QTest::addRow("dark") << vesk::ui::Appearance::Dark;
    }
    // Judges the text by the pixels that were really drawn: it matches one pair, takes a picture
    // of the page, and measures the contrast inside both cells.
    void matchedPairsReadClearly()
    {
        QFETCH(vesk::ui::Appearance, appearance);
        vesk::ui::Theme::instance().setAppearance(appearance);
        // The theme is one object for the whole program. The guard sets Light again even when a
        // check fails, so a dark row can't colour the tests after it.
        const auto light = qScopeGuard([] { vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light); });
        const QList<words::Word> words{W("a").word("cat").translation("кот"), W("b").word("dog").translation("собака")};
        QWidget page;
        // Gives the page the theme's own background, so anything translucent in a cell is blended
        // with the right colour in the picture.
        vesk::ui::fillBackground(&page, vesk::ui::ColorToken::Background);
        auto *layout = new QVBoxLayout(&page);
        auto *view = new MatchStepView(TrainingStep::match(words, {}), services());
        layout->addWidget(view);
        page.resize(700, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(view->leftCell("a"), Qt::LeftButton);
        QTest::mouseClick(view->rightCell("a"), Qt::LeftButton);
        QVERIFY(view->rules().leftMatched("a"));
        const QImage shot = page.grab().toImage();
        for (const MatchCell *cell : {view->leftCell("a"), view->rightCell("a")}) {
            const QRect area(cell->mapTo(&page, QPoint()), cell->size());
            // Takes the fill from a point 8 pixels inside the left edge at half height, clear of
            // the cell's edge.
            const QColor fill = shot.pixelColor(area.left() + 8, area.center().y());
            // The area is drawn in by 8 pixels at the sides and 4 above and below, so the cell's
            // edge and the page around it can't supply the contrast in place of the text.
            const qreal contrast = test::strongestContrast(shot, area.adjusted(8, 4, -8, -4), fill);
            // A contrast of 4.5 to 1 is the least that WCAG level AA accepts for text of normal
            // size.
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(cell->text(), fill.name()).arg(contrast)));
        }
    }

    // A choice answered from the keyboard leaves the focus on Next, ringed, as a match does:
    // Return goes on.
    void choiceAnsweredByKeyLeavesTheFocusOnNext_data()
    {
        // The row is an index into the options: 0 is wrong and 1 is right. Space and Return must
        // both answer, and a wrong answer must move the focus just as a right one does.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addRow("wrong by space") << 0 << int(Qt::Key_Space);
        QTest::addRow("right by space") << 1 << int(Qt::Key_Space);
        QTest::addRow("right by return") << 1 << int(Qt::Key_Return);
    }
    void choiceAnsweredByKeyLeavesTheFocusOnNext()
    {
        QFETCH(int, row);
        QFETCH(int, key);
        ChoiceStepView view(TrainingStep::choice(W("1").word("cat"), {"пёс", "кот"}, "кот"), services());
        view.resize(700, 700);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.rows()[row]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.rows()[row], Qt::Key(key));
        // Next is enabled by the answer, so waiting for it makes sure the key has taken effect
        // before the focus is looked at.
        QTRY_VERIFY(view.nextButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), view.nextButton());
        QCOMPARE(vesk::ui::FocusRing::instance().ringed(), view.nextButton());
        QSignalSpy next(&view, &ChoiceStepView::next);
        QTest::keyClick(view.nextButton(), Qt::Key_Return);
        QTRY_COMPARE(next.count(), 1);
    }

    // A recall ended from the keyboard (the answer and Return, Reveal or Skip) leaves the focus on
    // Next: Return goes on.
    void recallEndedByKeyLeavesTheFocusOnNext_data()
    {
        // There are three ways to end the step. The second column is the result that the rules
        // record for each.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("outcome");
        QTest::addRow("answer") << "answer" << "correct";
        QTest::addRow("reveal") << "reveal" << "revealed";
        QTest::addRow("skip") << "skip" << "skipped";
    }
    void recallEndedByKeyLeavesTheFocusOnNext()
    {
        QFETCH(QString, how);
        QFETCH(QString, outcome);
        RecallStepView view(TrainingStep::recall(W("1").word("house").translation("дом"), words::RecallDirection::ToEnglish), services());
        view.resize(700, 900);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        if (how == "answer") {
            view.field()->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(view.field(), "house");
            QTest::keyClick(view.field(), Qt::Key_Return);
        } else {
            // Reveal and Skip are pressed with Space while they hold the focus, so the focus has
            // to leave the very button that was used.
            QAbstractButton *button = how == "reveal" ? view.revealButton() : view.skipButton();
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        }
        QCOMPARE(view.rules().result(), std::optional<QString>(outcome));
        QCOMPARE(QApplication::focusWidget(), view.mainButton());
        QSignalSpy next(&view, &RecallStepView::next);
        QTest::keyClick(view.mainButton(), Qt::Key_Return);
        QTRY_COMPARE(next.count(), 1);
    }

    // A wrong answer shakes the field, which then stands where it stood, in line with the card
    // above it.
    void theShakeGivesTheFieldItsPlaceBack()
    {
        // With reduced motion on there would be no movement to follow, so it is turned off for
        // this test. The guard turns it on again however the test ends.
        vesk::ui::AnimationClock::instance().setReduceMotion(false);
        const auto still = qScopeGuard([] { vesk::ui::AnimationClock::instance().setReduceMotion(true); });
        RecallStepView view(TrainingStep::recall(W("1").word("house").translation("дом"), words::RecallDirection::ToEnglish), services());
        view.resize(700, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Gives a widget's rectangle in the view's coordinates. The card and the field may have
        // different parents, and their own positions could not be compared then.
        const auto placeOf = [&view](QWidget *w) { return QRect(w->mapTo(&view, QPoint(0, 0)), w->size()); };
        const QRect card = placeOf(view.prompt());
        const QRect before = placeOf(view.field());
        // The starting point has to be in line already; otherwise the last two checks would say
        // nothing about the shake.
        QCOMPARE(before.left(), card.left());
        QCOMPARE(before.right(), card.right());
        QTest::keyClicks(view.field(), "mouse");
        QTest::keyClick(view.field(), Qt::Key_Return);
        QCOMPARE(view.rules().mistakes(), 1);
        // Waits for both signs of the end: the rules no longer report a shake and the offset is
        // back at 0. The long limit leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!view.rules().isShaking() && view.shakeOffset() == 0, 10000);
        // The last offset reaches the field when its layout next runs, a turn of the event loop
        // later; the shake keeps the field's width all along, so only its left edge shows that.
        // (The banner above it pushes it down.)
        QTRY_COMPARE(placeOf(view.field()).left(), before.left());
        QCOMPARE(placeOf(view.field()).width(), before.width());
        QCOMPARE(placeOf(view.field()).height(), before.height());
        QCOMPARE(placeOf(view.field()).left(), placeOf(view.prompt()).left());
        QCOMPARE(placeOf(view.field()).right(), placeOf(view.prompt()).right());
    }

    // After a tip, by the mouse or the keyboard, typing goes on in the answer field.
    void aTipHandsTheFocusBackToTheAnswer_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::addRow("clicked") << true;
        QTest::addRow("space") << false;
    }
    void aTipHandsTheFocusBackToTheAnswer()
    {
        QFETCH(bool, byMouse);
        RecallStepView view(TrainingStep::recall(W("1").word("house").translation("дом").example("A house on the hill"),
                                                 words::RecallDirection::ToEnglish),
                            services());
        view.resize(700, 900);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Two rounds, because the tips differ: after the first the tip button can be used again,
        // while the second disables it. The focus must reach the field both times.
        for (int tip = 0; tip < 2; ++tip) {
            if (byMouse) {
                QTest::mouseClick(view.tipButton(), Qt::LeftButton);
            } else {
                view.tipButton()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(view.tipButton(), Qt::Key_Space);
            }
            QCOMPARE(view.rules().tipsUsed(), tip + 1);
            QCOMPARE(QApplication::focusWidget(), view.field());
        }
        // Typed into whatever has the focus, not into the field directly, so the text only arrives
        // if the focus was really handed back.
        QTest::keyClicks(QApplication::focusWidget(), "house");
        QCOMPARE(view.field()->text(), "house");
    }

    void topBarAndPreparing()
    {
        TrainingTopBar bar;
        // The step index counts from 0 and the counter from 1. The bar shows the steps already
        // done: index 0 of 5 gives 1 / 5 and 0.0, index 4 gives 5 / 5 and 4 / 5 = 0.8.
        bar.setStep(0, 5, QStringLiteral("Match"));
        QCOMPARE(bar.counterText(), "1 / 5");
        QCOMPARE(bar.labelText(), "MATCH");
        QCOMPARE(bar.progress()->fraction(), 0.0);
        bar.setStep(4, 5, QStringLiteral("x"));
        QCOMPARE(bar.counterText(), "5 / 5");
        QCOMPARE(bar.progress()->fraction(), 0.8);
        PreparingView preparing;
        // A total of 0 must give an empty bar, not the result of a division by zero.
        preparing.setProgress(0, 0);
        QCOMPARE(preparing.counterText(), "0 / 0");
        QCOMPARE(preparing.progress()->fraction(), 0.0);
    }

    // Pause from the top bar dims the step under Resume and Exit; Resume takes the step back,
    // Exit closes the screen.
    void pauseCoversTheStep()
    {
        ScreenParts parts;
        QVERIFY(parts.start(QJsonArray{test::wordJson("w", {{"status", "learning"}, {"progress", 50}})}));
        parts.prefs->setSize(SessionSize::All);
        TrainingView view(parts.services(fox, speaker));
        view.resize(820, 760);
        view.show();
        // The words come from the fake back end through the event loop, so the top bar is only
        // there once they have arrived and the first step is up.
        QTRY_VERIFY(view.topBar());
        QTest::mouseClick(view.topBar()->pauseButton(), Qt::LeftButton);
        QVERIFY(view.session().isPaused());
        PauseOverlay *overlay = view.pauseOverlay();
        QVERIFY(overlay && overlay->isVisible());
        // The overlay has the view's full rectangle, so it lies over the top bar as well as the
        // step.
        QCOMPARE(overlay->geometry(), view.rect());
        QTest::mouseClick(overlay->resumeButton(), Qt::LeftButton);
        QVERIFY(!view.session().isPaused());
        QVERIFY(!overlay->isVisible());
        QTest::mouseClick(view.topBar()->pauseButton(), Qt::LeftButton);
        // The second pause shows the same overlay again, so a pointer to it stays good across a
        // resume.
        QCOMPARE(view.pauseOverlay(), overlay);
        QVERIFY(overlay->isVisible());
        QTest::mouseClick(overlay->exitButton(), Qt::LeftButton);
        QCOMPARE(parts.dismissed, 1);
    }

    // The pause screen is the top layer: it opens with the keyboard on Resume, and Escape (or
    // Space on Resume) resumes the step, with the keyboard back on the pause button; the session
    // goes on.
    void pauseScreenFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Escape") << int(Qt::Key_Escape);
        QTest::addRow("Space on Resume") << int(Qt::Key_Space);
    }
    void pauseScreenFromTheKeyboard()
    {
        QFETCH(int, key);
        ScreenParts parts;
        QVERIFY(parts.startOneWord());
        TrainingView view(parts.services(fox, speaker));
        view.resize(820, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.topBar());
        QAbstractButton *pause = view.topBar()->pauseButton();
        // The pause button gets the focus first, since that is where the keyboard must return
        // after resuming.
        pause->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pause, Qt::Key_Space);
        QVERIFY(view.session().isPaused());
        PauseOverlay *overlay = view.pauseOverlay();
        QCOMPARE(QApplication::focusWidget(), overlay->resumeButton());
        // Sent to the focused widget, as a real key press would be. Escape therefore starts at the
        // Resume button and has to be handled from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!view.session().isPaused());
        QVERIFY(!overlay->isVisible());
        // Escape must stop at the pause screen. If it went on to the session screen, it would also
        // dismiss it, as in escapeClosesTheScreen.
        QCOMPARE(parts.dismissed, 0);
        QCOMPARE(QApplication::focusWidget(), pause);
        // Paused again, it opens on Resume again.
        QTest::keyClick(pause, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), overlay->resumeButton());
    }

    // The result of a session opens with the keyboard on its first button.
    void theResultOpensOnItsFirstButton()
    {
        ScreenParts parts;
        QVERIFY(parts.startOneWord());
        TrainingView view(parts.services(fox, speaker));
        view.resize(820, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.topBar());
        // Puts the focus on the view itself, so a button that has it later got it when the result
        // opened.
        view.setFocus(Qt::OtherFocusReason);
        // Advances until the session leaves the Step phase. The limit of 50 ends the loop if it
        // never does, and the phase check below then fails.
        for (int i = 0; i < 50 && view.session().phase() == TrainingSession::Phase::Step; ++i)
            view.session().advance();
        QTRY_COMPARE(view.session().phase(), TrainingSession::Phase::Summary);
        auto *result = view.findChild<SessionCompleteView *>();
        QTRY_VERIFY(result && result->isVisible());
        // The cast gives null both when nothing has the focus and when something other than a
        // button has it, so one check covers the two.
        auto *focus = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(focus && result->isAncestorOf(focus));
    }

    // The screen closes through its dismiss action, by Escape or from the message, and stops speech.
    void escapeClosesTheScreen()
    {
        ScreenParts parts;
        // With no words there is nothing to train, so the session ends in the Message phase
        // instead of a step.
        QVERIFY(parts.start(QJsonArray{}));
        {
            // The inner block ends the view's life before the last check, so the stop made by its
            // destruction can be counted apart from the one made by Escape.
            TrainingView view(parts.services(fox, speaker));
            view.resize(820, 760);
            view.show();
            QVERIFY(view.messageCloseButton()); // a way out while loading
            QTRY_COMPARE(view.session().phase(), TrainingSession::Phase::Message);
            QTRY_VERIFY(view.messageLabel() && view.messageLabel()->text().startsWith("Add a few words"));
            view.setFocus();
            QTest::keyClick(&view, Qt::Key_Escape);
            QCOMPARE(parts.dismissed, 1);
            QCOMPARE(speaker.stops, 1);
        }
        // One stop came from Escape and one from destroying the view, so speech also ends when the
        // screen goes away by another route.
        QCOMPARE(speaker.stops, 2);
    }
};

// Makes the QApplication that widgets need and runs the slots. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstTrainingViews)
#include "tst_trainingviews.moc"
