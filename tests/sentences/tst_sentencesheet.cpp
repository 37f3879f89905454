/*
 * Presents a sentence sheet over a host window and works it as a learner would, through its field,
 * buttons and keys. The translation and the questions go to the same route, so handlers tell them
 * apart by the "mode" field. open() returns once the translation has settled, which gives a test a
 * quiet sheet to start from. Time is real here: response delays and chunk intervals hold a state
 * long enough to be looked at. Chats and translations are kept in testDefaults(), so a sheet
 * closed and opened again for the same sentence finds them. The sheet gets bare pointers to the
 * services and must be gone before they are freed.
 */
#include "support/TestServices.h"
#include "BackendFixture.h"
#include "SentenceFixture.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "sentences/SentenceCaches.h"
#include "sentences/ui/SentenceSheet.h"
#include "ui/GrowingTextField.h"
#include "ui/Sheets.h"
#include "ui/StreamingText.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include "LanguageSwitch.h"
#include "RoundTrip.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <optional>

using namespace vesk;
using namespace vesk::sentences;
using namespace vesk::sentences::ui;
using namespace vesk::test;

namespace {

// Also the key under which tests fill the chat and translation caches before opening a sheet.
const QString kSentence = QStringLiteral("The dog ran home.");

// An answer streamed in chunks `interval` apart.
Response streamed(QList<QByteArray> chunks, Millis interval = Millis(30))
{
    // The body stays empty, as the text travels in the chunks alone.
    Response r{200, {{"Content-Type", "text/plain; charset=utf-8"}}, {}};
    r.chunks = std::move(chunks);
    r.chunkInterval = interval;
    return r;
}

QStringList texts(const QList<SentenceChatRow *> &rows)
{
    QStringList out;
    for (SentenceChatRow *row : rows)
        out.append(row->textView()->text());
    return out;
}

} // namespace

// The sentence sheet on screen against the fake back end: the chat as the learner sees it while an
// answer arrives, the ask bar's keys, the selection block and its save, copies and errors.
class TstSentenceSheet : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<vesk::ui::ToastCenter> toast;
    std::unique_ptr<QWidget> host;
    RecordingSentenceSpeaker speaker;
    // Neither pointer owns anything. They turn null when the sheet is deleted, and that is what
    // closeSheet() and cleanup() wait for.
    QPointer<vesk::ui::Sheet> layer;
    QPointer<SentenceSheet> sheet;

    void open(const SentenceTarget &target)
    {
        layer = SentenceSheet::present(host.get(), target, {client.get(), words.get(), toast.get(), &speaker, &testDefaults()});
        sheet = qobject_cast<SentenceSheet *>(layer->content());
        // A failed check in a helper leaves the helper, not the test that called it.
        QVERIFY(sheet);
        // Ready and Failed both end the wait, so this also serves the test in which the
        // translation fails.
        QTRY_VERIFY(sheet->chat().translationState() != SentenceChat::Translation::Loading);
    }
    void closeSheet()
    {
        layer->close();
        // Waits for the deletion itself, so that what the sheet does on its way out, such as
        // stopping the speaker, has happened when the caller checks it.
        QTRY_VERIFY(!sheet);
    }
    void type(const QString &text)
    {
        sheet->askField()->setFocus();
        // Replaces the whole draft in one go, with no key events, and leaves the cursor at the
        // start of the text.
        sheet->askField()->setPlainText(text);
    }
    void pressReturn(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(sheet->askField(), Qt::Key_Return, modifiers);
    }

private Q_SLOTS:
    void init()
    {
        Localization::shared().setCurrentLang(AppLang::en);
        // Most tests use the same sentence. Without this a sheet would open with an earlier test's
        // chat, and a cached translation would upset the request counts.
        test::testDefaults().remove(QStringLiteral("vesk.sentence-chats-v1"));
        test::testDefaults().remove(QStringLiteral("vesk.sentence-translations-v2"));
        QVERIFY(startBackend({.tokens = TokenPair{"tok", "ref"}}));
        // The second word is stored with a capital and two spaces on purpose, so that "take off"
        // finds it only if both are evened out.
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "word"}}), wordJson("w2", {{"word", "Take  Off"}})}));
        words = std::make_unique<words::WordsStore>(*client);
        // The list has to be loaded before a sheet opens, because the selection block compares the
        // selection with it.
        QVERIFY(run(words->load()).ok());
        // Answers translations and questions alike. A test that needs them to differ puts its own
        // handler on the route.
        fake->on("POST", "/reader/ask", Response::data(QJsonObject{{"answer", "Собака побежала домой."}}));
        toast = std::make_unique<vesk::ui::ToastCenter>();
        host = std::make_unique<QWidget>();
        host->resize(900, 800);
        host->show();
        speaker = {};
    }
    void cleanup()
    {
        // Null already when the test closed the sheet itself.
        if (layer)
            layer->close();
        QTRY_VERIFY(!sheet);
        // The wait above comes first: the sheet was given pointers to the toasts, the words and
        // the client, which are freed from here on.
        host.reset();
        toast.reset();
        words.reset();
        stopBackend();
    }

    void theSelectionBlock_data()
    {
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<QString>("shows"); // "none", "save" or "in words"
        QTest::addRow("no selection") << std::optional<QString>() << "none";
        // A selection equal to the sentence adds nothing to what the sheet shows already, so it
        // counts as none.
        QTest::addRow("the whole sentence") << std::optional<QString>(kSentence) << "none";
        QTest::addRow("a stored word, spaced and capitalised") << std::optional<QString>(" Word ") << "in words";
        QTest::addRow("a stored phrase, inner space collapsed") << std::optional<QString>("take off") << "in words";
        QTest::addRow("a new word") << std::optional<QString>("ran") << "save";
    }
    void theSelectionBlock()
    {
        QFETCH(std::optional<QString>, selection);
        QFETCH(QString, shows);
        open(sentenceTarget(kSentence, selection));
        QCOMPARE(sheet->selectionBlock()->isVisible(), shows != "none");
        if (shows == "none")
            return;
        QCOMPARE(sheet->inYourWordsLabel()->isVisible(), shows == "in words");
        QCOMPARE(sheet->saveButton()->isVisible(), shows == "save");
        // The button quotes the selection as it was given: in the " Word " row the blanks at both
        // ends must be there too, although they are ignored when the words are compared.
        QVERIFY(sheet->explainButton()->text().contains(*selection));
    }

    void savingTheSelection()
    {
        // The delay keeps the save under way long enough for the busy state to be checked.
        fake->on("POST", "/reader/add-word",
                 Response::json(QJsonObject{{"data", QJsonObject{{"id", "w9"}, {"word", "ran"}, {"translation", "бежал"}}}})
                     .withDelay(Millis(100)));
        open(sentenceTarget(kSentence, QStringLiteral("ran")));
        // Counted after opening, so the one extra load further down can come just from the save.
        const int loads = fake->count("GET", "/words");
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet->isSaving());
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTRY_VERIFY(sheet->inYourWordsLabel()->isVisible()); // before the reloaded list holds it
        QCOMPARE(toast->current()->text, QStringLiteral("“ran” saved to your words"));
        QVERIFY(!toast->current()->isError);
        // Saving lasts until the word list has been fetched again, which is why the count can be
        // read straight after this wait.
        QTRY_VERIFY(!sheet->isSaving());
        QCOMPARE(fake->count("GET", "/words"), loads + 1);
        // The whole body is compared. The context is the sentence rather than its paragraph, and
        // "p1" is the page the fixture gives a target by default.
        QCOMPARE(fake->requests("POST", "/reader/add-word").first().json(),
                 (QJsonObject{{"word", "ran"}, {"sourceLang", "en"}, {"context", kSentence},
                              {"source", QJsonObject{{"kind", "book"}, {"pageId", "p1"}}}}));
        QVERIFY(!sheet->saveButton()->isVisible());
    }

    // The save's notice, still up when the interface switches to Russian, is said again in Russian.
    void saveNoticesFollowALanguageSwitch_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("russian");
        QTest::addRow("saved") << Response::json(QJsonObject{{"data", QJsonObject{{"id", "w9"}, {"word", "ran"}, {"translation", "бежал"}}}})
                               << "«ran» сохранено в ваши слова";
        QTest::addRow("not saved") << Response::error(500, "boom") << "Не удалось сохранить слово. Попробуйте ещё раз.";
    }
    void saveNoticesFollowALanguageSwitch()
    {
        QFETCH(Response, answer);
        QFETCH(QString, russian);
        fake->on("POST", "/reader/add-word", answer);
        open(sentenceTarget(kSentence, QStringLiteral("ran")));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Either row ends in a toast, so its appearance serves as the sign that the save is over.
        QTRY_VERIFY(toast->current());
        const auto english = switchToRussian(*toast);
        QCOMPARE(toast->current()->text, russian);
    }

    void aFailedSaveSaysSoAndCanBeRetried()
    {
        fake->on("POST", "/reader/add-word", Response::error(500, "boom"));
        open(sentenceTarget(kSentence, QStringLiteral("ran")));
        const int loads = fake->count("GET", "/words");
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isSaving());
        QCOMPARE(toast->current()->text, localized(QStringLiteral("books.saveWordFailed")));
        QVERIFY(toast->current()->isError);
        QVERIFY(sheet->saveButton()->isVisible());
        QVERIFY(sheet->saveButton()->isEnabled());
        QVERIFY(!sheet->inYourWordsLabel()->isVisible());
        // A failed save changes nothing in the list, so it isn't fetched again.
        QCOMPARE(fake->count("GET", "/words"), loads);
    }

    void theFocusStaysWithTheLearnerWhileSaving_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addRow("saved: the ask field") << true;
        QTest::addRow("failed: back on the button") << false;
    }
    void theFocusStaysWithTheLearnerWhileSaving()
    {
        QFETCH(bool, succeeds);
        fake->on("POST", "/reader/add-word",
                 succeeds ? Response::json(QJsonObject{{"data", QJsonObject{{"id", "w9"}, {"word", "ran"}, {"translation", "бежал"}}}}).withDelay(Millis(100))
                          : Response::error(500, "boom").withDelay(Millis(100)));
        open(sentenceTarget(kSentence, QStringLiteral("ran")));
        // A question answered, so "Clear chat" is on screen behind the save button.
        type(QStringLiteral("Why ran?"));
        pressReturn();
        QTRY_VERIFY(sheet->clearButton()->isVisible());

        QWidget *window = sheet->window();
        sheet->saveButton()->setFocus(Qt::TabFocusReason);
        // The window's own focus widget is asked, which works even if the window is not the active
        // one on the screen.
        QCOMPARE(window->focusWidget(), sheet->saveButton());
        QTest::keyClick(sheet->saveButton(), Qt::Key_Space);
        QVERIFY(sheet->isSaving());
        // A button that is disabled loses the focus, and Qt would hand it to the next widget in
        // the tab order. If that were "Clear chat", one more press of Space would empty the chat,
        // so the focus has to be in the ask field from the moment the save starts.
        QCOMPARE(window->focusWidget(), sheet->askField());
        QTRY_VERIFY(!sheet->isSaving());
        QCOMPARE(sheet->inYourWordsLabel()->isVisible(), succeeds);
        // After a success the button is hidden and the focus stays in the field. After a failure
        // it returns to the button, so the same key can try again. The cast gives both branches a
        // common type.
        QCOMPARE(window->focusWidget(), succeeds ? static_cast<QWidget *>(sheet->askField()) : sheet->saveButton());
        QVERIFY(window->focusWidget() != sheet->clearButton());
    }

    void anAnswerArrivesAsTheLearnerWatches()
    {
        fake->handle("POST", "/reader/ask", [](const RecordedRequest &r) {
            if (r.json().value("mode") == "translate")
                return Response::data(QJsonObject{{"answer", "Собака побежала домой."}});
            // 400 ms between the chunks leave time to examine the half-finished answer.
            return streamed({"<b>Past</b> ", "simple."}, Millis(400));
        });
        open(sentenceTarget(kSentence));
        QCOMPARE(sheet->translationLabel()->text(), QStringLiteral("Собака побежала домой."));
        QVERIFY(!sheet->promptsRow()->isVisible());
        QVERIFY(!sheet->clearButton()->isVisible());
        QVERIFY(!sheet->sendButton()->isEnabled()); // a blank draft

        type(QStringLiteral("  Why ran?  "));
        QVERIFY(sheet->sendButton()->isEnabled());
        pressReturn();
        QCOMPARE(sheet->askField()->toPlainText(), QString());
        // The question appears without the blanks it was typed with.
        QCOMPARE(texts(sheet->chatRows()), QStringList{"Why ran?"});
        QVERIFY(sheet->waitingBubble()->isVisible());

        // Return while the answer arrives keeps the next question in the field.
        type(QStringLiteral("And then?"));
        pressReturn();
        QCOMPARE(sheet->askField()->toPlainText(), QStringLiteral("And then?"));
        QVERIFY(!sheet->sendButton()->isEnabled());

        // The first chunk: the waiting bubble goes, the answer grows without its copy button.
        QTRY_COMPARE(sheet->chatRows().size(), 2);
        QVERIFY(!sheet->waitingBubble()->isVisible());
        // Kept so that the end of the answer can be checked against the same row: a row built anew
        // would be a different object.
        SentenceChatRow *answer = sheet->chatRows().last();
        QCOMPARE(answer->textView()->text(), QStringLiteral("<b>Past</b> "));
        QCOMPARE(answer->textView()->toPlainText(), QStringLiteral("<b>Past</b> ")); // literally, not markup
        QVERIFY(!answer->copyButton()->isVisible());
        QVERIFY(!sheet->promptsRow()->isVisible());

        // The end: the same row holds the whole answer; copy, prompts and clear appear.
        QTRY_VERIFY(!sheet->chat().isSending());
        QCOMPARE(sheet->chatRows().last(), answer);
        QCOMPARE(answer->textView()->toPlainText(), QStringLiteral("<b>Past</b> simple."));
        QVERIFY(answer->copyButton()->isVisible());
        QVERIFY(sheet->promptsRow()->isVisible());
        QVERIFY(sheet->clearButton()->isVisible());
        // A question has no copy button at all, unlike a growing answer, whose button exists but
        // is hidden.
        QVERIFY(sheet->chatRows().first()->copyButton() == nullptr);
        QTest::mouseClick(answer->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<b>Past</b> simple."));
        QCOMPARE(toast->current()->text, localized(QStringLiteral("books.copied")));

        // A follow-up prompt sends its own text; the draft stays as it was.
        QTest::mouseClick(sheet->promptButtons().first(), Qt::LeftButton);
        // The translation, the first question and this prompt make 3. "And then?" was held back
        // and must not be among them.
        QTRY_COMPARE(fake->count("POST", "/reader/ask"), 3);
        QCOMPARE(fake->requests("POST", "/reader/ask").last().json().value("question").toString(),
                 localized(QStringLiteral("books.askSimpler")));
        QCOMPARE(sheet->askField()->toPlainText(), QStringLiteral("And then?"));
        QTRY_VERIFY(!sheet->chat().isSending());

        // Clearing empties the chat and leaves the translation.
        QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
        QVERIFY(sheet->chatRows().isEmpty());
        QVERIFY(!sheet->promptsRow()->isVisible());
        QVERIFY(!sheet->clearButton()->isVisible());
        QVERIFY(sheet->translationLabel()->isVisible());
    }

    // A growing answer is appended to its row, never laid out whole again; one that broke off
    // offers to ask again, and the retry replaces it.
    void aGrowingAnswerIsAppendedAndABrokenOneRetried()
    {
        QList<QByteArray> words;
        for (int i = 0; i < 40; ++i)
            words.append("word" + QByteArray::number(i) + ' ');
        // 40 chunks at 5 ms each take about 200 ms, enough for the row to appear while much of the
        // answer is still to come.
        Response broken = streamed(words, Millis(5));
        // The connection drops after 20 bytes. "word0 ", "word1 " and "word2 " take 6 each, 18
        // together, so the answer breaks inside the fourth word.
        broken.dropAfter = 20;
        int asks = 0;
        fake->handle("POST", "/reader/ask", [&](const RecordedRequest &r) {
            if (r.json().value("mode") == "translate")
                return Response::data(QJsonObject{{"answer", "Собака побежала домой."}});
            // Counts questions and leaves translations out: the first gets a whole answer, the
            // second the broken one, and the third, which is the retry, "Fine."
            ++asks;
            return asks == 1 ? streamed(words, Millis(5)) : asks == 2 ? broken : streamed({"Fine."});
        });
        open(sentenceTarget(kSentence));
        type(QStringLiteral("Why?"));
        pressReturn();
        QTRY_COMPARE(sheet->chatRows().size(), 2);
        QTextDocument *document = sheet->chatRows().last()->textView()->document();
        int removed = 0;
        // Setting the whole text again would report the old characters as removed, while appending
        // reports 0. The connection is made after the first chunk, so the creation of the row
        // doesn't count.
        connect(document, &QTextDocument::contentsChange, this, [&](int, int charsRemoved, int) { removed += charsRemoved; });
        QTRY_VERIFY(!sheet->chat().isSending());
        QCOMPARE(sheet->chatRows().last()->textView()->text(), QString::fromLatin1(words.join()));
        QCOMPARE(removed, 0);
        QVERIFY(!sheet->retryButton()->isVisible());

        type(QStringLiteral("And?"));
        pressReturn();
        QTRY_VERIFY(sheet->retryButton()->isVisible());
        QVERIFY(sheet->chatRows().last()->textView()->text().endsWith(localized(QStringLiteral("books.answerBrokenOff"))));
        QTest::mouseClick(sheet->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(texts(sheet->chatRows()).last(), QStringLiteral("Fine."));
        // Two questions and two answers. A retry that added a row instead of replacing the broken
        // answer would make it 5.
        QCOMPARE(texts(sheet->chatRows()).size(), 4);
        QTRY_VERIFY(!sheet->chat().isSending());
        QVERIFY(!sheet->retryButton()->isVisible());
    }

    void theAskFieldsKeys()
    {
        open(sentenceTarget(kSentence));
        // Shift+Return breaks the line; a blank draft sends nothing and the field is emptied.
        type(QStringLiteral("One"));
        // type() leaves the cursor at the start. Without this move the line break and "two" would
        // land before "One".
        sheet->askField()->moveCursor(QTextCursor::End);
        pressReturn(Qt::ShiftModifier);
        QTest::keyClicks(sheet->askField(), QStringLiteral("two"));
        QCOMPARE(sheet->askField()->toPlainText(), QStringLiteral("One\ntwo"));
        QCOMPARE(fake->count("POST", "/reader/ask"), 1); // the translation only
        type(QStringLiteral(" \n "));
        QVERIFY(!sheet->sendButton()->isEnabled());
        pressReturn();
        QCOMPARE(sheet->askField()->toPlainText(), QString());
        // Gives a request sent by mistake the time to arrive, so that the unchanged count means
        // something.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("POST", "/reader/ask"), 1);
        QVERIFY(sheet->chatRows().isEmpty());
    }

    void failedAnswersBecomeErrorToasts()
    {
        // Just the questions fail. The translation succeeds, so no failure of its own mixes with
        // the toasts counted below.
        fake->handle("POST", "/reader/ask", [](const RecordedRequest &r) {
            if (r.json().value("mode") == "translate")
                return Response::data(QJsonObject{{"answer", "Перевод."}});
            return Response::error(500, "boom");
        });
        open(sentenceTarget(kSentence));
        QSignalSpy toasts(toast.get(), &vesk::ui::ToastCenter::currentChanged);
        // Two failures in a row with one text: two toasts.
        for (const QString &question : {QStringLiteral("First?"), QStringLiteral("Second?")}) {
            type(question);
            pressReturn();
            QTRY_VERIFY(!sheet->chat().isSending());
            QCOMPARE(toast->current()->text, localized(QStringLiteral("books.askFailed")));
            QVERIFY(toast->current()->isError);
        }
        // The second toast has the same text as the first, and it has to be announced all the
        // same.
        QCOMPARE(toasts.size(), 2);
        // Still up when the interface switches to Russian, it is said again in Russian.
        const auto english = switchToRussian(*toast);
        QCOMPARE(toast->current()->text, localized(QStringLiteral("books.askFailed"), {}, AppLang::ru));
        // Makes sure the two languages differ for this key. With equal texts the check above would
        // pass without any change of language.
        QVERIFY(toast->current()->text != localized(QStringLiteral("books.askFailed"), {}, AppLang::en));
        // The question is the last line: no prompts, but the chat can be cleared.
        QVERIFY(!sheet->promptsRow()->isVisible());
        QVERIFY(sheet->clearButton()->isVisible());
    }

    void aBrokenStreamKeepsWhatArrived()
    {
        fake->handle("POST", "/reader/ask", [](const RecordedRequest &r) {
            if (r.json().value("mode") == "translate")
                return Response::data(QJsonObject{{"answer", "Перевод."}});
            Response cut = streamed({"Half an ", "answer never finished"}, Millis(200));
            // "Half an " is exactly 8 bytes, so the stream ends after its first chunk and the
            // second one doesn't get through.
            cut.dropAfter = 8;
            return cut;
        });
        open(sentenceTarget(kSentence));
        type(QStringLiteral("Why?"));
        pressReturn();
        QTRY_VERIFY(!sheet->chat().isSending());
        QCOMPARE(toast->current()->text, localized(QStringLiteral("books.askFailed")));
        // Kept, and marked as broken off rather than passing for a whole answer.
        QCOMPARE(texts(sheet->chatRows()),
                 (QStringList{"Why?", "Half an \n\n" + localized(QStringLiteral("books.answerBrokenOff"))}));
        QVERIFY(sheet->retryButton()->isVisible());
    }

    // At the window's smallest, with a chat longer than the sheet, the sentence and the chat
    // scroll below the sheet's close button: nothing scrolled passes under it.
    void theChatScrollsBelowTheCloseButton()
    {
        host->resize(860, 600);
        QList<ChatLine> lines;
        // Six questions with their answers make 12 lines, stored before the sheet opens so that it
        // starts with a long chat and no questions need asking.
        for (int i = 0; i < 6; ++i) {
            lines.append({QUuid::createUuid(), QStringLiteral("user"), QStringLiteral("Why is it said this way, number %1?").arg(i)});
            lines.append({QUuid::createUuid(), QStringLiteral("assistant"), QString(QStringLiteral("Because it is. ")).repeated(12)});
        }
        SentenceCaches(testDefaults()).saveChat(lines, kSentence);
        open(sentenceTarget(kSentence));
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QWidget *close = layer->closeButton();
        auto *scroll = sheet->findChild<QScrollArea *>();
        QVERIFY(close && scroll);
        // Proves that the chat really is longer than its view. If it all fitted, the check below
        // would say nothing about scrolling.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The close button belongs to the layer and the scroll area to the sheet, so both are
        // measured in screen coordinates.
        const QRect closeRect(close->mapToGlobal(QPoint()), close->size());
        // The viewport is where scrolled content can be seen. The content itself is taller and
        // would reach beyond it.
        const QRect viewport(scroll->viewport()->mapToGlobal(QPoint()), scroll->viewport()->size());
        QVERIFY(!viewport.intersects(closeRect));
    }

    void closingMidAnswerStopsItQuietly()
    {
        fake->handle("POST", "/reader/ask", [](const RecordedRequest &r) {
            if (r.json().value("mode") == "translate")
                return Response::data(QJsonObject{{"answer", "Перевод."}});
            // The 3 seconds between the chunks are far longer than the steps up to the close, so
            // "never" must not turn up in the chat.
            return streamed({"First bit. ", "never"}, Millis(3000));
        });
        open(sentenceTarget(kSentence));
        // Starts the speech, so that closing the sheet has something to stop.
        QTest::mouseClick(sheet->listenButton(), Qt::LeftButton);
        QCOMPARE(speaker.spoken, (QList<QPair<QString, QString>>{{kSentence, "en"}}));
        type(QStringLiteral("Why?"));
        pressReturn();
        QTRY_COMPARE(sheet->chatRows().size(), 2);
        QSignalSpy toasts(toast.get(), &vesk::ui::ToastCenter::currentChanged);
        closeSheet();
        QCOMPARE(speaker.stops, 1);
        QVERIFY(roundTrip(*fake, *client));
        // Closing is the learner's own choice and not a failure, so the answer cut short by it
        // raises no toast.
        QCOMPARE(toasts.size(), 0);

        // Reopened: the lines that had arrived, and the translation from the cache.
        const int asks = fake->count("POST", "/reader/ask");
        open(sentenceTarget(kSentence));
        // The half answer is kept as it stands, without the mark that a dropped connection leaves
        // in aBrokenStreamKeepsWhatArrived().
        QCOMPARE(texts(sheet->chatRows()), (QStringList{"Why?", "First bit. "}));
        QCOMPARE(sheet->translationLabel()->text(), QStringLiteral("Перевод."));
        QCOMPARE(fake->count("POST", "/reader/ask"), asks);
        // The last line is an answer, even if a partial one, so the follow-up prompts are offered.
        QVERIFY(sheet->promptsRow()->isVisible());
    }

    void aFailedTranslationAndItsCopy()
    {
        fake->on("POST", "/reader/ask", Response::error(500, "x"));
        // The sheet tries this route when the first one fails, so both have to fail for the
        // translation to end as Failed.
        fake->on("POST", "/reader/translate-sentence", Response::error(503, "down"));
        open(sentenceTarget(kSentence));
        QCOMPARE(sheet->chat().translationState(), SentenceChat::Translation::Failed);
        QVERIFY(sheet->translationFailedLabel()->isVisible());
        QVERIFY(!sheet->translationCopyButton()->isVisible());
        closeSheet();

        // The back end still answers with errors, so the second sheet can get its translation from
        // the cache alone.
        SentenceCaches(testDefaults()).storeTranslation(QStringLiteral("Готово."), kSentence);
        open(sentenceTarget(kSentence));
        QTest::mouseClick(sheet->translationCopyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Готово."));
        QCOMPARE(toast->current()->text, localized(QStringLiteral("books.copied")));
    }
};

// The sheet, its host window and the clipboard need a full QApplication.
QTEST_MAIN(TstSentenceSheet)
#include "tst_sentencesheet.moc"
