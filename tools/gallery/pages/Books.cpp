// Gallery pages of the books screens: the page-capture sheet idle, with a picture dragged over
// it, and reading a page. Nothing here reaches a back end: the one request a run makes goes to
// a local port that takes it and never answers.
#include "../Gallery.h"

#include "books/ui/CaptureFlow.h"
#include "core/net/APIClient.h"

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QTcpServer>

namespace vesk::gallery {

namespace {

class NoSecrets : public SecretStore
{
public:
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{}; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

APIClient &silentBackEnd()
{
    static QTcpServer server;
    if (!server.isListening())
        server.listen(QHostAddress::LocalHost);
    static APIClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort())),
                            std::make_unique<NoSecrets>());
    return client;
}


BookWithPages littlePrince()
{
    BookWithPages book{QStringLiteral("b-demo-1"), QStringLiteral("The Little Prince"), std::nullopt, {}};
    for (int i = 1; i <= 3; ++i)
        book.pages.append(BookPage{QStringLiteral("p%1").arg(i), book.id, i, QStringLiteral("Text"), std::nullopt, std::nullopt, {}});
    return book;
}

books::ui::CaptureFlow *captureFlow()
{
    books::ui::CaptureServices services;
    services.client = &silentBackEnd();
    services.hasCamera = [] { return true; };
    return new books::ui::CaptureFlow(littlePrince(), services, nullptr, {});
}

QMimeData *draggedPicture()
{
    auto *data = new QMimeData;
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::gray);
    data->setImageData(image);
    return data;
}

void registerBooksPages(Registry &registry)
{
    const QSize sheet(1100, 760);
    registry.add({QStringLiteral("capture-idle"), sheet, [] { return captureFlow(); }});
    registry.add({QStringLiteral("capture-drag-hover"), sheet, [] { return captureFlow(); }, [](QWidget *w) {
                      static QMimeData *data = draggedPicture();
                      QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                      QApplication::sendEvent(w, &enter);
                  }});
    registry.add({QStringLiteral("capture-processing"), sheet, [] { return captureFlow(); }, [](QWidget *w) {
                      QImage image(300, 400, QImage::Format_RGB32);
                      image.fill(Qt::white);
                      QByteArray bytes;
                      QBuffer buffer(&bytes);
                      buffer.open(QIODevice::WriteOnly);
                      image.save(&buffer, "PNG");
                      static_cast<books::ui::CaptureFlow *>(w)->process(bytes);
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerBooksPages)

} // namespace vesk::gallery
