/*
 * Drives the create-book sheet with keys, clicks, drops and pastes against a fake backend, then
 * checks both what the sheet shows and which requests it sent. Every test starts from init(),
 * which loads a store with one book, empties the request log and presents a new sheet whose
 * callback appends to created. A cover goes in through pick() or the tile, is prepared and
 * uploaded, and its URL then travels with the book when the create button is clicked. Replies must
 * be registered before the action that triggers them, and results are polled because they arrive
 * through the event loop.
 */
#include "BookFixture.h"
#include "BookScreenFixture.h"
#include "ImageBytes.h"
#include "TaskRunner.h"

#include "books/ui/CreateBookSheet.h"
#include "ui/VQField.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;
using vesk::books::ui::CreateBookSheet;

namespace {

// Preparing a picture (decode, scale, encode) takes seconds in the sanitizer tree on a busy
// machine, more than QTRY's default bound.
constexpr int kPrepared = 30000;

// One flat colour is enough for a picture that decodes, and different colours let a test tell the
// preview of one cover from that of another.
QByteArray coverBytes(QColor colour = Qt::darkBlue)
{
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(colour);
    return encodeImage(image);
}

} // namespace

class TstCreateBook : public QObject, BookScreenFixture
{
    Q_OBJECT

    QList<Book> created;
    // Starts true so that the check for a closed sheet cannot pass unless the callback has run and
    // found it gone or hidden.
    bool sheetVisibleAtCreated = true;
    CreateBookSheet *sheet = nullptr;

private Q_SLOTS:
    // The order matters: the list reply is queued before load() asks for it, and the log is
    // cleared afterwards, so that requests().first() and the request counts in the tests see only
    // what the sheet caused.
    void init()
    {
        QVERIFY(setUpBed());
        created.clear();
        fake->enqueue("GET", "/books", Response::data(QJsonArray{bookJson("b1")}));
        QVERIFY(run(store->load(false)).ok());
        fake->clearRequests();
        // The callback searches the host for the sheet instead of using the member, since the
        // sheet may already be gone when the book is reported. No sheet found counts as not
        // visible.
        sheet = CreateBookSheet::present(host.get(), bedServices(), [this](const Book &book) {
            const auto *open = host->findChild<CreateBookSheet *>();
            sheetVisibleAtCreated = open && open->isVisible();
            created.append(book);
        });
    }
    void cleanup() { tearDownBed(); }

    void theTitleDecides_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("empty") << "" << false;
        QTest::addRow("spaces") << "   " << false;
        QTest::addRow("a title") << "  Dune  " << true;
    }
    // Keys go to the inner line edit, so the button must follow real typing. The empty row sends
    // no key at all and so checks the state in which the sheet opens.
    void theTitleDecides()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QTest::keyClicks(sheet->titleField()->lineEdit(), typed);
        QCOMPARE(sheet->createButton()->isEnabled(), enabled);
    }

    // The whole JSON object is compared, so a sheet without a cover must leave coverUrl out rather
    // than send it empty. The new b9 must also end up ahead of the b1 loaded by init().
    void creatingSendsTheTrimmedTitle()
    {
        fake->on("POST", "/books", Response::data(bookJson("b9", {{"title", "Dune"}})));
        sheet->setTitle("  Dune  ");
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(created.size(), 1);
        QCOMPARE(fake->requests().first().json(), (QJsonObject{{"title", "Dune"}}));
        QVERIFY(!sheetVisibleAtCreated); // the sheet goes before the book opens
        QCOMPARE(store->books().first().id, "b9");
    }

    void aRefusedCreateKeepsTheSheet()
    {
        fake->on("POST", "/books", Response::error(500, "x"));
        sheet->setTitle("Dune");
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        // Waiting for the toast shows that the refusal has been handled; the checks after it would
        // otherwise look at the sheet before the reply came.
        QTRY_COMPARE(toastText(), QString::fromUtf8(CreateBookSheet::kCreateFailed));
        QVERIFY(created.isEmpty());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->title(), "Dune");
        QVERIFY(sheet->createButton()->isEnabled());
    }

    void aCoverUploadsAndGoesWithTheBook()
    {
        // The delay keeps the upload open long enough to be observed. With an immediate reply
        // isUploading() could turn true and false again between two polls.
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://c/1.jpg"}}).withDelay(Millis(200)));
        fake->on("POST", "/books", Response::data(bookJson("b9")));
        recognizer.lines = {FakeTextRecognizer::line("DUNE")};
        sheet->pick(coverBytes());
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isUploading(), kPrepared);
        QVERIFY(!sheet->createButton()->isEnabled());
        QTest::mouseClick(sheet->coverTile(), Qt::LeftButton);
        QVERIFY(!sheet->coverTile()->findChild<QMenu *>()); // no second picture meanwhile
        QVERIFY(!sheet->preview().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isUploading(), kPrepared);
        // The guess fills the empty field; on a busy machine it may come after the upload.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->title(), "Dune", kPrepared);
        QVERIFY(sheet->createButton()->isEnabled());
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(created.size(), 1);
        QCOMPARE(fake->requests("POST", "/books").first().json(), (QJsonObject{{"title", "Dune"}, {"coverUrl", "https://c/1.jpg"}}));
    }

    // The recognizer offers DUNE while the field already holds x, and the guess must not replace
    // or extend it.
    void aTypedTitleWinsOverTheGuess()
    {
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}));
        recognizer.lines = {FakeTextRecognizer::line("DUNE")};
        QTest::keyClicks(sheet->titleField()->lineEdit(), "x");
        sheet->pick(coverBytes());
        // Both halves are needed: the count alone is already 1 while the reply is pending, and not
        // uploading alone can also be true before the upload has begun.
        QTRY_VERIFY_WITH_TIMEOUT(fake->count("POST", "/books/upload") == 1 && !sheet->isUploading(), kPrepared);
        QVERIFY(nextTurn()); // a guess queued with the upload's end has had its turn
        QCOMPARE(sheet->title(), "x");
    }

    // The title guess does not depend on the upload: the failure drops the preview and leaves no
    // URL, yet the recognized line still reaches the empty title field.
    void aGuessAfterAFailedUploadStillFills()
    {
        fake->on("POST", "/books/upload", Response::error(500, "x"));
        recognizer.lines = {FakeTextRecognizer::line("Dune")};
        sheet->pick(coverBytes());
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QString::fromUtf8(CreateBookSheet::kUploadFailed), kPrepared);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->title(), "Dune", kPrepared);
        QVERIFY(sheet->preview().isNull());
        QVERIFY(!sheet->coverUrl());
    }

    void aFailedSecondCoverKeepsTheFirst()
    {
        // The queued reply serves the first upload and is used up by it; the second upload then
        // falls through to the standing error 500.
        fake->enqueue("POST", "/books/upload", Response::data(QJsonObject{{"url", "first"}}));
        fake->on("POST", "/books/upload", Response::error(500, "x"));
        fake->on("POST", "/books", Response::data(bookJson("b9")));
        sheet->setTitle("Dune");
        sheet->pick(coverBytes(Qt::red));
        QTRY_COMPARE_WITH_TIMEOUT(sheet->coverUrl().value_or(QString()), "first", kPrepared);
        // This copy keeps its pixels even if the sheet changes its own image, so it can be
        // compared after the red cover has been replaced by the green one and restored.
        const QImage first = sheet->preview();
        sheet->pick(coverBytes(Qt::green));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QString::fromUtf8(CreateBookSheet::kUploadFailed), kPrepared);
        QTRY_VERIFY(!sheet->isUploading());
        QCOMPARE(sheet->preview(), first);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(created.size(), 1);
        QCOMPARE(fake->requests("POST", "/books").first().json(), (QJsonObject{{"title", "Dune"}, {"coverUrl", "first"}}));
    }

    // The cover tile takes a picture the way page capture does: dropped as image data, as an
    // image of the program or as a local file, or pasted with Ctrl+V while it has the focus.
    void aDroppedOrPastedPictureBecomesTheCover_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("taken");
        QTest::addRow("dropped JPEG data") << "data" << false << true;
        QTest::addRow("dropped image of the program") << "image" << false << true;
        QTest::addRow("dropped local file") << "file" << false << true;
        QTest::addRow("pasted image") << "image" << true << true;
        QTest::addRow("dropped web address") << "remote" << false << false;
        QTest::addRow("dropped text") << "text" << false << false;
        QTest::addRow("pasted text") << "text" << true << false;
    }
    void aDroppedOrPastedPictureBecomesTheCover()
    {
        QFETCH(QString, form);
        QFETCH(bool, paste);
        QFETCH(bool, taken);
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://c/2.jpg"}}));
        QTemporaryDir dir;
        // Who frees this depends on the path: the clipboard takes ownership in setMimeData(),
        // while the drop events only borrow it and the test deletes it itself.
        auto *data = new QMimeData;
        if (form == "data") {
            data->setData("image/jpeg", coverBytes());
        } else if (form == "image") {
            QImage image(300, 400, QImage::Format_RGB32);
            image.fill(Qt::darkRed);
            data->setImageData(image);
        } else if (form == "file") {
            // The file object ends with this block, which closes it and writes out its buffer
            // before the drop. The temporary directory lives to the end of the test, so the path
            // stays readable while the cover is prepared.
            QFile file(dir.filePath("cover.jpg"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(coverBytes());
            data->setUrls({QUrl::fromLocalFile(file.fileName())});
        } else if (form == "remote") {
            data->setUrls({QUrl("https://example.com/cover.jpg")});
        } else {
            data->setText("Dune");
        }
        QAbstractButton *tile = sheet->coverTile();
        if (paste) {
            QGuiApplication::clipboard()->setMimeData(data);
            tile->setFocus();
            QTest::keyClick(tile, Qt::Key_V, Qt::ControlModifier);
        } else {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &enter);
            QCOMPARE(enter.isAccepted(), taken);
            // The drop is sent even when the enter event was refused, so the drop handler has to
            // turn unsuitable data away by itself.
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &drop);
            QCOMPARE(drop.isAccepted(), taken);
            delete data;
        }
        if (taken) {
            QTRY_COMPARE_WITH_TIMEOUT(fake->count("POST", "/books/upload"), 1, kPrepared);
            QTRY_COMPARE(sheet->coverUrl().value_or(QString()), "https://c/2.jpg");
            QVERIFY(!sheet->preview().isNull());
        } else {
            // That nothing was sent can only be checked after giving a request time to show up, so
            // a round trip over the same client and backend comes first.
            QVERIFY(roundTrip(*fake, *client));
            QCOMPARE(fake->count("POST", "/books/upload"), 0);
            QVERIFY(sheet->preview().isNull());
        }
        if (paste)
            QGuiApplication::clipboard()->clear();
    }

    // A pasted cover leaves the focus on the tile while it uploads; Tab goes on to the title,
    // where typing lands.
    void aPastedCoverKeepsTheFocusOnItsWayToTheTitle()
    {
        // Two seconds of delay keep the upload running while the focus is checked, Tab is pressed
        // and the title is typed.
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://c/2.jpg"}}).withDelay(Millis(2000)));
        // Qt reports a focus widget only for the active window, so the focus checks below would
        // see null without this wait.
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        QImage image(300, 400, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        auto *data = new QMimeData;
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
        // A failing check returns from the function at once; the guard empties the clipboard on
        // that way out too.
        const auto clearClipboard = qScopeGuard([] { QGuiApplication::clipboard()->clear(); });
        QAbstractButton *tile = sheet->coverTile();
        tile->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tile, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isUploading(), kPrepared);
        // Qt takes the focus from a widget that gets disabled, so this fails if the tile is
        // disabled during the upload.
        QCOMPARE(QApplication::focusWidget(), tile);
        QTest::keyClick(tile, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sheet->titleField()->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), "Dune");
        QCOMPARE(sheet->title(), "Dune");
        QTRY_COMPARE_WITH_TIMEOUT(sheet->coverUrl().value_or(QString()), "https://c/2.jpg", kPrepared);
    }

    // Bytes that do not decode must end quietly: no upload left running, no preview and no request
    // at all.
    void aNonPictureChangesNothing()
    {
        sheet->pick("not a picture");
        QTRY_VERIFY(!sheet->isUploading());
        QVERIFY(roundTrip(*fake, *client));
        QVERIFY(sheet->preview().isNull());
        QCOMPARE(fake->requests().size(), 0);
    }
};

// The sheet is made of widgets, so the test needs the full application object that this macro
// creates.
QTEST_MAIN(TstCreateBook)
#include "tst_createbook.moc"
