/*
 * Drives the sheet that edits a saved word against a fake back end, through the widgets a user
 * touches: the text fields, the origin chips, the submit button and the close paths. Most tests
 * build the sheet through one helper, which loads the word store first; two others go through the
 * presenter handed to the word list and put the sheet over a real window. Each test queues the
 * back end's answer before it clicks, then checks the PUT that was sent, the store, the toasts and
 * whether the sheet went away. The fixture and the dismissal counter are shared by the tests and
 * renewed before each one.
 */
#include "WordCardFixture.h"
#include "words/WordFixture.h"

#include "core/i18n/Localization.h"
#include "ui/ConfirmationSheet.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/Toasts.h"
#include "wordcard/ui/Install.h"
#include "wordcard/ui/WordFormView.h"
#include "words/WordsStore.h"
#include "words/ui/Presenters.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;
using namespace vesk::wordcard::ui;

class TstWordFormView : public QObject
{
    Q_OBJECT

    WordCardFixture env;
    int dismissed = 0;

    // The word under edit, used both to fill the store and as the body of answers. It carries a
    // status and a progress, which the form doesn't show, so that a save can be checked for
    // keeping them.
    QJsonObject edited()
    {
        return wordJson("w1", {{"word", "run"}, {"translation", "бежать"}, {"transcription", "rʌn"},
                               {"example", "I run."}, {"origin", "The Hobbit"}, {"status", "learning"}, {"progress", 30},
                               {"created_at", "2025-05-01T00:00:00Z"}});
    }

    // Loads the store before the sheet is made, since the origin suggestions come from the origins
    // of the stored words. The three creation dates differ so that the order of the suggestions
    // can be told, and the third origin, 37 characters long, is too long for a chip. The sheet
    // edits a word decoded from JSON, not one looked up in the store.
    std::unique_ptr<EditWordSheet> sheet()
    {
        env.loadWords(QJsonArray{
            edited(), wordJson("w2", {{"origin", "Friends (TV series)"}, {"created_at", "2025-06-01T00:00:00Z"}}),
            wordJson("w3", {{"origin", QString(37, 'x')}, {"created_at", "2025-04-01T00:00:00Z"}})});
        auto s = std::make_unique<EditWordSheet>(decodedWord(edited()), env.store.get(), env.toaster(),
                                                 [this] { ++dismissed; });
        s->resize(600, 680);
        s->show();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The checks compare against English literals such as "Saving…".
        Localization::shared().setCurrentLang(AppLang::en);
    }
    void init()
    {
        env.start();
        // The counter belongs to this class and not to the fixture, so a dismissal in one test
        // would otherwise be counted in the next.
        dismissed = 0;
    }
    void cleanup()
    {
        env.stop();
    }

    void fillsAndSaves()
    {
        auto s = sheet();
        WordFormView *form = s->form();
        QCOMPARE(form->values(), (WordFormValues{"run", "бежать", "rʌn", "I run.", "The Hobbit"}));
        // Newest word first: w2 is from June, w1 from May and w3 from April, though they were
        // loaded as w1, w2, w3.
        QCOMPARE(form->originSuggestions(), (QStringList{"Friends (TV series)", "The Hobbit", QString(37, 'x')}));
        const auto chips = form->originChips();
        QCOMPARE(chips.size(), 3);
        QVERIFY(!chips[0]->isSelected() && chips[1]->isSelected());
        // The chip shows 35 of the 37 characters and an ellipsis; the suggestion behind it stays
        // whole, as the click further down shows.
        QCOMPARE(chips[2]->text(), QString(35, 'x') + QChar(0x2026));

        // Typing: spaces around the word, an emptied transcription and origin.
        form->wordField()->setText(" run ");
        form->transcriptionField()->clear();
        form->originField()->clear();
        // The selection follows the text of the field, so emptying the field unselects the chip
        // that matched it.
        QVERIFY(!form->originChips()[1]->isSelected());
        // A chip puts the whole suggestion in.
        QTest::mouseClick(form->originChips()[2], Qt::LeftButton);
        QCOMPARE(form->values().origin, QString(37, 'x'));
        QCOMPARE(form->originField()->toPlainText(), QString(37, 'x'));
        form->originField()->clear();

        QJsonObject returned = edited();
        returned["origin"] = "";
        // The delay keeps the save under way while the saving state is checked; the answer is only
        // taken in once QTRY_COMPARE runs the event loop.
        env.fake->enqueue("PUT", "/words/:id", Response::data(returned).withDelay(Millis(100)));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(s->isSaving());
        QCOMPARE(form->submitButton()->text(), "Saving…");
        QVERIFY(!form->submitButton()->isEnabled());
        QTRY_COMPARE(dismissed, 1);
        QVERIFY(!s->isSaving());
        const auto put = env.fake->requests("PUT", "/words/w1");
        QCOMPARE(put.size(), 1);
        const QJsonObject body = put[0].json();
        QCOMPARE(body.value("word").toString(), "run");
        // Compared as a JSON value because toString() would also give an empty string for a
        // missing key. A cleared field has to be sent as "", not left out.
        QCOMPARE(body.value("transcription"), QJsonValue(""));
        QCOMPARE(body.value("origin"), QJsonValue(""));
        QCOMPARE(body.value("example").toString(), "I run.");
        QCOMPARE(body.value("status").toString(), "learning");
        QCOMPARE(body.value("progress").toInt(), 30);
        QCOMPARE(env.store->find("w1")->origin, QString(""));
    }

    void submitRules()
    {
        auto s = sheet();
        WordFormView *form = s->form();
        QVERIFY(form->submitButton()->isEnabled());
        // A word of nothing but spaces counts as missing and blocks the save, while a translation
        // holding only a line break doesn't.
        form->wordField()->setText("   ");
        QVERIFY(!form->submitButton()->isEnabled());
        form->wordField()->setText("run");
        form->translationField()->setPlainText("\n");
        QVERIFY(form->submitButton()->isEnabled());
        // While the AI is loading, saving is blocked but the word can still be typed.
        form->setAiLoading(true);
        QVERIFY(form->aiBanner()->isVisible());
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(form->wordField()->isEnabled());
        form->setAiLoading(false);
        QVERIFY(form->submitButton()->isEnabled());
        // Clicking a disabled button sends nothing.
        form->wordField()->setText(" ");
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // Requests go out asynchronously, so a count taken right after the click could be zero too
        // early; the round trip gives a stray PUT time to arrive.
        QVERIFY(roundTrip(*env.fake, *env.client));
        QCOMPARE(env.fake->count("PUT", "/words/w1"), 0);
    }

    void failedSaveKeepsTheSheet()
    {
        auto s = sheet();
        s->form()->exampleField()->setPlainText("Run, Forest!");
        // The message of the back end becomes the toast, and the true beside it marks an error.
        // The typed example must survive in the form while the store keeps the old one.
        env.fake->enqueue("PUT", "/words/:id", Response::error(422, "Word is too long"));
        QTest::mouseClick(s->form()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(env.toasts.size(), 1);
        QCOMPARE(env.toasts[0], qMakePair(QString("Word is too long"), true));
        QCOMPARE(dismissed, 0);
        QVERIFY(!s->isSaving());
        QVERIFY(s->form()->submitButton()->isEnabled());
        QCOMPARE(s->form()->values().example, "Run, Forest!");
        QCOMPARE(env.store->find("w1")->example, QString("I run."));
        // Coming on screen again refills from the word as handed in.
        s->appeared();
        QCOMPARE(s->form()->values().example, "I run.");
    }

    void theWordListOpensThisSheet()
    {
        vesk::ui::ToastCenter toasts;
        QList<QPair<QString, bool>> shown;
        connect(&toasts, &vesk::ui::ToastCenter::currentChanged, this, [&](const std::optional<vesk::ui::ToastMessage> &toast) {
            // The signal carries an optional, and only a change that brings a toast is recorded.
            if (toast)
                shown.append({toast->text, toast->isError});
        });
        words::ui::Presenters presenters;
        presenters.editWord = editWordPresenter(&toasts);
        env.loadWords(QJsonArray{edited()});
        QWidget window;
        window.resize(900, 760);
        window.show();
        QWidget *content = presenters.presentEditWord(&window, *env.store->find("w1"), *env.store);
        auto *editSheet = qobject_cast<EditWordSheet *>(content);
        QVERIFY(editSheet);
        // A QPointer turns null when the sheet is destroyed, which is how the test tells a closed
        // sheet from one kept open after the failed save.
        QPointer<vesk::ui::Sheet> sheet = vesk::ui::Sheet::present(&window, content);
        env.fake->enqueue("PUT", "/words/:id", Response::error(500, "nope"));
        QTest::mouseClick(editSheet->form()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(shown.size(), 1);
        QVERIFY(sheet);
        env.fake->enqueue("PUT", "/words/:id", Response::data(edited()));
        QTest::mouseClick(editSheet->form()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
    }

    // An example typed and Escape pressed: the sheet asks before it drops it. Keep editing goes
    // back to the example; Discard closes without a save.
    void escapeAsksBeforeDroppingTyping()
    {
        words::ui::Presenters presenters;
        presenters.editWord = editWordPresenter(nullptr);
        env.loadWords(QJsonArray{edited()});
        QWidget window;
        window.resize(900, 760);
        window.show();
        // Focus and key presses need an active window; without one QApplication::focusWidget()
        // could be null further down.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *editSheet = qobject_cast<EditWordSheet *>(presenters.presentEditWord(&window, *env.store->find("w1"), *env.store));
        QPointer<vesk::ui::Sheet> sheet = vesk::ui::Sheet::present(&window, editSheet);
        const auto question = [&] { return window.findChild<vesk::ui::ConfirmationSheet *>("discardChanges"); };
        QTextEdit *example = editSheet->form()->exampleField();
        example->setFocus();
        example->moveCursor(QTextCursor::End);
        QTest::keyClicks(example, " Every day.");
        QTest::keyClick(example, Qt::Key_Escape);
        QVERIFY(question());
        QVERIFY(sheet);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // Escape on the question keeps editing
        QTRY_VERIFY(!question());
        QVERIFY(sheet);
        QTRY_VERIFY(example->hasFocus());
        QCOMPARE(example->toPlainText(), "I run. Every day.");
        // The close button asks the same question as Escape, as the typed text is still unsaved.
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(env.fake->count("PUT", "/words/w1"), 0);
    }

    // Checks only that each picture can be written. The theme is one shared instance, so it is set
    // before the sheet is built and put back to light at the end.
    void screenshots()
    {
        const QString dir = QDir::current().filePath("screenshots");
        QDir().mkpath(dir);
        for (auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            vesk::ui::Theme::instance().setAppearance(appearance);
            auto s = sheet();
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(s->grab().save(QDir(dir).filePath(appearance == vesk::ui::Appearance::Light ? "editword-light.png" : "editword-dark.png")));
        }
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below it.
QTEST_MAIN(TstWordFormView)
#include "tst_wordformview.moc"
