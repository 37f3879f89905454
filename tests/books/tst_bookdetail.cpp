/*
 * Drives the screen of one book against a fake back end and a books store, and checks what the
 * screen shows, what the store holds and which requests went out. Many tests start with show(),
 * which fills the store, opens the screen and drops the opening requests, so that their counts
 * start from zero; the tests about opening, retrying, a huge answer and titles build the view
 * themselves. Answers come through the event loop, so results are awaited with QTRY macros or
 * waitForRequests(). init() and cleanup() put up and take down the whole bed around each data row.
 */
#include "BookFixture.h"
#include "BookScreenFixture.h"
#include "ImageBytes.h"
#include "TaskRunner.h"

#include "books/ui/BookDetailView.h"
#include "books/ui/CoverChanger.h"
#include "ui/ClampedLabel.h"
#include "ui/ConfirmationSheet.h"

#include "LanguageSwitch.h"
#include "RoundTrip.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;
using vesk::books::ui::BookDetailView;
using vesk::books::ui::CoverChanger;

namespace {

// Items v0 to v(n-1) with terms t0 to t(n-1). The tests look only at how many there are.
QJsonArray vocab(int n)
{
    QJsonArray items;
    for (int i = 0; i < n; ++i)
        items.append(QJsonObject{{"id", QStringLiteral("v%1").arg(i)}, {"term", QStringLiteral("t%1").arg(i)}});
    return items;
}

// The row must have a QLabel with this object name, as the result of the search is used at once.
QString shown(QWidget *row, const char *name)
{
    return row->findChild<QLabel *>(name)->text();
}

} // namespace

// QObject has to be the first base, as moc requires; the fixture has no signals or slots and comes
// second.
class TstBookDetail : public QObject, BookScreenFixture
{
    Q_OBJECT

    QStringList opened;
    // Built with host as its parent, so it goes when tearDownBed() resets host. Each test sets it
    // anew before using it.
    BookDetailView *view = nullptr;

    // The screen for b1 over a store that holds `pages` for it, after it came on screen.
    void show(const QJsonArray &pages, bool listed = true)
    {
        // Loading the list first gives store->books() an entry for b1, which the rename, delete
        // and cover tests compare beside the detail. Its page_count is taken from `pages`, so list
        // and detail agree from the start.
        if (listed) {
            fake->enqueue("GET", "/books", Response::data(QJsonArray{bookJson("b1", {{"page_count", pages.size()}})}));
            QVERIFY(run(store->load(false)).ok());
        }
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", pages)));
        fake->on("PATCH", "/books/:id", Response::empty());
        view = new BookDetailView("b1", bedServices(), [this](const QString &pageId) { opened.append(pageId); }, host.get());
        view->resize(800, 700);
        view->show();
        view->appeared();
        QTRY_COMPARE(view->state(), BookDetailView::State::Shown);
        QTRY_COMPARE(fake->count("PATCH", "/books/b1"), 1); // the touch, which goes beside the fetch
        // Done only once the touch has arrived: it is a PATCH to the same path as a rename or a
        // cover change, and a late one would be counted as theirs.
        fake->clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUpBed());
        // Qt Test runs all the tests on one object of this class, so pages opened by an earlier
        // test would still be in the list.
        opened.clear();
    }
    void cleanup() { tearDownBed(); }

    void openingTouchesAndLoads_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addRow("answered") << Response::data(detailJson("b1", {}));
        QTest::addRow("GET fails") << Response::error(500, "x");
    }
    void openingTouchesAndLoads()
    {
        QFETCH(Response, answer);
        fake->on("GET", "/books/:id", answer.withDelay(Millis(100)));
        fake->on("PATCH", "/books/:id", Response::empty());
        view = new BookDetailView("b1", bedServices(), {}, host.get());
        view->show();
        view->appeared();
        // Checked before the event loop runs again, so no answer can have been handled yet.
        QCOMPARE(view->state(), BookDetailView::State::Loading);
        // The touch and the fetch may arrive in either order, so after both are in, each is looked
        // up by method and path.
        QVERIFY(fake->waitForRequests(2));
        QCOMPARE(fake->requests("PATCH", "/books/b1").first().json(), (QJsonObject{{"touchLastOpened", true}}));
        QCOMPARE(fake->count("GET", "/books/b1"), 1);
        // The two rows need not end in the same state, so only leaving Loading is asked for.
        QTRY_VERIFY(view->state() != BookDetailView::State::Loading);
    }

    void aFailedFirstVisitOffersRetry()
    {
        fake->on("GET", "/books/:id", Response::error(404, "Not found"));
        view = new BookDetailView("b1", bedServices(), {}, host.get());
        view->show();
        view->appeared();
        QTRY_COMPARE(view->state(), BookDetailView::State::Failed);
        // Set before the click, so that the second GET gets the book instead of the 404.
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", {})));
        QTest::mouseClick(view->findChild<QAbstractButton *>("retry"), Qt::LeftButton);
        QTRY_COMPARE(view->state(), BookDetailView::State::Shown);
        // One GET from appeared() and one from the button; a screen that also retried by itself
        // would make more.
        QCOMPARE(fake->count("GET", "/books/b1"), 2);
    }

    // A page listing a hundred thousand vocabulary items of the usual shape answers past the
    // ordinary bound: the book still opens, with the page and all its items.
    void aPageWithAHugeVocabularyStillOpens()
    {
        constexpr int kItems = 100'000;
        QByteArray items;
        for (int i = 0; i < kItems; ++i) {
            if (i)
                items += ',';
            // One arg() call fills both places marked %1, so item 7 gets the id v7 and the term
            // "carry on 7".
            items += QStringLiteral(R"({"id":"v%1","term":"carry on %1","category":"PHRASAL_VERB","translation":"продолжать","explain":"to go on doing something although it is hard","example":"We had to carry on walking in the rain."})")
                         .arg(i)
                         .toUtf8();
        }
        const QByteArray body = R"({"data":{"id":"b1","title":"Book b1","pages":[{"id":"p1","book_id":"b1","page_num":1,"text":"Carry on.","vocab":[)"
            + items + "]}]}}";
        // Keeps the test honest: an item takes a little over 200 bytes in UTF-8, so the body is
        // about 21 MB, and if the bound were raised above that, the test would no longer reach
        // past it.
        QVERIFY(body.size() > kMaxAnswerBytes);
        fake->on("GET", "/books/:id", Response::text(200, body, "application/json"));
        fake->on("PATCH", "/books/:id", Response::empty());
        view = new BookDetailView("b1", bedServices(), {}, host.get());
        view->show();
        view->appeared();
        // Sending and reading the answer takes seconds in the sanitizer tree on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(view->state() != BookDetailView::State::Loading, 60000);
        QCOMPARE(view->state(), BookDetailView::State::Shown);
        QCOMPARE(view->pageRows().size(), 1);
        // The screen has one row for the page however many words it holds, so the items are
        // counted in the store.
        QCOMPARE(store->detail("b1")->pages.first().vocab.size(), kItems);
    }

    void countsAndRows()
    {
        show({pageJson("p1", "b1", 1, {{"vocab", vocab(2)}}), pageJson("p2", "b1", 2, {{"printed_page_label", "xii"}}),
              pageJson("p3", "b1", 3, {{"vocab", vocab(5)}})});
        // The words are summed over the pages: 2 + 0 + 5. p2 has no vocab of its own and keeps the
        // empty array from pageJson().
        QCOMPARE(view->countsText(), "3 pages · 7 words");
        const auto rows = view->pageRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(shown(rows[1], "wordsBadge"), "0 words");
        QCOMPARE(shown(rows[1], "pageNumber"), "Page 2"); // the number, never the printed label
        // isVisibleTo() looks only at the widgets up to the view, so the answer does not depend on
        // whether the window itself is on screen.
        QVERIFY(!view->findChild<QWidget *>("noPages")->isVisibleTo(view));
        QTest::mouseClick(rows[2], Qt::LeftButton);
        QCOMPARE(opened, QStringList{"p3"});
    }

    // The title takes the width the header leaves it and is as tall as its lines there; a word
    // too long for a line breaks anywhere. The screen never grows sideways: Add Page stays in view.
    void titlesWrapInTheHeader_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::addRow("whole, full width") << "Short Stories for Rainy Days" << 820;
        QTest::addRow("whole, narrow") << "Short Stories for Rainy Days" << 440;
        QTest::addRow("one unbroken word") << QString(500, QLatin1Char('W')) << 800;
    }
    void titlesWrapInTheHeader()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", {}, {{"title", title}})));
        fake->on("PATCH", "/books/:id", Response::empty());
        view = new BookDetailView("b1", bedServices(), {}, host.get());
        view->resize(width, 700);
        view->show();
        view->appeared();
        QTRY_COMPARE(view->state(), BookDetailView::State::Shown);
        auto *text = view->findChild<vesk::ui::ClampedLabel *>("bookTitleText");
        QVERIFY(text);
        // The label's height depends on the width the layout gives it, so the two are awaited
        // until they agree.
        QTRY_COMPARE(text->height(), text->heightForWidth(text->width()));
        const QStringList lines = text->lines(text->width());
        // The 28-character title must survive whole: its lines, joined by the spaces they broke
        // at, give it back. The 500 letters have no space to break at and do not fit the lines
        // allowed, so they must take several lines and end in an ellipsis.
        if (title.size() < 100)
            QCOMPARE(lines.join(QLatin1Char(' ')), title);
        else
            QVERIFY(lines.size() > 1 && lines.last().endsWith(QChar(0x2026)));

        auto *scroll = view->findChild<QScrollArea *>();
        // A title that insisted on its full width would push the content past the viewport, and
        // Add Page with it.
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        auto *add = view->findChild<QWidget *>("addPage");
        // mapTo() puts the button's corner in the view's coordinates; the whole button must lie
        // inside, not just its corner.
        QVERIFY(view->rect().contains(QRect(add->mapTo(view, QPoint()), add->size())));
    }

    void noPages()
    {
        show({});
        QCOMPARE(view->countsText(), "No pages scanned yet");
        QVERIFY(view->findChild<QWidget *>("noPages")->isVisibleTo(view));
        QVERIFY(view->pageRows().isEmpty());
    }

    void previews_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        // The limit is 46 characters as a reader counts them. A text of exactly 46 stays as it is;
        // one of 47 keeps the first 46 and gets an ellipsis.
        const QString exact = QString(46, QLatin1Char('a'));
        QTest::addRow("46 whole") << exact << exact;
        QTest::addRow("47 cut") << exact + "b" << exact + QChar(0x2026);
        // A letter and its combining accent are two QChars, so this text has 92 of them and is
        // still not cut.
        const QString accent = QStringLiteral("e\u0301");
        QTest::addRow("combining accents count one") << accent.repeated(46) << accent.repeated(46);
        // Three emoji held together by two joiners make 8 QChars. The 47 families are 376 QChars,
        // cut to 368 and the ellipsis; a cut at 46 QChars would fall inside the sixth family.
        const QString family = QStringLiteral("👨‍👩‍👧");
        QTest::addRow("a family counts one") << family.repeated(47) << family.repeated(46) + QChar(0x2026);
    }
    void previews()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(BookDetailView::preview(text), preview);
    }

    // `sent` tells whether a PATCH is expected, `title` what the screen and the list show in the
    // end. A blank title is dropped without a request, an unchanged one is sent all the same, and
    // a refused one gives way to the old title.
    void renaming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fails");
        QTest::addRow("trimmed") << "  New  " << true << "New" << false;
        QTest::addRow("blank") << "   " << false << "Book b1" << false;
        QTest::addRow("unchanged") << "Book b1" << true << "Book b1" << false;
        QTest::addRow("refused") << "New" << true << "Book b1" << true;
    }
    void renaming()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, title);
        QFETCH(bool, fails);
        show({});
        // Must come after show(), which sets its own answer for this route.
        fake->on("PATCH", "/books/:id", fails ? Response::error(500, "x") : Response::empty());
        QTest::mouseClick(view->titleButton(), Qt::LeftButton);
        QVERIFY(view->isEditingTitle());
        QCOMPARE(view->titleEditor()->text(), "Book b1");
        view->titleEditor()->setText(typed);
        QTest::keyClick(view->titleEditor(), Qt::Key_Return);
        // The editor closes on Return itself, without waiting for the back end to agree.
        QVERIFY(!view->isEditingTitle());
        if (sent) {
            QVERIFY(fake->waitForRequests(1));
            QCOMPARE(fake->requests().first().json(), (QJsonObject{{"title", plainTitle(typed)}}));
        }
        // The blank row expects no request at all, and that can't be waited for; after a full
        // round trip, a stray PATCH would have had its chance to arrive.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->requests().size(), sent ? 1 : 0);
        QTRY_COMPARE(view->titleText(), title);
        QCOMPARE(store->books().first().title, title);
        QCOMPARE(toastText(), fails ? QString::fromUtf8(BookDetailView::kRenameFailed) : QString());
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("russian"); // the toast after a switch to Russian
        QTest::addColumn<int>("rowsLeft");
        const QString deleted = "Страница удалена";
        QTest::addRow("cancelled") << false << Response::empty() << "" << "" << 2;
        QTest::addRow("deleted") << true << Response::empty() << "Page deleted" << deleted << 1;
        QTest::addRow("refused") << true << Response::error(500, "x") << "Couldn't delete the page. Please try again."
                                 << "Не удалось удалить страницу. Попробуйте ещё раз." << 2;
        // A page the back end no longer has is what the user asked for, so a 404 counts as
        // success: same toast, and the row goes.
        QTest::addRow("already gone (404)") << true << Response::error(404, "Not found") << "Page deleted" << deleted << 1;
    }
    void deleting()
    {
        QFETCH(bool, confirm);
        QFETCH(Response, answer);
        QFETCH(QString, toast);
        QFETCH(QString, russian);
        QFETCH(int, rowsLeft);
        show({pageJson("p1", "b1", 1, {{"vocab", vocab(1)}}), pageJson("p2", "b1", 2, {{"vocab", vocab(3)}})});
        fake->on("DELETE", "/books/:id/pages/:page", answer);
        view->askToDeletePage("p2");
        // Looked up under host, not the view, as host is the widget marked to hold sheets.
        auto *ask = host->findChild<vesk::ui::ConfirmationSheet *>();
        QVERIFY(ask);
        QCOMPARE(ask->messageLabel()->text(), "Page 2 will be deleted. Words you saved from it stay in your list.");
        QTest::mouseClick(confirm ? ask->destructiveButton() : ask->cancelButton(), Qt::LeftButton);
        if (confirm)
            QVERIFY(fake->waitForRequests(1));
        QTRY_COMPARE(toastText(), toast);
        QCOMPARE(fake->count("DELETE", "/books/b1/pages/p2"), confirm ? 1 : 0);
        QTRY_COMPARE(view->pageRows().size(), rowsLeft);
        // p1 has one word and p2 three, so deleting p2 takes the text from 4 words to 1 and also
        // brings out both singular forms.
        QCOMPARE(view->countsText(), rowsLeft == 1 ? QString("1 page · 1 word") : QString("2 pages · 4 words"));
        // The count in the book list must follow the detail, though no new list is fetched.
        QCOMPARE(store->books().first().pageCount.value(), rowsLeft);
        // No new toast is raised here: the one already up must change its words with the language.
        const auto english = switchToRussian(*toasts);
        QCOMPARE(toastText(), russian);
    }

    void coverUpdate_data()
    {
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<bool>("patchFails");
        QTest::addRow("changed") << false << false;
        QTest::addRow("upload 500") << true << false;
        QTest::addRow("PATCH 500") << false << true;
    }
    // A cover change is an upload followed by a PATCH. If either fails, the detail and the list
    // both keep the old cover, here none, and a failed upload must stop the change before the
    // PATCH.
    void coverUpdate()
    {
        QFETCH(bool, uploadFails);
        QFETCH(bool, patchFails);
        show({});
        // The delay holds the change open long enough for the polling below to see isUpdating()
        // turn true.
        fake->on("POST", "/books/upload",
                 (uploadFails ? Response::error(500, "x") : Response::data(QJsonObject{{"url", "https://c/1.jpg"}})).withDelay(Millis(200)));
        fake->on("PATCH", "/books/:id", patchFails ? Response::error(500, "x") : Response::empty());
        CoverChanger *cover = view->coverChanger();
        QImage picture(400, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        view->updateCover(encodeImage(picture));
        QTRY_VERIFY(cover->isUpdating());
        QVERIFY(!cover->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!cover->isUpdating(), 5000);
        QVERIFY(cover->isEnabled());
        const bool failed = uploadFails || patchFails;
        QCOMPARE(toastText(), failed ? QString::fromUtf8(BookDetailView::kCoverFailed) : QString());
        QCOMPARE(store->detail("b1")->coverUrl.value_or(QString()), failed ? QString() : QString("https://c/1.jpg"));
        QCOMPARE(store->books().first().coverUrl.value_or(QString()), failed ? QString() : QString("https://c/1.jpg"));
        QCOMPARE(fake->count("PATCH", "/books/b1"), uploadFails ? 0 : 1);
    }

    // A picture dropped on the cover, or pasted while it has the focus, changes it as a picked
    // one does; while a change runs, the cover takes none.
    void aDroppedOrPastedPictureChangesTheCover()
    {
        show({});
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://c/3.jpg"}}).withDelay(Millis(200)));
        CoverChanger *cover = view->coverChanger();
        QImage picture(300, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QMimeData data;
        data.setImageData(picture);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent straight to the cover, as there is no real drag. sendEvent() returns after the
        // handler has run, and drop events start out ignored, so an accepted one was accepted by
        // the cover.
        QApplication::sendEvent(cover, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cover, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY(cover->isUpdating());
        // The first upload is held back for 200 ms, so this drop meets a change that is still
        // running.
        QDropEvent during(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cover, &during);
        QVERIFY(!during.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(!cover->isUpdating(), 5000);
        QCOMPARE(store->detail("b1")->coverUrl.value_or(QString()), "https://c/3.jpg");
        // One upload for two drops: the refused one was not kept for later either.
        QCOMPARE(fake->count("POST", "/books/upload"), 1);

        // On the heap, unlike `data` above, because the clipboard takes ownership. The picture
        // goes in as encoded bytes under image/png, not as a QImage, so the other form is covered
        // too.
        auto *copied = new QMimeData;
        copied->setData("image/png", encodeImage(picture));
        QGuiApplication::clipboard()->setMimeData(copied);
        cover->setFocus();
        QTest::keyClick(cover, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(fake->count("POST", "/books/upload"), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!cover->isUpdating(), 5000);
        // The clipboard outlives the test, so the picture is not left there for the next one.
        QGuiApplication::clipboard()->clear();
    }

    void coverUpdatesRepeatAndIgnoreNonPictures()
    {
        show({});
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}));
        QImage picture(300, 400, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QByteArray bytes = encodeImage(picture);
        // The same bytes and the same answered url twice: the second change must still be sent in
        // full. Each round waits until the cover is free again, since it takes no picture while a
        // change runs.
        for (int i = 1; i <= 2; ++i) {
            view->updateCover(bytes);
            QTRY_COMPARE(fake->count("PATCH", "/books/b1"), i);
            QTRY_VERIFY(!view->coverChanger()->isUpdating());
        }
        view->updateCover("not a picture");
        QTRY_VERIFY(!view->coverChanger()->isUpdating());
        QVERIFY(roundTrip(*fake, *client));
        // Still the two from the loop: bytes that can't be read as a picture never reach the back
        // end.
        QCOMPARE(fake->count("POST", "/books/upload"), 2);
    }

    void aCapturedPageOpens()
    {
        show({});
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}));
        fake->on("POST", "/books/:id/pages", Response::data(pageJson("p9", "b1", 1)));
        // bedServices() hands out the address of the recogniser, so lines set after the view was
        // built still count.
        recognizer.lines = {FakeTextRecognizer::line("Text")};
        QTest::mouseClick(view->findChild<QAbstractButton *>("addPage"), Qt::LeftButton);
        auto *flow = host->findChild<vesk::books::ui::CaptureFlow *>();
        QVERIFY(flow);
        QImage picture(300, 400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Hands the picture to the flow directly, in place of a user choosing one; the bed has no
        // camera.
        flow->process(encodeImage(picture));
        QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList{"p9"}, 10000);
        // The GET answer still lists no pages, so this row can only come from the answer to the
        // POST.
        QTRY_COMPARE(view->pageRows().size(), 1);
    }

private:
    // The title a rename should send, worked out apart from the screen: "  New  " gives "New".
    static QString plainTitle(const QString &typed) { return typed.trimmed(); }
};

// The include after it is needed because the Q_OBJECT class is defined in a .cpp file, so its moc
// code has to be compiled here.
QTEST_MAIN(TstBookDetail)
#include "tst_bookdetail.moc"
