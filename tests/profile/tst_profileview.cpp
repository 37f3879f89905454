/*
 * Drives the profile sheet through real mouse clicks and key presses and checks both what the
 * widgets show and what requests the fake back end received. A test first scripts the answers,
 * then calls open(), then acts on the root page or on a page pushed onto the view's stack. That
 * order matters because opening the view starts a statistics load. The fixture f holds the state
 * the slots share, such as the fake server, the session, the settings, the toasts and the opened
 * links, and init() and cleanup() set it up and take it down around each test. Answers arrive
 * through the event loop, so results that depend on them are awaited with the QTRY macros, while
 * plain checks state what has to be true at once.
 */
#include "support/TestServices.h"
#include "ProfileFixture.h"

#include "auth/ui/AuthWidgets.h"
#include "profile/ui/AccountPages.h"
#include "profile/ui/EditProfileView.h"
#include "profile/ui/ProfileView.h"
#include "profile/ui/StatInfoSheet.h"
#include "profile/ui/StreakHeatmap.h"
#include "ui/AvatarView.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/Sheets.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Theme.h"
#include "ui/VQField.h"

#include "LanguageSwitch.h"
#include "RoundTrip.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::profile;
using namespace vesk::profile::ui;
using namespace vesk::test;

// Makes the enum known to Qt's meta-type system, so that a data table can carry it in a column and
// QFETCH can read it back. The macro has to stand outside any namespace, hence its place here.
Q_DECLARE_METATYPE(vesk::ui::Appearance)

namespace {

// Builds the statistics object of an answer. The heatmap is empty unless given, and the join date
// is left out altogether unless given, which is the case behind a missing "Joined" chip.
QJsonObject statsJson(int words, int reviews, int streak, int weekly, QJsonArray heatmap = {},
                      QJsonValue joined = QJsonValue::Undefined)
{
    QJsonObject o{{"words_count", words}, {"reviews_count", reviews}, {"streak", streak}, {"weekly_delta", weekly},
                  {"heatmap", heatmap}};
    // Undefined means no key at all. A caller that passes a JSON null still gets the key, with
    // null as its value.
    if (!joined.isUndefined())
        o.insert("joined_at", joined);
    return o;
}

// The id and email are fixed, so answers built here describe one and the same account. An empty
// level leaves target_lang_level out instead of sending an empty string.
QJsonObject userJson(const QString &name, const QString &picture, const QString &level = {})
{
    QJsonObject u{{"id", "u1"}, {"email", "ann@example.com"}, {"name", name}, {"profile_picture", picture}};
    if (!level.isEmpty())
        u.insert("target_lang_level", level);
    return u;
}

// Finds the title label at any depth below the page. A page without one gives an empty string, so
// a comparison fails with a readable message instead of a crash on a null pointer.
QString sheetTitleOf(QWidget *page)
{
    auto *title = page->findChild<QLabel *>(QStringLiteral("sheetTitle"));
    return title ? title->text() : QString();
}

// Finds the content widget of type T below the page on top of the stack. findChild looks at
// descendants, not at the page itself, so T has to sit inside the stack's page. The result is null
// when another page is on top, which leavingAnEditedPageAsks uses to tell its two pages apart.
template<typename T>
T *pageOf(ProfileView *view)
{
    return view->stack()->currentPage()->findChild<T *>();
}

} // namespace

// The profile sheet as the learner uses it: its root page against the fake back end, every row,
// and the edit, password, language and help pages.
class TstProfileView : public QObject
{
    Q_OBJECT

    ProfileFixture f;

    // Creates the view and hands it to the fixture to host. The statistics load is under way from
    // here on, so answers have to be scripted before the call.
    ProfileView *open()
    {
        return f.host(new ProfileView(f.services()));
    }

private Q_SLOTS:
    // Fixes the default locale once for the whole run, so that text formatted through a default
    // QLocale does not vary with the machine the tests run on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { QVERIFY(f.setUp()); }
    // Qt Test runs this after a failed test too. That matters because QVERIFY and QCOMPARE return
    // from the slot at once, so cleaning up at the end of a slot would be skipped.
    void cleanup() { f.tearDown(); }

    // A load that fails, whatever the way, is said with Try Again in place of the statistics,
    // never shown as zeros, and why in the learner's words (never the server's or the reader's);
    // Try Again that succeeds shows the learner's figures.
    void aFailedLoadIsShownWithTryAgainNotAsZeros_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("detail");
        Response cut = Response::data(statsJson(38, 424, 5, 3));
        // Ends the answer part way through its body. The learner has to be told of a lost
        // connection here, not of an unreadable answer, although the part that arrived would not
        // parse either.
        cut.dropAfter = 12;
        const QString unreadable = localized("common.answerUnreadable");
        // The server's own word, "Internal", must not appear; the detail names only the status
        // code.
        QTest::addRow("server error") << Response::error(500, "Internal") << "Server error (500)";
        QTest::addRow("cut mid-body") << cut << localized("network.connectionLost");
        // The keys are right but the types are not. Neither the string "38" nor the value true may
        // be converted to a number.
        QTest::addRow("wrong types") << Response::data(QJsonObject{{"words_count", "38"}, {"reviews_count", true}})
                                     << unreadable;
        // An explicit null in a counter counts as unreadable; taking it for 0 would show the
        // learner false figures.
        QTest::addRow("nulls") << Response::data(QJsonObject{{"words_count", QJsonValue::Null}, {"streak", QJsonValue::Null}})
                               << unreadable;
        // Status 200 alone does not make an answer good: a network's login page can come back in
        // place of the JSON.
        QTest::addRow("an HTML page") << Response::text(200, "<html>portal</html>", "text/html") << unreadable;
        // The figures are the valid ones used elsewhere in this test; only joined_at holds the
        // bytes FF FE, which cannot occur in UTF-8. The whole answer has to be refused, not just
        // the one field.
        QTest::addRow("bad UTF-8") << Response::text(
            200, "{\"data\":{\"words_count\":38,\"reviews_count\":424,\"streak\":5,\"weekly_delta\":3,\"heatmap\":[],"
                 "\"joined_at\":\"\xff\xfe\"}}",
            "application/json") << unreadable;
    }
    void aFailedLoadIsShownWithTryAgainNotAsZeros()
    {
        QFETCH(Response, answer);
        QFETCH(QString, detail);
        // The queued answer serves one request and the standing one serves those after it. So the
        // first load fails and the load started by Try Again succeeds.
        f.fake->enqueue("GET", "/reviews/stats", answer);
        f.fake->on("GET", "/reviews/stats", Response::data(statsJson(38, 424, 5, 3, {}, "2025-03-14T10:00:00Z")));
        ProfileView *view = open();
        ProfileRootPage *root = view->rootPage();
        QTRY_VERIFY(!root->isLoading());
        QVERIFY(!root->stats());
        QVERIFY(root->showsLoadFailure());
        // isVisibleTo asks whether the widget would show if the root did, so the check does not
        // depend on the window really being on screen.
        QVERIFY(root->loadFailure()->isVisibleTo(root));
        QCOMPARE(root->loadFailure()->titleLabel()->text(), localized("profile.statsLoadFailed"));
        QCOMPARE(root->loadFailure()->detailLabel()->text(), detail);
        QVERIFY(!root->card(StatKind::Words)->isVisibleTo(root));
        QVERIFY(!root->heatmap()->isVisibleTo(root));
        // No user: the fallbacks; no join date without statistics.
        QCOMPARE(root->nameText(), "Learner");
        QCOMPARE(root->chipTexts(), QStringList{"RU → EN"});
        // The failure is told inside the page, so no toast may repeat it.
        QVERIFY(f.toasts.isEmpty());

        QTest::mouseClick(root->loadFailure()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(root->stats());
        // Exactly two requests: the first load and the one click. A retry made by the page on its
        // own would raise the count.
        QCOMPARE(f.fake->count("GET", "/reviews/stats"), 2);
        QVERIFY(!root->showsLoadFailure());
        QVERIFY(!root->loadFailure()->isVisibleTo(root));
        QVERIFY(root->card(StatKind::Words)->isVisibleTo(root));
        QCOMPARE(root->cardValue(StatKind::Words), "38");
        QCOMPARE(root->cardValue(StatKind::Reviews), "424");
        QCOMPARE(root->chipTexts(), (QStringList{"RU → EN", "Joined Mar 2025"}));
    }

    void statsAndUserShown()
    {
        f.auth->setUser(ProfileFixture::user("Ann", "de", "rand-07"));
        // The heatmap has three entries, two of them above zero, which gives "2 / 28 ACTIVE"
        // below. The large word count checks that the card puts in no thousands separators.
        f.fake->on("GET", "/reviews/stats",
                   Response::data(statsJson(1234567, 1, 1, 3, {0, 2, 5}, "2025-03-14T10:00:00Z")));
        ProfileView *view = open();
        ProfileRootPage *root = view->rootPage();
        QTRY_VERIFY(root->stats());
        QCOMPARE(root->nameText(), "Ann");
        QCOMPARE(root->emailText(), "ann@example.com");
        QCOMPARE(root->chipTexts(), (QStringList{"DE → EN", "Joined Mar 2025"}));
        QCOMPARE(root->avatar()->imageName(), "rand-07");
        QCOMPARE(root->cardValue(StatKind::Words), "1234567");
        QCOMPARE(root->cardCaption(StatKind::Words), "+3 this week");
        QCOMPARE(root->cardCaption(StatKind::Streak), "day streak");
        QCOMPARE(root->cardCaption(StatKind::Reviews), "lifetime");
        QCOMPARE(root->heatmap()->activeCaption(), "2 / 28 ACTIVE");

        // A changed user shows at once.
        f.auth->setUser(ProfileFixture::user("Bea", std::nullopt, "rand-02"));
        // There is no wait after setUser, so the header has to follow the session directly. The
        // join chip stays because it comes from the statistics, while the missing language falls
        // back to RU.
        QCOMPARE(root->nameText(), "Bea");
        QCOMPARE(root->chipTexts(), (QStringList{"RU → EN", "Joined Mar 2025"}));
        QCOMPARE(root->avatar()->imageName(), "rand-02");
    }

    void unreadableJoinDateHasNoChip()
    {
        // A text that is no date costs only the chip; the rest of the statistics still load. A
        // wrong type in a counter, by contrast, fails the whole answer.
        f.fake->on("GET", "/reviews/stats", Response::data(statsJson(1, 1, 0, 0, {}, "yesterday")));
        ProfileRootPage *root = open()->rootPage();
        QTRY_VERIFY(root->stats());
        QCOMPARE(root->chipTexts(), QStringList{"RU → EN"});
    }

    // Each return to the root loads again; a failed reload puts the failure in place of what was
    // shown.
    void reloadsOnEachAppearance()
    {
        // The first load takes the queued figures, and the reload then meets the standing error.
        f.fake->enqueue("GET", "/reviews/stats", Response::data(statsJson(5, 2, 2, 1)));
        f.fake->on("GET", "/reviews/stats", Response::error(500, "boom"));
        ProfileView *view = open();
        ProfileRootPage *root = view->rootPage();
        QTRY_VERIFY(root->stats());
        QCOMPARE(root->cardValue(StatKind::Words), "5");
        view->push(ProfileRoute::Help);
        // Popping the help page makes the root appear again, and that alone has to send the second
        // request.
        QVERIFY(view->stack()->pop());
        QTRY_COMPARE(f.fake->count("GET", "/reviews/stats"), 2);
        // The old figures may still stand while the reload runs, so the test waits for them to go
        // before it looks at the failure notice.
        QTRY_VERIFY(!root->stats());
        QVERIFY(root->showsLoadFailure());
        QVERIFY(!root->card(StatKind::Words)->isVisibleTo(root));
        QVERIFY(f.toasts.isEmpty());
    }

    void leavingStopsALoad()
    {
        VirtualClock answers;
        // Ties the fake's delays to a clock that moves only when the test advances it. The answer
        // can therefore not arrive before the page is left, however slow the machine is.
        BackendClock delays(*f.fake, answers);
        f.fake->on("GET", "/reviews/stats", Response::data(statsJson(5, 2, 2, 1)).withDelay(Millis(300)));
        ProfileView *view = open();
        ProfileRootPage *root = view->rootPage();
        QVERIFY(root->isLoading());
        view->push(ProfileRoute::Help);
        // Pushing a page over the root stops the load at once, before any answer.
        QVERIFY(!root->isLoading());
        QTRY_COMPARE(f.fake->count("GET", "/reviews/stats"), 1);
        answers.advance(Millis(300)); // the answer comes for a load that was stopped
        // The last check proves something only after the late answer has had its chance to be
        // handled, so a full exchange with the fake comes first.
        QVERIFY(roundTrip(*f.fake, *f.client));
        QVERIFY(!root->stats());
    }

    void rows_data()
    {
        // The key finds the row on the root page, the route is what currentRoute() reports after
        // the click, and the title is the heading of the page that opens.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addRow("edit") << "profile.editProfile" << "edit" << "Edit Profile";
        QTest::addRow("password") << "profile.changePassword" << "password" << "Change Password";
        QTest::addRow("language") << "profile.language" << "language" << "App Language";
        QTest::addRow("notes") << "profile.notes" << "notes" << "Notes";
        QTest::addRow("notifications") << "profile.notifications" << "notifications" << localized("notifications.title");
        QTest::addRow("help") << "profile.helpSupport" << "help" << "Help & Support";
    }
    void rows()
    {
        QFETCH(QString, key);
        QFETCH(QString, route);
        QFETCH(QString, title);
        // The rows have to work without statistics, so a failing answer is enough here. Other
        // tests below that do not look at the figures do the same.
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        QAbstractButton *row = view->rootPage()->row(key);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        // The root counts as one page, so depth 2 means that exactly one page lies on top of it.
        QCOMPARE(view->stack()->depth(), 2);
        QCOMPARE(view->currentRoute(), route);
        QCOMPARE(sheetTitleOf(view->stack()->currentPage()), title);
        // The header's back control pops only that page.
        QTest::mouseClick(view->stack()->currentPage()->findChild<QAbstractButton *>("sheetBack"), Qt::LeftButton);
        QCOMPARE(view->stack()->depth(), 1);
        // The root page's route is the empty string.
        QCOMPARE(view->currentRoute(), "");
    }

    // In its sheet, at the window's smallest, the page scrolls below the sheet's close button:
    // no row, scrolled to the top, lies under it.
    void theCloseButtonCoversNoRow()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        // Replaces the fixture's window with one of a set size and bypasses open(), because the
        // view has to sit in a real sheet with a close button.
        f.window = std::make_unique<QWidget>();
        f.window->resize(860, 600);
        f.window->show();
        auto *view = new ProfileView(f.services());
        auto *sheet = vesk::ui::Sheet::present(f.window.get(), view);
        // Positions on screen are meaningful only after the window is shown and laid out, so this
        // wait has to come before the first mapToGlobal.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QWidget *close = sheet->closeButton();
        // Kept in global coordinates so that it can be compared with rows from another widget
        // tree. It is read once, since scrolling moves the rows and not the button.
        const QRect closeRect(close->mapToGlobal(QPoint()), close->size());
        auto *scroll = view->rootPage()->findChild<QScrollArea *>();
        QVERIFY(scroll);
        const QStringList keys{"profile.editProfile", "profile.changePassword", "profile.language", "profile.notes",
                               "profile.notifications", "profile.helpSupport"};
        for (const QString &key : keys) {
            QAbstractButton *row = view->rootPage()->row(key);
            QVERIFY(row);
            // Asks for the row at the very top of the viewport. The scroll bar limits the value to
            // its maximum, so rows near the end may stop lower down.
            scroll->verticalScrollBar()->setValue(row->mapTo(scroll->widget(), QPoint()).y());
            QCoreApplication::processEvents();
            // Only the part of the row inside the viewport counts, as the rest is clipped and
            // cannot be covered.
            const QRect shown = QRect(row->mapToGlobal(QPoint()), row->size())
                                    .intersected(QRect(scroll->viewport()->mapToGlobal(QPoint()), scroll->viewport()->size()));
            // Guards the next check: an empty rectangle intersects nothing, so a row scrolled out
            // of sight would otherwise pass.
            QVERIFY2(!shown.isEmpty(), qPrintable(key));
            QVERIFY2(!shown.intersects(closeRect), qPrintable(key));
        }
    }

    void headerButtonsOpenTheEditor()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        QTest::mouseClick(view->rootPage()->pencilButton(), Qt::LeftButton);
        QCOMPARE(view->currentRoute(), "edit");
        // Back to the root first, so that the second button is tried from the same starting point
        // as the first.
        view->stack()->pop();
        QTest::mouseClick(view->rootPage()->editButton(), Qt::LeftButton);
        QCOMPARE(view->currentRoute(), "edit");
    }

    void linksGoToTheOpener()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        QTest::mouseClick(view->rootPage()->row("profile.privacyPolicy"), Qt::LeftButton);
        QTest::mouseClick(view->rootPage()->row("profile.termsOfUse"), Qt::LeftButton);
        // Both links go through the fixture's opener in the order clicked, and nothing is pushed
        // onto the stack.
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(kPrivacyPolicyAddress), QUrl(kTermsOfUseAddress)}));
        QCOMPARE(f.opened.first().scheme(), "https");
        QVERIFY(f.opened.first().path().endsWith("/privacy"));
        QCOMPARE(view->stack()->depth(), 1);

        // An address that does not read opens nothing.
        int calls = 0;
        // Two different ways to be no address: this text has no scheme, and the next one has a
        // scheme but a space in its host.
        openAddress([&](const QUrl &) { ++calls; }, QStringLiteral("not an address"));
        openAddress([&](const QUrl &) { ++calls; }, QStringLiteral("http://exa mple.com/x"));
        QCOMPARE(calls, 0);
    }

    void foxSoundsSwitchWritesAtOnce()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        QAbstractButton *fox = view->rootPage()->foxSoundsSwitch();
        QVERIFY(fox->isChecked());
        QTest::mouseClick(fox, Qt::LeftButton);
        // The setting and the stored default are both read straight after the click, with no wait
        // and no save step between.
        QVERIFY(!f.settings->foxSounds());
        QCOMPARE(test::testDefaults().boolean("fox_sounds"), std::optional<bool>(false));
        QTest::mouseClick(fox, Qt::LeftButton);
        QCOMPARE(test::testDefaults().boolean("fox_sounds"), std::optional<bool>(true));
        QCOMPARE(view->stack()->depth(), 1);
    }

    void signOutAsksNothing()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        f.fake->on("POST", "/auth/logout", Response::json(QJsonObject{{"success", true}}));
        f.auth->setUser(ProfileFixture::user());
        ProfileView *view = open();
        QTest::mouseClick(view->rootPage()->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.auth->isSignedIn());
        // Checked without a wait, so the request has to reach the back end before the session
        // counts as signed out.
        QCOMPARE(f.fake->count("POST", "/auth/logout"), 1);
    }

    void statCardsExplain()
    {
        f.fake->on("GET", "/reviews/stats", Response::data(statsJson(42, 0, 1, 3)));
        ProfileView *view = open();
        ProfileRootPage *root = view->rootPage();
        QTRY_VERIFY(root->stats());
        QTest::mouseClick(root->card(StatKind::Words), Qt::LeftButton);
        // QPointer turns null when the sheet is destroyed. The wait below therefore covers real
        // deletion, not just hiding, before the next card is clicked.
        QPointer<StatInfoSheet> sheet = root->infoSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->headline(), "42 saved · +3 this week");
        QTest::mouseClick(sheet->gotItButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QTest::mouseClick(root->card(StatKind::Streak), Qt::LeftButton);
        QVERIFY(root->infoSheet());
        // A streak of 1 has to read "1 day", in the singular.
        QCOMPARE(root->infoSheet()->headline(), "1 day in a row");
        QCOMPARE(root->infoSheet()->kind(), StatKind::Streak);
    }

    // ---- edit ----

    void editFillsAndSaves_data()
    {
        // An empty level means no chip is clicked, and cell -1 means the avatar is left alone.
        // Cells count from 0, so cell 6 is "rand-07".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QByteArray>("body");
        // The spaces around the name are dropped, the avatar falls back to "rand-01", and a level
        // that was not chosen is left out of the body.
        QTest::addRow("trimmed name, defaults") << " Ann " << "" << -1 << QByteArray(R"({"name":"Ann","profile_picture":"rand-01"})");
        QTest::addRow("B2 and the seventh cell") << "Ann" << "B2" << 6
                                                 << QByteArray(R"({"name":"Ann","profile_picture":"rand-07","target_lang_level":"B2"})");
    }
    void editFillsAndSaves()
    {
        QFETCH(QString, typed);
        QFETCH(QString, level);
        QFETCH(int, cell);
        QFETCH(QByteArray, body);
        f.auth->setUser(ProfileFixture::user("Old", "ru"));
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        // Both rows get the same answer, with "rand-07" and B2, even though the first row sends
        // "rand-01". The header check at the end thus shows that the page takes the server's user,
        // not its own input.
        f.fake->on("PUT", "/auth/me", Response::data(QJsonObject{{"user", userJson("Ann", "rand-07", "B2")}}));
        ProfileView *view = open();
        view->push(ProfileRoute::Edit);
        auto *edit = pageOf<EditProfileView>(view);
        QVERIFY(edit);
        QCOMPARE(edit->name(), "Old");
        QCOMPARE(edit->avatar(), "rand-01");
        QVERIFY(edit->avatarCell(0)->isChecked());
        for (const QString &code : EditProfileView::kLevels)
            QVERIFY(!edit->levelChip(code)->isSelected());
        // The field already holds "Old", and typed keys would be added to it.
        edit->nameField()->lineEdit()->clear();
        QTest::keyClicks(edit->nameField()->lineEdit(), typed);
        if (!level.isEmpty())
            QTest::mouseClick(edit->levelChip(level), Qt::LeftButton);
        if (cell >= 0) {
            QTest::mouseClick(edit->avatarCell(cell), Qt::LeftButton);
            QCOMPARE(edit->headerAvatar()->imageName(), "rand-07");
            QVERIFY(!edit->avatarCell(0)->isChecked());
        }
        QVERIFY(edit->saveButton()->isEnabled());
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        // Read before the event loop runs again: the button has to turn busy within the click
        // itself, so a second click cannot send a second save.
        QVERIFY(edit->saveButton()->isBusy());
        QVERIFY(!edit->saveButton()->isEnabled());
        QTRY_COMPARE(view->stack()->depth(), 1);
        const auto puts = f.fake->requests("PUT", "/auth/me");
        QCOMPARE(puts.size(), 1);
        // Parsing and writing the body again puts its keys in sorted order, so the comparison does
        // not depend on the order in which they were sent.
        QCOMPARE(QJsonDocument::fromJson(puts.first().body).toJson(QJsonDocument::Compact), body);
        QCOMPARE(f.auth->user()->name, std::optional<QString>("Ann"));
        QCOMPARE(f.lastToast(), "Profile updated");
        QVERIFY(!f.lastToastIsError());
        // The header follows without a reload.
        QCOMPARE(view->rootPage()->nameText(), "Ann");
        QCOMPARE(view->rootPage()->avatar()->imageName(), "rand-07");
    }

    void editNameRuleAndFailure()
    {
        f.auth->setUser(ProfileFixture::user("Ann", "ru", "custom-picture", "C1"));
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        // The reason sent with a 422 is shown as it came, unlike the text of a 500, which is
        // replaced by a general message.
        f.fake->on("PUT", "/auth/me", Response::error(422, "Server exploded"));
        ProfileView *view = open();
        view->push(ProfileRoute::Edit);
        auto *edit = pageOf<EditProfileView>(view);
        QVERIFY(edit->levelChip("C1")->isSelected());
        // A picture outside the set rings no cell and goes back unchanged.
        for (int i = 0; i < 30; ++i)
            QVERIFY(!edit->avatarCell(i)->isChecked());
        // The header draws "rand-01" for a picture it does not know, but that is only the image
        // shown; the saved body below still carries "custom-picture".
        QCOMPARE(edit->headerAvatar()->imageName(), "rand-01");
        // One letter, only spaces and nothing at all: none of these may be saved.
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("   "), QString()}) {
            edit->nameField()->setText(name);
            QVERIFY2(!edit->saveButton()->isEnabled(), qPrintable(name));
        }
        edit->nameField()->setText("Ann");
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!edit->isSaving());
        QCOMPARE(f.lastToast(), "Server exploded");
        QVERIFY(f.lastToastIsError());
        // After a failure the page stays open with Save enabled again, so the learner can retry,
        // and the session keeps its old user.
        QCOMPARE(view->stack()->depth(), 2);
        QVERIFY(edit->saveButton()->isEnabled());
        QCOMPARE(QJsonDocument::fromJson(f.fake->requests("PUT", "/auth/me").first().body).object().value("profile_picture"),
                 QJsonValue("custom-picture"));
        QCOMPARE(f.auth->user()->name, std::optional<QString>("Ann"));
    }

    // A save still running when the page is left ends without touching the page.
    void editSaveOutlivesThePage()
    {
        f.auth->setUser(ProfileFixture::user("Ann"));
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        // The delay keeps the request running while the page is popped.
        f.fake->on("PUT", "/auth/me", Response::data(QJsonObject{{"user", userJson("Ann", "rand-03")}}).withDelay(Millis(200)));
        ProfileView *view = open();
        view->push(ProfileRoute::Edit);
        QPointer<EditProfileView> edit = pageOf<EditProfileView>(view);
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        view->stack()->pop();
        // Waits until the page is really destroyed. The user changing after that shows that the
        // save was not cancelled with its page, unlike a statistics load.
        QTRY_VERIFY(!edit);
        QTRY_COMPARE(f.auth->user()->profilePicture, std::optional<QString>("rand-03"));
        QCOMPARE(view->stack()->depth(), 1);
    }

    // Escape on the edit page or the password page with something typed asks before it drops
    // it; unchanged, it goes back at once.
    void leavingAnEditedPageAsks_data()
    {
        QTest::addColumn<ProfileRoute>("route");
        QTest::addRow("edit profile") << ProfileRoute::Edit;
        QTest::addRow("password") << ProfileRoute::Password;
    }
    void leavingAnEditedPageAsks()
    {
        QFETCH(ProfileRoute, route);
        f.auth->setUser(ProfileFixture::user("Ann"));
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        // Looked up anew on each call, because the route is pushed more than once and a kept
        // pointer could belong to a page that is gone.
        const auto field = [&]() -> QLineEdit * {
            if (auto *edit = pageOf<EditProfileView>(view))
                return edit->nameField()->lineEdit();
            return pageOf<UpdatePasswordView>(view)->currentField()->lineEdit();
        };
        const auto question = [&] { return f.window->findChild<vesk::ui::ConfirmationSheet *>("discardChanges"); };
        view->push(route);
        // Nothing was typed, so Escape goes back without a question.
        QTest::keyClick(field(), Qt::Key_Escape);
        QCOMPARE(view->stack()->depth(), 1);
        QVERIFY(!question());

        view->push(route);
        QTest::keyClicks(field(), "x1");
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(question());
        QCOMPARE(view->stack()->depth(), 2);
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QCOMPARE(view->stack()->depth(), 2);
        // Checks only the ending, since the name field holds "Annx1" and the password field "x1".
        QVERIFY(field()->text().endsWith("x1"));
        QTest::keyClick(field(), Qt::Key_Escape);
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_COMPARE(view->stack()->depth(), 1);
    }

    // The pencil badge on the avatar's white disc shows in both appearances (in the dark one it
    // was a white dot: white ring, near-white fill, white pencil).
    void avatarBadgeShowsInBothAppearances_data()
    {
        QTest::addColumn<vesk::ui::Appearance>("appearance");
        QTest::addRow("light") << vesk::ui::Appearance::Light;
        QTest::addRow("dark") << vesk::ui::Appearance::Dark;
    }
    void avatarBadgeShowsInBothAppearances()
    {
        QFETCH(vesk::ui::Appearance, appearance);
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        vesk::ui::Theme::instance().setAppearance(appearance);
        QAbstractButton *pencil = view->rootPage()->pencilButton();
        // Samples the fill near the left edge at half height, away from the pencil drawn in the
        // middle.
        const QColor fill = pencil->grab().toImage().pixelColor(6, pencil->height() / 2);
        // The theme is one shared instance, so it is set back before the check; a failing QVERIFY2
        // would leave the slot and pass the dark appearance on to later tests.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        QVERIFY2(fill.lightnessF() < 0.7, qPrintable(fill.name()));
    }

    // ---- password ----

    void passwordRejectedShowsInline()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        f.fake->on("POST", "/auth/update-password", Response::error(400, "Current password is incorrect"));
        ProfileView *view = open();
        view->push(ProfileRoute::Password);
        auto *page = pageOf<UpdatePasswordView>(view);
        QVERIFY(page->currentField()->isSecure() && page->newField()->isSecure() && page->confirmField()->isSecure());
        QVERIFY(!page->updateButton()->isEnabled());
        // A single space is a valid current password: it has to enable the button and be sent
        // untrimmed, unlike a name.
        QTest::keyClicks(page->currentField()->lineEdit(), " ");
        // Seven characters, the same in both fields, so the length alone keeps the button off. The
        // eighth character below turns it on.
        QTest::keyClicks(page->newField()->lineEdit(), "1234567");
        QTest::keyClicks(page->confirmField()->lineEdit(), "1234567");
        QVERIFY(!page->updateButton()->isEnabled());
        QTest::keyClicks(page->newField()->lineEdit(), "8");
        QTest::keyClicks(page->confirmField()->lineEdit(), "8");
        QVERIFY(page->updateButton()->isEnabled());
        QTest::mouseClick(page->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(page->errorLine()->message(), std::optional<QString>("Current password is incorrect"));
        QCOMPARE(view->stack()->depth(), 2);
        QVERIFY(f.toasts.isEmpty());
        const QJsonObject body = QJsonDocument::fromJson(f.fake->requests("POST", "/auth/update-password").first().body).object();
        // The repeated password is compared on the page and is not sent.
        QCOMPARE(body, (QJsonObject{{"currentPassword", " "}, {"newPassword", "12345678"}}));

        // The next attempt hides the line while it runs, and success goes back with a toast.
        f.fake->on("POST", "/auth/update-password", Response::json(QJsonObject{{"success", true}}).withDelay(Millis(100)));
        QTest::mouseClick(page->updateButton(), Qt::LeftButton);
        QCOMPARE(page->errorLine()->message(), std::nullopt);
        QTRY_COMPARE(view->stack()->depth(), 1);
        QCOMPARE(f.lastToast(), "Password updated");
    }

    // A toast still up when the interface switches to Russian is said again in Russian; the
    // back end's own reason stays as it came.
    void noticesFollowALanguageSwitch_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("russian");
        const Response saved = Response::data(QJsonObject{{"user", userJson("Ann", "rand-01")}});
        QTest::addRow("profile updated") << "edit" << saved << "Профиль обновлён";
        // The body is no JSON, so there is no reason to quote and the general message has to be
        // translated.
        QTest::addRow("profile failed") << "edit" << Response::text(500, "oops") << "Ошибка сервера (500)";
        // A reason from the back end has no translation here, so it stays the same after the
        // switch. The 500 below does carry a reason, yet the general message takes its place.
        QTest::addRow("server's reason") << "edit" << Response::error(409, "Name taken") << "Name taken";
        QTest::addRow("server's own failure") << "edit" << Response::error(500, "Internal") << "Ошибка сервера (500)";
        QTest::addRow("password updated") << "password" << Response::json(QJsonObject{{"success", true}}) << "Пароль обновлён";
    }
    void noticesFollowALanguageSwitch()
    {
        QFETCH(QString, page);
        QFETCH(Response, answer);
        QFETCH(QString, russian);
        f.auth->setUser(ProfileFixture::user("Ann"));
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        // Both endpoints get the row's answer; the page column decides which of them is called.
        f.fake->on("PUT", "/auth/me", answer);
        f.fake->on("POST", "/auth/update-password", answer);
        ProfileView *view = open();
        if (page == "edit") {
            view->push(ProfileRoute::Edit);
            QTest::mouseClick(pageOf<EditProfileView>(view)->saveButton(), Qt::LeftButton);
        } else {
            view->push(ProfileRoute::Password);
            auto *password = pageOf<UpdatePasswordView>(view);
            QTest::keyClicks(password->currentField()->lineEdit(), "old");
            QTest::keyClicks(password->newField()->lineEdit(), "12345678");
            QTest::keyClicks(password->confirmField()->lineEdit(), "12345678");
            QTest::mouseClick(password->updateButton(), Qt::LeftButton);
        }
        // The toast has to be up before the language changes, as the test is about rewording one
        // already shown.
        QTRY_VERIFY(f.toast->current());
        const auto english = switchToRussian(*f.toast);
        QCOMPARE(f.toast->current()->text, russian);
    }

    // ---- language and help ----

    void languageChoiceStoresAndMovesTheMark()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        // The row's last label is the short code of the current language.
        QCOMPARE(view->rootPage()->row("profile.language")->findChildren<QLabel *>().last()->text(), "EN");
        view->push(ProfileRoute::Language);
        auto *page = pageOf<LanguageView>(view);
        QVERIFY(page->isChecked(0) && !page->isChecked(1));
        QCOMPARE(page->row(1)->accessibleName(), "Русский");
        QTest::mouseClick(page->row(1), Qt::LeftButton);
        QTRY_COMPARE(f.settings->lang(), AppLang::ru);
        QCOMPARE(test::testDefaults().string("app_language"), std::optional<QString>("ru"));
        QVERIFY(!page->isChecked(0) && page->isChecked(1));
        QCOMPARE(page->row(0)->accessibleName(), "English");
        QCOMPARE(view->currentRoute(), "language");
        // The root lies under the language page at this point and still has to follow the change.
        QCOMPARE(view->rootPage()->row("profile.language")->findChildren<QLabel *>().last()->text(), "RU");
        // Leaves English behind, the language in which the questions in helpListsTheQuestions are
        // compared.
        f.settings->setLang(AppLang::en);
    }

    void helpListsTheQuestions()
    {
        f.fake->on("GET", "/reviews/stats", Response::error(500, "x"));
        ProfileView *view = open();
        view->push(ProfileRoute::Help);
        auto *page = pageOf<HelpView>(view);
        QCOMPARE(page->questions().size(), 5);
        QCOMPARE(page->questions().first(), "How do I add a new word?");
        QCOMPARE(page->questions().last(), "What does the Book Scanner do?");
        QTest::mouseClick(page->mailButton(), Qt::LeftButton);
        // The mail button goes through the same opener as the web links.
        QCOMPARE(f.opened, QList<QUrl>{QUrl("mailto:" + kSupportEmail)});

        HelpView empty({}, {}, {});
        QVERIFY(empty.questions().isEmpty());
        QVERIFY(!empty.updateButton()); // no update check handed in: no row
    }

    void cells_data()
    {
        QTest::addColumn<QList<qint64>>("days");
        QTest::addColumn<QList<int>>("levels"); // of the cells at 0, 1, … 6 and at 27
        QTest::addColumn<qint64>("last");
        QTest::addColumn<int>("active");
        QList<qint64> ramp;
        // Exactly 28 entries, so nothing is padded or dropped. Day 0 has the count 0, which leaves
        // 27 active days.
        for (int i = 0; i < 28; ++i)
            ramp << i;
        QList<qint64> thirty;
        // The two oldest entries are 9 and the newest becomes 2. If the wrong end were dropped,
        // cell 27 would hold 0, and if the 9s were kept, more than one day would be active.
        for (int i = 0; i < 30; ++i)
            thirty << (i < 2 ? 9 : 0);
        thirty.last() = 2;
        QTest::addRow("empty") << QList<qint64>{} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << qint64(0) << 0;
        // A short list is aligned to its end: the single 3 lands in cell 27, with zeros before it.
        QTest::addRow("one day") << QList<qint64>{3} << QList<int>{0, 0, 0, 0, 0, 0, 0, 3} << qint64(3) << 1;
        QTest::addRow("0 to 27") << ramp << QList<int>{0, 1, 2, 3, 4, 4, 4, 4} << qint64(27) << 27;
        QTest::addRow("30 entries drop the two oldest") << thirty << QList<int>{0, 0, 0, 0, 0, 0, 0, 2} << qint64(2) << 1;
        // The -5 lands in cell 26 and is not counted as active. The 9 keeps its value in cell 27,
        // and only its level is capped at 4.
        QTest::addRow("negative and large") << QList<qint64>{-5, 9} << QList<int>{0, 0, 0, 0, 0, 0, 0, 4} << qint64(9) << 1;
    }
    void cells()
    {
        QFETCH(QList<qint64>, days);
        QFETCH(QList<int>, levels);
        QFETCH(qint64, last);
        QFETCH(int, active);
        const auto cells = heatmapCells(days);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(heatmapLevel(cells[size_t(i)]), levels.at(i));
        // The eighth entry of the levels stands for the last cell, 27, not for cell 7.
        QCOMPARE(heatmapLevel(cells[27]), levels.at(7));
        QCOMPARE(cells[27], last);
        QCOMPARE(activeDays(cells), active);
        // The widget has to arrive at the same count from the raw days as the free functions do.
        StreakHeatmap grid(days);
        QCOMPARE(grid.activeCaption(), QStringLiteral("%1 / 28 ACTIVE").arg(active));
    }

    void heatmapLevelsAndGrid()
    {
        // Levels are limited to 0 to 4 at both ends, so any count can be given a colour.
        QCOMPARE(heatmapLevel(-5), 0);
        QCOMPARE(heatmapLevel(9), 4);
        QCOMPARE(StreakHeatmap::levelColor(1), QColor("#D6E4FA"));
        QCOMPARE(StreakHeatmap::levelColor(2), QColor("#9CBEF4"));
        QCOMPARE(StreakHeatmap::levelColor(3), QColor("#5C95EE"));
        // Columns are weeks, read top to bottom; the most recent day is at the bottom right.
        StreakHeatmap grid;
        // 28 cells make four columns of seven. Cell 7 starts the second column level with cell 0,
        // and cell 27 ends the fourth, level with cell 6.
        QVERIFY(grid.cellRect(1).top() > grid.cellRect(0).top());
        QCOMPARE(grid.cellRect(7).top(), grid.cellRect(0).top());
        QVERIFY(grid.cellRect(7).left() > grid.cellRect(0).left());
        QVERIFY(grid.cellRect(27).left() > grid.cellRect(20).left());
        QCOMPARE(grid.cellRect(27).top(), grid.cellRect(6).top());
    }
};

// Supplies main() with an application object and runs the private slots as tests. The include
// after it is needed because a class with Q_OBJECT declared in a .cpp file gets its moc code from
// there.
QTEST_MAIN(TstProfileView)
#include "tst_profileview.moc"
