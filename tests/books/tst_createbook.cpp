#include "BookFixtures.h"
#include "FakeBackend.h"
#include "FakeTextRecognizer.h"
#include "ImageBytes.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"

#include "books/BooksStore.h"
#include "books/ui/CreateBookSheet.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"

#include <QLineEdit>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using vesk::books::ui::CaptureServices;
using vesk::books::ui::CreateBookSheet;

namespace {

QByteArray coverBytes(QColor colour = Qt::darkBlue)
{
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(colour);
    return encodeImage(image);
}

} // namespace

class TstCreateBook : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<BooksStore> store;
    std::unique_ptr<vesk::ui::ToastCenter> toasts;
    std::unique_ptr<QWidget> host;
    FakeTextRecognizer recognizer;
    QList<Book> created;
    bool sheetVisibleAtCreated = true;
    CreateBookSheet *sheet = nullptr;

    QString toastText() const { return toasts->current() ? toasts->current()->text : QString(); }

private Q_SLOTS:
    void init()
    {
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        client = std::make_unique<APIClient>(fake->baseUrl(), std::make_unique<MemorySecretStore>());
        store = std::make_unique<BooksStore>(client.get());
        toasts = std::make_unique<vesk::ui::ToastCenter>();
        host = std::make_unique<QWidget>();
        host->resize(1000, 760);
        vesk::ui::markSheetHost(host.get());
        host->show();
        recognizer.lines.clear();
        created.clear();
        fake->enqueue("GET", "/books", Response::data(QJsonArray{bookJson("b1")}));
        QVERIFY(run(store->load(false)).ok());
        fake->clearRequests();
        CaptureServices s;
        s.store = store.get();
        s.toast = toasts.get();
        s.client = client.get();
        s.recognizer = &recognizer;
        sheet = CreateBookSheet::present(host.get(), s, [this](const Book &book) {
            const auto *open = host->findChild<CreateBookSheet *>();
            sheetVisibleAtCreated = open && open->isVisible();
            created.append(book);
        });
    }
    void cleanup()
    {
        host.reset();
        toasts.reset();
        store.reset();
        client.reset();
        fake.reset();
    }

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
