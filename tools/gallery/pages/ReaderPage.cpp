// Gallery pages of the page reader screen over a scripted back end: the page beside its
// vocabulary (with a false friend), the look-up of a word, the text editor, the help sheet and
// the page photo.
#include "../Gallery.h"
#include "../ScriptedBackend.h"

#include "books/BooksStore.h"
#include "core/settings/AppSettings.h"
#include "reader/ui/PageReaderView.h"
#include "reader/ui/PhotoOverlay.h"
#include "reader/ui/ReaderHelpSheet.h"
#include "reader/ui/VocabSheet.h"
#include "ui/RemoteImage.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::gallery {
namespace {

using test::RecordedRequest;
using test::Response;

const char *const kText =
    "When I was six years old I drew a picture of a snake that had swallowed an elephant. The grown-ups looked at it "
    "and told me to carry on with geography and arithmetic instead.\n\nAs far as I know, nobody ever understood that "
    "drawing. Consequently, I gave up painting and learned to fly aeroplanes. It seemed the sensible thing to do.";

QJsonObject item(const char *id, const char *term, const char *category = nullptr)
{
    QJsonObject o{{"id", id}, {"term", term}};
    if (category)
        o.insert("category", category);
    return o;
}

QByteArray pagePhoto()
{
    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(QColor(60, 52, 44));
    QPainter p(&image);
    p.fillRect(QRect(50, 40, 500, 720), QColor(244, 238, 222));
    p.setBrush(QColor(90, 86, 80));
    p.setPen(Qt::NoPen);
    for (int line = 0; line < 22; ++line)
        p.drawRoundedRect(QRect(90, 80 + line * 30, line % 7 == 6 ? 200 : 420, 10), 4, 4);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One learner's back end and stores with the book open, kept for the life of the gallery.
struct ReaderBed
{
    ScriptedBackend backend;
    test::FakeBackend &fake = backend.fake;
    AppSettings settings;
    ui::ToastCenter toasts;
    std::unique_ptr<WordsStore> words;
    std::unique_ptr<BooksStore> books;
    ui::RemoteImages images;

    ReaderBed()
    {
        words = std::make_unique<WordsStore>(backend.client.get());
        books = std::make_unique<BooksStore>(backend.client.get());
        const QString photo = fake.baseUrl().toString() + QStringLiteral("/files/page.png");
        fake.on("GET", "/files/page.png", Response::text(200, pagePhoto(), "image/png"));
        fake.on("GET", "/words", Response::data(QJsonArray{QJsonObject{
                                     {"id", "w1"}, {"word", "Carry on"}, {"translation", "продолжать"}, {"status", "learning"},
                                     {"progress", 40}, {"language", "en"}, {"translated_to", "ru"},
                                     {"sources", QJsonArray{QJsonObject{{"kind", "book"}, {"book_id", "b1"}, {"book_title", "The Little Prince"},
                                                                        {"page_id", "p1"}, {"page_num", 1}}}}}}));
        fake.on("GET", "/books/b1", Response::data(QJsonObject{
            {"id", "b1"}, {"title", "The Little Prince"},
            {"pages", QJsonArray{QJsonObject{{"id", "p1"}, {"book_id", "b1"}, {"page_num", 1}, {"printed_page_label", "12"},
                                             {"photo_url", photo}, {"text", kText},
                                             {"vocab", QJsonArray{item("v1", "carry on", "PHRASAL_VERB"), item("v2", "as far as I know", "IDIOM"),
                                                                  item("v3", "consequently", "LINKING_WORD"), item("v4", "sensible", "FALSE_FRIEND"),
                                                                  item("v5", "swallowed")}}}}}}));
        fake.handle("GET", "/books/word-lookup", [](const RecordedRequest &r) {
            const QString word = r.query.value("word").toLower();
            if (word == QLatin1String("sensible"))
                return Response::data(QJsonObject{{"found", true}, {"translation", "благоразумный"}, {"explain", "Showing good judgement."},
                                                  {"example", "That was a sensible decision."},
                                                  {"false_friend_contrast", QJsonObject{{"wrong", "чувствительный"}, {"right", "разумный"}}}});
            if (word == QLatin1String("as far as i know"))
                return Response::data(QJsonObject{{"found", true}, {"translation", "насколько я знаю"},
                                                  {"explain", "Used to say that you think something is true."},
                                                  {"example", "As far as I know, the shop is still open."}});
            if (word == QLatin1String("consequently"))
                return Response::data(QJsonObject{{"found", true}, {"translation", "следовательно"}, {"explain", "As a result."}});
            if (word == QLatin1String("elephant"))
                return Response::data(QJsonObject{{"found", true}, {"translation", "слон"}});
            return Response::data(QJsonObject{{"found", false}});
        });
    }

    reader::ui::PageReaderView *build()
    {
        backend.install();
        ui::RemoteImages::setShared(&images);
        // The reader follows the store: the page shows once its book has arrived.
        books->loadDetail(QStringLiteral("b1"), false);
        reader::ui::ReaderServices services;
        services.books = books.get();
        services.words = words.get();
        services.settings = &settings;
        services.toast = &toasts;
        services.client = backend.client.get();
        return new reader::ui::PageReaderView(QStringLiteral("b1"), QStringLiteral("p1"), services);
    }
};

ReaderBed &bed()
{
    static ReaderBed *b = new ReaderBed;
    return *b;
}

// The reader pushed on a stack under the window's back toolbar, as the Home tab shows it.
QWidget *readerScreen(reader::ui::PageReaderView **out = nullptr)
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *stack = new ui::NavStack(new QWidget, root);
    layout->addWidget(stack);
    ui::markSheetHost(root);
    auto *view = bed().build();
    stack->push(ui::withWindowBack(view));
    if (out)
        *out = view;
    return root;
}

reader::ui::PageReaderView *readerIn(QWidget *root)
{
    return root->findChild<reader::ui::PageReaderView *>();
}

void tapWord(reader::ui::PageReaderView *view, const QString &text)
{
    for (const reader::ReadingSegment &s : view->state()->layout().segments) {
        if (s.text == text) {
            view->state()->tap(s);
            return;
        }
    }
}

void registerReaderPagePages(Registry &registry)
{
    const QSize size(1440, 900);
    registry.add({QStringLiteral("reader-page"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 800);
                      // Open the false friend's example.
                      if (auto *sheet = readerIn(w)->vocabSheet())
                          sheet->toggleExpanded(QStringLiteral("v4"));
                      settle(w, 400);
                  }});
    registry.add({QStringLiteral("reader-page-lookup"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 600);
                      tapWord(readerIn(w), QStringLiteral("elephant"));
                      settle(w, 800);
                  }});
    registry.add({QStringLiteral("reader-page-editing"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 600);
                      readerIn(w)->toggleEditing();
                      settle(w, 300);
                  }});
    registry.add({QStringLiteral("reader-help"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 400);
                      readerIn(w)->showHelp();
                      settle(w, 400);
                  }});
    registry.add({QStringLiteral("reader-photo"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 400);
                      readerIn(w)->showPhoto();
                      settle(w, 800);
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerReaderPagePages)

} // namespace vesk::gallery
