// How long reading a page takes: the recogniser on a rendered 1500 × 2000 page of 34 lines and
// the title guess of a 900 × 1200 cover (one thread each), and the longest the GUI thread is held
// up while a whole capture runs (against a local fake back end).
// Run by hand: QT_QPA_PLATFORM=offscreen bench_books
#include "FakeBackend.h"
#include "ImageBytes.h"
#include "MemorySecretStore.h"

#include "books/BooksStore.h"
#include "books/TextRecognition.h"
#include "books/ui/CaptureFlow.h"
#include "core/i18n/Localization.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>

using namespace vesk;
using vesk::test::encodeImage;

namespace {

QImage renderedPage()
{
    QImage image(1500, 2000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(Qt::black);
    const QString line = QStringLiteral("The keeper climbed the stairs each evening and lit the great lamp %1.");
    for (int i = 0; i < 34; ++i)
        p.drawText(QPointF(80, 100 + i * 54), line.arg(i + 1));
    return image;
}

QImage renderedCover()
{
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(QColor(240, 232, 210));
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(150);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 250, 900, 250), Qt::AlignCenter, QStringLiteral("DUNE"));
    QFont author(QStringLiteral("DejaVu Sans"));
    author.setPixelSize(40);
    p.setFont(author);
    p.drawText(QRect(0, 900, 900, 80), Qt::AlignCenter, QStringLiteral("Frank Herbert"));
    return image;
}

template<typename F>
double bestMs(int runs, F &&body)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    platform::TesseractRecognizer engine;
    if (!engine.isAvailable()) {
        std::printf("no Tesseract language data\n");
        return 1;
    }
    const QByteArray page = encodeImage(renderedPage());
    const QByteArray cover = encodeImage(renderedCover());
    std::optional<QString> text;
    const double pageMs = bestMs(3, [&] { text = recognizeText(page, engine); });
    std::printf("page text, 1500x2000, 34 lines: %8.1f ms (%lld lines read)\n", pageMs,
                text ? qint64(text->count(QLatin1Char('\n')) + 1) : 0LL);
    std::optional<QString> title;
    const double coverMs = bestMs(5, [&] { title = coverTitleFromLines(engine.recognize(cover)); });
    std::printf("cover title, 900x1200:          %8.1f ms (\"%s\")\n", coverMs, qPrintable(title.value_or(QString())));

    // A whole capture: the longest gap between two turns of the GUI thread's event loop.
    test::FakeBackend fake;
    fake.listen();
    fake.on("POST", "/books/upload", test::Response::data(QJsonObject{{"url", "u"}}));
    fake.on("POST", "/books/:id/pages", test::Response::data(QJsonObject{
        {"id", "p1"}, {"book_id", "b1"}, {"page_num", 1}, {"text", "t"}, {"vocab", QJsonArray{}}}));
    APIClient client(fake.baseUrl(), std::make_unique<test::MemorySecretStore>());
    BooksStore store(&client);
    ui::ToastCenter toasts;
    QWidget host;
    host.resize(1100, 760);
    ui::markSheetHost(&host);
    host.show();
    books::ui::CaptureServices services;
    services.store = &store;
    services.toast = &toasts;
    services.client = &client;
    services.recognizer = &engine;
    BookWithPages book{"b1", "A Book", std::nullopt, {}};
    bool done = false;
    auto *flow = books::ui::CaptureFlow::present(&host, book, services, &host, [&](const BookPage &) { done = true; });
    QImage photo = renderedPage().scaled(3000, 4000);
    const QByteArray bytes = encodeImage(photo);

    QElapsedTimer beat;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, beat.restart());
    });
    QElapsedTimer total;
    total.start();
    beat.start();
    ticker.start();
    flow->process(bytes);
    while (!done && total.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    std::printf("capture of a 3000x4000 photo:   %8lld ms in all, longest GUI-thread stall %lld ms\n",
                qint64(total.elapsed()), longest);
    Localization::setShared(nullptr);
    return done ? 0 : 1;
}
