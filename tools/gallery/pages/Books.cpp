// Gallery pages of the books screens: the page-capture sheet idle, with a picture dragged over
// it, and reading a page; one book's screen, also while its cover changes; the create-book
// sheet. Nothing here reaches a real back end: books come from a local fake one, and the one
// request a capture makes goes to a local port that takes it and never answers.
#include "../Gallery.h"

#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "books/BooksStore.h"
#include "books/ui/BookDetailView.h"
#include "books/ui/CaptureFlow.h"
#include "books/ui/CoverChanger.h"
#include "books/ui/CreateBookSheet.h"
#include "core/net/APIClient.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QJsonArray>
#include <QImage>
#include <QMimeData>
#include <QTcpServer>

#include <optional>

namespace vesk::gallery {

namespace {

// Registers the books screens with the gallery, each as a name, a size, a function that builds the
// widget and, for some, a second one that brings the built widget into the state to show. The
// capture pages get a client whose requests stay unanswered. The book and create-book pages get a
// store filled from a fake back end, along with that same silent client. Both back ends are made
// on first use and then shared, so what one page does to them is still there for the next.
class NoSecrets : public SecretStore
{
public:
    // A default-built result stands for a read and write() reports false, so a client built on
    // this class keeps nothing from one run to the next.
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{}; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// Nothing is connected to the server's signals and no code reads from it, so a connection opens
// but no reply is sent. That is what holds a page in its waiting state.
APIClient &silentBackEnd()
{
    static QTcpServer server;
    // True only on the first call, as the server is static. No port is given, so the system picks
    // a free one, and it has to be picked before serverPort() is read for the client's address
    // below.
    if (!server.isListening())
        server.listen(QHostAddress::LocalHost);
    // Kept to the end: a request still waiting when the gallery exits must not be ended by a
    // static destructor after the clock it reads is gone.
    static APIClient *client = new APIClient(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort())),
                                             std::make_unique<NoSecrets>());
    return *client;
}


books::BookWithPages littlePrince()
{
    books::BookWithPages book{QStringLiteral("b-demo-1"), QStringLiteral("The Little Prince"), std::nullopt, {}};
    // Counts from 1 because i is also the page number: the pages are p1, p2 and p3. book.id is
    // read while the book is being filled, so it has to be set before this loop.
    for (int i = 1; i <= 3; ++i)
        book.pages.append(books::BookPage{QStringLiteral("p%1").arg(i), book.id, i, QStringLiteral("Text"), std::nullopt, std::nullopt, {}});
    return book;
}

books::ui::CaptureFlow *captureFlow()
{
    books::ui::CaptureServices services;
    services.client = &silentBackEnd();
    // A fixed answer keeps the page the same on machines with and without a camera.
    services.hasCamera = [] { return true; };
    return new books::ui::CaptureFlow(littlePrince(), services, nullptr, {});
}

QMimeData *draggedPicture()
{
    auto *data = new QMimeData;
    QImage image(40, 40, QImage::Format_RGB32);
    // A QImage made from a size and a format starts with undefined pixels, so it has to be filled
    // before use.
    image.fill(Qt::gray);
    data->setImageData(image);
    return data;
}

// A store holding the demo's first book, its pages loaded from a fake back end.
books::BooksStore &bookStore()
{
    // The statics below are set up in the order they stand: replies and listening first, then the
    // client that needs the address, then the store, then the load. At exit they go in reverse, so
    // the store is destroyed before its client and the client before the back end.
    static test::FakeBackend backend;
    static const bool listening = [] {
        auto page = [](int n, const QString &text, int words) {
            QJsonArray vocab;
            // The count decides the vocabulary: 3 gives v0, v1 and v2, while 0 leaves the array
            // empty, as on page 2.
            for (int i = 0; i < words; ++i)
                vocab.append(QJsonObject{{"id", QStringLiteral("v%1").arg(i)}, {"term", QStringLiteral("term %1").arg(i)}});
            return QJsonObject{{"id", QStringLiteral("p%1").arg(n)}, {"book_id", "b-demo-1"}, {"page_num", n}, {"text", text}, {"vocab", vocab}};
        };
        backend.on("GET", "/books/:id", test::Response::data(QJsonObject{
            {"id", "b-demo-1"}, {"title", "The Little Prince"},
            {"pages", QJsonArray{page(1, "When I was six years old I drew a picture of a snake that had swallowed an elephant.", 3),
                                 page(2, "Years later my engine broke down in the middle of the desert.", 0),
                                 page(3, "At sunrise a small, strange voice woke me. “Please, draw me a sheep,” it said.", 4)}}}));
        return backend.listen();
    }();
    static APIClient client(backend.baseUrl(), std::make_unique<test::MemorySecretStore>());
    static books::BooksStore store(client);
    // The static only serves to run the load once; its value is not used. Waiting means processing
    // events, since a plain sleep would keep the reply from being handled. The loop ends when the
    // book is there or after five seconds, and in the second case the store is returned without
    // it.
    static const bool loaded = [] {
        store.loadDetail(QStringLiteral("b-demo-1"), false);
        QDeadlineTimer deadline(5000);
        while (!store.detail(QStringLiteral("b-demo-1")) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return store.detail(QStringLiteral("b-demo-1")) != nullptr;
    }();
    Q_UNUSED(listening);
    Q_UNUSED(loaded);
    return store;
}

books::ui::CaptureServices bookServices()
{
    books::ui::CaptureServices services;
    services.store = &bookStore();
    // Separate from the client inside the store: what a screen sends through this one stays
    // unanswered, while the book itself is already loaded.
    services.client = &silentBackEnd();
    services.hasCamera = [] { return false; };
    return services;
}

books::ui::BookDetailView *bookDetail()
{
    // The id has to be the one bookStore() loaded, or the view would ask for a book the store does
    // not hold yet.
    auto *view = new books::ui::BookDetailView(QStringLiteral("b-demo-1"), bookServices(), {});
    return view;
}

void registerBooksPages(Registry &registry)
{
    const QSize sheet(1100, 760);
    registry.add({QStringLiteral("capture-idle"), sheet, [] { return captureFlow(); }});
    registry.add({QStringLiteral("capture-drag-hover"), sheet, [] { return captureFlow(); }, [](QWidget *w) {
                      // A drag event only points to its data and does not own it. The static keeps
                      // the data valid after the event is gone, and reopening the page reuses it.
                      static QMimeData *data = draggedPicture();
                      QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                      // sendEvent() delivers before it returns, so an event on the stack is
                      // enough. No leave or drop follows, which keeps the hover look on screen.
                      QApplication::sendEvent(w, &enter);
                  }});
    registry.add({QStringLiteral("capture-processing"), sheet, [] { return captureFlow(); }, [](QWidget *w) {
                      QImage image(300, 400, QImage::Format_RGB32);
                      image.fill(Qt::white);
                      QByteArray bytes;
                      QBuffer buffer(&bytes);
                      // The buffer must be open for writing before the image is saved into it; the
                      // PNG then lands in bytes.
                      buffer.open(QIODevice::WriteOnly);
                      image.save(&buffer, "PNG");
                      // The cast relies on this entry's own builder returning a CaptureFlow.
                      // Change the two together.
                      static_cast<books::ui::CaptureFlow *>(w)->process(bytes);
                  }});
    registry.add({QStringLiteral("book-detail"), QSize(820, 640), [] { return bookDetail(); }});
    registry.add({QStringLiteral("book-detail-updating-cover"), QSize(820, 640), [] { return bookDetail(); }, [](QWidget *w) {
                      // Nothing here sets it back to false, so the cover stays in its updating
                      // state.
                      static_cast<books::ui::BookDetailView *>(w)->coverChanger()->setUpdating(true);
                  }});
    registry.add({QStringLiteral("create-book"), QSize(600, 420), [] {
                      return new books::ui::CreateBookSheet(bookServices(), {});
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerBooksPages)

} // namespace vesk::gallery
