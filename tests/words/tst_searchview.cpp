/*
 * Clicks and types in a real SearchView and checks what its sections show and what reaches the
 * fake back end. init() shows the window and waits for the recent searches, so each test starts
 * from the filled idle panels. A change in the data shows in the rows one turn of the event loop
 * later, which is why settle() stands between an action and a look at the rows. Searches wait for
 * the test's clock, so typing alone sends nothing until it is advanced.
 */
#include "FakeBackend.h"
#include "ShotWords.h"
#include "TaskRunner.h"
#include "WordFixture.h"
#include "WordStoreFixture.h"

#include "core/i18n/Localization.h"
#include "ui/Theme.h"
#include "words/ui/SearchView.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::words::ui;

// The Search tab with real widgets against the fake back end.
class TstSearchView : public QObject, public WordStoreFixture
{
    Q_OBJECT

    std::unique_ptr<SearchView> view;

    // Finds buttons at any depth by object name. A widget waiting for its deletion is still a
    // child of its parent, so those marked as deleting are skipped; otherwise old rows would upset
    // the counts and indexes.
    QList<QAbstractButton *> buttons(QWidget *in, const QString &name) const
    {
        QList<QAbstractButton *> out;
        for (QAbstractButton *b : in->findChildren<QAbstractButton *>(name))
            if (!b->property("deleting").toBool())
                out << b;
        return out;
    }
    // Rows rebuild on the next turn of the event loop: a zero timer started after the rebuild's
    // has fired once it has run.
    void settle() { QVERIFY(nextTurn()); }

private Q_SLOTS:
    void init()
    {
        // Set before the view is built, since a test compares a pill with the localized text.
        Localization::shared().setCurrentLang(AppLang::en);
        QVERIFY(setUp());
        // dog is one day newer than cat, so the recently added words are expected as dog, cat.
        fake->on("GET", "/words", Response::data(QJsonArray{
            wordJson("1", {{"word", "cat"}, {"created_at", "2026-01-01T00:00:00Z"}}),
            wordJson("2", {{"word", "dog"}, {"created_at", "2026-01-02T00:00:00Z"}})}));
        fake->on("GET", "/search/recent", Response::data(QJsonArray{QJsonObject{{"id", "r1"}, {"query", "cat"}},
                                                                   QJsonObject{{"id", "r2"}, {"query", "dog"}}}));
        fake->on("DELETE", "/search/recent/:id", Response::error(500, "down"));
        fake->on("POST", "/search/recent", Response::empty(204));
        // The first hit has a known category and an existing word, so it gets a pill and counts as
        // owned. The second has a category outside the type table and no word, so it gets neither.
        fake->on("GET", "/search", Response::data(QJsonArray{
            QJsonObject{{"term", "catch"}, {"translation", "ловить"}, {"category", "PHRASAL_VERB"}, {"source", "d"}, {"existing_word_id", "9"}},
            QJsonObject{{"term", "cat"}, {"translation", "кошка"}, {"category", "Cat"}, {"source", "d"}}}));
        view = std::make_unique<SearchView>(*store, *client);
        view->resize(800, 700);
        view->show();
        // Child widgets report themselves visible only while their window is shown, so the
        // visibility checks depend on this.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY(view->recentsSection()->isVisible());
        // The section may be visible before its rows are built; without this turn the tests could
        // find no buttons.
        settle();
    }
    void cleanup()
    {
        // The view uses the fixture's store and client, so it goes first.
        view.reset();
        tearDown();
    }

    void idlePanels()
    {
        QCOMPARE(view->recentsSection()->rowCount(), 2);
        QVERIFY(view->recentlyAddedSection()->isVisible());
        const auto words = buttons(view->recentlyAddedSection(), "recentWord");
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[0]->accessibleName(), QString("dog")); // newest first
        QVERIFY(!view->noResults()->isVisible());

        QSignalSpy opened(view.get(), &SearchView::openTerm);
        QTest::mouseClick(words[1], Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QString("cat"));
    }

    void deletingARecentRemovesItAtOnce()
    {
        auto remove = buttons(view->recentsSection(), "deleteRecent");
        QCOMPARE(remove.size(), 2);
        // The rows are rebuilt after this click, so the buttons found above must not be used
        // again.
        QTest::mouseClick(remove[0], Qt::LeftButton);
        settle();
        QCOMPARE(view->recentsSection()->rowCount(), 1);
        // Requests 1 and 2 were the loads of words and recents; the third is the deletion, which
        // the back end answers with an error.
        QVERIFY(fake->waitForRequests(3));
        settle();
        QCOMPARE(view->recentsSection()->rowCount(), 1); // the server's failure undoes nothing
        QTest::mouseClick(view->recentsSection()->actionButton(), Qt::LeftButton); // clear
        settle();
        // Clearing leaves no rows, and the section then hides instead of standing empty.
        QVERIFY(!view->recentsSection()->isVisible());
    }

    void typingSearchesAndShowsHits()
    {
        QTest::keyClicks(view->searchField(), "c");
        settle();
        QVERIFY(view->noResults()->isVisible()); // one character: at once, nothing sent
        // The field now holds "cat". The clock has not moved since the first key, so all the
        // typing ends in a single search.
        QTest::keyClicks(view->searchField(), "at");
        clock->advance(300ms);
        QTRY_VERIFY(view->resultsSection()->isVisible());
        QCOMPARE(fake->count("GET", "/search"), 1);
        settle();
        // The hit buttons carry their pill text and owned state as properties, so both can be
        // checked without reading pixels.
        const auto hits = buttons(view->resultsSection(), "hit");
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits[0]->property("pill").toString(), localized("wordType.phrasal").toUpper());
        QVERIFY(hits[0]->property("owned").toBool());
        QCOMPARE(hits[1]->property("pill").toString(), QString());
        QVERIFY(!hits[1]->property("owned").toBool());

        QSignalSpy opened(view.get(), &SearchView::openTerm);
        QTest::mouseClick(hits[1], Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QString("cat"));
        // The signal comes during the click, but the request reaches the back end later, so it has
        // to be waited for.
        QTRY_COMPARE(fake->count("POST", "/search/recent"), 1);
        QCOMPARE(fake->requests("POST", "/search/recent").first().json().value("query").toString(), QString("cat"));
    }

    void tappingARecentSearchesIt()
    {
        // Row 1 is "dog". The tap puts the text in the field, and the search follows after the
        // same 300 ms wait as typed text.
        QTest::mouseClick(buttons(view->recentsSection(), "recentQuery")[1], Qt::LeftButton);
        QCOMPARE(view->searchField()->text(), QString("dog"));
        clock->advance(300ms);
        QTRY_COMPARE(fake->count("GET", "/search"), 1);
        QCOMPARE(fake->requests("GET", "/search").first().query.value("q"), QString("dog"));
    }

    // With VESK_SHOTS set to a folder: light and dark pictures of the tab.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VESK_SHOTS");
        if (dir.isEmpty())
            QSKIP("VESK_SHOTS not set");
        store->upsert(decodedWord(variedWords()[0].toObject()));
        for (const auto &w : variedWords())
            store->upsert(decodedWord(w.toObject()));
        view->resize(860, 900);
        for (auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            vesk::ui::Theme::instance().setAppearance(appearance);
            const QString name = appearance == vesk::ui::Appearance::Light ? "light" : "dark";
            // The second pass starts with "zzz" still in the field; clearing it brings the idle
            // panels back.
            view->searchField()->clear();
            settle();
            // The folder must exist already: saving does not create it, and the false it returns
            // fails the check.
            QVERIFY(view->grab().save(dir + "/search-idle-" + name + ".png"));
            QTest::keyClicks(view->searchField(), "cat");
            clock->advance(300ms);
            QTRY_VERIFY(view->resultsSection()->isVisible());
            settle();
            QVERIFY(view->grab().save(dir + "/search-hits-" + name + ".png"));
            view->searchField()->setText("zzz");
            // Queued in time, because the request leaves only when the clock advances. It serves
            // one request, so the dark pass gets the standing hits again for "cat".
            fake->enqueue("GET", "/search", Response::data(QJsonArray{}));
            clock->advance(300ms);
            QTRY_VERIFY(view->noResults()->isVisible());
            settle();
            QVERIFY(view->grab().save(dir + "/search-none-" + name + ".png"));
        }
        // The theme is shared by the whole process, so the light look is put back for whatever
        // runs after.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }
};

// Widgets need a full application object, unlike the tests that run without windows.
QTEST_MAIN(TstSearchView)
#include "tst_searchview.moc"
