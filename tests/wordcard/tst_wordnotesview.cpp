/*
 * Drives the notes and origin sections of a word card against a fake HTTP backend, and checks the
 * requests they send, the toasts they raise and what their widgets show. A test queues its answers
 * first, then makes the view, acts on it, and waits with the QTRY_ macros because answers come in
 * through the event loop. services() gives the views the store, the client and callbacks that
 * record into toasts and copied, so a test reads those lists instead of the screen. init() and
 * cleanup() renew the backend, store and window around each test, while drafts lives as long as
 * the test object.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "core/i18n/Localization.h"
#include "core/settings/Drafts.h"
#include "core/time/Clock.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/Theme.h"
#include "ui/IconChip.h"
#include "ui/LoadFailureNotice.h"
#include "wordcard/ui/WordNotesView.h"
#include "wordcard/ui/WordOriginView.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;
using namespace vesk::wordcard::ui;
using namespace std::chrono_literals;

namespace {

// The creation date goes into the JSON as given, without being parsed, so a test can pass a
// malformed one such as "not a date".
QJsonObject note(const QString &id, const QString &author, const QString &text, const QString &created)
{
    return {{"id", id}, {"author", author}, {"text", text}, {"created_at", created}};
}

// The order n2, n1, n3 follows neither the ids nor the dates from newest to oldest (that would put
// n1 first), so a view that sorted its notes either way would fail the order check. The second
// note also carries Markdown, a line break and fractional seconds.
const QJsonArray kThreeNotes{note("n2", "claude", "Use with `up`.", "2026-03-01T10:00:00Z"),
                             note("n1", "user", "**mine** first\nsecond line", "2026-05-02T10:00:00.123Z"),
                             note("n3", "chatgpt", "See [docs](https://example.com)", "not a date")};

// Matches the path exactly, so "/words" does not count "/words/w1/notes". It goes through all the
// requests recorded so far, which means that the fetch made by loadedNotes() is part of the total:
// a view that loaded once and did not fetch again gives 1.
int count(FakeBackend &fake, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const auto &r : fake.requests())
        if (r.method == method && r.path == path)
            ++n;
    return n;
}

} // namespace

// QObject has to be the first base, as moc requires with multiple inheritance. The fake backend
// and the client come from the other base.
class TstWordNotesView : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> store;
    // init() does not reset this, unlike the lists below. The views get a pointer to it, so text
    // kept by one view can be found by a later one.
    Drafts drafts;
    // Each toast's text with its flag; the checks below expect true with the failure messages and
    // false with the successes.
    QList<QPair<QString, bool>> toasts;
    QStringList copied;
    // Owns the view being tested. Giving it a new window deletes the former one together with its
    // view and any sheet inside.
    std::unique_ptr<QWidget> window;

    // The store, client and drafts are passed as plain pointers and the callbacks capture this
    // object, so a view must be gone before the store and the backend are. cleanup() keeps to that
    // order.
    SectionServices services()
    {
        SectionServices s;
        s.store = store.get();
        s.client = client.get();
        // The phrase is turned into text when the toast is raised, so tests can compare it with
        // localized() in the language set at that moment.
        s.toast = [this](const Phrase &t, bool e) { toasts.append({t.text(), e}); };
        s.copyText = [this](const QString &t) { copied << t; };
        s.drafts = &drafts;
        return s;
    }

    words::Word word() { return decodedWord(wordJson("w1", {{"word", "run"}, {"translation", "бежать"}})); }

    // Puts the view in a window that is really shown, because isVisible() is false for a child of
    // a hidden window and many checks rely on it. The layout makes the view a child of the window,
    // which then owns it. A second call in one test destroys the earlier view, so pointers to that
    // one must not be used afterwards.
    template<typename T>
    T *host(T *view)
    {
        window = std::make_unique<QWidget>();
        window->resize(760, 800);
        auto *l = new QVBoxLayout(window.get());
        l->addWidget(view);
        l->addStretch(1);
        window->show();
        return view;
    }

    // The answer is queued before the view exists because the view starts its fetch without being
    // told to. The view comes back with its load finished, so tests can read notes() straight
    // away.
    WordNotesView *loadedNotes(const QJsonArray &notes)
    {
        fake->enqueue("GET", "/words/w1/notes", Response::data(notes));
        auto *view = host(new WordNotesView(word(), services()));
        // QTRY_VERIFY contains a bare return, which would not compile in a function that returns a
        // pointer, hence the lambda returning void. On a timeout only the lambda is left: the
        // failure is recorded and the view is still returned.
        [&] { QTRY_VERIFY(view->isLoaded()); }();
        return view;
    }

private Q_SLOTS:
    // Many expected values are English literals, such as "Claude", "You" and "May 2, 2026", so the
    // language is fixed before the first test and before any data function runs.
    void initTestCase() { Localization::shared().setCurrentLang(AppLang::en); }
    void init()
    {
        QVERIFY(startBackend());
        // The store keeps working through the client, so it can only be made once startBackend()
        // has set that up.
        store = std::make_unique<words::WordsStore>(*client);
        toasts.clear();
        copied.clear();
    }
    void cleanup()
    {
        // Goes backwards through init(): the view uses the store and the client, and the store
        // uses the client, so each is destroyed before what it depends on.
        window.reset();
        store.reset();
        stopBackend();
    }

    void badges_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icon");
        QTest::newRow("user") << "user" << "wordCard.noteYou" << "person.fill";
        QTest::newRow("claude") << "claude" << "wordCard.noteClaude" << "sparkles";
        QTest::newRow("chatgpt") << "chatgpt" << "wordCard.noteChatGPT" << "sparkles";
        // Author names are matched with their case: "claude" has its own badge, but "Claude" gets
        // the general AI one. In the same way "User" in the next row is not taken for the learner.
        QTest::newRow("case differs") << "Claude" << "wordCard.noteAI" << "sparkles";
        QTest::newRow("User") << "User" << "wordCard.noteAI" << "sparkles";
        QTest::newRow("empty") << "" << "wordCard.noteAI" << "sparkles";
        QTest::newRow("other") << "gemini" << "wordCard.noteAI" << "sparkles";
    }
    void badges()
    {
        QFETCH(QString, author);
        QFETCH(QString, key);
        QFETCH(QString, icon);
        const NoteAuthorBadge b = noteAuthorBadge(author);
        QCOMPARE(b.textKey, key);
        QCOMPARE(b.icon, icon);
        // The colour follows from the author alone, so it needs no data column: the exact name
        // "user" gets the secondary text colour and the other authors get the accent.
        QCOMPARE(b.color, author == "user" ? vesk::ui::ColorToken::TextSecondary : vesk::ui::ColorToken::Accent);
    }

    void markdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("absent");
        // The absent list proves that the marks were consumed: "**b**" must become "<b>b</b>" with
        // no asterisks left beside it.
        QTest::newRow("styles") << "**b** _i_ `c` ~~s~~ [l](https://x)"
                                << QStringList{"<b>b</b>", "<i>i</i>", "<code>c</code>", "<s>s</s>", "<a href=\"https://x\">l</a>"}
                                << QStringList{"**", "~~"};
        // A link with a scheme such as file: or javascript: keeps its label as plain text but gets
        // no anchor, so there is nothing to click. The https link in the row above does become
        // one.
        QTest::newRow("file link") << "[x](file:///etc/passwd)" << QStringList{"x"} << QStringList{"<a "};
        QTest::newRow("javascript link") << "[x](javascript:alert(1))" << QStringList{"x"} << QStringList{"<a "};
        // Markup typed into a note is shown as text: "<" turns into "&lt;", so no image element
        // gets into the label.
        QTest::newRow("raw html") << "<img src=x>" << QStringList{"&lt;img src=x&gt;"} << QStringList{"<img"};
        // Headings are not among the supported styles, so the "#" stays as typed, while the line
        // break becomes "<br>".
        QTest::newRow("heading and lines") << "# Title\nnext" << QStringList{"# Title<br>next"} << QStringList{"<h1"};
    }
    void markdown()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, absent);
        const QString html = noteText(text);
        for (const QString &c : contains)
            QVERIFY2(html.contains(c), qPrintable(html));
        for (const QString &a : absent)
            QVERIFY2(!html.contains(a), qPrintable(html));
        // Among the rows only "styles" begins with "**", so this runs for that row alone.
        if (text.startsWith("**")) // exactly one link
            QCOMPARE(html.count("<a "), 1);
    }

    void dates()
    {
        // Timestamps with and without fractional seconds must both parse. 10:00 UTC falls on May 2
        // in zones from UTC-10 to UTC+13, so the expected day holds there whether the date is
        // shown in local time or in UTC.
        QCOMPARE(noteDate("2026-05-02T10:00:00.123Z"), QString("May 2, 2026"));
        QCOMPARE(noteDate("2026-05-02T10:00:00Z"), QString("May 2, 2026"));
        QVERIFY(noteDate("garbage").endsWith("1")); // the distant past, year 1
        Localization::shared().setCurrentLang(AppLang::ru);
        // Either form of the Russian month is accepted, the one used after a day number or the one
        // used on its own.
        QVERIFY(noteDate("2026-05-02T10:00:00Z").contains("мая") || noteDate("2026-05-02T10:00:00Z").contains("май"));
        // The language is shared by the whole process, so it goes back to English for the tests
        // that follow.
        Localization::shared().setCurrentLang(AppLang::en);
    }

    void listKeepsOrderAndBadges()
    {
        auto *view = loadedNotes(kThreeNotes);
        QTRY_COMPARE(view->rows().size(), 3);
        QStringList ids, badges;
        for (QWidget *row : view->rows()) {
            // Each row carries its note's id as a dynamic property, which lets the order be
            // checked without relying on the text shown.
            ids << row->property("noteId").toString();
            badges << row->findChild<vesk::ui::IconChip *>("badge")->fullText();
        }
        QCOMPARE(ids, (QStringList{"n2", "n1", "n3"}));
        QCOMPARE(badges, (QStringList{"Claude", "You", "ChatGPT"}));
        QVERIFY(!view->emptyLabel()->isVisible());
        QVERIFY(view->rows().at(1)->findChild<QLabel *>("noteText")->text().contains("<b>mine</b> first<br>second line"));

        // Copy puts the raw text on the clipboard.
        std::unique_ptr<QMenu> menu(view->buildMenu(view->notes().at(1)));
        // The first action copies. It is triggered on a menu that is not opened, since a menu run
        // with exec() would block the test in its own event loop. What is copied is the Markdown
        // source, not the HTML shown in the row.
        menu->actions().at(0)->trigger();
        QCOMPARE(copied, QStringList{"**mine** first\nsecond line"});
        QCOMPARE(toasts.last(), qMakePair(localized("books.copied"), false));
    }

    // A fetch that fails, whatever the way, says the notes could not be loaded and why, never
    // that there are none; Try Again that succeeds shows them.
    void aFailedLoadSaysSoWithTryAgain_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("elsewhere"); // the redirect goes to another origin
        Response cut = Response::data(kThreeNotes);
        cut.dropAfter = 12;
        const QString unreadable = localized("common.answerUnreadable");
        QTest::addRow("server error") << Response::error(500, "Internal") << "Server error (500)" << false;
        QTest::addRow("an HTML page") << Response::text(200, "<html>portal</html>", "text/html") << unreadable << false;
        QTest::addRow("cut mid-body") << cut << localized("network.connectionLost") << false;
        // The answer is valid JSON of the wrong shape: an object where a list is expected, with a
        // number as the id. It must count as unreadable, not as a list without notes.
        QTest::addRow("wrong types") << Response::data(QJsonObject{{"id", 5}}) << unreadable << false;
        // A success status with no body is a failure too. Reading it as "no notes" would tell the
        // learner that the notes are gone.
        QTest::addRow("empty 200") << Response::text(200, "", "application/json") << unreadable << false;
        // The target is the notes path itself, so every redirect leads to another until the client
        // gives up.
        QTest::addRow("redirect for ever") << Response::redirect(307, "/api/words/w1/notes") << localized("network.tooManyRedirects") << false;
        // The answer here is only a placeholder. The other server's port is not known until the
        // test body starts it, so the real redirect is built there.
        QTest::addRow("redirect elsewhere") << Response() << localized("network.redirected") << true;
    }
    void aFailedLoadSaysSoWithTryAgain()
    {
        QFETCH(Response, answer);
        QFETCH(QString, detail);
        QFETCH(bool, elsewhere);
        FakeBackend other; // 127.0.0.1 on another port: another origin
        QVERIFY(other.listen());
        if (elsewhere)
            answer = Response::redirect(307, other.baseUrl().toString().toUtf8() + "/words/w1/notes");
        // An answer given with on() is repeated for each request, which the endless redirect
        // needs. The other rows use enqueue(), which serves a single request.
        if (answer.status == 307 && !elsewhere)
            fake->on("GET", "/words/w1/notes", answer);
        else
            fake->enqueue("GET", "/words/w1/notes", answer);
        auto *view = host(new WordNotesView(word(), services()));
        QTRY_VERIFY(view->loadFailed());
        QVERIFY(view->failureNotice()->isVisible());
        QCOMPARE(view->failureNotice()->titleLabel()->text(), localized("wordCard.notesLoadFailed"));
        QCOMPARE(view->failureNotice()->detailLabel()->text(), detail);
        QVERIFY(!view->emptyLabel()->isVisible());
        QVERIFY(!view->spinner()->isVisible());
        QVERIFY(view->rows().isEmpty());
        // A failed load is reported in the section itself, so there must be no toast as well.
        QVERIFY(toasts.isEmpty());
        // In the row that redirects elsewhere this shows that the client did not follow: the other
        // origin has received no request at all.
        QVERIFY(other.requests().isEmpty());

        // A queued answer is served ahead of one set with on(), so this reaches the retry even in
        // the row where the endless redirect is still in place.
        fake->enqueue("GET", "/words/w1/notes", Response::data(kThreeNotes));
        QTest::mouseClick(view->failureNotice()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(view->rows().size(), 3);
        QVERIFY(view->isLoaded() && !view->loadFailed());
        QVERIFY(!view->failureNotice()->isVisible());
        QVERIFY(!view->emptyLabel()->isVisible());
    }

    // A fetch that hangs shows that the notes load until its time runs out, then says so.
    void aHangingLoadShowsItLoadsUntilItTimesOut()
    {
        VirtualClock clock;
        // The virtual clock has to be in place before the view is made, so that the deadline of
        // its fetch is measured on it and no real time is spent waiting.
        ScopedClock scoped(clock);
        BackendClock delays(*fake, clock);
        fake->enqueue("GET", "/words/w1/notes", Response::data(kThreeNotes).withDelay(120s));
        auto *view = host(new WordNotesView(word(), services()));
        // The request must have gone out before the clock moves. A request started after the jump
        // would count its minute from the later time and would not time out here.
        QVERIFY(fake->waitForRequests(1));
        QVERIFY(view->spinner()->isVisible());
        QVERIFY(!view->emptyLabel()->isVisible() && !view->failureNotice()->isVisible());
        // The answer comes past the call's deadline (a minute): the call has timed out by then.
        clock.advance(121s);
        QTRY_VERIFY(view->loadFailed());
        QVERIFY(!view->spinner()->isVisible());
        QVERIFY(view->failureNotice()->isVisible());
        QCOMPARE(view->failureNotice()->detailLabel()->text(), localized("network.timedOut"));
    }

    // Notes already shown stay when a later fetch fails.
    void aFailedRefetchKeepsTheNotes()
    {
        auto *view = loadedNotes(kThreeNotes);
        fake->enqueue("GET", "/words/w1/notes", Response::error(500, "boom"));
        // run() returns once the load has finished, so the checks after it can compare at once
        // instead of waiting.
        run(view->load());
        QCOMPARE(view->rows().size(), 3);
        QVERIFY(!view->failureNotice()->isVisible() && !view->spinner()->isVisible());
        QVERIFY(toasts.isEmpty());
    }

    void addSavesFetchesAndReloads()
    {
        auto *view = loadedNotes({});
        QVERIFY(view->emptyLabel()->isVisible());
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        auto *editor = qobject_cast<NoteEditorSheet *>(view->editor());
        QVERIFY(editor);
        QCOMPARE(editor->titleLabel()->text(), localized("wordCard.addNote"));
        QCOMPARE(editor->counter()->text(), QString("0 / 2000"));
        QVERIFY(!editor->saveButton()->isEnabled());
        // White space alone counts as no text, so saving stays off.
        editor->setText(" \n ");
        QVERIFY(!editor->saveButton()->isEnabled());
        // The ends are trimmed and the inside is kept: the request checked below must carry "First
        // line", an empty line and "Second", without the outer spaces and line breaks.
        editor->setText("\n  First line\n\nSecond  \n");
        QVERIFY(editor->saveButton()->isEnabled());

        // A save makes three requests: the POST, a new fetch of this word's notes, and a fetch of
        // the word list. Each needs its own answer, queued before the click.
        fake->enqueue("POST", "/words/w1/notes", Response::data(note("n9", "user", "x", "2026-01-01T00:00:00Z")));
        fake->enqueue("GET", "/words/w1/notes", Response::data(QJsonArray{note("n9", "user", "First line\n\nSecond", "2026-01-01T00:00:00Z")}));
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1")}));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->editor());
        QCOMPARE(view->notes().size(), 1);
        // A plain compare, because the word list must already have been asked for by the time the
        // editor is seen to be closed.
        QCOMPARE(count(*fake, "GET", "/words"), 1);
        const auto posts = fake->requests();
        bool sent = false;
        // The whole body is compared, so an extra field beside the text would fail as well.
        for (const auto &r : posts)
            if (r.method == "POST")
                sent = r.json() == QJsonObject{{"text", "First line\n\nSecond"}};
        QVERIFY(sent);
        QVERIFY(!view->emptyLabel()->isVisible());
    }

    // A note typed and Escape pressed asks first; an editor left as it opened closes at once.
    void escapeAsksBeforeDroppingANote()
    {
        auto *view = loadedNotes({});
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        // The pointer turns null when the sheet is deleted, which is how the test sees that the
        // editor has closed.
        QPointer<NoteEditorSheet> editor = qobject_cast<NoteEditorSheet *>(view->editor());
        // Looks for the sheet afresh on each call, as it comes and goes during the test, and gives
        // null while no question is open.
        const auto question = [&] { return window->findChild<vesk::ui::ConfirmationSheet *>("discardChanges"); };
        // The key goes to the field as it would from a keyboard, so the test waits until the
        // editor has given it the focus.
        QTRY_VERIFY(editor->field()->hasFocus());
        QTest::keyClick(editor->field(), Qt::Key_Escape);
        QTRY_VERIFY(!editor);
        QVERIFY(!question());

        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        editor = qobject_cast<NoteEditorSheet *>(view->editor());
        QTRY_VERIFY(editor->field()->hasFocus());
        QTest::keyClicks(editor->field(), "a note");
        QTest::keyClick(editor->field(), Qt::Key_Escape);
        QVERIFY(question());
        // Cancelling the question must return to the same editor with the text untouched. The
        // second Escape then takes the other way out and discards it.
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QCOMPARE(editor->text(), "a note");
        QTest::keyClick(editor->field(), Qt::Key_Escape);
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_VERIFY(!editor);
    }

    void editFailureKeepsText()
    {
        auto *view = loadedNotes(kThreeNotes);
        view->openEditor(view->notes().at(0));
        auto *editor = qobject_cast<NoteEditorSheet *>(view->editor());
        QCOMPARE(editor->titleLabel()->text(), localized("wordCard.editNote"));
        QCOMPARE(editor->text(), QString("Use with `up`."));
        editor->setText("Changed");
        fake->enqueue("PUT", "/words/w1/notes/n2", Response::error(500, "nope"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first(), qMakePair(localized("wordCard.noteSaveFailed"), true));
        // The button comes back once the save has ended, which is what makes a retry possible.
        QTRY_VERIFY(editor->saveButton()->isEnabled());
        QVERIFY(view->editor());
        QCOMPARE(editor->text(), QString("Changed"));
        // A failed save changes nothing on the server, so the word list is not fetched again.
        QCOMPARE(count(*fake, "GET", "/words"), 0);

        // A retry succeeds: PUT with the note's id, then the list and the word list.
        fake->enqueue("PUT", "/words/w1/notes/n2", Response::data(note("n2", "claude", "Changed", "2026-03-01T10:00:00Z")));
        fake->enqueue("GET", "/words/w1/notes", Response::data(kThreeNotes));
        fake->enqueue("GET", "/words", Response::data(QJsonArray{}));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->editor());
        // One request for the failed attempt and one for the retry, both to the same note.
        QCOMPARE(count(*fake, "PUT", "/words/w1/notes/n2"), 2);
        QCOMPARE(count(*fake, "GET", "/words"), 1);
    }

    // A new note whose answer was lost once the request had gone out (a success with a body that
    // can't be read, the connection cut mid-answer) is looked up before it counts as failed: a
    // note the server has is shown saved, once, with nothing inviting a second copy; one it
    // lacks keeps the editor open with the text and says the save failed, even when an older
    // note has the same text.
    void aLostAnswerIsLookedUpBeforeARetry_data()
    {
        QTest::addColumn<Response>("answer");
        // Whether the server created the note although its answer was lost. It decides if n9
        // appears in the list that the lookup receives.
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("olderText");
        Response cut = Response::data(note("n9", "user", "Kept once", "2026-01-01T00:00:00Z"));
        cut.dropAfter = 12;
        QTest::addRow("cut mid-body, made") << cut << true << "Older";
        QTest::addRow("cut mid-body, not made") << cut << false << "Older";
        QTest::addRow("closed before any answer, made")
            << Response::data(note("n9", "user", "Kept once", "2026-01-01T00:00:00Z")).hangingUp() << true << "Older";
        QTest::addRow("201, no body, made") << Response::empty(201) << true << "Older";
        QTest::addRow("200, wrong shape, made") << Response::data(QJsonArray{}) << true << "Older";
        QTest::addRow("200, HTML, made") << Response::text(200, "<html>ok</html>", "text/html") << true << "Older";
        QTest::addRow("200, HTML, not made") << Response::text(200, "<html>portal</html>", "text/html") << false << "Older";
        // The older note n1 has the very text being saved. It was listed before the save, so a
        // lookup that matched on text alone would wrongly report success.
        QTest::addRow("200, HTML, not made, an older note alike")
            << Response::text(200, "<html>portal</html>", "text/html") << false << "Kept once";
    }
    void aLostAnswerIsLookedUpBeforeARetry()
    {
        QFETCH(Response, answer);
        QFETCH(bool, onServer);
        QFETCH(QString, olderText);
        auto *view = loadedNotes({note("n1", "user", olderText, "2026-01-01T00:00:00Z")});
        view->openEditor();
        QPointer<NoteEditorSheet> editor = qobject_cast<NoteEditorSheet *>(view->editor());
        editor->setText("Kept once");
        QJsonArray listed{note("n1", "user", olderText, "2026-01-01T00:00:00Z")};
        if (onServer)
            listed.append(note("n9", "user", "Kept once", "2026-01-01T00:00:00Z"));
        fake->enqueue("POST", "/words/w1/notes", answer);
        // Set only after the first load has taken its own answer. It is repeated, so the lookup
        // and any further fetch see the same list.
        fake->on("GET", "/words/w1/notes", Response::data(listed));
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w1")}));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        if (onServer) {
            QTRY_VERIFY(!view->editor());
            QCOMPARE(view->notes().size(), 2);
            // Comparing the whole list proves there was a single toast, with no failure message
            // before the success.
            QCOMPARE(toasts, (QList<QPair<QString, bool>>{{localized("wordCard.noteSaved"), false}}));
        } else {
            QTRY_COMPARE(toasts, (QList<QPair<QString, bool>>{{localized("wordCard.noteSaveFailed"), true}}));
            QVERIFY(editor);
            QCOMPARE(editor->text(), QString("Kept once"));
            QVERIFY(!editor->isSaving());
        }
        // The lookup only reads. A second POST could leave the learner with two copies of the
        // note.
        QCOMPARE(count(*fake, "POST", "/words/w1/notes"), 1);
        QVERIFY(count(*fake, "GET", "/words/w1/notes") >= 2); // the look, before any retry
    }

    // A session that ends during a save keeps what the learner typed: the message says the
    // session ended, and the same editor opened after the sign-in offers the text, once. Any
    // other failure is the usual one.
    void aSessionEndingDuringASaveKeepsTheText()
    {
        // Stored tokens give the client a session to lose. When the save gets a 401 the client
        // tries to refresh, and the refusal queued next is what ends the session.
        QVERIFY(run(client->vault().save({"old", "stale"})).ok());
        fake->on("POST", "/auth/refresh-token", Response::error(401, "gone"));
        auto *view = loadedNotes({});
        view->openEditor();
        auto *editor = qobject_cast<NoteEditorSheet *>(view->editor());
        editor->setText("Typed before the end");
        fake->enqueue("POST", "/words/w1/notes", Response::error(401, "expired"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first(), qMakePair(localized("common.sessionEndedTextKept"), true));
        QCOMPARE(count(*fake, "POST", "/auth/refresh-token"), 1);

        // The screen goes with the session; after the sign-in the editor offers the text again.
        drafts.setLearner(std::nullopt);
        drafts.setLearner(QStringLiteral("same learner"));
        // Making this view destroys the earlier window with its editor, so the text can only have
        // come through drafts.
        auto *again = loadedNotes({});
        again->openEditor();
        QCOMPARE(qobject_cast<NoteEditorSheet *>(again->editor())->text(), QString("Typed before the end"));
        // Offering the text uses it up: the editor opened just before has taken it, so this one
        // starts blank.
        auto *third = loadedNotes({});
        third->openEditor();
        QCOMPARE(qobject_cast<NoteEditorSheet *>(third->editor())->text(), QString());
    }

    void counterCountsGraphemes()
    {
        auto *view = loadedNotes({});
        view->openEditor();
        auto *editor = qobject_cast<NoteEditorSheet *>(view->editor());
        // The flag is one visible character made of two code points, or four UTF-16 units. The
        // string's size() is 2003, but the counter must say 1999 + 1 = 2000, which is exactly the
        // limit and still allowed.
        editor->setText(QString(1999, 'a') + QString::fromUtf8("🇫🇷"));
        QCOMPARE(editor->counter()->text(), QString("2000 / 2000"));
        QCOMPARE(editor->counterColor(), vesk::ui::ColorToken::TextSecondary);
        QVERIFY(editor->saveButton()->isEnabled());
        // The counter works on the text as typed: 2000 letters and a space make 2001, over the
        // limit, even though trimming would bring it back to 2000.
        editor->setText(QString(2000, 'a') + " ");
        QCOMPARE(editor->counterColor(), vesk::ui::ColorToken::Danger);
        QVERIFY(!editor->saveButton()->isEnabled());
        QCOMPARE(editor->text().size(), 2001); // nothing is cut
    }

    void deleteAfterConfirmation()
    {
        auto *view = loadedNotes(kThreeNotes);
        // Cancel sends nothing.
        view->askToDelete(view->notes().at(1));
        auto *box = qobject_cast<vesk::ui::ConfirmationSheet *>(view->confirmation());
        QVERIFY(box);
        QCOMPARE(box->titleLabel()->text(), localized("wordCard.deleteNote"));
        box->findChild<QAbstractButton *>("cancel")->click();
        QTRY_VERIFY(!view->confirmation());
        QCOMPARE(count(*fake, "DELETE", "/words/w1/notes/n1"), 0);

        // A failure keeps the row.
        fake->enqueue("DELETE", "/words/w1/notes/n1", Response::error(500, "x"));
        view->askToDelete(view->notes().at(1));
        view->confirmation()->findChild<QAbstractButton *>("destructive")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first(), qMakePair(localized("wordCard.noteSaveFailed"), true));
        // The row goes only after the server has agreed, so a refused delete leaves all three
        // notes.
        QCOMPARE(view->notes().size(), 3);

        fake->enqueue("DELETE", "/words/w1/notes/n1", Response::empty());
        fake->enqueue("GET", "/words", Response::data(QJsonArray{}));
        // The sheet of the failed attempt has to be gone first. Otherwise confirmation() below
        // could still return that one and the click would miss the new question.
        QTRY_VERIFY(!view->confirmation());
        view->askToDelete(view->notes().at(1));
        view->confirmation()->findChild<QAbstractButton *>("destructive")->click();
        // The note is taken out of the list already held, going from 3 to 2, so no answer is
        // queued for a new fetch of the notes. Only the word list is fetched.
        QTRY_COMPARE(view->notes().size(), 2);
        QTRY_COMPARE(count(*fake, "GET", "/words"), 1);
        QCOMPARE(count(*fake, "GET", "/words/w1/notes"), 1); // not fetched again
        QTRY_COMPARE(view->rows().size(), 2);
    }

    // ---- origin ----

    void originSavesStoresCurrentWord()
    {
        // The screen was made with an older copy; the store has the word renamed since.
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "sprint"}, {"translation", "мчаться"}, {"origin", " Dune \n"}})}));
        // Fills the store with the renamed word "sprint", while word() still hands the view the
        // older "run".
        QVERIFY(run(store->load(true)).ok());
        auto *view = host(new WordOriginView(word(), services()));
        // The stored origin " Dune \n" is trimmed before it is shown.
        QCOMPARE(view->currentOrigin(), QString("Dune"));
        QCOMPARE(view->chip()->iconName(), QString("mappin.and.ellipse"));

        // The PUT's answer does not carry the new origin. The chip gets "Dune II" from the word
        // list fetched afterwards.
        fake->enqueue("PUT", "/words/w1", Response::data(wordJson("w1")));
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "sprint"}, {"translation", "мчаться"}, {"origin", "Dune II"}})}));
        auto saved = run(view->saveOrigin("Dune II"));
        // ok() says that the call ran to its end, and the value says whether the origin was saved.
        // Both are needed.
        QVERIFY(saved.ok() && saved.value == true);
        RecordedRequest put;
        for (const auto &r : fake->requests())
            if (r.method == "PUT")
                put = r;
        // The PUT carries the word and translation along with the origin, so they must come from
        // the store. Sending the handed-in copy would rename "sprint" back to "run".
        QCOMPARE(put.json(), (QJsonObject{{"word", "sprint"}, {"translation", "мчаться"}, {"origin", "Dune II"}}));
        QTRY_COMPARE(view->chip()->fullText(), QString("Dune II"));
    }

    void originDeleteAndFailure()
    {
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "run"}, {"translation", "бежать"}, {"origin", "Dune"}})}));
        QVERIFY(run(store->load(true)).ok());
        auto *view = host(new WordOriginView(word(), services()));

        fake->enqueue("PUT", "/words/w1", Response::error(500, "x"));
        auto failed = run(view->saveOrigin("Other"));
        // A refused save is an ordinary result: the call itself finishes well and its value is
        // false. The toast tells the learner, and the chip keeps the old origin.
        QVERIFY(failed.ok() && failed.value == false);
        QCOMPARE(toasts.last(), qMakePair(localized("wordCard.originSaveFailed"), true));
        QCOMPARE(view->chip()->fullText(), QString("Dune"));

        fake->enqueue("PUT", "/words/w1", Response::data(wordJson("w1")));
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "run"}, {"translation", "бежать"}})}));
        view->askToRemove();
        view->confirmation()->findChild<QAbstractButton *>("destructive")->click();
        // The reloaded word has no origin, so the chip turns from showing one into the button that
        // adds one.
        QTRY_COMPARE(view->chip()->iconName(), QString("plus"));
        RecordedRequest put;
        // The loop keeps the last PUT, which is the removal and not the refused save before it.
        for (const auto &r : fake->requests())
            if (r.method == "PUT")
                put = r;
        // The key itself must be in the body. If it were left out, value() would give an undefined
        // value, which does not equal a string.
        QCOMPARE(put.json().value("origin"), QJsonValue(""));

        // The add chip opens an empty editor titled "add".
        QTest::mouseClick(view->chip(), Qt::LeftButton);
        auto *editor = qobject_cast<OriginEditorSheet *>(view->editor());
        QVERIFY(editor);
        QCOMPARE(editor->titleLabel()->text(), localized("wordCard.addOrigin"));
        QVERIFY(!editor->saveButton()->isEnabled());
    }

    void originChipFollowsStore()
    {
        // Not in the store: the handed-in word's origin; white space only: the add chip.
        words::Word handed = decodedWord(wordJson("w1", {{"origin", " \n "}}));
        auto *view = host(new WordOriginView(handed, services()));
        QCOMPARE(view->chip()->iconName(), QString("plus"));
        QCOMPARE(view->chip()->fullText(), localized("wordCard.addOrigin"));

        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"origin", "\n Latin \t"}})}));
        QVERIFY(run(store->load(true)).ok());
        // Nobody tells the view to refresh: it follows the store's change by itself and trims the
        // new origin.
        QTRY_COMPARE(view->chip()->fullText(), QString("Latin"));
        std::unique_ptr<QMenu> menu(view->buildMenu());
        QCOMPARE(menu->actions().size(), 3);
        menu->actions().at(0)->trigger();
        QCOMPARE(copied, QStringList{"Latin"});
        QCOMPARE(toasts.last(), qMakePair(localized("books.copied"), false));
        // The second action opens the editor with the trimmed origin already in it.
        menu->actions().at(1)->trigger();
        auto *editor = qobject_cast<OriginEditorSheet *>(view->editor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("Latin"));
        QCOMPARE(editor->titleLabel()->text(), localized("wordCard.editOrigin"));
    }

    void originEditorRules()
    {
        QJsonArray words;
        // "Latin" and "latin" count as one origin and the newer spelling wins. By date, newest
        // first, the words are a (May), c (April) and b (January). b repeats a, so the suggestions
        // are "Latin" and then the 37 letters.
        words.append(wordJson("a", {{"origin", "Latin"}, {"created_at", "2026-05-01T00:00:00Z"}}));
        words.append(wordJson("b", {{"origin", "latin"}, {"created_at", "2026-01-01T00:00:00Z"}}));
        words.append(wordJson("c", {{"origin", QString(37, 'x')}, {"created_at", "2026-04-01T00:00:00Z"}}));
        fake->enqueue("GET", "/words", Response::data(words));
        QVERIFY(run(store->load(true)).ok());
        // The sheet is used without a view. Its save callback is a stub that reports success,
        // since this test looks only at the rules before a save.
        OriginEditorSheet editor("Latin", [](QString) -> QCoro::Task<bool> { co_return true; }, store.get());
        QCOMPARE(editor.suggestions(), (QStringList{"Latin", QString(37, 'x')}));
        QCOMPARE(editor.titleLabel()->text(), localized("wordCard.editOrigin"));
        QVERIFY(!editor.saveButton()->isEnabled()); // unchanged
        // The text is trimmed before it is compared with the origin the sheet opened with, so
        // added spaces do not count as a change.
        editor.setText("  Latin ");
        QVERIFY(!editor.saveButton()->isEnabled());
        auto chips = editor.suggestionChips();
        QCOMPARE(chips.size(), 2);
        // A long suggestion is shortened only on its chip: 35 of the 37 letters and an ellipsis.
        // Clicking it must put all 37 letters into the field.
        QCOMPARE(chips.at(1)->text(), QString(35, 'x') + QChar(0x2026));
        QTest::mouseClick(chips.at(1), Qt::LeftButton);
        QTRY_COMPARE(editor.text(), QString(37, 'x'));
        QVERIFY(editor.saveButton()->isEnabled());
        // The limit is 300 and it is inclusive: 301 letters turn the counter red and block saving,
        // 300 can be saved.
        editor.setText(QString(301, 'y'));
        QCOMPARE(editor.counterColor(), vesk::ui::ColorToken::Danger);
        QVERIFY(!editor.saveButton()->isEnabled());
        editor.setText(QString(300, 'y'));
        QVERIFY(editor.saveButton()->isEnabled());
    }

    // Screenshots of the notes with three authors (light and dark) when VESK_SHOTS names a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VESK_SHOTS");
        // Skipped in an ordinary run, since the pictures are meant to be looked at and are not
        // compared with anything.
        if (dir.isEmpty())
            QSKIP("VESK_SHOTS not set");
        for (auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            vesk::ui::Theme::instance().setAppearance(appearance);
            // Each pass makes a new window, so its palette, margins and size have to be set again.
            auto *view = loadedNotes(kThreeNotes);
            window->setAutoFillBackground(true);
            QPalette p = window->palette();
            // Read after the appearance was switched, so the window gets the background of the
            // theme being pictured.
            p.setColor(QPalette::Window, vesk::ui::Theme::background());
            window->setPalette(p);
            window->layout()->setContentsMargins(24, 24, 24, 24);
            window->resize(640, 460);
            QTRY_COMPARE(view->rows().size(), 3);
            QCoreApplication::processEvents(); // laid out before the shot
            const QString tag = appearance == vesk::ui::Appearance::Dark ? "dark" : "light";
            window->grab().save(dir + QString("/notes-%1.png").arg(tag));
            view->openEditor(view->notes().at(1));
            window->resize(760, 760);
            QCoreApplication::processEvents(); // laid out before the shot
            window->grab().save(dir + QString("/note-editor-%1.png").arg(tag));
            QJsonArray words{wordJson("a", {{"origin", "The Old Man and the Sea"}}), wordJson("b", {{"origin", "Friends, season 2"}}),
                             wordJson("c", {{"origin", "A podcast about the history of the English language"}})};
            // Gives the origin editor below three origins to suggest.
            fake->enqueue("GET", "/words", Response::data(words));
            QVERIFY(run(store->load(true)).ok());
            OriginEditorSheet origin("Friends, season 2", [](QString) -> QCoro::Task<bool> { co_return true; }, store.get());
            origin.setAutoFillBackground(true);
            origin.setPalette(p);
            origin.resize(560, 420);
            origin.show();
            QCoreApplication::processEvents(); // laid out before the shot
            origin.grab().save(dir + QString("/origin-editor-%1.png").arg(tag));
        }
        // The theme is shared by the whole process, so the appearance is put back to light at the
        // end.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }
};

// Makes a main() with a QApplication, which widgets need. The moc output is included after it
// because a class with Q_OBJECT declared in a .cpp file has no header for moc to handle.
QTEST_MAIN(TstWordNotesView)
#include "tst_wordnotesview.moc"
