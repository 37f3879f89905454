// Gallery pages of the Home tab: the dashboard with books, words and statistics, and the same
// for a learner who has nothing yet. The data comes from a scripted back end inside the gallery.
#include "../Gallery.h"
#include "../ScriptedBackend.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "books/BooksStore.h"

#include "core/settings/AppSettings.h"
#include "home/ui/BooksHomeView.h"
#include "ui/RemoteImage.h"
#include "words/WordsStore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

#include <optional>

using namespace vesk::test;

namespace vesk::gallery {

namespace {

// Shows the dashboard twice, for a learner with data and for one without. Each page has its own
// HomeBed, which joins a scripted back end, a signed-in user, the stores and the image loader, and
// scripts the replies in its constructor before a view is built. The view then loads from that
// back end, covers included, and settle() is run on it afterwards. A bed is made when its page is
// first built and is never deleted, since the view keeps pointers into it.
QByteArray coverPng(QColor top, QColor bottom)
{
    QImage image(300, 420, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 420);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    p.setPen(QColor(255, 255, 255, 200));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(150, 170), 70, 70);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QJsonObject word(int i, const char *status, int stage)
{
    // One index gives both the id and the text, so w3 is word3; words differ only in these, the
    // status and the review stage.
    return {{"id", QString("w%1").arg(i)}, {"word", QString("word%1").arg(i)}, {"translation", "слово"},
            {"status", status}, {"progress", 0}, {"language", "en"}, {"translated_to", "ru"}, {"review_stage", stage}};
}

// One learner's back end, client and stores, kept for the life of the gallery.
struct HomeBed
{
    // Members are set up in the order they are declared. The back end has to stay first, because
    // the reference below it and the sign-in store are taken from it; drafts likewise has to come
    // before auth.
    ScriptedBackend backend;
    FakeBackend &fake = backend.fake;
    Drafts drafts;
    auth::AuthStore auth{*backend.client, drafts};
    AppSettings settings{pageDefaults(), Localization::shared()};
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<books::BooksStore> books;
    vesk::ui::RemoteImages images;

    explicit HomeBed(bool full)
    {
        words = std::make_unique<words::WordsStore>(*backend.client);
        books = std::make_unique<books::BooksStore>(*backend.client);
        auth::AuthUser user;
        user.id = "u1";
        user.email = "maria@example.com";
        // The learner with no data also has no name, so that page shows how the dashboard does
        // without one.
        user.name = full ? std::optional<QString>("Maria") : std::nullopt;
        user.profilePicture = "rand-07";
        auth.setUser(user);
        QJsonArray wordList;
        QJsonArray bookList;
        if (full) {
            // Indexes 0 to 13 are new, 14 to 22 learning and 23 to 30 learned: 14, 9 and 8 words,
            // 31 in all. The wordsCount in the statistics below is the same number, so change them
            // together.
            for (int i = 0; i < 14; ++i)
                wordList.append(word(i, "new", 0));
            for (int i = 14; i < 23; ++i)
                wordList.append(word(i, "learning", 2));
            for (int i = 23; i < 31; ++i)
                wordList.append(word(i, "learned", 5));
            // Covers are given as full addresses on this same back end, so the image requests are
            // answered by the two file routes below.
            const QString base = fake.baseUrl().toString();
            // Each book tests something else: b1 and b2 have a cover and an opening time, b3 has
            // stray spaces and a small first letter, b4 has no page count, and b5 has a title too
            // long for one line.
            bookList = {
                QJsonObject{{"id", "b1"}, {"title", "The Little Prince"}, {"coverUrl", QString(base + "/files/prince.png")},
                            {"lastOpenedAt", "2026-12-11T19:20:00Z"}, {"pageCount", 3}},
                QJsonObject{{"id", "b2"}, {"title", "Harry Potter and the Philosopher's Stone"},
                            {"coverUrl", QString(base + "/files/potter.png")}, {"lastOpenedAt", "2026-12-01T09:00:00Z"}, {"pageCount", 12}},
                QJsonObject{{"id", "b3"}, {"title", "  the hobbit"}, {"pageCount", 1}},
                QJsonObject{{"id", "b4"}, {"title", "Dune"}},
                QJsonObject{{"id", "b5"}, {"title", "A Very Long Title That Will Not Fit On One Line Of Its Tile"}, {"pageCount", 7}},
            };
            fake.on("GET", "/files/prince.png", Response::text(200, coverPng(QColor(40, 90, 170), QColor(240, 190, 90)), "image/png"));
            fake.on("GET", "/files/potter.png", Response::text(200, coverPng(QColor(120, 20, 30), QColor(230, 170, 40)), "image/png"));
            // Only b1 has its pages scripted. They are numbered 1 and 3, so the list has a gap and
            // a page's position in it is not its number.
            fake.on("GET", "/books/b1", Response::data(QJsonObject{
                {"id", "b1"}, {"title", "The Little Prince"},
                {"pages", QJsonArray{
                    QJsonObject{{"id", "p1"}, {"bookId", "b1"}, {"pageNum", 1}, {"text", "Once when I was six."}, {"vocab", QJsonArray()}},
                    QJsonObject{{"id", "p3"}, {"bookId", "b1"}, {"pageNum", 3}, {"vocab", QJsonArray()},
                                {"text", "It took me a long time to learn where he came from. The little prince, who asked me so many questions, never seemed to hear the ones I asked him."}}}}}));
        }
        // Outside the branch on purpose: the empty learner gets a proper reply with an empty list,
        // not a missing route.
        fake.on("GET", "/words", Response::data(wordList));
        fake.on("GET", "/books", Response::data(bookList));
        // The empty learner's statistics fail with a 500 instead of coming back as zeros, so that
        // page also shows the dashboard without them.
        fake.on("GET", "/reviews/stats", full ? Response::data(QJsonObject{{"wordsCount", 31}, {"reviewsCount", 120}, {"streak", 6}, {"weeklyDelta", 4}, {"heatmap", QJsonArray()}})
                                              : Response::error(500, "Unavailable"));
    }

    QWidget *build()
    {
        // The view gets plain pointers to this bed's members, so the bed must live longer than any
        // view it builds.
        auto *view = new home::ui::BooksHomeView({backend.client.get(), &auth, &settings, words.get(), books.get(), &images}, {});
        return view;
    }
};

void registerHomePages(Registry &registry)
{
    registry.add({QStringLiteral("home"), QSize(1180, 900), [] {
                      // Static inside the lambda: building the page again makes a new view on the
                      // same bed, with whatever its stores have already loaded.
                      static HomeBed *bed = new HomeBed(true);
                      return bed->build();
                  }, [](QWidget *w) { settle(w); }});
    registry.add({QStringLiteral("home-empty"), QSize(1000, 760), [] {
                      static HomeBed *bed = new HomeBed(false);
                      return bed->build();
                  }, [](QWidget *w) { settle(w); }});
}

} // namespace

VESK_GALLERY_PAGES(registerHomePages)

} // namespace vesk::gallery
