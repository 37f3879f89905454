/*
 * Drives the page reader as a learner would and checks what it shows, sends and stores. A test
 * loads book b1 into the store through the fake back end, builds a view on page p1, acts through
 * clicks, keys or the view's state, and then looks at the panels, the recorded requests, the
 * toasts and the store. The page text is laid out some time after the page is stored, so tests
 * wait for segments or the built text before they tap a word or open a sentence. The fixture and
 * the image loader are made anew for each test row.
 */
#include "support/TestServices.h"
#include "ImageBytes.h"
#include "ReaderScreenFixture.h"

#include "core/settings/Drafts.h"
#include "reader/ui/PageEditing.h"
#include "reader/ui/PageReaderView.h"
#include "reader/ui/PhotoOverlay.h"
#include "reader/ui/ReaderHelpSheet.h"
#include "reader/ui/ReadingTextView.h"
#include "reader/ui/VocabSheet.h"
#include "reader/ui/WordLookupSheet.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/RemoteImage.h"

#include "LanguageSwitch.h"
#include "RoundTrip.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>

#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::reader;
using namespace vesk::reader::ui;

namespace {

// Some tests rely on places in this text: "The sky was grey." takes up 0 to 16, so the second
// sentence starts at 18, and "grey" starts at 12. The newline makes "Then it rained." a paragraph
// of its own.
const QString kText = QStringLiteral("The sky was grey. We had to carry on walking.\nThen it rained.");

// Builds page p1 of book b1 with number 3, which the page label shows. A key in extra replaces the
// default of the same name outright: an empty "vocab" array leaves no items, it does not add to
// the two below.
QJsonObject page1(const QJsonObject &extra = {})
{
    QJsonObject extras{{"text", kText},
                       {"vocab", QJsonArray{vocabJson("v1", "carry on", "PHRASAL_VERB"),
                                            vocabJson("v2", "one two three four five", "IDIOM")}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        extras.insert(it.key(), it.value());
    return pageJson("p1", "b1", 3, extras);
}

} // namespace

class TstPageReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReaderScreenFixture> env;
    // The fixture holds a bare pointer to this loader, so it has to outlive the fixture and the
    // views in its window. Members are destroyed in reverse order, which would take the loader
    // first, so cleanup resets both by hand in the right order.
    std::unique_ptr<vesk::ui::RemoteImages> images;

    // Services without a books store count as not given and are replaced by the fixture's. The
    // view is a child of the fixture's window and goes with it, unless a test deletes it earlier.
    PageReaderView *reader(ReaderServices services = {})
    {
        if (!services.books)
            services = env->services();
        auto *view = new PageReaderView("b1", "p1", services, env->host.get());
        view->resize(1300, 800);
        view->show();
        return view;
    }
    // The reader on the stack of a window, above a root screen, as the program pushes it.
    std::pair<vesk::ui::NavStack *, PageReaderView *> pushedReader()
    {
        // The plain widget is the root screen, so the depth is 1 before the push and 2 with the
        // reader on top. Tests tell by this number whether the reader was left.
        auto *stack = new vesk::ui::NavStack(new QWidget, env->host.get());
        stack->resize(1300, 800);
        stack->show();
        auto *view = new PageReaderView("b1", "p1", env->services());
        stack->push(vesk::ui::withWindowBack(view));
        return {stack, view};
    }
    // Presses the confirming button of the open question. A failed QVERIFY returns from this
    // helper alone: the failure is recorded, but the calling test runs on.
    void confirmDelete()
    {
        auto *confirm = env->host->findChild<vesk::ui::ConfirmationSheet *>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->destructiveButton(), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<ReaderScreenFixture>();
        // A default answer for the look-up that a tapped word sets off, so tests that do not care
        // about it still get a reply.
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        images = std::make_unique<vesk::ui::RemoteImages>();
        // Must be set before a view is built, since services() copies the pointer as it is at that
        // moment.
        env->images = images.get();
        // The defaults are shared by the tests, and the switch test below writes false to this
        // key. Without the removal, later tests would start with the setting turned off.
        test::testDefaults().remove(PageReaderView::kBySentenceKey);
    }
    void cleanup()
    {
        env.reset();
        images.reset();
    }

    void followsTheStoreWithASpinnerWhileThePageIsMissing_data()
    {
        QTest::addColumn<bool>("bookCached");
        QTest::addRow("book not cached") << false;
        QTest::addRow("page not in the book") << true;
    }
    void followsTheStoreWithASpinnerWhileThePageIsMissing()
    {
        QFETCH(bool, bookCached);
        // Loading the book goes through the fake and is counted as a request. That is why the
        // count below is 1 in this row and 0 in the other: the view itself adds nothing.
        if (bookCached)
            env->storeBook({pageJson("p2", "b1", 1)}, {{"title", "Night Flight"}});
        PageReaderView *view = reader();
        QVERIFY(!view->showsPage());
        QVERIFY(view->toolbarItems()->isHidden());
        QCOMPARE(view->title(), bookCached ? "Night Flight" : "");
        QCOMPARE(env->fake->count("GET", "/books/b1"), bookCached ? 1 : 0); // never loads the book itself

        // The view built above is still the same one: it has to notice that the store now holds
        // its page and fill itself in.
        env->storeBook({page1()}, {{"title", "Night Flight"}});
        QVERIFY(view->showsPage());
        QVERIFY(!view->toolbarItems()->isHidden());
        QCOMPARE(view->pageLabel()->text(), localized("books.page", {{"num", 3}}));
        // Only the short vocabulary items are shown.
        QVERIFY(view->vocabSheet());
        // Of the two stored items "carry on" stays and "one two three four five" is left out,
        // which makes 1.
        QCOMPARE(view->vocabSheet()->page().vocab.size(), 1);
        QTRY_VERIFY(!view->textView()->inputs().segments.isEmpty());

        // The book is loaded again, this time without p1. The view must go back to the spinner and
        // not keep showing a page that the store has dropped.
        env->storeBook({pageJson("p2", "b1", 1)});
        QVERIFY(!view->showsPage());
        QVERIFY(view->toolbarItems()->isHidden());
    }

    void thePageLabelNamesThePrintedPage()
    {
        env->storeBook({page1({{"printed_page_label", "xii"}})});
        PageReaderView *view = reader();
        QCOMPARE(view->pageLabel()->text(), localized("books.page", {{"num", 3}}) + QString(" \u00B7 ")
                                                + localized("books.printedPageSuffix", {{"label", "xii"}}));
    }

    // The size moves by 2, with 14 as the lowest size the minus button works above and 32 as the
    // highest for plus. A stored size outside that range is kept as it is: 13 is not raised to 14,
    // but plus leads to 15, and 33 goes down to 31.
    void theFontSizeSteps_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("minusOn");
        QTest::addColumn<bool>("plusOn");
        QTest::addColumn<double>("afterMinus");
        QTest::addColumn<double>("afterPlus");
        QTest::addRow("13") << 13.0 << false << true << 13.0 << 15.0;
        QTest::addRow("14") << 14.0 << false << true << 14.0 << 16.0;
        QTest::addRow("18") << 18.0 << true << true << 16.0 << 20.0;
        QTest::addRow("32") << 32.0 << true << false << 30.0 << 32.0;
        QTest::addRow("33") << 33.0 << true << false << 31.0 << 33.0;
    }
    void theFontSizeSteps()
    {
        QFETCH(double, stored);
        QFETCH(bool, minusOn);
        QFETCH(bool, plusOn);
        QFETCH(double, afterMinus);
        QFETCH(double, afterPlus);
        env->storeBook({page1()});
        env->settings->setReaderFontSize(stored);
        PageReaderView *view = reader();
        QCOMPARE(view->minusButton()->isEnabled(), minusOn);
        QCOMPARE(view->plusButton()->isEnabled(), plusOn);
        QCOMPARE(view->minusButton()->accessibleName(), "Decrease font size");
        // The text is drawn 1.15 times larger than the stored size, so 18 gives 20.7. The setting
        // itself keeps the unscaled number.
        QCOMPARE(view->textView()->inputs().fontSize, stored * 1.15);
        // Called directly, past the button, which may be disabled: at 14 the size has to stay 14
        // here as well, so the limit cannot live in the button alone.
        view->decreaseFont();
        QCOMPARE(env->settings->readerFontSize(), afterMinus);
        // Back to the starting size, so the step up is measured from the stored value and not from
        // the result of the step down.
        env->settings->setReaderFontSize(stored);
        view->increaseFont();
        QCOMPARE(env->settings->readerFontSize(), afterPlus);
        QCOMPARE(view->textView()->inputs().fontSize, afterPlus * 1.15);
    }

    void theSidePanelShowsLookUpThenPeekThenVocabulary()
    {
        env->storeBook({page1()});
        int sheets = 0;
        ReaderServices services = env->services();
        services.sentenceSheet = [&sheets](const sentences::SentenceTarget &target) {
            ++sheets;
            auto *label = new QLabel(target.text + "|" + target.selection.value_or(""));
            label->setObjectName("sentenceSheet");
            return label;
        };
        PageReaderView *view = reader(services);
        QTRY_VERIFY(!view->state()->layout().segments.isEmpty());
        QVERIFY(view->vocabSheet());

        // A word: the look-up panel, keyed by the picked text.
        const ReadingSegment *sky = nullptr;
        for (const ReadingSegment &s : view->state()->layout().segments)
            if (s.text == "sky")
                sky = &s;
        QVERIFY(sky);
        view->state()->tap(*sky);
        QVERIFY(view->lookupSheet());
        QCOMPARE(view->lookupSheet()->target().word, "sky");
        // The highlight goes by the segment's id and not by its text, so a second "sky" on the
        // page would stay unmarked.
        QCOMPARE(view->textView()->inputs().activeWord, sky->id);

        // Asking about it opens the sentence sheet with the word; closing the sheet resets everything.
        QTest::mouseClick(view->lookupSheet()->askButton(), Qt::LeftButton);
        QCOMPARE(sheets, 1);
        // The sentence sheet is open at this point, yet presentedSheet does not report it. The
        // test therefore finds it by its object name under the window.
        QVERIFY(view->presentedSheet() == nullptr);
        auto *sheetLabel = env->host->findChild<QLabel *>("sentenceSheet");
        QVERIFY(sheetLabel);
        QCOMPARE(sheetLabel->text(), "The sky was grey.|sky");
        vesk::ui::dismiss(sheetLabel);
        // Closing takes effect through the event loop, hence the wait. Once the target is cleared,
        // the vocabulary must be back and the word's highlight gone.
        QTRY_VERIFY(!view->state()->focus().sentenceTarget);
        QVERIFY(view->vocabSheet());
        QVERIFY(!view->textView()->inputs().activeWord);

        // A sentence icon: the peek bar.
        view->state()->openSentencePeek(1);
        QVERIFY(view->peekBar());
        QCOMPARE(view->textView()->inputs().activeRange.has_value(), true);
        view->state()->resetReadingFocus();
        QVERIFY(view->vocabSheet());
    }

    void clicksOnThePageReachThePanel()
    {
        env->storeBook({page1()});
        PageReaderView *view = reader();
        QTRY_VERIFY(!view->textView()->built().string.isEmpty());
        ReadingTextView *text = view->textView();
        // Finds the point to click from the built string and not from the page text, because the
        // built one also holds the sentence icons, which shift what follows them. The point is the
        // middle of the needle's first character.
        auto centreOf = [text](const QString &needle) {
            const int at = int(text->built().string.indexOf(needle));
            return text->rangeBounds(at, at + 1).center().toPoint();
        };
        QTest::mouseClick(text, Qt::LeftButton, {}, centreOf("grey"));
        QTRY_VERIFY(view->lookupSheet());
        QCOMPARE(view->lookupSheet()->target().word, "grey");
        // The translate icon after the first sentence opens its peek bar.
        const QPoint icon = text->rangeBounds(int(text->built().string.indexOf("grey.")) + 5,
                                              int(text->built().string.indexOf("grey.")) + 6).center().toPoint();
        // Checked before the click, so a wrong position shows up here and is not mistaken for a
        // click that did nothing.
        QCOMPARE(text->sentenceIconHit(icon), std::optional<int>(0));
        QTest::mouseClick(text, Qt::LeftButton, {}, icon);
        QTRY_VERIFY(view->peekBar());
    }

    void leavingWithTheSentenceSheetOpenClosesIt()
    {
        env->storeBook({page1()});
        ReaderServices services = env->services();
        services.sentenceSheet = [](const sentences::SentenceTarget &) { return new QLabel("sheet"); };
        // A guarded pointer, since the view is deleted by hand below, as happens when the learner
        // leaves the screen.
        QPointer<PageReaderView> view = reader(services);
        QTRY_VERIFY(!view->state()->layout().sentences.isEmpty());
        view->state()->openSentencePeek(0);
        view->state()->peekAsk(*view->state()->focus().peek);
        QPointer<vesk::ui::Sheet> sheet = env->host->findChild<vesk::ui::Sheet *>();
        QVERIFY(sheet);
        // Deleting the view has to close the sheet it opened. The sheet may go a moment later,
        // hence the wait on its guarded pointer.
        delete view;
        QTRY_VERIFY(!sheet);
    }

    void theSentenceToolsBarIsUsedWhenGiven()
    {
        env->storeBook({page1()});
        PeekActions given;
        ReaderServices services = env->services();
        // Keeps a copy of the actions, so the test can call them as the bar's own buttons would.
        services.peekBar = [&given](const sentences::PeekTarget &target, PeekActions actions) {
            given = actions;
            auto *bar = new QLabel(target.sentence.text);
            bar->setObjectName("toolsBar");
            return bar;
        };
        PageReaderView *view = reader(services);
        QTRY_VERIFY(!view->state()->layout().sentences.isEmpty());
        view->state()->openSentencePeek(0);
        QCOMPARE(view->peekBar()->objectName(), "toolsBar");
        // Reporting a translation marks the sentence as visited in the text, and closing the bar
        // brings the vocabulary back.
        given.onTranslated();
        QVERIFY(!view->textView()->inputs().visited.isEmpty());
        given.onClose();
        QVERIFY(view->vocabSheet());

        // Without the sentence tools a translate icon leaves the panel as it is.
        services.peekBar = nullptr;
        PageReaderView *bare = reader(services);
        QTRY_VERIFY(!bare->state()->layout().sentences.isEmpty());
        bare->state()->openSentencePeek(0);
        QVERIFY(!bare->peekBar());
        QVERIFY(bare->vocabSheet());
    }

    // OCR keeps a book's line-end hyphens; the word is looked up and saved whole.
    void aWordHyphenatedAtALineEndIsLookedUpWhole()
    {
        // The hyphen and the line break both have to go to join "exam-" and "ple" into "example".
        // The vocabulary is emptied so that the words come from the text alone.
        env->storeBook({page1({{"text", "It was an exam-\nple of it."}, {"vocab", QJsonArray{}}})});
        env->fake->on("POST", "/reader/add-word", Response::json(QJsonObject{{"data", QJsonObject{{"word", "example"}, {"translation", "пример"}}}}));
        PageReaderView *view = reader();
        QTRY_VERIFY(!view->textView()->built().string.isEmpty());
        // The requests made so far are dropped, so the count of one look-up below belongs to this
        // click.
        env->fake->clearRequests();
        ReadingTextView *text = view->textView();
        // Clicks the second half of the word, on the line after the hyphen. The view must look
        // back over the break to find where the word starts.
        const int at = int(text->built().string.indexOf("ple"));
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rangeBounds(at, at + 1).center().toPoint());
        QTRY_VERIFY(view->lookupSheet());
        QCOMPARE(view->lookupSheet()->target().word, "example");
        QTRY_COMPARE(env->fake->count("GET", "/books/word-lookup"), 1);
        QCOMPARE(env->fake->requests("GET", "/books/word-lookup").first().query.value("word"), "example");
        // The word is added only after the look-up has been answered, so the test waits for the
        // check to end before it presses the button.
        QTRY_VERIFY(view->lookupSheet()->status() != VocabLookupEntry::Status::Checking);
        QTest::mouseClick(view->lookupSheet()->addButton(), Qt::LeftButton);
        QTRY_COMPARE(env->fake->count("POST", "/reader/add-word"), 1);
        QCOMPARE(env->fake->requests("POST", "/reader/add-word").first().json().value("word").toString(), "example");
    }

    // After an edit of the page text the looked-up word keeps its highlight and panel while it is
    // still there, and both go when the edit changed it.
    void anEditKeepsTheLookedUpWordWhileItIsThere_data()
    {
        // In the first row "Today " moves "grey" from 12 to 18, so a match by old position would
        // lose it. In the second "blue" takes the same place and length as "grey", so a match by
        // position alone would wrongly keep it.
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("kept");
        QTest::addRow("text before it") << "Today the sky was grey. We had to carry on walking.\nThen it rained." << true;
        QTest::addRow("the word changed") << "The sky was blue. We had to carry on walking.\nThen it rained." << false;
    }
    void anEditKeepsTheLookedUpWordWhileItIsThere()
    {
        QFETCH(QString, edited);
        QFETCH(bool, kept);
        env->storeBook({page1()});
        env->fake->on("PATCH", "/books/:id/pages/:page", Response::data(page1({{"text", edited}})));
        PageReaderView *view = reader();
        QTRY_VERIFY(!view->state()->layout().segments.isEmpty());
        for (const ReadingSegment &s : view->state()->layout().segments)
            if (s.text == "grey")
                view->state()->tap(s);
        // A guarded pointer to this very panel, so the test can tell later whether it was kept or
        // replaced by a new one.
        QPointer<WordLookupSheet> panel = view->lookupSheet();
        QVERIFY(panel);

        view->toggleEditing();
        view->editor()->setPlainText(edited);
        // The first toggle opened the editor, and this one saves. The fake's answer carries the
        // edited page, which then reaches the view through the store.
        view->toggleEditing();
        // The highlight is worth reading only after the new text has been laid out, since until
        // then it still belongs to the old one.
        QTRY_COMPARE(view->state()->layout().text, edited);
        const std::optional<qint64> active = view->textView()->inputs().activeWord;
        if (kept) {
            QVERIFY(active);
            // The id is resolved in the new layout and compared by its text, because the word's id
            // need not be the same as before the edit.
            QCOMPARE(view->state()->layout().segmentById(*active)->text, "grey");
            QCOMPARE(view->lookupSheet(), panel.data());
            QCOMPARE(panel->target().word, "grey");
        } else {
            QVERIFY(!active);
            QVERIFY(!view->lookupSheet());
            QVERIFY(view->vocabSheet());
        }
    }

    void readingBySentenceIsASwitch()
    {
        env->storeBook({page1()});
        PageReaderView *view = reader();
        QTRY_VERIFY(!view->state()->layout().sentences.isEmpty());
        QVERIFY(view->bySentenceAction()->isChecked()); // on when never set
        // With the switch on, the text view is given places to break before a sentence; with it
        // off that list is empty and the text runs on as printed.
        QVERIFY(!view->textView()->inputs().breakBefore.isEmpty());
        view->bySentenceAction()->toggle();
        QVERIFY(view->textView()->inputs().breakBefore.isEmpty());
        QCOMPARE(test::testDefaults().boolean(PageReaderView::kBySentenceKey), std::optional<bool>(false));
        QVERIFY(!view->readsBySentence());
    }

    void theLayoutFollowsTheVocabularyNotJustItsCount()
    {
        env->storeBook({page1()});
        PageReaderView *view = reader();
        const QString before = view->layoutKey();
        // Same text and the same number of items, another term.
        env->storeBook({page1({{"vocab", QJsonArray{vocabJson("v1", "walking"), vocabJson("v2", "one two three four five", "IDIOM")}}})});
        // The key changes as soon as the store does, while the segments are worked out later and
        // need the wait below. A key built from the text and the number of items would be the same
        // here, and the old marks would stay.
        QVERIFY(view->layoutKey() != before);
        QTRY_VERIFY(std::any_of(view->state()->layout().segments.cbegin(), view->state()->layout().segments.cend(),
                                [](const ReadingSegment &s) { return s.vocab && s.vocab->term == "walking"; }));
        QCOMPARE(view->vocabSheet()->page().vocab.first().term, "walking");
    }

    void savingTheEditedText_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("sent"); // "" for no request
        QTest::addColumn<bool>("editorBack");
        QTest::addRow("changed, trimmed") << "  New text.\n" << Response::data(pageJson("p1", "b1", 3, {{"text", "New text."}}))
                                          << "New text." << false;
        // The added newline and space are trimmed away, which leaves the page's own text, so there
        // is nothing to send. The error answer would bring the editor back if a request were made
        // after all.
        QTest::addRow("unchanged once trimmed") << kText + "\n " << Response::error(500, "x") << "" << false;
        // Only white space, which trims to nothing: it ends the editing without a request and so
        // cannot wipe the page's text.
        QTest::addRow("blank") << " \n\t" << Response::error(500, "x") << "" << false;
        QTest::addRow("fails") << "Fixed text." << Response::error(500, "x") << "Fixed text." << true;
    }
    void savingTheEditedText()
    {
        QFETCH(QString, draft);
        QFETCH(Response, answer);
        QFETCH(QString, sent);
        QFETCH(bool, editorBack);
        env->storeBook({page1()});
        env->fake->on("PATCH", "/books/:id/pages/:page", answer);
        PageReaderView *view = reader();
        QTest::mouseClick(view->editButton(), Qt::LeftButton);
        QVERIFY(view->isEditing());
        QCOMPARE(view->editor()->toPlainText(), kText);
        QVERIFY(view->cancelButton()->isVisibleTo(view));
        view->editor()->setPlainText(draft);
        QTest::mouseClick(view->editButton(), Qt::LeftButton);
        // Editing ends at once, before the answer is in. A failure has to open the editor again,
        // as the last row checks.
        QVERIFY(!view->isEditing());
        if (sent.isEmpty()) {
            // Another request goes to the fake and back first. Without it a count of 0 might just
            // mean that a wrongly sent PATCH had not arrived yet.
            QVERIFY(roundTrip(*env->fake, *env->client));
            QCOMPARE(env->fake->count("PATCH", "/books/b1/pages/p1"), 0);
            return;
        }
        QTRY_COMPARE(env->fake->count("PATCH", "/books/b1/pages/p1"), 1);
        QCOMPARE(env->fake->requests("PATCH", "/books/b1/pages/p1").first().json(), (QJsonObject{{"text", sent}}));
        if (editorBack) {
            QTRY_COMPARE(env->toastText(), QString(PageEditing::kSaveFailed));
            QVERIFY(env->toastIsError());
            QVERIFY(view->isEditing());
            QCOMPARE(view->editor()->toPlainText(), draft);
        } else {
            // The store takes the text from the answer, so it changes only after the reply, hence
            // the wait.
            QTRY_COMPARE(env->books->page("b1", "p1")->text, sent);
            QVERIFY(!view->isEditing());
        }
    }

    void aCorrectionWhoseSaveFailsAfterTheLearnerLeftComesBackInTheEditor()
    {
        // Lives in the test and not in a view, because it has to carry the correction from the
        // first reader to the second. The services hold just its address.
        Drafts drafts;
        ReaderServices services = env->services();
        services.drafts = &drafts;
        env->storeBook({page1()});
        // The fake keeps this answer back until releaseHeld, which fixes the order: the view is
        // gone before the save fails.
        env->fake->on("PATCH", "/books/:id/pages/:page", Response::error(500, "x").heldBack());
        QPointer<PageReaderView> view = reader(services);
        view->toggleEditing();
        view->editor()->setPlainText("Fixed text.");
        QTest::mouseClick(view->editButton(), Qt::LeftButton);
        // Waits until the request has reached the fake. Deleting the view sooner could test a save
        // that was never sent.
        QTRY_COMPARE(env->fake->heldCount(), 1);
        delete view; // Back, before the answer
        env->fake->releaseHeld();
        // The view no longer exists, so the save and its error message must not depend on it. The
        // store still has the old text, as nothing was saved.
        QTRY_COMPARE(env->toastText(), QString(PageEditing::kSaveFailed));
        QCOMPARE(env->books->page("b1", "p1")->text, kText);

        view = reader(services);
        QTest::mouseClick(view->editButton(), Qt::LeftButton);
        QVERIFY(view->isEditing());
        QCOMPARE(view->editor()->toPlainText(), "Fixed text.");
        QCOMPARE(env->toastText(), localized("books.unsavedEditBack"));
        QVERIFY(env->toastIsError());
        {
            const auto english = switchToRussian(*env->toasts);
            QCOMPARE(env->toastText(), "Ваша правка не сохранилась. Вот она снова: сохраните её, когда будете готовы.");
        }
        // Taken once: after a cancel the editor starts from the page again.
        QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
        view->toggleEditing();
        QCOMPARE(view->editor()->toPlainText(), kText);
    }

    void cancelThenEditStartsFromThePage()
    {
        env->storeBook({page1()});
        PageReaderView *view = reader();
        view->toggleEditing();
        // Cancel drops a changed text without a question, unlike Escape in a later test, and the
        // dropped text must not turn up in the next edit.
        view->editor()->setPlainText("abandoned");
        QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
        QVERIFY(!view->isEditing());
        view->toggleEditing();
        QCOMPARE(view->editor()->toPlainText(), kText);
    }

    void deletingThePage_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addRow("deleted") << true;
        QTest::addRow("fails") << false;
    }
    void deletingThePage()
    {
        QFETCH(bool, succeeds);
        env->storeBook({page1()});
        env->fake->on("DELETE", "/books/:id/pages/:page", succeeds ? Response::empty() : Response::error(500, "x"));
        auto [stack, view] = pushedReader();
        // After a successful delete the stack lets go of the reader, so view may dangle. The
        // guarded pointer becomes null then and is tested before it is used.
        QPointer<PageReaderView> guard(view);
        QCOMPARE(stack->depth(), 2);
        view->deleteAction()->trigger();
        auto *confirm = env->host->findChild<vesk::ui::ConfirmationSheet *>();
        QVERIFY(confirm);
        QCOMPARE(confirm->messageLabel()->text(), localized("books.deletePageConfirm", {{"num", 3}}));
        confirmDelete();
        QTRY_VERIFY(!env->toastText().isEmpty());
        QCOMPARE(env->fake->count("DELETE", "/books/b1/pages/p1"), 1);
        QCOMPARE(env->toastText(), localized(succeeds ? "books.pageDeleted" : "books.deletePageFailed"));
        QCOMPARE(env->toastIsError(), !succeeds);
        // Success takes the reader off the stack and leaves the root, depth 1. After a failure the
        // page stays open, so the learner can try again.
        QTRY_COMPARE(stack->depth(), succeeds ? 1 : 2);
        if (!succeeds)
            QVERIFY(guard && guard->showsPage());
        // Still up when the interface switches to Russian, it is said again in Russian.
        const auto english = switchToRussian(*env->toasts);
        QCOMPARE(env->toastText(), succeeds ? "Страница удалена" : "Не удалось удалить страницу. Попробуйте ещё раз.");
    }

    void leavingWhileTheDeleteRunsLeavesTheStackAlone()
    {
        env->storeBook({page1()});
        // The delay leaves 200 ms in which the learner can go back while the delete is still
        // running.
        env->fake->on("DELETE", "/books/:id/pages/:page", Response::empty().withDelay(Millis(200)));
        auto [stack, view] = pushedReader();
        QPointer<PageReaderView> guard(view);
        view->askToDelete();
        confirmDelete();
        QTRY_COMPARE(env->fake->count("DELETE", "/books/b1/pages/p1"), 1);
        // One off and one on brings the depth back to 2. If the finished delete still went back by
        // itself, it would take away the new screen and leave 1.
        stack->pop(); // the learner goes back, another screen shows
        stack->push(new QLabel("another"));
        QTRY_VERIFY(!guard);
        QTRY_COMPARE(env->toastText(), localized("books.pageDeleted"));
        QCOMPARE(stack->depth(), 2);
        QCOMPARE(stack->currentPage()->objectName(), QString());
        QVERIFY(qobject_cast<QLabel *>(stack->currentPage()));
    }

    void theToolbarCarriesTheTitleAndItems()
    {
        env->storeBook({page1()}, {{"title", "Night Flight"}});
        auto [stack, view] = pushedReader();
        QWidget *toolbar = stack->currentPage()->findChild<QWidget *>("windowToolbar");
        QVERIFY(toolbar);
        QCOMPARE(toolbar->findChild<QLabel *>("windowTitle")->text(), "Night Flight");
        // The reader's own buttons have to sit inside the window's toolbar, although the view
        // creates them: the wrapper it was pushed in moves them there.
        QVERIFY(toolbar->isAncestorOf(view->helpButton()));
        QVERIFY(toolbar->isAncestorOf(view->menuButton()));
        QCOMPARE(view->menu()->actions().size(), 2);
    }

    void theHelpSheetListsEightRows()
    {
        env->storeBook({page1()});
        PageReaderView *view = reader();
        QTest::mouseClick(view->helpButton(), Qt::LeftButton);
        auto *help = qobject_cast<ReaderHelpSheet *>(view->presentedSheet()->content());
        QVERIFY(help);
        QCOMPARE(help->rows().size(), 8);
        // Rows count from 0, so this is the fourth one. Each row tested here goes by its text key,
        // which holds in whatever language the interface is shown.
        QCOMPARE(help->rows().at(3)->objectName(), "books.helpGuideHoldTitle");
        QTest::mouseClick(help->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->presentedSheet());
    }

    // In the smallest window the help's rows go past the fold: the keyboard shows every one, with
    // the sheet holding the focus and no stop without a ring.
    void theHelpSheetIsReadByKeysInTheSmallestWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("down") << int(Qt::Key_Down);
        QTest::addRow("page down") << int(Qt::Key_PageDown);
        QTest::addRow("space") << int(Qt::Key_Space);
        QTest::addRow("end") << int(Qt::Key_End);
    }
    void theHelpSheetIsReadByKeysInTheSmallestWindow()
    {
        QFETCH(int, key);
        QWidget window;
        window.resize(860, 600);
        window.show();
        // Keyboard focus needs an active window, and the focus checks below would fail without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *help = new ReaderHelpSheet();
        QPointer<vesk::ui::Sheet> sheet = vesk::ui::Sheet::present(&window, help);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), sheet.data());
        // The last row has to be out of sight at first, or the test would pass without the keys
        // doing a thing.
        QVERIFY(help->rows().last()->visibleRegion().isEmpty());
        QSet<QWidget *> seen;
        // Visible rows are collected before each press, and a row counts when part of it shows.
        // The limit of 60 ends the loop if a key does not scroll. For End, the first screen and
        // the last together have to cover the rows.
        for (int i = 0; i < 60 && seen.size() < help->rows().size(); ++i) {
            for (QWidget *row : help->rows())
                if (!row->visibleRegion().isEmpty())
                    seen.insert(row);
            // The key goes to whatever holds the focus, as a real one would. The check after the
            // loop makes sure the sheet kept it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        QCOMPARE(seen.size(), help->rows().size());
        QCOMPARE(QApplication::focusWidget(), sheet.data());
        delete sheet;
    }

    void thePhotoIsLoadedOnlyFromAPictureAddress_data()
    {
        QTest::addColumn<QString>("url"); // "<file>" for the fake's picture, "<missing>" for a 404
        QTest::addRow("none") << "";
        QTest::addRow("local file") << "file:///etc/passwd";
        QTest::addRow("script") << "javascript:x";
        QTest::addRow("not found") << "<missing>";
        QTest::addRow("picture") << "<file>";
    }
    void thePhotoIsLoadedOnlyFromAPictureAddress()
    {
        QFETCH(QString, url);
        env->fake->on("GET", "/files/photo.jpg", Response::text(200, encodeImage(QImage(400, 300, QImage::Format_RGB32)), "image/jpeg"));
        env->fake->on("GET", "/files/missing.jpg", Response::error(404, "Not found"));
        QString address = url;
        if (url == "<file>")
            address = env->fake->baseUrl().toString() + "/files/photo.jpg";
        else if (url == "<missing>")
            address = env->fake->baseUrl().toString() + "/files/missing.jpg";
        // For the "none" row the photo_url key is left out altogether, not sent as an empty
        // string.
        env->storeBook({page1(address.isEmpty() ? QJsonObject{} : QJsonObject{{"photo_url", address}})});
        env->fake->clearRequests();
        PageReaderView *view = reader();
        // The button shows for any address that is not empty, even one that will not be loaded.
        // Which addresses are loaded is decided when the overlay opens.
        QCOMPARE(view->photoButton()->isVisibleTo(view), !address.isEmpty());
        view->showPhoto();
        auto *overlay = qobject_cast<PhotoOverlay *>(view->presentedSheet()->content());
        QVERIFY(overlay);
        QVERIFY(overlay->closeButton()->isVisibleTo(overlay));
        QCOMPARE(overlay->closeButton()->accessibleName(), localized("common.close"));
        if (url == "<file>") {
            QTRY_VERIFY(!overlay->isLoading());
            QCOMPARE(overlay->image().size(), QSize(400, 300));
            const QRect drawn = overlay->photoRect();
            QCOMPARE(drawn.top(), 0);
            // QRect::right() is the last column inside the rectangle, so a photo that reaches the
            // right edge ends at the width minus 1.
            QCOMPARE(drawn.right(), overlay->width() - 1);
        } else if (url == "<missing>") {
            // The loader knows that the picture failed, but the overlay goes on showing its
            // spinner and reports that it is loading.
            QTRY_VERIFY(images->hasFailed(address));
            QVERIFY(overlay->isLoading());
            QVERIFY(overlay->findChild<QWidget *>("photoSpinner")->isVisibleTo(overlay));
        } else {
            // Black and the close button alone.
            QVERIFY(!overlay->hasPhotoLayer());
            QVERIFY(overlay->findChild<QWidget *>("photoSpinner")->isHidden());
            // The loader was not even asked, which shows that the address was turned down before a
            // request and did not merely fail.
            QCOMPARE(images->requestsStarted(), 0);
        }
        // Covers the requests since the clear above. A photo address may lead to any host, so the
        // learner's session header must not go along.
        for (const RecordedRequest &r : env->fake->requests())
            QVERIFY2(!r.hasHeader("Authorization"), qPrintable(r.target));
        QTest::keyClick(overlay, Qt::Key_Escape);
        QTRY_VERIFY(!view->presentedSheet());
    }

    // Tab reaches the page's text and rings a current word: arrows move it, Enter looks it up,
    // Shift with an arrow stretches a phrase, S opens the sentence's translation, Escape clears.
    void theKeyboardReadsThePage()
    {
        env->storeBook({page1()});
        PageReaderView *view = reader();
        ReadingTextView *text = view->textView();
        QTRY_VERIFY(!text->built().string.isEmpty());
        env->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(env->host.get()));
        view->setFocus();
        // The test does not fix how many stops come before the text, so it presses Tab until the
        // text has the focus, at most 40 times. With no focus yet, the key goes to the view.
        for (int i = 0; i < 40 && !text->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Tab);
        QVERIFY(text->hasFocus());
        QCOMPARE(text->keyboardText(), "The");
        QTest::keyClick(text, Qt::Key_End);
        QCOMPARE(text->keyboardText(), "rained");
        QTest::keyClick(text, Qt::Key_Up);
        // Which word lies above "rained" depends on how the lines wrap, so the test asks only that
        // it belongs to the first paragraph.
        QVERIFY2(kText.section('\n', 0, 0).contains(text->keyboardText()), qPrintable(text->keyboardText()));
        QTest::keyClick(text, Qt::Key_Home);
        // Three steps from "The" pass "sky" and "was" and end on "grey".
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(text, Qt::Key_Right);
        QCOMPARE(text->keyboardText(), "grey");
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_VERIFY(view->lookupSheet());
        QCOMPARE(view->lookupSheet()->target().word, "grey");

        // The step from "grey" crosses the end of the sentence and lands on "We"; Shift then
        // stretches the phrase to "We had".
        QTest::keyClick(text, Qt::Key_Right);
        QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(text->keyboardText(), "We had");
        QTest::keyClick(text, Qt::Key_Return);
        // The range is a start and a length: "We had" begins at 18 and is 6 characters long.
        QTRY_COMPARE(view->state()->focus().phraseRange, std::optional<TextRange>(TextRange{18, 6}));
        // Eight words at most.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(text->keyboardText().split(' ').size(), ReadingTextView::kMaxPhraseWords);

        QTest::keyClick(text, Qt::Key_Escape);
        // Home and one step right make "sky" the current word, so S has to open the sentence
        // around it, the first one.
        QTest::keyClick(text, Qt::Key_Home);
        QTest::keyClick(text, Qt::Key_Right);
        QTest::keyClick(text, Qt::Key_S);
        QTRY_VERIFY(view->peekBar());
        QVERIFY(view->state()->focus().peek->sentence.text.startsWith("The sky"));
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(text->keyboardText().isEmpty());
    }

    // While the page is edited Tab goes on from its text to Save, then Cancel (both sit above
    // it), and Shift+Tab from Save comes back; Save is pressed from there, or Ctrl+Enter saves
    // from the text as in the note editors. Reading again, the header's buttons come first.
    void theEditorSavesByKeys_data()
    {
        QTest::addColumn<QString>("how");
        // Qt tells the main key, Key_Return, from the one on the number pad, Key_Enter, so both
        // need a row.
        QTest::addRow("Ctrl+Return") << "ctrl-return";
        QTest::addRow("Ctrl+Enter") << "ctrl-enter";
        QTest::addRow("Tab, Enter") << "tab-enter";
        QTest::addRow("Tab, Space") << "tab-space";
    }
    void theEditorSavesByKeys()
    {
        QFETCH(QString, how);
        env->storeBook({page1()});
        env->fake->on("PATCH", "/books/:id/pages/:page", Response::data(pageJson("p1", "b1", 3, {{"text", "Fixed."}})));
        auto [stack, view] = pushedReader();
        QTRY_VERIFY(view->showsPage());
        env->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(env->host.get()));
        QTest::mouseClick(view->editButton(), Qt::LeftButton);
        QTRY_VERIFY(view->editor()->hasFocus());
        view->editor()->selectAll();
        QTest::keyClicks(view->editor(), "Fixed.");
        // Asks anew at each call, because every Tab moves the focus to another widget.
        const auto focused = [] { return QApplication::focusWidget(); };
        // A plain text editor takes Tab as a character, so this one has to pass it on to reach the
        // buttons. The edit button is the one that saves while the page is edited.
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), view->editButton());
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), view->cancelButton());
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), view->editor());
        // Moving the focus away from the text and back must not save by itself.
        QCOMPARE(env->fake->count("PATCH", "/books/b1/pages/p1"), 0);

        if (how == "ctrl-return" || how == "ctrl-enter") {
            QTest::keyClick(view->editor(), how == "ctrl-return" ? Qt::Key_Return : Qt::Key_Enter, Qt::ControlModifier);
        } else {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focused(), view->editButton());
            QTest::keyClick(focused(), how == "tab-enter" ? Qt::Key_Return : Qt::Key_Space);
        }
        QTRY_COMPARE(env->fake->count("PATCH", "/books/b1/pages/p1"), 1);
        QCOMPARE(env->fake->requests("PATCH", "/books/b1/pages/p1").first().json(), (QJsonObject{{"text", "Fixed."}}));
        QVERIFY(!view->isEditing());
        QTRY_COMPARE(env->books->page("b1", "p1")->text, "Fixed.");
        // The key that saved must not also leave the page, so the reader is still on the stack.
        QCOMPARE(stack->depth(), 2);

        // Reading, Edit comes before the page's text again.
        view->editButton()->setFocus(Qt::TabFocusReason);
        // While editing, the text came before the buttons; now the order is turned round, with the
        // edit button ahead of the text.
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), view->textView());
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), view->editButton());
        QVERIFY(!view->isEditing());
    }

    // A page edit left by Escape asks before it drops the correction.
    void leavingAnEditedPageAsksFirst()
    {
        env->storeBook({page1()});
        auto [stack, view] = pushedReader();
        QTRY_VERIFY(view->showsPage());
        view->toggleEditing();
        // One typed letter makes the text differ from the page, which gives Escape something to
        // ask about.
        QTest::keyClicks(view->editor(), "x");
        QTest::keyClick(view->editor(), Qt::Key_Escape);
        // Searches each time it is called, because the question is closed and then opened anew
        // during the test.
        const auto question = [&] { return env->host->findChild<vesk::ui::ConfirmationSheet *>("discardChanges"); };
        QVERIFY(question());
        QCOMPARE(stack->depth(), 2);
        // Declining keeps the editor open with the typed letter in it, and a second Escape asks
        // again.
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(view->isEditing());
        QVERIFY(view->editor()->toPlainText().contains('x'));
        QTest::keyClick(view->editor(), Qt::Key_Escape);
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 1);
    }

    // On a white photo the close button is still a dark disc with a white cross, and it says
    // that Escape closes.
    void thePhotoCloseButtonShowsOnABrightPhoto()
    {
        QImage white(1200, 900, QImage::Format_RGB32);
        white.fill(Qt::white);
        env->fake->on("GET", "/files/photo.jpg", Response::text(200, encodeImage(white), "image/jpeg"));
        const QString address = env->fake->baseUrl().toString() + "/files/photo.jpg";
        env->storeBook({page1(QJsonObject{{"photo_url", address}})});
        PageReaderView *view = reader();
        view->showPhoto();
        auto *overlay = qobject_cast<PhotoOverlay *>(view->presentedSheet()->content());
        QVERIFY(overlay);
        QTRY_VERIFY(!overlay->isLoading());
        QAbstractButton *close = overlay->closeButton();
        // The button has to lie on the photo itself. Over a black edge beside the photo, the
        // colours below would prove nothing.
        QVERIFY(overlay->photoRect().contains(close->geometry()));
        const QImage shot = overlay->grab().toImage();
        const QPoint at = close->geometry().topLeft();
        // Three samples: 6 pixels above the button for the bare photo, 7 pixels in from its left
        // edge for the disc beside the cross, and the centre, where the strokes meet. The
        // lightness runs from 0 for black to 1 for white.
        const QColor ground = shot.pixelColor(at + QPoint(close->width() / 2, -6));
        const QColor disc = shot.pixelColor(at + QPoint(7, close->height() / 2));
        const QColor cross = shot.pixelColor(at + QPoint(close->width() / 2, close->height() / 2));
        QVERIFY2(ground.lightnessF() > 0.9, qPrintable(ground.name()));
        QVERIFY2(disc.lightnessF() < 0.6, qPrintable(disc.name()));
        QVERIFY2(cross.lightnessF() > 0.8, qPrintable(cross.name()));
        QVERIFY(close->toolTip().contains("Esc"));
        QVERIFY(close->accessibleDescription().contains("Escape"));
    }
};

// These tests show widgets and take the keyboard focus, so they need the main function that sets
// up a full QApplication.
QTEST_MAIN(TstPageReader)
#include "tst_pagereader.moc"
