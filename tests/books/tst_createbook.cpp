#include "BookFixtures.h"
#include "BooksBed.h"
#include "ImageBytes.h"
#include "TaskRunner.h"

#include "books/ui/CreateBookSheet.h"
#include "ui/VQField.h"

#include <QLineEdit>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using vesk::books::ui::CreateBookSheet;

namespace {

QByteArray coverBytes(QColor colour = Qt::darkBlue)
{
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(colour);
    return encodeImage(image);
}

} // namespace

class TstCreateBook : public QObject, BooksBed
{
    Q_OBJECT

    QList<Book> created;
    bool sheetVisibleAtCreated = true;
    CreateBookSheet *sheet = nullptr;

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUpBed());
        created.clear();
        fake->enqueue("GET", "/books", Response::data(QJsonArray{bookJson("b1")}));
        QVERIFY(run(store->load(false)).ok());
        fake->clearRequests();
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
    void theTitleDecides()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QTest::keyClicks(sheet->titleField()->lineEdit(), typed);
        QCOMPARE(sheet->createButton()->isEnabled(), enabled);
    }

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
        QTRY_COMPARE(toastText(), QString::fromUtf8(CreateBookSheet::kCreateFailed));
        QVERIFY(created.isEmpty());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->title(), "Dune");
        QVERIFY(sheet->createButton()->isEnabled());
    }

    void aCoverUploadsAndGoesWithTheBook()
    {
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://c/1.jpg"}}).withDelay(Millis(200)));
        fake->on("POST", "/books", Response::data(bookJson("b9")));
        recognizer.lines = {FakeTextRecognizer::line("DUNE")};
        sheet->pick(coverBytes());
        QTRY_VERIFY(sheet->isUploading());
        QVERIFY(!sheet->createButton()->isEnabled());
        QVERIFY(!sheet->coverTile()->isEnabled());
        QVERIFY(!sheet->preview().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isUploading(), 5000);
        QCOMPARE(sheet->title(), "Dune"); // the guess filled the empty field
        QVERIFY(sheet->createButton()->isEnabled());
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(created.size(), 1);
        QCOMPARE(fake->requests("POST", "/books").first().json(), (QJsonObject{{"title", "Dune"}, {"coverUrl", "https://c/1.jpg"}}));
    }

    void aTypedTitleWinsOverTheGuess()
    {
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}));
        recognizer.lines = {FakeTextRecognizer::line("DUNE")};
        QTest::keyClicks(sheet->titleField()->lineEdit(), "x");
        sheet->pick(coverBytes());
        QTRY_VERIFY(fake->count("POST", "/books/upload") == 1 && !sheet->isUploading());
        QTest::qWait(50);
        QCOMPARE(sheet->title(), "x");
    }

    void aGuessAfterAFailedUploadStillFills()
    {
        fake->on("POST", "/books/upload", Response::error(500, "x"));
        recognizer.lines = {FakeTextRecognizer::line("Dune")};
        sheet->pick(coverBytes());
        QTRY_COMPARE(toastText(), QString::fromUtf8(CreateBookSheet::kUploadFailed));
        QTRY_COMPARE(sheet->title(), "Dune");
        QVERIFY(sheet->preview().isNull());
        QVERIFY(!sheet->coverUrl());
    }

    void aFailedSecondCoverKeepsTheFirst()
    {
        fake->enqueue("POST", "/books/upload", Response::data(QJsonObject{{"url", "first"}}));
        fake->on("POST", "/books/upload", Response::error(500, "x"));
        fake->on("POST", "/books", Response::data(bookJson("b9")));
        sheet->setTitle("Dune");
        sheet->pick(coverBytes(Qt::red));
        QTRY_COMPARE(sheet->coverUrl().value_or(QString()), "first");
        const QImage first = sheet->preview();
        sheet->pick(coverBytes(Qt::green));
        QTRY_COMPARE(toastText(), QString::fromUtf8(CreateBookSheet::kUploadFailed));
        QTRY_VERIFY(!sheet->isUploading());
        QCOMPARE(sheet->preview(), first);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(created.size(), 1);
        QCOMPARE(fake->requests("POST", "/books").first().json(), (QJsonObject{{"title", "Dune"}, {"coverUrl", "first"}}));
    }

    void aNonPictureChangesNothing()
    {
        sheet->pick("not a picture");
        QTest::qWait(100);
        QVERIFY(!sheet->isUploading());
        QVERIFY(sheet->preview().isNull());
        QCOMPARE(fake->requests().size(), 0);
    }
};

QTEST_MAIN(TstCreateBook)
#include "tst_createbook.moc"
