/*
 * Exercises the screen of a single word against a fake back end. Opening takes two requests, a
 * POST to /word-chats and a GET of that chat's messages, so a test queues both answers and then
 * calls appeared(); one helper does this and waits for the open state, while tests of the waiting,
 * failed or gradual states do it by hand. From there they send questions, press chips, change the
 * saved words or push a change event, and look at the visible texts, the session and the identity
 * of the widgets. The fixture and the list of opened links are shared and renewed before each
 * test.
 */
#include "WordCardFixture.h"
#include "words/WordFixture.h"

#include "compare/ui/CompareSheet.h"
#include "core/i18n/Localization.h"
#include "ui/Theme.h"
#include "ui/fox/FoxEmptyState.h"
#include "ui/fox/FoxMascot.h"
#include "core/settings/Defaults.h"
#include "core/text/Text.h"
#include "wordcard/ui/Install.h"
#include "wordcard/ui/SelectableText.h"
#include "wordcard/ui/WordLabView.h"
#include "words/WordsStore.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include "ui/Sheets.h"
#include "core/net/LiveRefresh.h"
#include "ui/Buttons.h"
#include "wordcard/ui/WordCardView.h"
#include "wordcard/ui/WordNotesView.h"
#include "wordcard/ui/WordOriginView.h"
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrlQuery>

#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;
using namespace vesk::wordcard::ui;

namespace {
// A history of megabyte answers is decoded and laid out in a second or two; the sanitized tree
// on a busy machine needs many times that.
constexpr int kLongWaitMs = 60000;

// A chat as the back end answers it. The native language is Russian, so the chips and their
// prompts come out in Russian even though the interface runs in English. The examples hold one
// object with a translation and one bare string, so both forms are decoded.
QJsonObject fullChat()
{
    return {
        {"id", "chat-1"},
        {"word", "run"},
        {"native_language_code", "ru"},
        {"language_code", "en-US"},
        {"short_definition", "To move quickly on your feet."},
        {"pronunciation_us", "rʌn"},
        {"examples", QJsonArray{QJsonObject{{"text", "I **run** every morning."}, {"translation", "Я бегаю каждое утро."}},
                                "She **ran** to the bus."}},
        {"extras", QJsonObject{{"part_of_speech", "verb"}, {"cefr_level", "A1"}, {"register", "neutral"},
                               {"translations", QJsonArray{"бежать", "управлять"}},
                               {"synonyms", QJsonArray{QJsonObject{{"word", "sprint"}}, QJsonObject{{"word", "dash"}}}}}},
    };
}


// Collects the texts shown below a widget, labels first and then read-only text edits, so the
// order isn't that of the layout. Leaving out editable fields matters: a question still being
// typed doesn't count as part of the conversation. The root's own text isn't included, and
// isVisibleTo() judges visibility relative to the root, whether or not the root itself is on
// screen.
QStringList texts(QWidget *root)
{
    QStringList out;
    for (auto *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root))
            out << l->text();
    for (auto *t : root->findChildren<QTextEdit *>())
        if (t->isVisibleTo(root) && t->isReadOnly())
            out << t->toPlainText();
    return out;
}

} // namespace

class TstWordLabView : public QObject
{
    Q_OBJECT

    WordCardFixture env;
    // Links the screen asked to open, recorded here instead of being handed to a browser.
    QList<QUrl> opened;

    // Makes and shows the screen without opening its chat: the caller queues the answers and then
    // calls appeared(). The dependencies are plain pointers into the fixture, so the screen has to
    // be gone before cleanup() stops it, which a local unique_ptr in the test sees to.
    std::unique_ptr<WordLabView> screen(const QString &term = "run", std::optional<QString> note = std::nullopt)
    {
        WordLabDeps deps;
        deps.words = env.store.get();
        deps.client = env.client.get();
        deps.toast = env.toaster();
        deps.openUrl = [this](const QUrl &u) { opened.append(u); };
        auto view = std::make_unique<WordLabView>(term, note, std::nullopt, deps);
        view->resize(760, 900);
        view->show();
        return view;
    }

    // Queues the two answers that opening needs and returns once the chat is open. A test that
    // wants to see an earlier state, or to measure the opening itself, can't use it.
    std::unique_ptr<WordLabView> openScreen(const QJsonArray &messages = {}, const QJsonObject &chat = fullChat())
    {
        env.fake->enqueue("POST", "/word-chats", Response::data(chat));
        env.fake->enqueue("GET", "/word-chats/:id/messages", Response::data(messages));
        auto view = screen();
        view->appeared();
        // The QTRY macros leave the function with a bare return when they fail, which a function
        // returning a value can't compile; the lambda gives them a void function to leave. After a
        // failure the helper still returns the screen, with the failure recorded.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(view->state(), WordLabView::State::Open, kLongWaitMs); }();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Localization::shared().setCurrentLang(AppLang::en);
    }
    void init()
    {
        env.start();
        opened.clear();
    }
    void cleanup()
    {
        env.stop();
    }

    void waitsThenOpens()
    {
        // The delay keeps the screen in its waiting state while that state is checked.
        env.fake->enqueue("POST", "/word-chats", Response::data(fullChat()).withDelay(Millis(200)));
        env.fake->enqueue("GET", "/word-chats/:id/messages", Response::data(QJsonArray{chatMessage("m1", "assistant", "Hello!")}));
        // The title is static, shared by all selectable texts. It is set to the English one first,
        // so that finding the Russian one afterwards shows that the screen took it from the
        // language in force when it was made and opened.
        SelectableText::setAddItemTitle("Add to words");
        Localization::shared().setCurrentLang(AppLang::ru);
        auto view = screen("run", QString("Met in chapter 3"));
        view->appeared();
        QCOMPARE(SelectableText::addItemTitle(), "Добавить в слова");
        // Back to English before the chat opens, as the placeholder below is compared in English.
        // The chips stay Russian all the same, because they follow the learner's language and not
        // that of the interface.
        Localization::shared().setCurrentLang(AppLang::en);
        QCOMPARE(view->state(), WordLabView::State::Waiting);
        QVERIFY(view->composer()->isVisible());
        QVERIFY(!view->inputField()->isEnabled() && !view->sendButton()->isEnabled());
        QVERIFY(!view->helpButton()->isVisible() && !view->compareButton()->isVisible());
        // The note is handed in with the term and doesn't depend on the chat, so it shows while
        // waiting as well as once open.
        QVERIFY(texts(view.get()).contains("Met in chapter 3"));

        QTRY_COMPARE(view->state(), WordLabView::State::Open);
        QVERIFY(texts(view.get()).contains("Met in chapter 3"));
        QVERIFY(view->helpButton()->isVisible());
        QVERIFY(!view->compareButton()->isVisible()); // not a saved word
        QCOMPARE(view->inputField()->placeholderText(), "Ask about “run”…");
        QVERIFY(view->inputField()->isEnabled());
        QVERIFY(texts(view->messagesView()).contains("Hello!"));
        // Russian chips for a learner whose native language is Russian.
        const auto chips = view->deeperChipButtons();
        QCOMPARE(chips.size(), 10);
        QCOMPARE(chips.first()->text(), "Все значения");
    }

    // A failed opening replaces the screen's content and hides the composer, since there is no
    // chat to write to. The screen itself tells of the failure, so no toast is expected. The state
    // stays Failed when a saved word turns up; only what is shown for it changes.
    void failedOpening()
    {
        env.fake->on("POST", "/word-chats", Response::error(500, "down"));
        auto view = screen();
        view->appeared();
        QTRY_COMPARE(view->state(), WordLabView::State::Failed);
        QVERIFY(!view->composer()->isVisible());
        QVERIFY(!view->helpButton()->isVisible() && !view->compareButton()->isVisible());
        QTRY_VERIFY(texts(view.get()).contains("Couldn’t open this word")); // shown once the layout has run
        auto *empty = view->findChild<vesk::ui::FoxEmptyState *>();
        QVERIFY(empty);
        QCOMPARE(empty->mascot()->mood(), vesk::FoxMood::Sad);
        QVERIFY(env.toasts.isEmpty());

        // A saved word shows what the list knows of it instead.
        env.loadWords(QJsonArray{wordJson("w1", {{"word", "Run"}, {"translation", "бежать"}})});
        QTRY_VERIFY(view->findChild<QWidget *>("fallback"));
        // Shown once the layout has run, which takes longer in a slow (sanitized) build.
        QTRY_VERIFY(texts(view.get()).contains("Run") && texts(view.get()).contains("бежать"));
        // The page that told of the failure may be destroyed or merely hidden; either is accepted.
        QVERIFY(!view->findChild<QWidget *>("failed") || !view->findChild<QWidget *>("failed")->isVisibleTo(view.get()));
    }

    // Follows one question from the field through the session into the conversation, and checks at
    // each step what can be used: while the answer is awaited the field and the chat chips are
    // off, and once it has come the field is on again.
    void sendingAQuestion()
    {
        auto view = openScreen({chatMessage("m1", "assistant", "Earlier reply")});
        VirtualClock answers;
        // Ties the back end's delays to a clock moved by hand. The 200 ms of the answer then don't
        // run out by themselves, so a slow machine can't let the answer in before the checks of
        // the sending state are done.
        BackendClock delays(*env.fake, answers);
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", "Because.")).withDelay(Millis(200)));
        QVERIFY(!vesk::ui::hasUnsavedChanges(view.get()));
        QTest::keyClicks(view->inputField(), "why so fast?");
        // A question typed and not sent is asked about before the screen or its window goes.
        QVERIFY(vesk::ui::hasUnsavedChanges(view.get()));
        QVERIFY(view->sendButton()->isEnabled());
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        QCOMPARE(view->inputField()->toPlainText(), "");
        // The question has left the field for the conversation, so it no longer counts as unsaved,
        // even though its answer hasn't come.
        QVERIFY(!vesk::ui::hasUnsavedChanges(view.get()));
        QCOMPARE(view->session()->messages().last().content, "why so fast?"); // at once
        // The session holds the question straight away, but its row may only show after the layout
        // has run, hence the wait.
        QTRY_VERIFY(texts(view->messagesView()).contains("why so fast?"));
        QVERIFY(!view->inputField()->isEnabled());
        // Chat chips wait; the two site chips stay usable.
        for (QAbstractButton *chip : view->deeperChipButtons())
            QCOMPARE(chip->isEnabled(), chip->property("opensSite").toBool());
        // The clock moves on at each look until the answer has come.
        QTRY_VERIFY((answers.advance(Millis(200)), texts(view->messagesView()).contains("Because.")));
        QVERIFY(view->inputField()->isEnabled());

        // Only line breaks: the button is enabled, pressing it empties the field and sends nothing.
        env.fake->clearRequests();
        view->inputField()->setPlainText("\n\n");
        QVERIFY(view->sendButton()->isEnabled());
        view->submitInput();
        QCOMPARE(view->inputField()->toPlainText(), "");
        QVERIFY(roundTrip(*env.fake, *env.client));
        QCOMPARE(env.fake->requests().size(), 0);
    }

    // A question whose sending fails leaves the conversation and goes back to the field, to be
    // sent again; the toast says why in the program's words.
    void aFailedQuestionGoesBackToTheField_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("elsewhere"); // the redirect goes to another origin
        QTest::addColumn<QString>("toast");
        QTest::addRow("server error") << Response::error(429, "Tutor is busy") << false << "Tutor is busy";
        // The redirect points back at the path that was asked for, so following it never ends and
        // the client has to give up. Status 307 keeps the method and the body, so each hop would
        // be the same POST again.
        QTest::addRow("redirect for ever") << Response::redirect(307, "/api/word-chats/chat-1/messages") << false
                                           << localized("network.redirected");
        // The answer is left blank because the port of the other back end is known only while the
        // test runs; the test fills in the redirect itself.
        QTest::addRow("redirect elsewhere") << Response() << true << localized("network.redirected");
        // The answer would be a good one but the connection is cut, so it has to count as a
        // failure and "Lost." must not be shown as a reply.
        QTest::addRow("connection dropped") << Response::data(chatMessage("m3", "assistant", "Lost.")).hangingUp() << false
                                            << localized("network.connectionLost");
    }
    void aFailedQuestionGoesBackToTheField()
    {
        QFETCH(Response, answer);
        QFETCH(bool, elsewhere);
        QFETCH(QString, toast);
        FakeBackend other; // 127.0.0.1 on another port: another origin
        QVERIFY(other.listen());
        if (elsewhere)
            answer = Response::redirect(307, other.baseUrl().toString().toUtf8() + "/word-chats/chat-1/messages");
        auto view = openScreen({chatMessage("m1", "assistant", "Earlier reply")});
        // A standing answer and not a queued one, so that a followed redirect meets the same
        // answer each time.
        env.fake->on("POST", "/word-chats/:id/messages", answer);
        QTest::keyClicks(view->inputField(), "and now?");
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        // The field is emptied as soon as the question is sent; the text found in it below was put
        // back by the failure.
        QCOMPARE(view->inputField()->toPlainText(), "");
        QTRY_COMPARE(env.toasts.size(), 1);
        QCOMPARE(env.toasts[0], qMakePair(toast, true));
        QCOMPARE(view->inputField()->toPlainText(), "and now?");
        QVERIFY(view->inputField()->isEnabled() && view->sendButton()->isEnabled());
        QTRY_VERIFY(!texts(view->messagesView()).contains("and now?"));
        QVERIFY(texts(view->messagesView()).contains("Earlier reply"));
        // The question must not be carried over to another origin, so the second back end has seen
        // no request at all.
        QVERIFY(other.requests().isEmpty());

        // Sent again, it is answered and leaves the field.
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", "Because.")));
        // The answer queued just above is taken before the standing failure, which is still set
        // for the same path.
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(texts(view->messagesView()).contains("Because."));
        QVERIFY(texts(view->messagesView()).contains("and now?"));
        QCOMPARE(view->inputField()->toPlainText(), "");
    }

    // Enter sends the question; Shift+Enter starts a new line of it.
    void enterSendsShiftEnterBreaksTheLine()
    {
        auto view = openScreen({});
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", "Yes.")));
        QTest::keyClicks(view->inputField(), "first line");
        QTest::keyClick(view->inputField(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(view->inputField(), "second");
        QCOMPARE(view->inputField()->toPlainText(), "first line\nsecond");
        // Shift+Enter has only edited the field: nothing was added to the conversation.
        QCOMPARE(view->session()->messages().size(), 0);
        QTest::keyClick(view->inputField(), Qt::Key_Return);
        QCOMPARE(view->inputField()->toPlainText(), "");
        // Only the question so far; the answer is taken in later, once the event loop runs.
        QCOMPARE(view->session()->messages().size(), 1);
        QCOMPARE(view->session()->messages().last().content, "first line\nsecond");
        QTRY_VERIFY(texts(view->messagesView()).contains("Yes."));
    }

    // The conversation used to be made anew at each change, every long answer laid out again
    // for a question, a failed one or the screen shown again.
    void theConversationKeepsItsRows()
    {
        auto view = openScreen({chatMessage("m1", "user", "What is it?"), chatMessage("m2", "assistant", "Earlier reply")});
        // Lists the row widgets in the order of the layout. Two lists are equal only when they
        // hold the same widgets, which is how a kept row is told from one made again with the same
        // text. Lists taken earlier are only compared later on, not read through, as a row in them
        // may be gone by then.
        auto rows = [&view] {
            QList<QWidget *> out;
            QLayout *layout = view->messagesView()->layout();
            for (int i = 0; i < layout->count(); ++i)
                out << layout->itemAt(i)->widget();
            return out;
        };
        const QList<QWidget *> earlier = rows();
        QCOMPARE(earlier.size(), 2);

        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m4", "assistant", "Because.")));
        QTest::keyClicks(view->inputField(), "why?");
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->session()->isSending());
        const QList<QWidget *> answered = rows();
        // The two earlier rows, the question and its answer.
        QCOMPARE(answered.size(), 4);
        QVERIFY(answered.mid(0, 2) == earlier);
        QVERIFY(texts(answered[3]).contains("Because."));

        // A failed question takes only its own row away.
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::error(500, "Tutor is busy"));
        QTest::keyClicks(view->inputField(), "and now?");
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        // The failing question has its own row while it is being sent, the fifth; once the failure
        // is in, the rows must be the same four widgets as before.
        QCOMPARE(rows().size(), 5);
        QTRY_VERIFY(!view->session()->isSending());
        QVERIFY(rows() == answered);

        // Shown again, the chat is opened anew: the question now has the back end's id, and
        // only its row is made again.
        env.fake->enqueue("POST", "/word-chats", Response::data(fullChat()));
        env.fake->enqueue("GET", "/word-chats/:id/messages",
                          Response::data(QJsonArray{chatMessage("m1", "user", "What is it?"), chatMessage("m2", "assistant", "Earlier reply"),
                                                    chatMessage("m3", "user", "why?"), chatMessage("m4", "assistant", "Because.")}));
        // The session is already open, so waiting for the open state would succeed at once and
        // compare the old rows. The signal tells when the second opening has really finished.
        QSignalSpy reopened(view->session(), &WordChatSession::stateChanged);
        view->appeared();
        QTRY_COMPARE(reopened.count(), 1);
        const QList<QWidget *> shownAgain = rows();
        QCOMPARE(shownAgain.size(), 4);
        QVERIFY(shownAgain.mid(0, 2) == earlier);
        // Rows are kept by message: the answer m4 had its id from the start and keeps its widget,
        // while the question, first shown without the id m3, gets a new one.
        QVERIFY(shownAgain[2] != answered[2]);
        QVERIFY(texts(shownAgain[2]).contains("why?"));
        QVERIFY(shownAgain[3] == answered[3]);
    }

    // A history holding long answers used to exceed the answer bound and open as an empty chat.
    // Each answer shows up to its cut, saying so, on a row as tall as its text.
    void longAnswersInTheHistoryShow()
    {
        // Five characters a million times over, so each of the two answers is 5,000,000 characters
        // long.
        const QString answer = QString("word ").repeated(1'000'000);
        auto view = openScreen({chatMessage("m1", "user", "More?"), chatMessage("m2", "assistant", answer),
                                chatMessage("m3", "user", "More?"), chatMessage("m4", "assistant", answer)});
        // Long answers go in a part at a time.
        QTRY_VERIFY_WITH_TIMEOUT(view->showsAllMessages(), kLongWaitMs);
        // Four messages but two selectable texts: only the assistant's replies use that widget,
        // the questions don't.
        QCOMPARE(view->messagesView()->findChildren<SelectableText *>().size(), 2);
        const auto replies = view->messagesView()->findChildren<SelectableText *>();
        for (SelectableText *reply : replies) {
            const QString shown = reply->text();
            // Guards against a cut that throws away far more than the bound asks for; at least
            // half of the allowed length has to be there.
            QVERIFY(shown.size() > text::kMaxAnswerUnits / 2);
            // The answer holds no line break, so the first blank line can only come from the
            // notice added at the cut. What stands before it must be an unchanged beginning of the
            // answer.
            QVERIFY(answer.startsWith(shown.left(shown.indexOf("\n\n"))));
            QVERIFY(shown.endsWith(localized("books.answerCut")));
            QTRY_VERIFY_WITH_TIMEOUT(reply->width() > 0 && reply->height() >= reply->document()->size().height(),
                                     kLongWaitMs);
            // The document has to be laid out at the width it is shown at; wrapped at another
            // width, its height would not match the row.
            QCOMPARE(reply->document()->textWidth(), qreal(reply->viewport()->width()));
        }
        // Narrower, each wraps at the width it is shown at and grows to hold all its lines.
        const int before = replies.first()->height();
        view->resize(560, 900);
        for (SelectableText *reply : replies) {
            QTRY_VERIFY_WITH_TIMEOUT(reply->height() > before && reply->height() >= reply->document()->size().height(),
                                     kLongWaitMs);
            QCOMPARE(reply->document()->textWidth(), qreal(reply->viewport()->width()));
        }
    }

    // A long answer goes into its row a part at a time, one part a turn of the event loop, so a
    // chat opened on long answers never holds the window for a whole one; in the end each row
    // holds all its text.
    void longAnswersGoInAPartATurn()
    {
        // Each paragraph is 200 × 5 characters and a line break, 1,001 in all, so an answer has
        // 40,040 and the two together 80,080. That is far above what one turn may add, yet short
        // enough to be shown uncut, as the last check needs.
        QString answer;
        for (int paragraph = 0; paragraph < 40; ++paragraph)
            answer += QString("word ").repeated(200) + "\n";
        env.fake->enqueue("POST", "/word-chats", Response::data(fullChat()));
        env.fake->enqueue("GET", "/word-chats/:id/messages",
                          Response::data(QJsonArray{chatMessage("m1", "assistant", answer), chatMessage("m2", "user", "More?"),
                                                    chatMessage("m3", "assistant", answer)}));
        // Opened by hand, because the helper's own wait would run the event loop and the answers
        // could go in before anything was measured.
        auto view = screen();
        view->appeared();
        const auto shown = [&] {
            qsizetype characters = 0;
            // There may be no conversation view yet while the chat is still opening; that counts
            // as no characters.
            if (view->messagesView())
                for (SelectableText *reply : view->messagesView()->findChildren<SelectableText *>())
                    characters += reply->text().size();
            return characters;
        };
        qsizetype before = 0;
        qsizetype largestTurn = 0;
        QDeadlineTimer deadline(kLongWaitMs);
        // Each pass runs the events that are waiting and notes how much the shown text grew. The
        // deadline only keeps a chat that never finishes from hanging the test; the check after
        // the loop then fails.
        while (!(view->state() == WordLabView::State::Open && view->showsAllMessages()) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const qsizetype now = shown();
            largestTurn = std::max(largestTurn, now - before);
            before = now;
        }
        QVERIFY(view->showsAllMessages());
        // A whole answer put in at once would show here as 40,040 characters. With at most 8,192 a
        // turn, the 80,080 need ten turns or more. The number is printed on failure.
        QVERIFY2(largestTurn <= 8 * 1024, qPrintable(QString::number(largestTurn)));
        const auto replies = view->messagesView()->findChildren<SelectableText *>();
        QCOMPARE(replies.size(), 2);
        for (SelectableText *reply : replies)
            QCOMPARE(reply->text(), answer);
    }

    // The chips come in two kinds. A chat chip sends a ready-made question to the chat, through
    // the same request as a typed one; a site chip opens a link that carries its prompt and sends
    // nothing to the back end.
    void deeperChips()
    {
        auto view = openScreen();
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m2", "assistant", "Simply put…")));
        QAbstractButton *simple = view->findChild<QAbstractButton *>("deeper-simple");
        QVERIFY(simple);
        QTest::mouseClick(simple, Qt::LeftButton);
        QTRY_COMPARE(env.fake->count("POST", "/word-chats/chat-1/messages"), 1);
        // The prompt is in the learner's language and has the term put into it.
        QCOMPARE(env.fake->requests("POST", "/word-chats/chat-1/messages")[0].json().value("message").toString(),
                 "Объясни слово «run» очень просто, как ребёнку.");

        // The first question has been received but perhaps not answered yet; the site chip must
        // work regardless.
        QTest::mouseClick(view->findChild<QAbstractButton *>("deeper-claude"), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].host(), "claude.ai");
        // The prompt is percent-encoded in the link, so it is decoded in full before it is
        // compared.
        QCOMPARE(QUrlQuery(opened[0]).queryItemValue("q", QUrl::FullyDecoded),
                 "Помоги мне понять английское слово «run»: значения, употребление, сочетания и примеры.");
    }

    // The screen follows the word list while it is open: the compare button comes when the term is
    // among the saved words and goes when it is taken out, without the screen being opened again.
    void comparesAndHelps()
    {
        auto view = openScreen();
        QVERIFY(!view->compareButton()->isVisible());
        // Both words match "run" when case is ignored, and they serve different ends. The first,
        // "RUN", has an empty translation, so the meaning chip uses the "мчаться" of the second,
        // while the comparison still takes the first.
        env.loadWords(QJsonArray{wordJson("w1", {{"word", "RUN"}, {"translation", ""}}), wordJson("w2", {{"word", "run"}, {"translation", "мчаться"}})});
        QTRY_VERIFY(view->compareButton()->isVisible());
        // The saved translation (of the second match) becomes the meaning chip.
        // The chip exists from the card's meaning already; wait for the saved one to replace it.
        QTRY_VERIFY(view->findChild<QAbstractButton *>("deeper-ruMeaning"));
        QTRY_COMPARE(view->findChild<QAbstractButton *>("deeper-ruMeaning")->text(), "Почему «мчаться»?");
        QTest::mouseClick(view->compareButton(), Qt::LeftButton);
        QVERIFY(view->isShowingCompare());
        // The comparison sheet of the saved word of the term (the first match).
        auto *compare = view->window()->findChild<compare::ui::CompareSheet *>();
        QVERIFY(compare);
        QCOMPARE(compare->findChild<QLabel *>("lockedWord")->text(), "RUN");
        QTest::mouseClick(view->helpButton(), Qt::LeftButton);
        QVERIFY(view->isShowingHelp());
        // An empty list means that the term is no longer saved, so there is nothing left to
        // compare from.
        env.loadWords(QJsonArray{});
        QTRY_VERIFY(!view->compareButton()->isVisible());
    }

    // Markdown in a reply is applied, so the stars around x are gone, but HTML is not: the tag
    // stays in the text as the characters it was written with.
    void aiRepliesArePlainText()
    {
        auto view = openScreen({chatMessage("m1", "assistant", "**x** <a href='file:///etc/passwd'>y</a>")});
        auto replies = view->messagesView()->findChildren<SelectableText *>();
        QCOMPARE(replies.size(), 1);
        SelectableText *reply = replies.first();
        QCOMPARE(reply->toPlainText(), "x <a href='file:///etc/passwd'>y</a>");
        // The plain text alone wouldn't show a fragment that carries a link, so each fragment of
        // each block is looked at for an anchor format.
        for (QTextBlock b = reply->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QVERIFY(!it.fragment().charFormat().isAnchor());
    }

    // Goes through the factory instead of the constructor used by the other tests, and checks that
    // the widget it returns is this screen and that its chat opens with the store and client
    // passed in.
    void madeForTheApplication()
    {
        QTemporaryDir dir;
        // Settings are kept in a temporary folder, away from any real ones. The folder is declared
        // before the settings and the settings before the screen, so they are destroyed in the
        // opposite order and nothing outlives what it was given.
        Defaults defaults(dir.filePath("defaults.json"));
        defaults.set("external_chat_chatgpt_url", "https://gpt.example.org/");
        env.fake->enqueue("POST", "/word-chats", Response::data(fullChat()));
        env.fake->enqueue("GET", "/word-chats/:id/messages", Response::data(QJsonArray{}));
        std::unique_ptr<QWidget> made(makeWordScreen("run", env.store.get(), *env.client, nullptr, nullptr, nullptr, defaults));
        auto *view = qobject_cast<WordLabView *>(made.get());
        QVERIFY(view);
        view->appeared();
        QTRY_COMPARE(view->state(), WordLabView::State::Open);
    }

    // The item for adding a word is offered only when an action was given and the selection, once
    // trimmed, is a single word. The test also covers which changes of the text keep a selection
    // and what size an empty text asks for.
    void selectableTextMenu()
    {
        QStringList added;
        SelectableText text("hello big world\nnext", QFont(), Qt::black, [&](const QString &w) { added << w; });
        auto select = [&](int from, int to) {
            QTextCursor c(text.document());
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            text.setTextCursor(c);
        };
        // The title is static and another test sets it too, so it is set here and not taken over
        // from whatever ran before.
        SelectableText::setAddItemTitle("Add to words");
        // The selection takes in the spaces on both sides, positions 5 and 9; the action must get
        // "big" without them.
        select(5, 10); // " big "
        // The caller owns the menu that is built, so each one is held in a unique_ptr.
        std::unique_ptr<QMenu> menu(text.buildContextMenu());
        QCOMPARE(menu->actions().at(0)->text(), "Add to words");
        QVERIFY(menu->actions().at(1)->isSeparator());
        menu->actions().at(0)->trigger();
        QCOMPARE(added, QStringList{"big"});

        // In turn: "hello big", which is two words; "world" and "next", which span a line break;
        // and an empty selection. None of them may offer the item, whatever else the menu holds.
        for (auto [from, to] : {std::pair{0, 9}, std::pair{10, 20}, std::pair{3, 3}}) {
            select(from, to);
            std::unique_ptr<QMenu> m(text.buildContextMenu());
            QVERIFY(m->actions().isEmpty() || m->actions().at(0)->text() != "Add to words");
        }
        // Without an action there is never an item; an unchanged text keeps the selection.
        SelectableText bare("word", QFont(), Qt::black);
        QTextCursor c(bare.document());
        c.select(QTextCursor::WordUnderCursor);
        bare.setTextCursor(c);
        std::unique_ptr<QMenu> m(bare.buildContextMenu());
        QVERIFY(m->actions().isEmpty() || m->actions().at(0)->text() != "Add to words");
        // Replacing the text would drop the selection, so setting the same text has to leave the
        // document alone. A new colour keeps the selection too; only a different text clears it.
        bare.setText("word");
        QCOMPARE(bare.textCursor().selectedText(), "word");
        bare.setTextColor(Qt::red);
        QCOMPARE(bare.textCursor().selectedText(), "word");
        bare.setText("other");
        QVERIFY(bare.textCursor().selectedText().isEmpty());

        SelectableText empty;
        QCOMPARE(empty.sizeHint().width(), SelectableText::defaultWidth);
        // An empty text takes up no height, so it leaves no gap in a layout.
        QCOMPARE(empty.heightForWidth(320), 0);
    }

    // At the window's smallest size the screen used to open part-way down, the term hidden: the
    // conversation it opened with scrolled it before the card had its height.
    void opensAtItsTop()
    {
        env.loadWords(QJsonArray{wordJson("w1", {{"word", "run"}, {"translation", "бежать"}})});
        env.fake->on("GET", "/words/:id/notes", Response::data(QJsonArray{}));
        // The delay lets the conversation arrive after the screen has been put on the stack, so
        // that its rows are added to a screen already on show.
        env.fake->enqueue("POST", "/word-chats", Response::data(fullChat()).withDelay(Millis(100)));
        env.fake->enqueue("GET", "/word-chats/:id/messages",
                          Response::data(QJsonArray{chatMessage("m1", "assistant", "Hi! Ask me anything about “run”.")}));
        QWidget window;
        // Low enough for the content to need scrolling; in a tall window the position would be 0
        // whatever the screen did.
        window.resize(860, 600);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *list = new QLineEdit;
        auto *stack = new vesk::ui::NavStack(list);
        column->addWidget(stack);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->setFocus();
        WordLabDeps deps;
        deps.words = env.store.get();
        deps.client = env.client.get();
        deps.toast = env.toaster();
        auto *view = new WordLabView("run", std::nullopt, std::nullopt, deps);
        stack->push(vesk::ui::withWindowBack(view));
        QTRY_COMPARE(view->state(), WordLabView::State::Open);
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        // Without a range to scroll in, the check for 0 below would pass without proving anything.
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(nextTurn()); // a scroll queued with the layout has had its turn
        QCOMPARE(bar->value(), 0);

        // A line added later comes into view.
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", "Because.")));
        QTest::keyClicks(view->inputField(), "why?");
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(texts(view->messagesView()).contains("Because."));
        QTRY_VERIFY(bar->value() > 0);
        QWidget *last = view->messagesView()->layout()->itemAt(view->messagesView()->layout()->count() - 1)->widget();
        // Takes the last row into the coordinates of the viewport. A bar that has moved isn't
        // enough: the whole row must lie within the part that shows.
        const QRect shown(last->mapTo(view->scrollArea()->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(view->scrollArea()->viewport()->rect().contains(shown));
    }

    // A change event that changed the saved word used to rebuild the card and the notes: an open
    // origin editor then saved nothing and stayed, and a note's delete confirmation did nothing.
    void openEditorsSurviveAChangeEvent()
    {
        env.loadWords(QJsonArray{wordJson("w1", {{"word", "run"}, {"translation", "бежать"}, {"progress", 10}})});
        env.fake->on("GET", "/words/:id/notes",
                     Response::data(QJsonArray{QJsonObject{{"id", "n1"}, {"author", "user"}, {"text", "Fast."},
                                                           {"created_at", "2026-01-02T10:00:00Z"}}}));
        QJsonObject chat = fullChat();
        // Five examples in place of the usual two, so that the card folds some away and has its
        // button for more; the unfolded state is one of the things the event must not undo.
        chat["examples"] = QJsonArray{"I run.", "She runs.", "They ran.", "We have run.", "Running late."};
        auto view = openScreen({}, chat);
        view->resize(860, 600);
        auto *card = view->findChild<WordCardView *>();
        QVERIFY(card && card->moreExamplesButton());
        card->showAllExamples();
        auto *origin = card->findChild<WordOriginView *>();
        auto *notes = view->findChild<WordNotesView *>();
        QVERIFY(origin && notes);
        QTRY_COMPARE(notes->rows().size(), 1);
        origin->openEditor();
        // The editor may be destroyed when it closes, so it is watched through a QPointer; the
        // checks below ask first whether it still exists.
        QPointer<OriginEditorSheet> editor = qobject_cast<OriginEditorSheet *>(origin->editor());
        QVERIFY(editor);
        editor->setText("Dune");
        // Only opens the question. With the typed origin above, two unfinished actions are now
        // open when the event arrives.
        notes->askToDelete(notes->notes().first());
        QPointer<QWidget> confirmation = notes->confirmation();
        QVERIFY(confirmation);
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        // setValue() clamps to the range, so 150 can only be set once the content is laid out and
        // tall enough.
        QTRY_VERIFY(bar->maximum() > 150);
        bar->setValue(150);

        // One change event: a practice answer elsewhere moved the progress, the translation changed.
        env.fake->on("GET", "/events", Response::events());
        // What the list answers when it is loaded again: a new translation, progress 40 instead of
        // 10, and a note count.
        env.fake->on("GET", "/words", Response::data(QJsonArray{wordJson(
                                          "w1", {{"word", "run"}, {"translation", "мчаться"}, {"progress", 40}, {"note_count", 1}})}));
        RefreshTargets targets;
        // Only the loading of words is wired up, so the event reaches the screen through the store
        // and by no other way.
        targets.loadWords = [this](bool force) { return env.store->load(force); };
        LiveRefresh live(*env.client, targets);
        std::stop_source stop;
        auto listening = start(live.eventsListener(true, stop.get_token()));
        // The stream must be open first; an event pushed before that would find no one listening.
        QVERIFY(env.fake->waitForEventStreams(1));
        env.fake->pushEvent("event: changed");
        QTRY_COMPARE(env.store->find("w1")->progress, 40);
        // The store changes first and the card follows, so this is waited for separately. Once the
        // new translation shows, the update has reached the screen and the checks for what
        // survived mean something.
        QTRY_VERIFY(texts(card).contains("мчаться"));
        // The same pointers as before: the card, the origin and the notes were updated in place
        // and not made again.
        QCOMPARE(view->findChild<WordCardView *>(), card);
        QCOMPARE(card->findChild<WordOriginView *>(), origin);
        QCOMPARE(view->findChild<WordNotesView *>(), notes);
        QVERIFY(card->showsAllExamples());
        QVERIFY(editor && editor->isVisible());
        QVERIFY(confirmation && confirmation->isVisible());
        QCOMPARE(bar->value(), 150);

        // Save writes the origin over the word as the list holds it now, closes and says so.
        env.fake->enqueue("PUT", "/words/w1", Response::data(wordJson("w1", {{"word", "run"}, {"translation", "мчаться"},
                                                                             {"progress", 40}, {"origin", "Dune"}})));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!editor || !editor->isVisible());
        const QList<RecordedRequest> puts = env.fake->requests("PUT", "/words/w1");
        QCOMPARE(puts.size(), 1);
        // The translation is the one the event brought, not the "бежать" the editor was opened on,
        // so saving the origin doesn't undo the change. The whole body is compared, so an extra
        // key such as the progress would fail here.
        QCOMPARE(puts[0].json(), (QJsonObject{{"word", "run"}, {"translation", "мчаться"}, {"origin", "Dune"}}));
        QTRY_VERIFY(env.toasts.contains(qMakePair(localized("wordCard.originSaved"), false)));

        // The confirmation opened before the event still deletes the note.
        env.fake->enqueue("DELETE", "/words/w1/notes/n1", Response::empty());
        // Clicked on the confirmation that was open before the event, which must still know its
        // note and its word: the request names both w1 and n1.
        confirmation->findChild<QAbstractButton *>("destructive")->click();
        QTRY_COMPARE(env.fake->count("DELETE", "/words/w1/notes/n1"), 1);
        QTRY_VERIFY(notes->rows().isEmpty());
        QTRY_VERIFY(env.toasts.contains(qMakePair(localized("wordCard.noteDeleted"), false)));
        // The listener works with objects local to this test, so it is stopped and waited for
        // before they are destroyed.
        stop.request_stop();
        QTRY_VERIFY(listening->finished);
    }

    // Writes pictures of the main states and checks that each can be saved. The loop ends in the
    // dark appearance, which is why the waiting and fallback pictures after it are dark without
    // setting it again; light is put back before the help picture.
    void screenshots()
    {
        const QString dir = QDir::current().filePath("screenshots");
        QDir().mkpath(dir);
        env.loadWords(QJsonArray{wordJson("w1", {{"word", "run"}, {"translation", "бежать, мчаться"},
                                              {"sources", QJsonArray{QJsonObject{{"kind", "book"}, {"book_title", "The Little Prince"}, {"page_num", 3}}}}})});
        for (auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            vesk::ui::Theme::instance().setAppearance(appearance);
            auto view = openScreen({chatMessage("m1", "user", "What is the difference between run and jog?"),
                                    chatMessage("m2", "assistant", "**Run** is faster and more general. **Jog** means running slowly, usually for exercise.")});
            view->resize(760, 1300);
            QCoreApplication::processEvents(); // laid out before the shot
            const QString name = appearance == vesk::ui::Appearance::Light ? "wordlab-light.png" : "wordlab-dark.png";
            QVERIFY(view->grab().save(QDir(dir).filePath(name)));
        }
        // The waiting view.
        env.fake->enqueue("POST", "/word-chats", Response::data(fullChat()).withDelay(Millis(2000)));
        auto waiting = screen();
        waiting->appeared();
        QCoreApplication::processEvents(); // laid out before the shot
        QVERIFY(waiting->grab().save(QDir(dir).filePath("wordlab-waiting-dark.png")));
        // A saved word whose chat can't be opened, and the help sheet over an open screen.
        env.fake->enqueue("POST", "/word-chats", Response::error(500, "down"));
        auto failed = screen("run", QString("From your push quiz"));
        failed->appeared();
        // The state is Failed even though the picture shows the fallback: "run" is still in the
        // list loaded above, so the saved word stands in for the chat.
        QTRY_COMPARE(failed->state(), WordLabView::State::Failed);
        QCoreApplication::processEvents(); // laid out before the shot
        QVERIFY(failed->grab().save(QDir(dir).filePath("wordlab-fallback-dark.png")));
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        auto open = openScreen();
        open->showHelp();
        QCoreApplication::processEvents(); // laid out before the shot
        QVERIFY(open->grab().save(QDir(dir).filePath("wordlab-help-light.png")));
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }
};

QTEST_MAIN(TstWordLabView)
#include "tst_wordlabview.moc"
