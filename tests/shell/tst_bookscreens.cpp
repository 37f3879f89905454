// The book screens as the program composes them: the home's book screen and its create-book
// sheet read pictures with the application's own recogniser (Tesseract here, as it ships).
#include "books/BookFixture.h"
#include "FakeBackend.h"
#include "ImageBytes.h"
#include "shell/TestParts.h"

#include "books/ui/BookDetailView.h"
#include "books/ui/CaptureFlow.h"
#include "books/ui/CreateBookSheet.h"
#include "home/ui/BooksHomeView.h"
#include "shell/ui/VESKApp.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

namespace {

// Draws a black-on-white page for the recogniser to read: `big` in bold, centred in the top half,
// and `small` centred in a strip that starts three quarters down. Letter heights follow the width,
// so a 900 by 1200 cover gets a 100 pixel title and a 30 pixel line below it. An empty `small`
// leaves the strip blank.
QImage printed(QSize size, const QString &big, const QString &small = {})
{
    // A new QImage holds uninitialised pixels, so the fill has to come before any drawing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size.width() / 9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, size.width(), size.height() / 2), Qt::AlignCenter, big);
    font.setPixelSize(size.width() / 30);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(0, size.height() * 3 / 4, size.width(), size.height() / 8), Qt::AlignCenter, small);
    return image;
}

} // namespace

// `init()` builds a new back end, program and host for each test, but `dir` lasts for the whole
// run, so both tests use the same defaults file.
class TstBookScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the host goes before the program and the program
    // before the back end, as in `cleanup()`.
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<VESKApp> app;
    std::unique_ptr<QWidget> host;
    home::ui::BooksHomeView *home = nullptr;

private Q_SLOTS:
    void init()
    {
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        fake->on("GET", "/books", Response::data(QJsonArray{bookJson("b1", {{"page_count", 0}})}));
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", {})));
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://files/p.jpg"}}));
        fake->on("POST", "/books/:id/pages", Response::data(pageJson("p1", "b1", 1)));
        VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        // Replaces the fake recogniser `testParts()` put in. It takes the modules from
        // `options.parts`, so this must come before `options` is moved into the program.
        options.parts.textRecognizer = std::make_unique<platform::TesseractRecognizer>(options.parts.modules);
        options.useTray = false;
        app = std::make_unique<VESKApp>(std::move(options));
        // The unchecked cast holds because `init()` itself installed this type. A module error
        // fails the test, while a recogniser that is merely unavailable skips it.
        const auto &engine = static_cast<platform::TesseractRecognizer &>(app->textRecognizer());
        QVERIFY2(engine.moduleError().isEmpty(), qPrintable(engine.moduleError()));
        if (!engine.isAvailable())
            QSKIP("no Tesseract language data on this machine");
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        vesk::ui::markSheetHost(host.get());
        QWidget *screen = app->services().screens->create(Screen::Home, {}, host.get());
        home = qobject_cast<home::ui::BooksHomeView *>(screen);
        QVERIFY(home);
        screen->resize(host->size());
        host->show();
    }
    void cleanup()
    {
        host.reset();
        app.reset();
        fake.reset();
    }

    void theCaptureOnTheBookScreenReadsThePage()
    {
        home->open(home::BooksRoute::book("b1"));
        auto *book = host->findChild<books::ui::BookDetailView *>();
        QVERIFY(book);
        // The book arrives from the back end through the event loop, so the test waits for the
        // shown state before it looks for the button.
        QTRY_COMPARE(book->state(), books::ui::BookDetailView::State::Shown);
        auto *add = book->findChild<QAbstractButton *>("addPage");
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        auto *flow = host->findChild<books::ui::CaptureFlow *>();
        QVERIFY(flow);

        QVERIFY(flow->process(encodeImage(printed({1200, 500}, "The quiet river"))));
        // Recognising the page takes a second here, and over a minute in the sanitized tree on
        // busy cores.
        QTRY_COMPARE_WITH_TIMEOUT(fake->count("POST", "/books/b1/pages"), 1, 400000);
        // `first()` needs a non-empty list, which the wait above ensures. Looking for one word in
        // any case tolerates misreadings elsewhere in the line.
        const QJsonObject sent = QJsonDocument::fromJson(fake->requests("POST", "/books/b1/pages").first().body).object();
        QVERIFY2(sent.value("text").toString().contains("river", Qt::CaseInsensitive),
                 qPrintable(sent.value("text").toString()));
        QCOMPARE(fake->count("POST", "/ai/ocr"), 0); // read on this machine
    }

    void theCreateBookSheetGuessesTheTitle()
    {
        home->showCreate();
        auto *sheet = host->findChild<books::ui::CreateBookSheet *>();
        QVERIFY(sheet);
        sheet->pick(encodeImage(printed({900, 1200}, "DUNE", "Frank Herbert")));
        // The title is expected as "Dune" although the page prints "DUNE", and without the smaller
        // line under it.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->title(), QString("Dune"), 400000);
    }
};

QTEST_MAIN(TstBookScreens)
#include "tst_bookscreens.moc"
