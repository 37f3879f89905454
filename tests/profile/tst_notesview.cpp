/*
 * Drives the notes calls, the list view and the note editor against scripted answers of a fake
 * back end. The tests share one fixture that is set up and torn down around each of them: a test
 * registers its answers first, then opens the view, which starts loading, and waits for state,
 * rows, toasts or request counts to change. Queued answers are used up in order before a standing
 * one applies, which is how a test scripts a failure followed by a success. The editor is tested
 * both inside the view and on its own, with drafts carrying unsaved text from one editor to the
 * next.
 */
#include "ProfileFixture.h"
#include "LanguageSwitch.h"
#include "core/i18n/Localization.h"
#include "ScopedTimeZone.h"

#include "profile/ui/NotesView.h"
#include "profile/ui/ProfileView.h"
#include "ui/Buttons.h"
#include "ui/Theme.h"
#include "ui/LoadFailureNotice.h"
#include "ui/fox/FoxEmptyState.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

#include <optional>

using namespace vesk;
using namespace vesk::profile;
using namespace vesk::profile::ui;
using namespace vesk::test;

namespace {

// By default the update falls one day after the creation, so a displayed date tells which of the
// two fields it came from.
QJsonObject noteJson(const QString &id, const QString &text, const QJsonValue &updated = "2026-03-02T10:00:00Z",
                     const QJsonValue &created = "2026-03-01T10:00:00Z")
{
    QJsonObject o{{"id", id}, {"text", text}, {"created_at", created}};
    if (!updated.isUndefined())
        o.insert("updated_at", updated);
    return o;
}

// Finds the label by its object name, as rowDate does, so a renamed label in the row has to be
// renamed here too.
QString rowText(QAbstractButton *row)
{
    return row->findChild<QLabel *>("noteText")->text();
}

QString rowDate(QAbstractButton *row)
{
    return row->findChild<QLabel *>("noteDate")->text();
}

} // namespace

// The personal notes: the calls, the screen's states and rows, deleting and copying, and the
// editor's limit and save.
class TstNotesView : public QObject
{
    Q_OBJECT

    ProfileFixture f;

    // appeared() starts the load. The answer arrives in later turns of the event loop, so callers
    // have to wait for rows or a state rather than check at once. The fixture's window owns the
    // view.
    NotesView *open()
    {
        auto *view = f.host(new NotesView(*f.client, f.toast.get(), &f.drafts));
        view->appeared();
        return view;
    }

private Q_SLOTS:
    // rowsInTheServersOrder formats its expected dates with the default QLocale, so the month
    // names must not depend on the machine running the test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { QVERIFY(f.setUp()); }
    void cleanup() { f.tearDown(); }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: fails
        QTest::addRow("empty") << QByteArray(R"({"data":[]})") << 0;
        // The dates here are "x" and "y": decoding takes them as plain strings, and making sense
        // of them is left to displayDate.
        QTest::addRow("camel case") << QByteArray(R"({"data":[{"id":"1","text":"a","createdAt":"x","updatedAt":"y"}]})") << 1;
        QTest::addRow("snake case") << QByteArray(R"({"data":[{"id":"1","text":"a","created_at":"x","updated_at":"y"}]})") << 1;
        // The first note is complete and only the second lacks the field, yet the whole list is
        // expected to fail: a bad note is not silently dropped.
        QTest::addRow("no updated_at") << QByteArray(R"({"data":[{"id":"1","text":"a","created_at":"x","updated_at":"y"},{"id":"2","text":"b","created_at":"x"}]})") << -1;
        QTest::addRow("updated_at null") << QByteArray(R"({"data":[{"id":"1","text":"a","created_at":"x","updated_at":null}]})") << -1;
        QTest::addRow("id a number") << QByteArray(R"({"data":[{"id":1,"text":"a","created_at":"x","updated_at":"y"}]})") << -1;
        QTest::addRow("bare list") << QByteArray(R"([])") << -1;
    }
    void decodes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        f.fake->on("GET", "/notes", Response::text(200, body, "application/json"));
        const auto out = run(fetchNotes(*f.client));
        // A count of 0 is a success with an empty list, and only -1 stands for failure. The
        // failure must also be of the decoding kind, since the status is 200 and nothing but the
        // body is wrong.
        QCOMPARE(out.ok(), count >= 0);
        if (count >= 0)
            QCOMPARE(out.value->size(), count);
        else
            QVERIFY(out.errorAs<ApiError>() && out.errorAs<ApiError>()->kind() == ApiError::Kind::Decoding);
    }

    // Walks down the fallbacks one at a time. A readable updatedAt, here with fractional seconds,
    // gives 2 March; with "soon" in its place createdAt gives 1 March; with both unreadable the
    // result is the distant past, not an invalid date.
    void displayDate()
    {
        UserNote n{"1", "t", "2026-03-01T10:00:00Z", "2026-03-02T10:00:00.5Z"};
        QCOMPARE(n.displayDate().date(), QDate(2026, 3, 2));
        n.updatedAt = "soon";
        QCOMPARE(n.displayDate().date(), QDate(2026, 3, 1));
        n.createdAt = "";
        QCOMPARE(n.displayDate(), json::distantPast());
    }

    void calls()
    {
        f.fake->on("POST", "/notes", Response::data(noteJson("n9", "hi")));
        f.fake->on("PUT", "/notes/:id", Response::data(noteJson("a/b", "hi")));
        f.fake->on("DELETE", "/notes/:id", Response::empty(204));
        // The three calls run one after the other, because the checks below find them by position
        // in the recorded requests.
        QVERIFY(run(createNote("hi", *f.client)).ok());
        QVERIFY(run(updateNote("a/b", "hi", *f.client)).ok());
        QVERIFY(run(deleteNote("a/b", *f.client)).ok());
        const auto all = f.fake->requests();
        QCOMPARE(all.size(), 3);
        QCOMPARE(QJsonDocument::fromJson(all.at(0).body).toJson(QJsonDocument::Compact), QByteArray(R"({"text":"hi"})"));
        // The slash in the id "a/b" must travel as %2F. Left bare it would split the id into two
        // path segments and address something else.
        QCOMPARE(all.at(1).target, "/api/notes/a%2Fb");
        QCOMPARE(all.at(2).target, "/api/notes/a%2Fb");
        QCOMPARE(all.at(2).body, QByteArray());
        // An empty id sends nothing.
        QVERIFY(!run(deleteNote("", *f.client)).ok());
        QVERIFY(!run(updateNote("", "x", *f.client)).ok());
        QCOMPARE(f.fake->requests().size(), 3);
        // A 2xx that is not a note fails the save.
        f.fake->on("POST", "/notes", Response::data(QJsonObject{{"ok", true}}));
        QVERIFY(!run(createNote("hi", *f.client)).ok());
    }

    void firstLoadStates()
    {
        // The delay keeps the answer away long enough for the loading state and its placeholder to
        // be seen before the empty state replaces them.
        f.fake->on("GET", "/notes", Response::data(QJsonArray{}).withDelay(Millis(200)));
        NotesView *view = open();
        QCOMPARE(view->state(), NotesView::State::Loading);
        QVERIFY(view->stateView());
        QTRY_COMPARE(view->state(), NotesView::State::Empty);
        auto *fox = qobject_cast<vesk::ui::FoxEmptyState *>(view->stateView());
        QVERIFY(fox);
        QCOMPARE(fox->titleLabel()->text(), localized("profile.notesEmpty"));
        QVERIFY(fox->messageLabel());
    }

    // A first load that fails says so and why, in the learner's words, with Try Again; a later
    // failure with notes listed leaves them there.
    void failedLoad_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("detail");
        Response cut = Response::data(QJsonArray{noteJson("1", "one")});
        // Ends the answer partway through, so the client has to report a lost connection rather
        // than an unreadable answer.
        cut.dropAfter = 12;
        QTest::addRow("server error") << Response::error(500, "Internal") << "Server error (500)";
        QTest::addRow("an HTML page") << Response::text(200, "<html>portal</html>", "text/html")
                                      << localized("common.answerUnreadable");
        QTest::addRow("cut mid-body") << cut << localized("network.connectionLost");
    }
    void failedLoad()
    {
        QFETCH(Response, answer);
        QFETCH(QString, detail);
        // The three answers are used in this order: the failing first load, the successful Try
        // Again, then the failure that meets a filled list.
        f.fake->enqueue("GET", "/notes", answer);
        f.fake->enqueue("GET", "/notes", Response::data(QJsonArray{noteJson("1", "one")}));
        f.fake->enqueue("GET", "/notes", Response::error(500, "boom"));
        NotesView *view = open();
        QTRY_COMPARE(view->state(), NotesView::State::Failed);
        auto *notice = qobject_cast<vesk::ui::LoadFailureNotice *>(view->stateView());
        QVERIFY(notice);
        QCOMPARE(notice->titleLabel()->text(), localized("profile.notesLoadFailed"));
        QCOMPARE(notice->detailLabel()->text(), detail);
        QVERIFY(notice->detailLabel()->isVisible());
        // A failed first load is told in the page itself, so no toast may repeat it.
        QVERIFY(f.toasts.isEmpty());
        QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(view->state(), NotesView::State::List);
        QVERIFY(!view->stateView());
        QCOMPARE(rowText(view->rows().first()), "one");
        // A failure with notes listed leaves them there, with nothing over them.
        view->appeared();
        // The count only shows that the third request arrived. hasFailed() shows that its answer
        // was handled, and before that the unchanged list would prove nothing.
        QTRY_COMPARE(f.fake->count("GET", "/notes"), 3);
        QTRY_VERIFY(view->hasFailed());
        QCOMPARE(view->state(), NotesView::State::List);
        QCOMPARE(view->rows().size(), 1);
        QVERIFY(f.toasts.isEmpty());
    }

    void rowsInTheServersOrder()
    {
        QString longText;
        for (int i = 0; i < 40; ++i)
            longText += QStringLiteral("line %1\n").arg(i);
        // Sorting by id or by newest first would put "a" ahead of "b", so the order b, a, c shows
        // that the view does not do either. The first note's update time is unreadable, so its row
        // has to show the creation date, 5 January 2025.
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("b", "second?", "garbage", "2025-01-05T08:00:00Z"),
                                                               noteJson("a", longText), noteJson("c", "<b>plain</b>")}));
        NotesView *view = open();
        QTRY_COMPARE(view->rows().size(), 3);
        QCOMPARE(view->notes().at(0).id, "b");
        QCOMPARE(rowText(view->rows().at(0)), "second?");
        QCOMPARE(rowDate(view->rows().at(0)), QLocale().toString(QDate(2025, 1, 5), "d MMM yyyy"));
        QCOMPARE(rowDate(view->rows().at(1)), QLocale().toString(QDate(2026, 3, 2), "d MMM yyyy"));
        // Six lines at most, cut with an ellipsis.
        const QString shown = rowText(view->rows().at(1));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // Six lines hold five line breaks; the source text has forty.
        QVERIFY(shown.count('\n') <= 5);
        // With automatic format detection the label could take "<b>plain</b>" for markup and hide
        // the tags the learner typed.
        QCOMPARE(view->rows().at(2)->findChild<QLabel *>("noteText")->textFormat(), Qt::PlainText);
    }

    // A note's day is the learner's local day, written in the interface language.
    void datesInTheLocalTimeZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("date");
        QTest::addRow("UTC") << QByteArray("UTC") << "2025-01-01T20:00:00Z" << "en" << "1 Jan 2025";
        // Tokyo is nine hours ahead, so 20:00 UTC on 1 January is already 05:00 on the 2nd.
        QTest::addRow("Tokyo") << QByteArray("Asia/Tokyo") << "2025-01-01T20:00:00Z" << "en" << "2 Jan 2025";
        // New York is five hours behind in winter, so 03:00 UTC on the 2nd is still 22:00 on the
        // 1st. The fractional seconds must not stop the time from being read.
        QTest::addRow("New York") << QByteArray("America/New_York") << "2025-01-02T03:00:00.250Z" << "en" << "1 Jan 2025";
        // At 5:30 ahead, 18:45 UTC becomes 00:15 on 1 January. An offset cut to five whole hours
        // would give 23:45 on 31 December and the wrong year.
        QTest::addRow("Kolkata, half an hour") << QByteArray("Asia/Kolkata") << "2024-12-31T18:45:00Z" << "en" << "1 Jan 2025";
        // The default locale stays US English during this row, so the Russian month can only come
        // from the interface language.
        QTest::addRow("Russian") << QByteArray("UTC") << "2026-12-14T10:00:00Z" << "ru" << "14 дек. 2026";
    }
    void datesInTheLocalTimeZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, updatedAt);
        QFETCH(QString, language);
        QFETCH(QString, date);
        // The zone and the language are both set before the view opens, so the rows are built
        // under them.
        ScopedTimeZone local(zone);
        Localization::shared().setCurrentLang(language == "ru" ? AppLang::ru : AppLang::en);
        // The localization object is shared by the tests, and a failed QCOMPARE returns early, so
        // English is put back by a guard rather than by a last statement.
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("n", "late", updatedAt)}));
        NotesView *view = open();
        QTRY_COMPARE(view->rows().size(), 1);
        QCOMPARE(rowDate(view->rows().at(0)), date);
    }

    void deleteWaitsForTheBackEnd()
    {
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("1", "one"), noteJson("2", "two"), noteJson("3", "three")}));
        f.fake->enqueue("DELETE", "/notes/2", Response::empty(204).withDelay(Millis(150)));
        f.fake->enqueue("DELETE", "/notes/3", Response::error(500, "no"));
        NotesView *view = open();
        QTRY_COMPARE(view->rows().size(), 3);
        // The Delete key on a focused row, no confirmation.
        view->rows().at(1)->setFocus();
        QTest::keyClick(view->rows().at(1), Qt::Key_Delete);
        // The answer is 150 ms away, and until it comes the row must stay. A view that removed it
        // ahead of the answer would show two rows here.
        QCOMPARE(view->rows().size(), 3);
        QTRY_COMPARE(view->rows().size(), 2);
        QCOMPARE(view->notes().at(0).id, "1");
        QCOMPARE(view->notes().at(1).id, "3");
        // Still the one GET of the first load: the row is taken out of the list at hand, without
        // fetching the notes again.
        QCOMPARE(f.fake->count("GET", "/notes"), 1);
        view->remove(view->notes().at(1));
        // The refused delete shows up as a toast, and note 3 keeps its row. The wording is shared
        // with a failed save.
        QTRY_COMPARE(f.toasts.size(), 1);
        QCOMPARE(f.lastToast(), localized("wordCard.noteSaveFailed"));
        QVERIFY(f.lastToastIsError());
        QCOMPARE(view->rows().size(), 2);
    }

    void copyTakesTheExactText()
    {
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("1", "  spaced 🦊 \n")}));
        NotesView *view = open();
        QTRY_COMPARE(view->rows().size(), 1);
        view->copy(view->notes().first());
        // Leading spaces, the emoji and the trailing line break all have to survive: the copy is
        // the note's own text, neither trimmed nor taken from the shortened row.
        QCOMPARE(QGuiApplication::clipboard()->text(), "  spaced 🦊 \n");
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
        QCOMPARE(f.lastToast(), localized("books.copied"));
        QVERIFY(!f.lastToastIsError());
    }

    // Each notice of the notes, still up when the interface switches to Russian, is said again in Russian.
    void noticesFollowALanguageSwitch_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("russian");
        QTest::addRow("copied") << "copy" << "Скопировано";
        QTest::addRow("not deleted") << "delete" << "Не удалось сохранить заметку. Попробуйте ещё раз.";
        QTest::addRow("not saved") << "save" << "Не удалось сохранить заметку. Попробуйте ещё раз.";
    }
    void noticesFollowALanguageSwitch()
    {
        QFETCH(QString, action);
        QFETCH(QString, russian);
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("1", "one")}));
        f.fake->on("DELETE", "/notes/1", Response::error(500, "no"));
        f.fake->on("PUT", "/notes/1", Response::error(500, "no"));
        NotesView *view = open();
        QTRY_COMPARE(view->rows().size(), 1);
        if (action == "copy") {
            view->copy(view->notes().first());
        } else if (action == "delete") {
            view->remove(view->notes().first());
        } else {
            // Opening the editor with a note makes the save a PUT to that note's id, which is the
            // call set to fail above. With std::nullopt it would be a POST.
            view->openEditor(view->notes().first());
            auto *editor = qobject_cast<UserNoteEditor *>(view->editor());
            editor->setText("two");
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        }
        // The copy notice needs no answer from the back end, but the other two appear only after
        // the 500 has come back, so the wait serves the slowest case.
        QTRY_VERIFY(f.toast->current());
        const auto english = switchToRussian(*f.toast);
        QCOMPARE(f.toast->current()->text, russian);
    }

    void editorLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("canSave");
        // Three emoji held together by zero-width joiners: eight UTF-16 units in the QString but
        // one character to the reader, and the counter has to show 1.
        const QString family = QString::fromUtf8("👨‍👩‍👧");
        QTest::addRow("5000") << QString(5000, 'a') << "5000 / 5000" << false << true;
        QTest::addRow("5001") << QString(5001, 'a') << "5001 / 5000" << true << false;
        // The limit applies to the text as typed, 4999 + 2 = 5001, even though trimming the spaces
        // would bring it under 5000.
        QTest::addRow("4999 and two spaces") << (QString(4999, 'a') + "  ") << "5001 / 5000" << true << false;
        QTest::addRow("a family counts one") << family << "1 / 5000" << false << true;
        // Blank text is counted, two spaces and a line break making 3, and it is within the limit,
        // but there is nothing to save.
        QTest::addRow("blank") << " \n " << "3 / 5000" << false << false;
    }
    void editorLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, counter);
        QFETCH(bool, danger);
        QFETCH(bool, canSave);
        // An editor for a new note starts with any text held in the drafts, so the placeholder
        // check below also needs the shared drafts to be empty.
        UserNoteEditor editor(*f.client, std::nullopt, {}, {}, f.toast.get(), &f.drafts);
        QCOMPARE(editor.titleLabel()->text(), localized("profile.addNote"));
        // The editor itself is never shown, so isVisible() would be false whatever the state.
        // isVisibleTo() asks whether the label would show along with its parent.
        QVERIFY(editor.placeholder()->isVisibleTo(&editor));
        editor.setText(text);
        QCOMPARE(editor.counter()->text(), counter);
        QCOMPARE(editor.counterColor(), danger ? vesk::ui::ColorToken::Danger : vesk::ui::ColorToken::TextSecondary);
        QCOMPARE(editor.saveButton()->isEnabled(), canSave);
        QVERIFY(!editor.placeholder()->isVisibleTo(&editor));
    }

    void editorSavesThenClosesAfterTheReload_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addRow("new note") << false;
        QTest::addRow("existing note") << true;
    }
    void editorSavesThenClosesAfterTheReload()
    {
        QFETCH(bool, existing);
        // The first load takes this queued answer. The reload after the save then gets the
        // standing one, whose 300 ms delay leaves time to see the editor still open.
        f.fake->enqueue("GET", "/notes", Response::data(QJsonArray{noteJson("n1", "old")}));
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("n1", "hi")}).withDelay(Millis(300)));
        f.fake->on("POST", "/notes", Response::data(noteJson("n2", "hi")));
        f.fake->on("PUT", "/notes/n1", Response::data(noteJson("n1", "hi")));
        NotesView *view = open();
        QTRY_COMPARE(view->rows().size(), 1);
        if (existing)
            QTest::mouseClick(view->rows().first(), Qt::LeftButton);
        else
            QTest::mouseClick(view->addButton(), Qt::LeftButton);
        // Becomes null when the editor is destroyed, which lets the test watch the closing without
        // touching a deleted widget.
        QPointer<QWidget> sheet = view->editor();
        auto *editor = qobject_cast<UserNoteEditor *>(sheet.data());
        QVERIFY(editor);
        QCOMPARE(editor->titleLabel()->text(), localized(existing ? "common.edit" : "profile.addNote"));
        QCOMPARE(editor->text(), existing ? "old" : "");
        editor->setText("  hi  \n");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.fake->count("GET", "/notes"), 2);
        // Still open while the reload runs.
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rowText(view->rows().first()), "hi");
        const QByteArray method = existing ? "PUT" : "POST";
        const QString path = existing ? "/notes/n1" : "/notes";
        QCOMPARE(f.fake->count(method, path), 1);
        // The spaces and line break around "hi" are trimmed before sending, and the text is the
        // only field in the body.
        QCOMPARE(QJsonDocument::fromJson(f.fake->requests(method, path).first().body).object(), (QJsonObject{{"text", "hi"}}));
    }

    // A failed save keeps the editor and its text. When the answer was lost once the request had
    // gone out, the notes are looked at first (the note is not there: it failed; a note with the
    // same text listed before the save is not the new one).
    void editorFailureKeepsTheText_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QJsonArray>("listed");
        // Extra GETs expected after the save. An error status settles the matter, so 0; a cut or
        // unreadable answer to a sent request leaves it open whether the note was made, so 1.
        QTest::addColumn<int>("looks");
        Response cut = Response::data(noteJson("n9", "keep me"));
        cut.dropAfter = 10;
        const QJsonArray alike{noteJson("n1", "keep me")};
        QTest::addRow("error status") << Response::error(500, "down") << QJsonArray{} << 0;
        QTest::addRow("cut mid-body") << cut << QJsonArray{} << 1;
        QTest::addRow("an HTML page") << Response::text(200, "<html>portal</html>", "text/html") << QJsonArray{} << 1;
        QTest::addRow("an HTML page, a note alike listed before")
            << Response::text(200, "<html>portal</html>", "text/html") << alike << 1;
    }
    void editorFailureKeepsTheText()
    {
        QFETCH(Response, answer);
        QFETCH(QJsonArray, listed);
        QFETCH(int, looks);
        f.fake->on("GET", "/notes", Response::data(listed));
        f.fake->on("POST", "/notes", answer);
        NotesView *view = open();
        // The save must not start before the first load is in, because the notes listed by then
        // are what a later look is compared with.
        QTRY_VERIFY(view->isLoaded());
        view->openEditor(std::nullopt);
        auto *editor = qobject_cast<UserNoteEditor *>(view->editor());
        editor->setText("keep me");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // Saving ends only after the look at the notes, where there is one, so the toast, the
        // button and the GET count are final from here on.
        QTRY_VERIFY(!editor->isSaving());
        QVERIFY(view->editor());
        QCOMPARE(editor->text(), "keep me");
        QCOMPARE(f.lastToast(), localized("wordCard.noteSaveFailed"));
        QVERIFY(editor->saveButton()->isEnabled());
        // One GET comes from opening the view: 1 + 0 = 1 after the error status, 1 + 1 = 2 in the
        // other rows.
        QCOMPARE(f.fake->count("GET", "/notes"), 1 + looks);
    }

    // A session that ends during the save keeps the note for the next editor after the sign-in
    // and says so; a save whose answer is cut but which the server made is a save, and no
    // second note follows.
    void anEndedSessionKeepsTheNoteAndAnOddSuccessSaves()
    {
        // Gives the client a stored session to lose. The save is answered 401, the refresh that
        // follows is refused with 401 as well, and that ends the session.
        QVERIFY(run(f.client->vault().save({"old", "stale"})).ok());
        f.fake->on("POST", "/auth/refresh-token", Response::error(401, "gone"));
        f.fake->on("GET", "/notes", Response::data(QJsonArray{}));
        f.fake->enqueue("POST", "/notes", Response::error(401, "expired"));
        NotesView *view = open();
        QTRY_VERIFY(view->isLoaded());
        view->openEditor(std::nullopt);
        auto *editor = qobject_cast<UserNoteEditor *>(view->editor());
        editor->setText("keep me");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.lastToast(), localized("common.sessionEndedTextKept"));

        // This editor shares nothing with the first but the client, toast centre and drafts, so
        // the text can only have come through the drafts.
        UserNoteEditor again(*f.client, std::nullopt, {}, {}, f.toast.get(), &f.drafts);
        QCOMPARE(again.text(), QStringLiteral("keep me"));
        Response cut = Response::data(noteJson("n9", "keep me"));
        cut.dropAfter = 10;
        f.fake->enqueue("POST", "/notes", cut);
        // Replaces the empty list from the start of the test: the look after the cut answer now
        // finds the note, so the save counts as done.
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("n9", "keep me")}));
        QTest::mouseClick(again.saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!again.isSaving());
        QCOMPARE(f.lastToast(), localized("common.sessionEndedTextKept")); // no failure after it
        // One POST from each editor. Sending the note again after the cut answer would make three
        // and leave a duplicate on the server.
        QCOMPARE(f.fake->count("POST", "/notes"), 2);
    }

    void profileRowOpensTheNotes()
    {
        // The profile's statistics fail on purpose, and the notes page has to open and load
        // regardless.
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        f.fake->on("GET", "/notes", Response::data(QJsonArray{noteJson("1", "one")}));
        auto *profile = f.host(new ProfileView(f.services()));
        profile->push(ProfileRoute::Notes);
        // The pushed page must be current as soon as push() returns, since it is looked up without
        // waiting.
        auto *notes = profile->stack()->currentPage()->findChild<NotesView *>();
        QVERIFY(notes);
        // The test never calls appeared() itself, so the row shows that opening the page through
        // the profile starts the load too.
        QTRY_COMPARE(notes->rows().size(), 1);
    }
};

// Widgets, focus and the clipboard need a full application object, so the guiless main would not
// do here.
QTEST_MAIN(TstNotesView)
#include "tst_notesview.moc"
