/*
 * Drives the real Home view and its parts against a fake back end, and checks what they show,
 * which calls they make and where clicks lead. A test first scripts its answers, since showing the
 * view starts the loads, then makes the view and waits with the QTRY macros for the answers to
 * arrive. The view reads the fixture's stores, so changes made to a store directly show up in it
 * too. Some tests put a books section or a grid on its own to look at loading and layout without
 * the dashboard around it.
 */
#include "support/TestServices.h"
#include "HomeFixture.h"

#include "home/ui/BooksSection.h"
#include "home/ui/HomeBar.h"
#include "home/ui/HomeDashboard.h"
#include "core/time/Clock.h"
#include "ui/BookCover.h"
#include "ui/Buttons.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "words/WordFixture.h"

#include "RoundTrip.h"
#include "StandinServices.h"
#include "support/KeyboardWalk.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using namespace vesk;
using namespace vesk::home;
using namespace vesk::home::ui;
using namespace vesk::test;

namespace {

// One book for each case of the continue card. Emma was opened last but has 0 pages, so the card
// goes to Dune, opened three days earlier with 2 pages. Ulysses has neither a date nor a page
// count.
QJsonArray threeBooks()
{
    return {bookJson("b1", "Dune", {{"lastOpenedAt", "2026-01-02T10:00:00Z"}, {"pageCount", 2}}),
            bookJson("b2", "Emma", {{"lastOpenedAt", "2026-01-05T10:00:00Z"}, {"pageCount", 0}}),
            bookJson("b3", "Ulysses")};
}

// Books b1…bn, titled "Book 1"…"Book n", without pages.
QJsonArray manyBooks(int n)
{
    QJsonArray books;
    for (int i = 1; i <= n; ++i)
        books.append(bookJson(QStringLiteral("b%1").arg(i), QStringLiteral("Book %1").arg(i)));
    return books;
}

// Turns the recorded requests into lines such as "GET /books", in the order the fake keeps them,
// so that a test can compare what was called and when.
QStringList requestLines(const FakeBackend &fake)
{
    QStringList lines;
    for (const RecordedRequest &r : fake.requests())
        lines.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path);
    return lines;
}

} // namespace

class TestHomeView : public QObject
{
    Q_OBJECT

    HomeFixture bed;
    // Holds raw pointers into bed's stores, so it is declared after bed and is destroyed before
    // it.
    std::unique_ptr<BooksHomeView> view;

    // Shows the view at once, which starts its loads: answers, language and clock have to be set
    // before this call. Presenters a test leaves out are filled with placeholders, so sheets still
    // open in tests that pass none.
    BooksHomeView &makeView(HomePresenters presenters = {})
    {
        view = std::make_unique<BooksHomeView>(bed.stores(), shell::standin::withPlaceholders(std::move(presenters)));
        view->resize(1180, 900);
        view->show();
        return *view;
    }

private Q_SLOTS:
    // When this check fails, Qt Test skips the test function, so no test runs on stores that were
    // not built.
    void init() { QVERIFY(bed.setUp()); }
    void cleanup()
    {
        // The view goes first, while the stores it points to still exist.
        view.reset();
        bed.tearDown();
    }

    void firstAppearanceLoadsWordsStatsBooksThenTheContinueBook()
    {
        // Takes the place of the empty list that setUp scripted for the same call.
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        // Page 7 comes before page 3, so the card must take p3 because it is last in the answer,
        // although its number is lower.
        bed.fake->on("GET", "/books/b1", Response::data(QJsonObject{
            {"id", "b1"}, {"title", "Dune"},
            {"pages", QJsonArray{pageJson("p7", "b1", 7, "Seven"), pageJson("p3", "b1", 3, "The last cached page.")}}}));
        BooksHomeView &v = makeView();
        ContinueReadingCard *card = v.dashboard()->continueCard();
        QTRY_VERIFY(bed.fake->count("GET", "/books/b1") == 1);
        const QStringList lines = requestLines(*bed.fake);
        // The first three calls may go out in any order, so they are compared as a set. The book's
        // own call has to come last, since the view learns which book to ask for from the list.
        QCOMPARE(QSet<QString>(lines.begin(), lines.begin() + 3),
                 (QSet<QString>{"GET /words", "GET /reviews/stats", "GET /books"}));
        QCOMPARE(lines.last(), QStringLiteral("GET /books/b1"));
        // Showing the card changes nothing on the server: without a click the book is not marked
        // as opened again.
        QCOMPARE(bed.fake->count("PATCH", "/books/b1"), 0);

        QVERIFY(card->isVisible());
        QCOMPARE(card->bookId(), QStringLiteral("b1"));
        // The card is visible as soon as the list is in, but its page comes with the second answer
        // and needs a wait of its own.
        QTRY_VERIFY(card->page().has_value());
        QCOMPARE(card->page()->id, QStringLiteral("p3"));
        QVERIFY(card->pageLabel()->text().contains(QStringLiteral("3")));
        QVERIFY(card->continueButton()->isEnabled());
        QTest::mouseClick(card->continueButton(), Qt::LeftButton);
        // The route names both book and page, so the button goes straight to the page without
        // stopping at the book.
        QCOMPARE(v.path(), (QList<BooksRoute>{BooksRoute::page("b1", "p3")}));
        QCOMPARE(v.stack()->currentPage()->findChild<vesk::ui::ScreenFrame *>()->maxWidth(), BooksHomeStyle::pageWidth);
    }

    // The two cards go one above the other where side by side they would not fit: nothing is
    // cut at the window's narrowest, in either language.
    void cardsStayInsideTheWindow_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addRow("English, default width") << false << 1100 << true;
        QTest::addRow("English, narrowest") << false << 860 << false;
        QTest::addRow("Russian, narrowest") << true << 860 << false;
    }
    void cardsStayInsideTheWindow()
    {
        QFETCH(bool, russian);
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        Localization::shared().setCurrentLang(russian ? AppLang::ru : AppLang::en);
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        bed.fake->on("GET", "/books/b1", Response::data(QJsonObject{
            {"id", "b1"}, {"title", "Dune"}, {"pages", QJsonArray{pageJson("p3", "b1", 3, "A page.")}}}));
        BooksHomeView &v = makeView();
        // The resize comes after show, so the cards have to rearrange in a window already laid out
        // at 1180.
        v.resize(width, 640);
        HomeDashboard *dashboard = v.dashboard();
        QTRY_VERIFY(dashboard->continueCard()->page().has_value());
        QWidget *viewport = v.scrollArea()->viewport();
        // Waits until the layout has followed the new width; positions read earlier would belong
        // to the old one.
        QTRY_COMPARE(dashboard->width(), viewport->width());
        for (QWidget *card : {static_cast<QWidget *>(dashboard->continueCard()), static_cast<QWidget *>(dashboard->todayCard())}) {
            // The card's place is worked out in the viewport's coordinates, as its own geometry is
            // relative to its parent and says nothing about what the window cuts off.
            const QRect inViewport(card->mapTo(viewport, QPoint()), card->size());
            // At least 16 pixels stay free on the right. In a viewport 860 wide the card's last
            // column may be 843 at most, as right() is the left edge plus the width minus 1.
            QVERIFY2(inViewport.right() < viewport->width() - 16, card->metaObject()->className());
            // A card squeezed below its minimum would pass the check above and still cut its own
            // content.
            QVERIFY(card->width() >= card->minimumSizeHint().width());
        }
        QCOMPARE(dashboard->cardsSideBySide(), sideBySide);
    }

    void continueWaitsForTheBooksPages()
    {
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        // The list arrives but the book's pages do not, so the card knows its book and has no page
        // to open.
        bed.fake->on("GET", "/books/b1", Response::error(500, "Boom"));
        BooksHomeView &v = makeView();
        ContinueReadingCard *card = v.dashboard()->continueCard();
        QTRY_COMPARE(bed.fake->count("GET", "/books/b1"), 1);
        // The count above rises when the request reaches the fake, which is before the client has
        // read the answer.
        QVERIFY(roundTrip(*bed.fake, *bed.client)); // the failure has been dealt with
        QVERIFY(card->isVisible());
        QVERIFY(!card->page());
        QVERIFY(!card->continueButton()->isEnabled());
        QVERIFY(card->pageLabel()->isHidden());
        // A click on a disabled button must do nothing, so the path stays empty.
        QTest::mouseClick(card->continueButton(), Qt::LeftButton);
        QVERIFY(v.path().isEmpty());
        // Adding a page needs only the book, so this button works without the pages and leads to
        // the book's screen.
        QTest::mouseClick(card->addPageButton(), Qt::LeftButton);
        QCOMPARE(v.path(), (QList<BooksRoute>{BooksRoute::book("b1")}));
    }

    void noEligibleBookNoCard()
    {
        // This book has no opening date and no page count, so there is nothing to continue.
        bed.fake->on("GET", "/books", Response::data(QJsonArray{bookJson("b3", "Ulysses")}));
        BooksHomeView &v = makeView();
        QTRY_COMPARE(bed.books->books().size(), 1);
        QVERIFY(v.dashboard()->continueCard()->isHidden());
        // With no book picked, no pages are asked for either.
        QCOMPARE(bed.fake->count("GET", "/books/b3"), 0);
    }

    void laterAppearancesLoadTheListOnlyWhenAsked()
    {
        BooksHomeView &v = makeView();
        QTRY_COMPARE(bed.fake->count("GET", "/books"), 1);
        // The count rises when the request arrives. Leaving the dashboard before the list is in
        // would test a different case.
        QTRY_VERIFY(bed.books->loaded());
        // Coming back to the dashboard: statistics again, the list not.
        v.open(BooksRoute::book("b1"));
        // Popping the book's screen brings the dashboard back, which counts as a new appearance.
        QVERIFY(v.stack()->pop());
        QTRY_COMPARE(bed.fake->count("GET", "/reviews/stats"), 2);
        // Gives a second list request the time to show up; without it the two counts below could
        // pass too early.
        QVERIFY(roundTrip(*bed.fake, *bed.client));
        QCOMPARE(bed.fake->count("GET", "/books"), 1);
        QCOMPARE(bed.fake->count("GET", "/words"), 1);
        // F5 in the dashboard: one forced load.
        v.scrollArea()->setFocus();
        QTest::keyClick(v.scrollArea(), Qt::Key_F5);
        QTRY_COMPARE(bed.fake->count("GET", "/books"), 2);
        // Waits for the forced load to end, so the test does not finish in the middle of it.
        QTRY_VERIFY(!v.isRefreshing());
    }

    void aFailedLoadIsTriedAgainOnTheNextAppearance()
    {
        // A queued answer serves one call. The next call falls back to the empty list from setUp,
        // which is how the second try succeeds.
        bed.fake->enqueue("GET", "/books", Response::error(500, "Boom"));
        BooksHomeView &v = makeView();
        QTRY_COMPARE(bed.fake->count("GET", "/books"), 1);
        QTRY_VERIFY(!bed.books->isLoading());
        // No longer loading and still not loaded is how the store shows a failed load, and the
        // next appearance goes by that.
        QVERIFY(!bed.books->loaded());
        v.open(BooksRoute::book("b1"));
        v.stack()->pop();
        // Coming back is enough for the second request; nothing here forces a load.
        QTRY_COMPARE(bed.fake->count("GET", "/books"), 2);
        QTRY_VERIFY(bed.books->loaded());
    }

    // A first load that fails never looks like an empty library: the section says what failed
    // and offers to try again; while the list is on its way it shows no count either.
    void aFailedFirstLoadSaysWhatFailed_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("detail");
        QTest::addRow("server error") << Response::text(500, "oops") << "Server error (500)";
        // The detail is made from the status code, so the message in the body is not what appears.
        QTest::addRow("the server's own word") << Response::error(503, "Down for maintenance") << "Server error (503)";
        // A status of 200 is no proof of a book list: a network's sign-in page answers the same
        // way. The expected text is looked up while the table is built, in the language set at
        // that time.
        QTest::addRow("a web page") << Response::text(200, "<html><body>Sign in to the Wi-Fi</body></html>", "text/html")
                                    << localized("common.answerUnreadable");
    }
    void aFailedFirstLoadSaysWhatFailed()
    {
        QFETCH(Response, answer);
        QFETCH(QString, detail);
        // The held answer keeps the section loading for as long as the checks need, with no timing
        // involved. A copy is held back, because answer is used again for the reload at the end.
        bed.fake->enqueue("GET", "/books", Response(answer).heldBack());
        BooksHomeView &v = makeView();
        BooksSection *section = v.dashboard()->booksSection();
        // From here on the request has arrived and its answer is waiting, so the section is
        // certain to be loading.
        QTRY_COMPARE(bed.fake->heldCount(), 1);
        QVERIFY(section->showsSpinner());
        QVERIFY(!section->countLabel()->isVisible());
        bed.fake->releaseHeld();

        QTRY_VERIFY(section->showsFailure());
        QVERIFY(section->failureBlock()->isVisible());
        // The grid is hidden as well, since its lone create tile would look like an empty library.
        QVERIFY(!section->grid()->isVisible());
        QVERIFY(!section->countLabel()->isVisible());
        QCOMPARE(section->failureDetail()->text(), detail);

        // The queued failure has been used up, so the next try gets these three books.
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        QTest::mouseClick(section->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(section->bookTiles().size(), 3);
        QVERIFY(!section->failureBlock()->isVisible());
        QVERIFY(section->countLabel()->isVisible());
        QCOMPARE(section->countLabel()->text(), QStringLiteral("3 books"));

        // A reload that fails behind a shown list keeps the list.
        bed.fake->on("GET", "/books", answer);
        v.refresh();
        QTRY_VERIFY(!v.isRefreshing());
        // The failure block is for a list that never arrived. Here three books are already shown,
        // and they are worth more than the message.
        QVERIFY(!section->showsFailure());
        QCOMPARE(section->bookTiles().size(), 3);
        QVERIFY(section->countLabel()->isVisible());
    }

    void streak_data()
    {
        QTest::addColumn<Response>("answer");
        // No value means that the streak is unknown, which is kept apart from a streak of 0.
        QTest::addColumn<std::optional<qint64>>("streak");
        QTest::addRow("500") << Response::error(500, "Boom") << std::optional<qint64>();
        QTest::addRow("streak 0") << Response::data(statsJson(0)) << std::optional<qint64>(0);
        QTest::addRow("streak 12") << Response::data(statsJson(12)) << std::optional<qint64>(12);
        // A streak that is text cannot be decoded and ends like a failed call, not as 0.
        QTest::addRow("not decodable") << Response::data(QJsonObject{{"streak", "x"}}) << std::optional<qint64>();
    }
    void streak()
    {
        QFETCH(Response, answer);
        QFETCH(std::optional<qint64>, streak);
        bed.fake->on("GET", "/reviews/stats", answer);
        BooksHomeView &v = makeView();
        QTRY_COMPARE(bed.fake->count("GET", "/reviews/stats"), 1);
        // Waiting for the request alone would not do, as the answer could still be on its way when
        // the streak is read.
        QVERIFY(roundTrip(*bed.fake, *bed.client)); // the answer has been dealt with
        QCOMPARE(v.dashboard()->todayCard()->streak(), streak);
    }

    void todayCardFollowsTheWordList()
    {
        // One word in each status. Only the new one is due: the learning word is at stage 3
        // without a date, and learned and postponed words are not reviewed.
        bed.fake->on("GET", "/words", Response::data(QJsonArray{
            wordJson("a", {{"status", "new"}}), wordJson("b", {{"status", "learning"}, {"review_stage", 3}}),
            wordJson("c", {{"status", "learned"}}), wordJson("d", {{"status", "postponed"}})}));
        BooksHomeView &v = makeView();
        TodayCard *today = v.dashboard()->todayCard();
        QVERIFY(!today->startButton()->isEnabled());
        // Before the list is in there is no whole to take shares of, so the three segments have no
        // width.
        QCOMPARE(today->segmentWidths(100), (QList<qreal>{0, 0, 0}));
        QTRY_COMPARE(bed.words->words().size(), 4);
        QCOMPARE(today->reviewCount(), 1);
        QCOMPARE(today->legend(), (QStringList{"To learn 1", "Learning 1", "Learnt 1"}));
        // Each status holds 1 of 4 words, so 100 pixels give 25 each. The postponed word counts in
        // the whole, which leaves the last 25 empty.
        QCOMPARE(today->segmentWidths(100), (QList<qreal>{25, 25, 25}));
        QVERIFY(today->startButton()->isEnabled());
        QSignalSpy presented(v.dashboard(), &HomeDashboard::trainingRequested);
        QTest::mouseClick(today->startButton(), Qt::LeftButton);
        QCOMPARE(presented.size(), 1);
        // The click has to do both: send the signal and, through the view, open the training
        // sheet.
        QVERIFY(v.currentSheet());
        QCOMPARE(v.currentSheet()->kind(), vesk::ui::SheetKind::Full);
    }

    // The number of words due takes the noun's form for it, in either language.
    void todayCountTakesThePluralForm_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::addRow("en 1") << false << 1 << "1 word to review";
        QTest::addRow("en 2") << false << 2 << "2 words to review";
        QTest::addRow("en 5") << false << 5 << "5 words to review";
        // English goes by the whole number, so 21 is plural; only 1 takes the singular.
        QTest::addRow("en 21") << false << 21 << "21 words to review";
        // Russian goes by the last digits: 1 takes one form, 2 a second and 5 a third, and 21 goes
        // back to the form for 1.
        QTest::addRow("ru 1") << true << 1 << "1 слово на повторение";
        QTest::addRow("ru 2") << true << 2 << "2 слова на повторение";
        QTest::addRow("ru 5") << true << 5 << "5 слов на повторение";
        QTest::addRow("ru 21") << true << 21 << "21 слово на повторение";
    }
    void todayCountTakesThePluralForm()
    {
        QFETCH(bool, russian);
        QFETCH(int, count);
        QFETCH(QString, shown);
        Localization::shared().setCurrentLang(russian ? AppLang::ru : AppLang::en);
        // The words made here are all due, so the count on the card equals the number sent.
        bed.fake->on("GET", "/words", Response::data(wordsJson(count)));
        BooksHomeView &v = makeView();
        TodayCard *today = v.dashboard()->todayCard();
        QTRY_COMPARE(today->reviewCount(), count);
        // The accessible name holds number and noun together, so the whole phrase can be compared.
        QCOMPARE(today->accessibleName(), shown);
    }

    // Until the word list is in, the card shows no figures: a word added meanwhile is not all
    // of them, and a list that failed is no empty one. Try Again loads it.
    void todayCardWaitsForTheListAndSaysWhenItFailed_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addRow("server error") << Response::error(500, "Boom");
        QTest::addRow("a web page") << Response::text(200, "<html><body>Sign in to the Wi-Fi</body></html>", "text/html");
        // The body is a few characters long, but its announced length is one byte over the limit
        // for a word list.
        QTest::addRow("over the bound") << Response::text(200, "{\"data\"").announcing(kMaxWordListBytes + 1);
    }
    void todayCardWaitsForTheListAndSaysWhenItFailed()
    {
        QFETCH(Response, answer);
        bed.fake->enqueue("GET", "/words", Response(answer).heldBack());
        BooksHomeView &v = makeView();
        TodayCard *today = v.dashboard()->todayCard();
        QTRY_COMPARE(bed.fake->heldCount(), 1);
        // The store now holds one word while the list is still out. Showing "1 word to review"
        // would pass that word off as the whole list.
        bed.words->upsert(decodedWord(wordJson("added")));
        QCOMPARE(today->state(), TodayCard::State::Waiting);
        QVERIFY(today->spinner()->isVisible());
        QCOMPARE(today->legend(), QStringList());
        // Looks for the digit, since a count of the added word would read 1.
        QVERIFY(!today->accessibleName().contains(QLatin1Char('1')));
        QVERIFY(!today->startButton()->isEnabled());

        bed.fake->releaseHeld();
        QTRY_COMPARE(today->state(), TodayCard::State::Failed);
        QCOMPARE(today->accessibleName(), localized("words.loadFailed"));
        // The added word is still in the store, yet after a failure the card gives no figures from
        // it.
        QCOMPARE(today->legend(), QStringList());
        QVERIFY(!today->spinner()->isVisible());
        QVERIFY(!today->startButton()->isVisible());
        QVERIFY(today->retryButton()->isVisible());

        // From the keyboard: Try Again keeps the focus while the list is on its way, then hands
        // it to the button that takes its place.
        bed.fake->enqueue("GET", "/words", Response::data(wordsJson(2)).heldBack());
        // A widget has the keyboard focus only in an active window, so the focus checks below
        // would fail without this.
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        today->retryButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(today->retryButton(), Qt::Key_Space);
        QTRY_COMPARE(bed.fake->heldCount(), 1);
        QCOMPARE(today->state(), TodayCard::State::Waiting);
        // If the button were hidden at once, Qt would pass the focus to some other widget and a
        // keyboard user would lose their place.
        QVERIFY(today->retryButton()->hasFocus());
        bed.fake->releaseHeld();
        QTRY_COMPARE(today->state(), TodayCard::State::Ready);
        // The retry button goes away now, so the focus moves to the start button and the next key
        // press acts on the card.
        QVERIFY(today->startButton()->hasFocus());
        // Two and not three: the word added during the wait does not stay beside the loaded list.
        QCOMPARE(today->accessibleName(), "2 words to review");
        QCOMPARE(today->legend(), (QStringList{"To learn 2", "Learning 0", "Learnt 0"}));
        QVERIFY(today->startButton()->isVisible());
        QVERIFY(today->startButton()->isEnabled());
        QVERIFY(!today->retryButton()->isVisible());
    }

    void greetsTheLearnerByName()
    {
        // Signed in before the view exists, so the name is there from the first paint. The spaces
        // around it must not reach the greeting or the bar.
        bed.signIn(QStringLiteral("  Ann  "), QStringLiteral("ann@x.io"));
        BooksHomeView &v = makeView();
        // The beginning of the greeting depends on the hour at which the test runs, so only its
        // end is compared.
        QVERIFY(v.dashboard()->greetingLabel()->text().endsWith(QStringLiteral(", Ann")));
        QVERIFY(!v.dashboard()->dateLabel()->text().isEmpty());
        QCOMPARE(v.bar()->accountButton()->text(), QStringLiteral("Ann"));
        // Signing out must change both texts at once; there is no wait between this call and the
        // checks.
        bed.auth->setUser(std::nullopt);
        QVERIFY(v.dashboard()->greetingLabel()->text().endsWith(QStringLiteral(", ")));
        QCOMPARE(v.bar()->accountButton()->text(), QString());
    }

    // The date line is written in the interface language, whatever the system's locale.
    void theDateLineFollowsTheInterfaceLanguage_data()
    {
        QTest::addColumn<AppLang>("lang");
        QTest::addColumn<QString>("date");
        QTest::addRow("English") << AppLang::en << "Tuesday, 15 December";
        QTest::addRow("Russian") << AppLang::ru << "вторник, 15 декабря";
    }
    void theDateLineFollowsTheInterfaceLanguage()
    {
        QFETCH(AppLang, lang);
        QFETCH(QString, date);
        Localization::shared().setCurrentLang(lang);
        // A failed QCOMPARE returns from the function at that point. The guard sets English again
        // on that way out too.
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        // A fixed day whose weekday and month differ clearly between the two languages.
        VirtualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        // Has to be in force before the view is made, as the date line is read right after.
        ScopedClock scoped(clock);
        BooksHomeView &v = makeView();
        QCOMPARE(v.dashboard()->dateLabel()->text(), date);
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Tiles are at least 250 wide with gaps of 14, so n columns need 250n + 14(n - 1) pixels.
        // Four need 1000 + 42 = 1042, which is why 1041 drops to three, and two need exactly 514.
        QTest::addRow("1052") << 1052 << 4;
        QTest::addRow("1042") << 1042 << 4;
        QTest::addRow("1041") << 1041 << 3;
        QTest::addRow("250") << 250 << 1;
        // Narrower than a single tile, and still one column: the count never falls to 0.
        QTest::addRow("100") << 100 << 1;
        QTest::addRow("514") << 514 << 2;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(BooksSectionStyle::columns(width), columns);
    }

    void gridLaysOutTilesInColumns()
    {
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        BooksSection section(*bed.books, nullptr);
        section.resize(1052, 600);
        section.show();
        // The section does not load by itself here; in the app's view the appearance of the
        // dashboard does that.
        bed.books->load(false);
        QTRY_COMPARE(section.bookTiles().size(), 3);
        QCOMPARE(section.grid()->columnCount(), 4);
        const QList<QWidget *> tiles = section.grid()->tiles();
        // Three books and the create tile, which comes last and is not among bookTiles().
        QCOMPARE(tiles.size(), 4);
        // With four columns the first and fourth tiles share a row.
        QCOMPARE(tiles[0]->y(), tiles[3]->y());
        QVERIFY(tiles[0]->width() >= 250);
        // right() is the last column inside the tile, hence the extra 1. A tile at 0 that is 252
        // wide has right() 251, and with the next one at 266 the gap is 266 - 251 - 1 = 14.
        QCOMPARE(tiles[1]->x() - tiles[0]->geometry().right() - 1, 14);
        QCOMPARE(section.countLabel()->text(), QStringLiteral("3 books"));
        QCOMPARE(section.bookTiles()[0]->pageLine(), QStringLiteral("Pages: 2"));
        // A page count of 0 and a missing one read the same to the user.
        QCOMPARE(section.bookTiles()[1]->pageLine(), QStringLiteral("No pages yet"));
        QCOMPARE(section.bookTiles()[2]->pageLine(), QStringLiteral("No pages yet"));
        QVERIFY(section.createTile());
    }

    // The dashboard is as tall as its content at its width: it ends at the grid's last row (the
    // grid's height is that of its four columns, not of one), and scrolled to its end it shows
    // that row above the bottom padding.
    void theDashboardEndsAtItsLastRow_data()
    {
        QTest::addColumn<int>("books");
        QTest::addRow("12 books") << 12;
        QTest::addRow("50 books") << 50;
    }
    void theDashboardEndsAtItsLastRow()
    {
        QFETCH(int, books);
        // With the create tile, 12 books make 13 cells or 4 rows of four, and 50 make 51 cells or
        // 13 rows. In both cases the last row is not full.
        bed.fake->on("GET", "/books", Response::data(manyBooks(books)));
        BooksHomeView &v = makeView();
        HomeDashboard *dashboard = v.dashboard();
        BooksGrid *grid = dashboard->booksSection()->grid();
        QWidget *viewport = v.scrollArea()->viewport();
        QTRY_COMPARE(grid->count(), books + 1);
        // The height settles after the width does; measured too early, it could still be that of a
        // narrower grid.
        QTRY_COMPARE(grid->height(), grid->heightForWidth(grid->width()));
        QCOMPARE(grid->columnCount(), 4);
        const int gridBottom = grid->mapTo(dashboard, QPoint(0, grid->height())).y();
        // Makes sure that the content is taller than the viewport. Otherwise there would be
        // nothing to scroll and the checks below would prove little.
        QVERIFY(gridBottom + 24 > viewport->height());
        QTRY_COMPARE(dashboard->height(), gridBottom + 24);

        QScrollBar *bar = v.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The create tile sits in the last row and may not exist until the scrolling has brought
        // it near the view.
        QTRY_VERIFY(dashboard->booksSection()->createTile());
        const QWidget *last = dashboard->booksSection()->createTile();
        // At the end of the scroll range the dashboard's bottom edge meets the viewport's, so the
        // tile ends 24 pixels above it.
        QCOMPARE(last->mapTo(viewport, QPoint(0, last->height())).y(), viewport->height() - 24);
    }

    // A library of thousands of books: only the tiles near the view exist. Scrolled to the end,
    // the last books are there and open their own books, and the first ones are let go.
    void aLargeLibraryMakesOnlyTheTilesInSight()
    {
        bed.fake->on("GET", "/books", Response::data(manyBooks(5000)));
        BooksHomeView &v = makeView();
        BooksGrid *grid = v.dashboard()->booksSection()->grid();
        QTRY_COMPARE(grid->count(), 5001);
        // tileAt gives null for a cell whose tile has not been made, so this waits for the first
        // tiles to appear.
        QTRY_VERIFY(grid->tileAt(0));
        QVERIFY(grid->tiles().size() < 100);

        QScrollBar *bar = v.scrollArea()->verticalScrollBar();
        // A scroll bar cuts a value down to its current maximum. Scrolling before the grid has its
        // full height would stop short of the last books.
        QTRY_VERIFY(bar->maximum() > 100'000);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(v.dashboard()->booksSection()->createTile());
        QVERIFY(grid->tiles().size() < 100);
        // Tiles left far behind are removed again, which keeps their number low however far one
        // scrolls.
        QVERIFY(!grid->tileAt(0));
        // Books fill cells 0 to 4999 and the create tile is cell 5000, so cell 4999 must hold
        // b5000. A tile made late and bound to the wrong index would show here.
        auto *lastBook = qobject_cast<BookTile *>(grid->tileAt(4999));
        QVERIFY(lastBook);
        QCOMPARE(lastBook->bookId(), QStringLiteral("b5000"));
        QTest::mouseClick(lastBook, Qt::LeftButton);
        QCOMPARE(v.path(), (QList<BooksRoute>{BooksRoute::book("b5000")}));
    }

    // A grid laid out anew without being told (its move and resize lost while the window's
    // layout settled) makes the tiles in sight once it is painted there.
    void aGridPaintedInSightMakesItsMissingTiles()
    {
        struct Swallow : QObject
        {
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Returning true stops the event before the grid sees it. Other events, painting
                // among them, go through.
                return e->type() == QEvent::Resize || e->type() == QEvent::Move;
            }
        } swallow;
        QWidget window;
        window.resize(1000, 500);
        auto *grid = new BooksGrid(&window);
        // So small that only the first of the eight cells is in sight.
        grid->setGeometry(0, 0, 100, 30);
        grid->setTiles(8, [](int) { return new QWidget; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(grid->tiles().size(), 1);

        // The grid is visible, so setGeometry sends its move and resize during the call, while the
        // filter is in place. The size does change, but the grid's own handlers never hear of it.
        grid->installEventFilter(&swallow);
        grid->setGeometry(0, 0, 1000, grid->heightForWidth(1000));
        grid->removeEventFilter(&swallow);
        // With those events lost, painting is what is left to make the other seven tiles.
        QTRY_COMPARE(grid->tiles().size(), 8);
        // The first tile was laid out for a width of 100, so it has to be moved to its new cell
        // too and not just kept.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(grid->tileAt(i)->geometry(), grid->cellRect(i));
    }

    void emptyStoreShowsOnlyTheCreateTile()
    {
        BooksSection section(*bed.books, nullptr);
        section.resize(800, 400);
        section.show();
        // Nothing has asked the store to load, and an empty store that is not loading shows the
        // grid and no spinner.
        QVERIFY(!section.showsSpinner());
        QCOMPARE(section.grid()->tiles().size(), 1);
        QVERIFY(section.createTile());
        QCOMPARE(section.countLabel()->text(), QStringLiteral("0 books"));
        QSignalSpy create(&section, &BooksSection::createRequested);
        // The tile in the grid and the button send the same signal, so one click on each gives
        // two.
        QTest::mouseClick(section.createTile(), Qt::LeftButton);
        QTest::mouseClick(section.createButton(), Qt::LeftButton);
        QCOMPARE(create.size(), 2);
    }

    void spinnerOnlyWhileAnEmptyListLoads()
    {
        // The delay leaves time to look at the section while the load is running.
        bed.fake->on("GET", "/books", Response::data(QJsonArray()).withDelay(std::chrono::milliseconds(400)));
        BooksSection section(*bed.books, nullptr);
        section.show();
        bed.books->load(true);
        QVERIFY(bed.books->isLoading());
        // Checked straight after load returns: the spinner must be there as soon as the loading
        // starts, before events are processed.
        QVERIFY(section.showsSpinner());
        QVERIFY(section.spinner()->isVisible());
        QVERIFY(!section.grid()->isVisible());
        QTRY_VERIFY(!bed.books->isLoading());
        QVERIFY(section.grid()->isVisible());

        // A list with books reloads behind the grid.
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        bed.books->load(true);
        QTRY_COMPARE(section.bookTiles().size(), 3);
        bed.fake->on("GET", "/books", Response::data(threeBooks()).withDelay(std::chrono::milliseconds(400)));
        bed.books->load(true);
        // The same delayed load as before, but now there are books to show, so they stay and no
        // spinner covers them.
        QVERIFY(!section.showsSpinner());
        QVERIFY(section.grid()->isVisible());
    }

    void aTileOpensItsBookCentredAndBackReturns()
    {
        bed.fake->on("GET", "/books", Response::data(threeBooks()));
        BooksHomeView &v = makeView();
        // Much wider than the book's screen, so that centring can be told from filling the width.
        v.resize(1600, 900);
        QTRY_COMPARE(v.dashboard()->booksSection()->bookTiles().size(), 3);
        // Ulysses has no pages and was never opened; its tile opens it all the same.
        BookTile *tile = v.dashboard()->booksSection()->bookTiles()[2];
        QCOMPARE(tile->bookId(), QStringLiteral("b3"));
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(v.path(), (QList<BooksRoute>{BooksRoute::book("b3")}));
        // The dashboard is the bottom of the stack and the book lies on top of it.
        QCOMPARE(v.stack()->depth(), 2);
        auto *frame = v.stack()->currentPage()->findChild<vesk::ui::ScreenFrame *>();
        QVERIFY(frame);
        QTRY_COMPARE(frame->screen()->width(), 820);
        // The screen stops growing at 820 and the rest is split evenly: a frame 1600 wide puts it
        // at 390.
        QCOMPARE(frame->screen()->x(), (frame->width() - 820) / 2);
        auto *back = v.stack()->currentPage()->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        // Going back must shorten both the stack and the path, or the next route would be added to
        // a stale one.
        QCOMPARE(v.stack()->depth(), 1);
        QVERIFY(v.path().isEmpty());
    }

    void aCreatedBookOpensOnTop()
    {
        std::function<void(const books::Book &)> created;
        HomePresenters presenters;
        // Stands in for the form: it keeps the callback instead of calling it, so the test decides
        // when the book has been created.
        presenters.createBook = [&created](HomePresenters::Dismiss, std::function<void(const books::Book &)> onCreated) {
            created = std::move(onCreated);
            return new QWidget;
        };
        BooksHomeView &v = makeView(std::move(presenters));
        v.showCreate();
        QVERIFY(v.currentSheet());
        // Set means that the presenter ran within showCreate and passed its callback on.
        QVERIFY(created);
        books::Book book;
        book.id = QStringLiteral("new");
        book.title = QStringLiteral("New");
        // The fake's list has no such book. The view opens it from the id in the callback, without
        // waiting for a reload.
        created(book);
        QCOMPARE(v.path(), (QList<BooksRoute>{BooksRoute::book("new")}));
    }

    void languageMenu()
    {
        // Set before the view is made, so the button shows the language in use from the start.
        bed.settings->setLang(AppLang::ru);
        BooksHomeView &v = makeView();
        HomeBar *bar = v.bar();
        QCOMPARE(bar->languageButton()->text(), QStringLiteral("RU"));
        QTest::mouseClick(bar->languageButton(), Qt::LeftButton);
        // The menu deletes itself after a choice. A QPointer turns null then, where a plain
        // pointer would dangle, and the check for its end relies on that.
        QPointer<LanguageMenu> menu = bar->languageMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->width(), 190);
        QVERIFY(menu->isChecked(AppLang::ru));
        QVERIFY(!menu->isChecked(AppLang::en));
        QCOMPARE(menu->row(AppLang::ru)->text(), QStringLiteral("Русский"));
        // Cut to its rounded shape rather than see-through: without a compositor a see-through
        // popup's corners come out black.
        QVERIFY(!menu->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!menu->mask().contains(QPoint(0, 0)));
        QVERIFY(!menu->mask().contains(QPoint(menu->width() - 1, menu->height() - 1)));
        QVERIFY(menu->mask().contains(menu->rect().center()));
        // It opens with the keyboard on the language in use; Up and Down go between the rows,
        // round at either end.
        QCOMPARE(menu->focusWidget(), menu->row(AppLang::ru));
        // There are two rows, so going twice in one direction has to pass an end and come round:
        // from Russian down to English and on to Russian, then the same upwards.
        const QList<std::pair<Qt::Key, AppLang>> arrows{
            {Qt::Key_Down, AppLang::en}, {Qt::Key_Down, AppLang::ru}, {Qt::Key_Up, AppLang::en}, {Qt::Key_Up, AppLang::ru}};
        for (const auto &[key, lands] : arrows) {
            QTest::keyClick(menu->focusWidget(), key);
            QCOMPARE(menu->focusWidget(), menu->row(lands));
        }
        // The arrows move the focus only; the language stays until a row is chosen.
        QCOMPARE(bed.settings->lang(), AppLang::ru);
        QSignalSpy changed(bed.settings.get(), &AppSettings::langChanged);
        QTest::mouseClick(menu->row(AppLang::en), Qt::LeftButton);
        QTRY_VERIFY(!menu);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(bed.settings->lang(), AppLang::en);
        // The choice is also written to the stored settings, so it is still there at the next
        // start.
        QCOMPARE(test::testDefaults().string(QString::fromLatin1(AppSettings::kLanguageKey)), std::optional<QString>("en"));
    }

    // The white start button on the accent card rings in a colour that stands out on the card
    // and on the button, in either appearance.
    void theStartButtonsRingShowsOnTheCard_data()
    {
        QTest::addColumn<vesk::ui::Appearance>("appearance");
        QTest::newRow("light") << vesk::ui::Appearance::Light;
        QTest::newRow("dark") << vesk::ui::Appearance::Dark;
    }

    void theStartButtonsRingShowsOnTheCard()
    {
        QFETCH(vesk::ui::Appearance, appearance);
        vesk::ui::Theme &theme = vesk::ui::Theme::instance();
        const vesk::ui::Appearance was = theme.appearance();
        // The theme is a single instance for the whole process, so the appearance is put back even
        // when a check below returns early.
        const auto restore = qScopeGuard([&] { theme.setAppearance(was); });
        theme.setAppearance(appearance);
        // One new word is due, which enables the start button.
        bed.fake->on("GET", "/words", Response::data(QJsonArray{wordJson("a", {{"status", "new"}})}));
        BooksHomeView &v = makeView();
        TodayCard *today = v.dashboard()->todayCard();
        QTRY_VERIFY(today->startButton()->isEnabled());
        QVERIFY(vesk::testing::paintsFocusRing(today->startButton()));
        // On the ring: the middle of the button's top edge, seen on the card.
        const QImage card = today->grab().toImage();
        const QRect button = today->startButton()->geometry();
        // The button's geometry is in its parent's coordinates, so this holds while the button
        // sits directly on the card. The grab is in device pixels: at a ratio of 2, a point at y
        // 41 is read at 82.
        const QColor ring = card.pixelColor(QPointF(button.center().x(), button.top() + 1).toPoint() * card.devicePixelRatio());
        for (const QColor &beside : {vesk::ui::Theme::accent(), vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor)}) {
            // The sum of the differences in red, green and blue, from 0 to 765. Against white, a
            // grey of 200 gives 3 x 55 = 165 and passes, while one of 210 gives 135 and fails.
            const int distance = std::abs(ring.red() - beside.red()) + std::abs(ring.green() - beside.green())
                                 + std::abs(ring.blue() - beside.blue());
            QVERIFY2(distance > 150, qPrintable(ring.name() + " beside " + beside.name()));
        }
    }

    void barButtonsOpenTheirSheets()
    {
        int profile = 0;
        int tutorials = 0;
        HomePresenters presenters;
        // Counts its calls, so opening a sheet twice for one click would be noticed.
        presenters.profile = [&profile](HomePresenters::Dismiss) { ++profile; return new QWidget; };
        presenters.tutorials = [&tutorials](HomePresenters::Dismiss) { ++tutorials; return new QWidget; };
        BooksHomeView &v = makeView(std::move(presenters));
        // The account button's text is the user's name and is empty when no one is signed in, so a
        // screen reader needs this fixed name.
        QCOMPARE(v.bar()->accountButton()->accessibleName(), localized(QStringLiteral("nav.account")));
        QCOMPARE(v.bar()->languageButton()->accessibleName(), localized(QStringLiteral("languages.appLanguage")));
        QTest::mouseClick(v.bar()->accountButton(), Qt::LeftButton);
        QCOMPARE(profile, 1);
        QTest::mouseClick(v.bar()->tutorialsButton(), Qt::LeftButton);
        QCOMPARE(tutorials, 1);
        QVERIFY(v.currentSheet());
    }

    void theWindowsOwnSheetsWinWhenGiven()
    {
        int opened = 0;
        HomePresenters presenters;
        // Adding 1 for the profile and 10 for the tutorials makes the sum tell which ran: 11 means
        // one call of each, while two calls of one would give 2 or 20.
        presenters.openProfile = [&opened] { opened += 1; };
        presenters.openTutorials = [&opened] { opened += 10; };
        // Given beside openProfile to show which of the two the view prefers.
        presenters.profile = [](HomePresenters::Dismiss) -> QWidget * { return nullptr; };
        BooksHomeView &v = makeView(std::move(presenters));
        QTest::mouseClick(v.bar()->accountButton(), Qt::LeftButton);
        QTest::mouseClick(v.bar()->tutorialsButton(), Qt::LeftButton);
        QCOMPARE(opened, 11);
        // The view opens no sheet of its own when the window has taken over.
        QVERIFY(!v.currentSheet());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestHomeView)
#include "tst_homeview.moc"
