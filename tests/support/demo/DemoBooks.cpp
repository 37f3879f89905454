/*
 * Serves the demo's library from memory: books, their pages, image files, expression look-up, text
 * recognition and uploads. The constructor seeds the data and then registers the handlers, which
 * check the access token except for image downloads. Books and pages keep bare file names; these
 * become full URLs on the way out and are cut back to names on the way in. Page text passes
 * through vocabularyOf() when it is seeded, added or edited, so the stored vocabulary follows the
 * text. Changes to books and pages are announced to open event streams, while saved words and
 * expressions go to DemoWords.
 */
#include "demo/DemoBooks.h"

#include "demo/DemoWords.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>

namespace vesk::test {
namespace {

// The strings are UTF-8 because the translations are Cyrillic. A nullptr field is left out of the
// JSON answer rather than sent as null or empty.
struct Term
{
    // Matched literally apart from case, so it has to be written in the form the page uses: "carry
    // on" is not found in "carried on".
    const char *term;
    const char *category; // nullptr: none
    const char *translation;
    const char *explain;
    const char *example;
    const char *wrong; // a false friend's wrong reading, else nullptr
    const char *right;
};

// The expressions the demo back end finds on pages, beside the demo dictionary.
constexpr Term kTerms[] = {
    {"carry on", "PHRASAL_VERB", "продолжать", "To continue doing something.", "We carried on walking until dark.", nullptr, nullptr},
    {"as far as I know", "IDIOM", "насколько я знаю", "Used to say that you think something is true.", "As far as I know, the shop is still open.", nullptr, nullptr},
    {"consequently", "LINKING_WORD", "следовательно", "As a result.", "He missed the bus and consequently was late.", nullptr, nullptr},
    {"under the weather", "IDIOM", "неважно себя чувствовать", "Feeling slightly ill.", "I am a bit under the weather today.", nullptr, nullptr},
    {"make progress", "COLLOCATION", "добиваться успехов", "To get better at something step by step.", "She is making progress with her English.", nullptr, nullptr},
    {"notion", "ACADEMIC", "понятие, представление", "An idea or belief.", "He had no notion of time.", nullptr, nullptr},
    {"sensible", "FALSE_FRIEND", "благоразумный", "Showing good judgement.", "That was a sensible decision.", "чувствительный", "благоразумный, разумный"},
    {"a heart of gold", "FIGURATIVE", "золотое сердце", "A very kind nature.", "The old pilot has a heart of gold.", nullptr, nullptr},
    {"lonely", nullptr, "одинокий", nullptr, "It was a lonely place.", nullptr, nullptr},
    {"desert", nullptr, "пустыня", nullptr, nullptr, nullptr, nullptr},
};

// The page number is not stored here: seed() derives it from the position in the array, starting
// at 1.
struct SeedPage
{
    const char *id;
    const char *text;
    const char *label; // the printed page number, else nullptr
};

// Between them these three pages contain all ten entries of kTerms in their exact form: three on
// the first, four on the second and three on the third. Rewording a page can drop an entry from
// its vocabulary. The last page is number 3 but has the printed label 12, so the two numbers can
// be told apart.
constexpr SeedPage kLittlePrince[] = {
    {"p-demo-1",
     "When I was six years old I drew a picture of a snake that had swallowed an elephant. The grown-ups looked at it "
     "and told me to carry on with geography and arithmetic instead.\n\nAs far as I know, nobody ever understood that "
     "drawing. Consequently, I gave up painting and learned to fly aeroplanes.\n\nSo I lived my life alone, without "
     "anyone I could really talk to. Whenever I met a grown-up who seemed clear-sighted, I showed him my first drawing, "
     "and he always said: \"That is a hat.\"",
     "1"},
    {"p-demo-2",
     "Years later my engine broke down in the middle of the desert, a thousand miles from anywhere. Repairing it would "
     "not be easy, I felt under the weather, and I had water for a week.\n\nI worked all day but could hardly make progress. I "
     "had no notion of how I would get home.",
     "2"},
    {"p-demo-3",
     "At sunrise a small, strange voice woke me. \"Please, draw me a sheep,\" it said. A little boy stood there, very "
     "serious and very lonely, as if he had come from another star.\n\nHe was not a sensible child by grown-up "
     "standards, yet he had a heart of gold. \"Where I live, everything is very small,\" he said, and he smiled.",
     "12"},
};

// These pages have no printed label, so their JSON lacks printed_page_label and a word saved from
// them gets no page_label in its source.
constexpr SeedPage kShortStories[] = {
    {"p-rain-1",
     "The rain had not stopped for three days. Mia sat by the window and watched the street turn into a river. "
     "\"We could carry on waiting,\" her brother said, \"or we could build a boat.\"",
     nullptr},
    {"p-rain-2",
     "Building the boat was harder than it looked. Consequently, by evening the kitchen was full of cardboard, tape and "
     "two very tired sailors.",
     nullptr},
};

// Counts back from the current time in UTC, so the seeded dates stay recent whenever the demo
// starts; isoAgo(0) is now.
QString isoAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs);
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// A night sky with a small planet and a few stars: a cover without any text on it.
// A photographed book page: cream paper, slightly turned, with grey lines of print.
QByteArray paintPagePhoto()
{
    // The dark fill stays visible around the turned sheet, as a table top would.
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(QColor(60, 52, 44));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the middle of the image and back around the rotation, so the sheet turns
    // about its centre and not about the top left corner.
    p.translate(450, 600);
    p.rotate(-2.5);
    p.translate(-450, -600);
    p.fillRect(QRect(90, 70, 720, 1060), QColor(244, 238, 222));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 86, 80));
    for (int line = 0; line < 30; ++line) {
        const int y = 130 + line * 32;
        const int width = (line % 9 == 8) ? 300 : 600 - (line * 37) % 60;
        p.drawRoundedRect(QRect(150, y, width, 12), 5, 5);
    }
    // Painting has to be finished before the image is encoded.
    p.end();
    return jpeg(image);
}

QByteArray paintCover(QColor sky, QColor planet)
{
    QImage image(600, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 800);
    background.setColorAt(0, sky.darker(160));
    background.setColorAt(1, sky);
    p.fillRect(image.rect(), background);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 214));
    const QPointF stars[] = {{80, 90}, {470, 60}, {350, 180}, {130, 300}, {520, 330}, {260, 90}, {60, 520}, {540, 520}};
    for (const QPointF &s : stars)
        p.drawEllipse(s, 4, 4);
    // The gradient's centre lies up and to the left of the planet's centre at (300, 600), which
    // makes the globe look lit from that side.
    QRadialGradient globe(QPointF(270, 540), 190);
    globe.setColorAt(0, planet.lighter(130));
    globe.setColorAt(1, planet.darker(130));
    p.setBrush(globe);
    p.drawEllipse(QPointF(300, 600), 170, 170);
    p.setBrush(QColor(240, 200, 80));
    // The figure reaches from y = 376 to 444 and the planet's top is at 430, so the feet overlap
    // the globe and no gap shows.
    p.drawEllipse(QPointF(300, 410), 22, 34); // a small figure standing on it
    p.end();
    return jpeg(image);
}

// Whether every sampled pixel of an image has the same colour.
bool isOneColour(const QImage &image)
{
    // Needs a non-null image, because pixel (0, 0) is read unconditionally; recognize() rejects
    // null images first.
    const QRgb first = image.pixel(0, 0);
    // Samples a grid of about 64 by 64 points to keep large photos quick: a width of 900 gives a
    // step of 14. The lower bound of 1 matters for images under 64 pixels, where the division
    // gives 0 and the loops would never advance. A mark that falls between the samples goes
    // unnoticed.
    const int stepX = std::max(1, image.width() / 64);
    const int stepY = std::max(1, image.height() / 64);
    for (int y = 0; y < image.height(); y += stepY)
        for (int x = 0; x < image.width(); x += stepX)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Decides by the leading bytes and not by the file name, since uploads are stored as .jpg whatever
// they hold. A PNG upload is therefore served as image/png, and the seeded not-an-image.jpg as
// text/plain.
QByteArray contentTypeOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (bytes.startsWith("\x89PNG"))
        return "image/png";
    return "text/plain";
}

} // namespace

const char *const DemoBooks::kRecognizedText =
    "The lighthouse keeper climbed the stairs every evening. As far as I know, he never missed a single night. "
    "Consequently, the ships could carry on sailing safely past the rocks.";

DemoBooks::DemoBooks(DemoBackend &demo)
    : QObject(&demo)
    , m_demo(demo)
{
    // The demo is the QObject parent and owns this object. The data is in place before the first
    // handler can be called.
    seed();
    install();
}

// Searches the demo's children at each call and gives nullptr when there is no DemoWords among
// them, so callers test the result.
DemoWords *DemoBooks::words() const
{
    return m_demo.findChild<DemoWords *>();
}

void DemoBooks::seed()
{
    m_files.insert("little-prince.jpg", paintCover(QColor(40, 70, 140), QColor(214, 140, 90)));
    m_files.insert("lighthouse.jpg", paintCover(QColor(20, 110, 120), QColor(120, 170, 110)));
    m_files.insert("not-an-image.jpg", "this is not an image");

    // Ages are in seconds before now. A null cover or an empty openedAgo leaves the field out, and
    // with a pageCount of 0 the pages pointer is never read, so it may be null.
    auto addBook = [this](const char *id, const char *title, const char *cover, std::optional<qint64> openedAgo,
                          qint64 createdAgo, const SeedPage *pages, int pageCount) {
        Book b;
        b.fields = {{"id", id}, {"title", title}, {"created_at", isoAgo(createdAgo)}};
        if (cover)
            b.fields.insert("cover_url", cover);
        if (openedAgo)
            b.fields.insert("last_opened_at", isoAgo(*openedAgo));
        // Each page is dated an hour after the one before it, beginning at the book's own creation
        // time.
        for (int i = 0; i < pageCount; ++i) {
            QJsonObject page{{"id", pages[i].id},
                             {"book_id", id},
                             {"page_num", i + 1},
                             {"text", pages[i].text},
                             {"created_at", isoAgo(createdAgo - i * 3600)}};
            if (pages[i].label)
                page.insert("printed_page_label", pages[i].label);
            // Built from the finished text, as addPage() and updatePage() do, so seeded pages and
            // pages made later carry the same kind of vocabulary.
            page.insert("vocab", vocabularyOf(pages[i].id, page.value("text").toString()));
            b.pages.append(page);
        }
        m_books.append(b);
    };
    addBook("b-demo-1", "The Little Prince", "little-prince.jpg", 2 * 3600, 30 * 86400, kLittlePrince, 3);
    addBook("b-demo-2", "Short Stories for Rainy Days", nullptr, 5 * 86400, 20 * 86400, kShortStories, 2);
    addBook("b-demo-3", "Notes from the Lighthouse", "lighthouse.jpg", std::nullopt, 86400, nullptr, 0);
    // The first page keeps the photo it was read from.
    m_files.insert("page-photo.jpg", paintPagePhoto());
    // QJsonArray hands out copies, so the changed page has to be written back with replace(). This
    // relies on the first seeded book having at least one page.
    QJsonObject first = m_books.first().pages.first().toObject();
    first.insert("photo_url", "page-photo.jpg");
    m_books.first().pages.replace(0, first);
}

void DemoBooks::fillUpTo(int books)
{
    // Counts on from the present number of books and does nothing if there are enough: with the
    // three seeded ones, fillUpTo(5) adds b-gen-4 and b-gen-5. The added books have no cover and
    // no pages, and each is dated a second earlier than the one before it.
    for (int i = int(m_books.size()) + 1; i <= books; ++i) {
        Book b;
        b.fields = {{"id", QStringLiteral("b-gen-%1").arg(i)},
                    {"title", QStringLiteral("Library Book %1").arg(i)},
                    {"created_at", isoAgo(3600 + i)}};
        m_books.append(b);
    }
}

// Wraps a handler in the token check, so the handlers registered through here can take a signed-in
// user for granted. Registering directly on the backend skips the check.
void DemoBooks::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

void DemoBooks::install()
{
    route("GET", "/books", [this](const RecordedRequest &r) {
        QJsonArray list;
        for (const Book &b : std::as_const(m_books))
            list.append(listEntry(b, r));
        return Response::data(list);
    });
    route("POST", "/books", [this](const RecordedRequest &r) { return create(r); });
    // This path also fits the pattern /books/:id below, with "word-lookup" as the id, so it is
    // registered ahead of it.
    route("GET", "/books/word-lookup", [this](const RecordedRequest &r) { return wordLookup(r); });
    route("POST", "/books/add-expression", [this](const RecordedRequest &r) { return addExpression(r); });
    route("POST", "/books/upload", [this](const RecordedRequest &r) { return upload(r); });
    route("GET", "/books/:id", [this](const RecordedRequest &r) {
        const Book *b = find(r.params.value("id"));
        return b ? Response::data(detail(*b, r)) : Response::error(404, QStringLiteral("Book not found"));
    });
    route("PATCH", "/books/:id", [this](const RecordedRequest &r) { return update(r); });
    route("POST", "/books/:id/pages", [this](const RecordedRequest &r) { return addPage(r); });
    route("PATCH", "/books/:id/pages/:page", [this](const RecordedRequest &r) { return updatePage(r); });
    route("DELETE", "/books/:id/pages/:page", [this](const RecordedRequest &r) { return deletePage(r); });
    route("POST", "/reader/add-word", [this](const RecordedRequest &r) { return addWord(r); });
    route("POST", "/ai/ocr", [this](const RecordedRequest &r) { return recognize(r); });
    // Images are fetched like any web image: no token.
    m_demo.backend().handle("GET", "/files/:name", [this](const RecordedRequest &r) { return file(r); });
}

// The pointer leads into m_books and is good only until a book is added or removed; callers use it
// within one request and do not store it.
DemoBooks::Book *DemoBooks::find(const QString &id)
{
    for (Book &b : m_books)
        if (b.fields.value("id").toString() == id)
            return &b;
    return nullptr;
}

// Takes host and port from the request itself, so the link works under whatever address the client
// used to reach the server. The /api prefix is part of the URL but not of the path given to
// handle().
QString DemoBooks::fileUrl(const QString &name, const RecordedRequest &r)
{
    return QStringLiteral("http://") + QString::fromLatin1(r.header("host")) + QStringLiteral("/api/files/") + name;
}

QJsonObject DemoBooks::listEntry(const Book &book, const RecordedRequest &r) const
{
    // Works on a copy: the stored fields keep the bare file name, and only the answer gets the
    // full URL. The page count is taken from the pages at this moment and is not stored.
    QJsonObject o = book.fields;
    if (o.contains("cover_url"))
        o["cover_url"] = fileUrl(o.value("cover_url").toString(), r);
    o["page_count"] = book.pages.size();
    return o;
}

QJsonObject DemoBooks::pageJson(const QJsonObject &page, const RecordedRequest &r) const
{
    QJsonObject o = page;
    if (o.contains("photo_url"))
        o["photo_url"] = fileUrl(o.value("photo_url").toString(), r);
    return o;
}

// Sends the pages in full but leaves out the dates and the page count that listEntry() includes.
QJsonObject DemoBooks::detail(const Book &book, const RecordedRequest &r) const
{
    QJsonObject o{{"id", book.fields.value("id")}, {"title", book.fields.value("title")}};
    if (book.fields.contains("cover_url"))
        o["cover_url"] = fileUrl(book.fields.value("cover_url").toString(), r);
    QJsonArray pages;
    for (const QJsonValue &p : book.pages)
        pages.append(pageJson(p.toObject(), r));
    o["pages"] = pages;
    return o;
}

// Tries kTerms first and the demo dictionary second, so an entry present in both answers with the
// richer kTerms data. The whole term has to match, apart from case and spacing: "  Carry   ON "
// finds "carry on", "carry" alone does not find it. The result has the table's spelling of the
// term, and nullopt means neither source knows it.
std::optional<QJsonObject> DemoBooks::lookUp(const QString &term) const
{
    const QString key = term.simplified();
    for (const Term &t : kTerms) {
        if (key.compare(QString::fromUtf8(t.term), Qt::CaseInsensitive) != 0)
            continue;
        QJsonObject o{{"term", QString::fromUtf8(t.term)}, {"translation", QString::fromUtf8(t.translation)}};
        if (t.category)
            o["category"] = QString::fromLatin1(t.category);
        if (t.explain)
            o["explain"] = QString::fromUtf8(t.explain);
        if (t.example)
            o["example"] = QString::fromUtf8(t.example);
        // The right reading is used only together with the wrong one, so an entry that sets wrong
        // must set right too.
        if (t.wrong)
            o["false_friend_contrast"] = QJsonObject{{"wrong", QString::fromUtf8(t.wrong)}, {"right", QString::fromUtf8(t.right)}};
        return o;
    }
    if (auto entry = DemoWords::dictionaryEntry(key)) {
        QJsonObject o{{"term", entry->value("word")}, {"translation", entry->value("translation")}};
        if (entry->contains("category"))
            o["category"] = entry->value("category");
        return o;
    }
    return std::nullopt;
}

// Lists the known expressions that occur in a text, in reading order. Each term is searched as a
// whole word or phrase and contributes its first occurrence only, however often it is repeated.
QJsonArray DemoBooks::vocabularyOf(const QString &pageId, const QString &text) const
{
    // The terms come from the same two sources that lookUp() searches, which is what allows its
    // result to be dereferenced below without a test.
    QStringList terms;
    for (const Term &t : kTerms)
        terms.append(QString::fromUtf8(t.term));
    for (const QJsonValue &e : DemoWords::dictionary())
        terms.append(e.toObject().value("word").toString());

    QList<QPair<qsizetype, QJsonObject>> found;
    for (const QString &term : std::as_const(terms)) {
        // Escaping keeps punctuation in a term from acting as pattern syntax, and the word
        // boundaries stop "notion" from matching inside "notions".
        const QRegularExpression re(QStringLiteral("\\b") + QRegularExpression::escape(term) + QStringLiteral("\\b"),
                                    QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        // A word listed both in kTerms and in the dictionary would otherwise appear twice. The
        // comparison ignores case because the stored term is already in the page's spelling, for
        // example "Consequently".
        if (std::any_of(found.cbegin(), found.cend(), [&](const auto &f) {
                return f.second.value("term").toString().compare(term, Qt::CaseInsensitive) == 0;
            }))
            continue;
        QJsonObject item = *lookUp(term);
        item["term"] = m.captured(); // as written on the page
        found.append({m.capturedStart(), item});
    }
    // Matches were collected in table order. Sorting by position comes before the numbering, so
    // the ids follow the text; the stable sort keeps table order for terms that start at the same
    // place.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QJsonArray out;
    int n = 0;
    for (auto &f : found) {
        // The first expression on page p-rain-2 becomes v-p-rain-2-1. Numbers restart with each
        // call, so editing a page's text can give an expression another id.
        f.second["id"] = QStringLiteral("v-%1-%2").arg(pageId).arg(++n);
        out.append(f.second);
    }
    return out;
}

// Describes where a saved word came from. For p-demo-3 that is page_num 3 with page_label "12";
// the label is left out when the page has none printed.
QJsonObject DemoBooks::pageSource(const QString &pageId) const
{
    for (const Book &b : m_books) {
        for (const QJsonValue &v : b.pages) {
            const QJsonObject p = v.toObject();
            if (p.value("id").toString() != pageId)
                continue;
            QJsonObject source{{"kind", "book"},
                               {"book_id", b.fields.value("id")},
                               {"book_title", b.fields.value("title")},
                               {"page_id", pageId},
                               {"page_num", p.value("page_num")}};
            if (p.contains("printed_page_label"))
                source["page_label"] = p.value("printed_page_label");
            return source;
        }
    }
    // An unknown page, such as one deleted meanwhile, still gives a source, but without book or
    // page number.
    return {{"kind", "book"}, {"page_id", pageId}};
}

Response DemoBooks::create(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString title = body.value("title").toString().trimmed();
    if (title.isEmpty())
        return Response::error(400, QStringLiteral("title is required"));
    Book b;
    // m_serial is shared by new books, pages and uploads: an upload followed by a new book gives
    // upload-1.jpg and b-new-2.
    b.fields = {{"id", QStringLiteral("b-new-%1").arg(++m_serial)}, {"title", title}, {"created_at", isoAgo(0)}};
    const QString cover = body.value("coverUrl").toString();
    // The client sends back the full URL it got from an upload. Keeping only the part after the
    // last slash lets fileUrl() build the link afresh for each request.
    if (!cover.isEmpty())
        b.fields["cover_url"] = cover.section(QLatin1Char('/'), -1); // one of our files
    // New books go to the front, and GET /books keeps the order of m_books.
    m_books.prepend(b);
    m_demo.announceChange();
    return Response::data(listEntry(b, r));
}

Response DemoBooks::update(const RecordedRequest &r)
{
    Book *b = find(r.params.value("id"));
    if (!b)
        return Response::error(404, QStringLiteral("Book not found"));
    const QJsonObject body = r.json();
    // The branches below apply just one change, so a body with two fields is refused instead of
    // being half applied.
    if (body.size() != 1)
        return Response::error(400, QStringLiteral("exactly one change at a time"));
    if (body.contains("title")) {
        const QString title = body.value("title").toString().trimmed();
        if (title.isEmpty())
            return Response::error(400, QStringLiteral("title is required"));
        b->fields["title"] = title;
    } else if (body.contains("coverUrl")) {
        // Stores the bare file name, as create() does.
        b->fields["cover_url"] = body.value("coverUrl").toString().section(QLatin1Char('/'), -1);
    } else if (body.value("touchLastOpened").toBool()) {
        b->fields["last_opened_at"] = isoAgo(0);
    } else {
        return Response::error(400, QStringLiteral("nothing to change"));
    }
    m_demo.announceChange();
    return Response::empty();
}

Response DemoBooks::addPage(const RecordedRequest &r)
{
    Book *b = find(r.params.value("id"));
    if (!b)
        return Response::error(404, QStringLiteral("Book not found"));
    const QJsonObject body = r.json();
    const QString text = body.value("text").toString();
    // Trimming serves only to detect blank text; the page stores the text as it was sent.
    if (text.trimmed().isEmpty())
        return Response::error(400, QStringLiteral("text is required"));
    // Numbers on from the highest page number and not from the count, so a gap left by a deleted
    // page causes no duplicate. With pages 1 and 3 left the new page is 4, where the count would
    // give 3 again. In an empty book it is 1.
    qint64 number = 0;
    for (const QJsonValue &p : std::as_const(b->pages))
        number = std::max<qint64>(number, p.toObject().value("page_num").toInteger());
    const QString id = QStringLiteral("p-new-%1").arg(++m_serial);
    QJsonObject page{{"id", id},
                     {"book_id", b->fields.value("id")},
                     {"page_num", number + 1},
                     {"text", text},
                     {"created_at", isoAgo(0)},
                     {"vocab", vocabularyOf(id, text)}};
    const QString photo = body.value("photoUrl").toString();
    if (!photo.isEmpty())
        page["photo_url"] = photo.section(QLatin1Char('/'), -1);
    b->pages.append(page);
    m_demo.announceChange();
    return Response::data(pageJson(page, r));
}

Response DemoBooks::updatePage(const RecordedRequest &r)
{
    Book *b = find(r.params.value("id"));
    if (!b)
        return Response::error(404, QStringLiteral("Book not found"));
    const QString text = r.json().value("text").toString();
    if (text.trimmed().isEmpty())
        return Response::error(400, QStringLiteral("text is required"));
    for (qsizetype i = 0; i < b->pages.size(); ++i) {
        // This is a copy, so nothing changes in the book until replace() puts it back. Id, number,
        // photo and creation date carry over; the vocabulary is rebuilt to match the new text.
        QJsonObject page = b->pages.at(i).toObject();
        if (page.value("id").toString() != r.params.value("page"))
            continue;
        page["text"] = text;
        page["vocab"] = vocabularyOf(page.value("id").toString(), text);
        b->pages.replace(i, page);
        m_demo.announceChange();
        return Response::data(pageJson(page, r));
    }
    return Response::error(404, QStringLiteral("Page not found"));
}

Response DemoBooks::deletePage(const RecordedRequest &r)
{
    Book *b = find(r.params.value("id"));
    if (!b)
        return Response::error(404, QStringLiteral("Book not found"));
    for (qsizetype i = 0; i < b->pages.size(); ++i) {
        if (b->pages.at(i).toObject().value("id").toString() == r.params.value("page")) {
            // The remaining pages keep their numbers. Removing inside the loop does no harm,
            // because the method returns before the index is used again.
            b->pages.removeAt(i);
            m_demo.announceChange();
            return Response::empty();
        }
    }
    return Response::error(404, QStringLiteral("Page not found"));
}

Response DemoBooks::wordLookup(const RecordedRequest &r)
{
    const auto found = lookUp(r.query.value("word"));
    // An unknown word is a normal answer with found = false and not an error status.
    if (!found)
        return Response::data(QJsonObject{{"found", false}});
    QJsonObject answer = *found;
    // The answer repeats neither the term nor its category: "desert" gives its translation and
    // found = true.
    answer.remove("term");
    answer.remove("category");
    answer["found"] = true;
    return Response::data(answer);
}

Response DemoBooks::addExpression(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString phrase = body.value("phrase").toString().simplified();
    const QString category = body.value("category").toString();
    if (phrase.isEmpty() || category.isEmpty())
        return Response::error(400, QStringLiteral("phrase and category are required"));
    // An unknown phrase still gets a placeholder translation made from the phrase itself, so
    // saving does not depend on the tables.
    const QJsonObject known = lookUp(phrase).value_or(QJsonObject{{"translation", QString(QStringLiteral("перевод: ") + phrase)}});
    if (DemoWords *w = words()) {
        const QString pageId = body.value("source").toObject().value("pageId").toString();
        bool existed = false;
        // The category is the one the client sent, not the one lookUp() found, and the phrase is
        // stored in lower case. Without a page id the source stays empty. Whether the phrase was
        // already saved is not passed on to the client.
        w->saveFromPage(phrase.toLower(), known.value("translation").toString(), category,
                        pageId.isEmpty() ? QJsonObject{} : pageSource(pageId), &existed);
    }
    QJsonObject answer = known;
    answer.remove("term");
    answer.remove("category");
    return Response::data(answer);
}

Response DemoBooks::addWord(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString word = body.value("word").toString().simplified();
    if (word.isEmpty())
        return Response::error(400, QStringLiteral("word is required"));
    const QJsonObject known = lookUp(word).value_or(QJsonObject{{"translation", QString(QStringLiteral("перевод: ") + word)}});
    // This answer has no id and stands only when there is no DemoWords to store the word;
    // otherwise the stored entry replaces it.
    QJsonObject saved{{"word", word.toLower()}, {"translation", known.value("translation")}};
    bool existed = false;
    if (DemoWords *w = words()) {
        const QString pageId = body.value("source").toObject().value("pageId").toString();
        // Here the category comes from the look-up, unlike in addExpression(). "Lonely" has none
        // in kTerms, so it is saved without a type.
        const std::optional<QString> type = known.contains("category") ? std::optional(known.value("category").toString()) : std::nullopt;
        const QJsonObject stored = w->saveFromPage(word.toLower(), known.value("translation").toString(), type,
                                                   pageId.isEmpty() ? QJsonObject{} : pageSource(pageId), &existed);
        saved = {{"id", stored.value("id")}, {"word", stored.value("word")}, {"translation", stored.value("translation")}};
    }
    // This answer is not wrapped in an envelope.
    return Response::json(QJsonObject{{"data", saved}, {"already_exists", existed}});
}

// Does not read the picture: an image that decodes gets the fixed kRecognizedText. A picture of
// one colour stands for a page without text and gives an empty string with a success status, while
// data that is no image gets 400.
Response DemoBooks::recognize(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QByteArray bytes = QByteArray::fromBase64(body.value("imageBase64").toString().toLatin1());
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return Response::error(400, QStringLiteral("Could not read the image"));
    const QString text = isOneColour(image) ? QString() : QString::fromUtf8(kRecognizedText);
    return Response::data(QJsonObject{{"full_text", text}, {"detected_language", "en"}});
}

// Accepts a body with a single part named "file" and stores its bytes unchanged, without checking
// that they form an image.
Response DemoBooks::upload(const RecordedRequest &r)
{
    if (r.body.size() > kMaxUpload)
        return Response::error(413, QStringLiteral("Too large"));
    const QByteArray type = r.header("content-type");
    const QByteArray marker = "boundary=";
    const qsizetype at = type.indexOf(marker);
    if (!type.startsWith("multipart/form-data") || at < 0)
        return Response::error(400, QStringLiteral("Expected multipart/form-data"));
    const QByteArray boundary = type.mid(at + marker.size());
    // Having to start with the opening line and end with the closing one ties the body to the
    // boundary from the header.
    const QByteArray opening = "--" + boundary + "\r\n";
    const QByteArray closing = "\r\n--" + boundary + "--\r\n";
    const qsizetype headEnd = r.body.indexOf("\r\n\r\n");
    if (boundary.isEmpty() || !r.body.startsWith(opening) || !r.body.endsWith(closing) || headEnd < 0
        || headEnd + 4 > r.body.size() - closing.size())
        return Response::error(400, QStringLiteral("Malformed multipart body"));
    const QByteArray head = r.body.left(headEnd);
    if (!head.contains("name=\"file\""))
        return Response::error(400, QStringLiteral("Missing the file field"));
    // Cuts out what lies between the blank line and the closing boundary. With boundary X the
    // closing is 9 bytes, so a body of 100 bytes with headEnd at 60 holds the file from byte 64,
    // 27 bytes long (100 - 9 - 60 - 4).
    const QByteArray bytes = r.body.mid(headEnd + 4, r.body.size() - closing.size() - headEnd - 4);
    const QString name = QStringLiteral("upload-%1.jpg").arg(++m_serial);
    m_files.insert(name, bytes);
    return Response::data(QJsonObject{{"url", fileUrl(name, r)}});
}

// Looks the name up in m_files only and never touches the disk, so seeded pictures and uploads are
// served alike.
Response DemoBooks::file(const RecordedRequest &r)
{
    const auto it = m_files.constFind(r.params.value("name"));
    if (it == m_files.constEnd())
        return Response::error(404, QStringLiteral("Not found"));
    return Response::text(200, *it, contentTypeOf(*it));
}

} // namespace vesk::test
