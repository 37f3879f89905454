/*
 * Runs the app's own store and API calls against the demo backend, so that its seeded data and its
 * answers are held to what the real client code accepts. Every test gets a newly started backend
 * and a signed-in client from init(), and cleanup() stops it again. The tests go from reading the
 * seeded books, through changes and dictionary lookups, to text recognition and uploads. Most
 * calls are coroutines that run() drives to their result, while fetchWithoutToken() goes around
 * the client to see what a plain request gets.
 */
#include "FakeBackend.h"
#include "ImageBytes.h"
#include "TaskRunner.h"
#include "demo/DemoBackend.h"
#include "demo/DemoBooks.h"
#include "demo/DemoSignIn.h"

#include "books/BooksStore.h"
#include "words/WordsAPI.h"

#include <QBuffer>
#include <QImage>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;

namespace {

// A plain GET without any token, as an image view fetches a cover.
QCoro::Task<QPair<int, QByteArray>> fetchWithoutToken(QUrl url)
{
    // The manager lives in the coroutine's frame and must outlast the reply it owns, so it stays
    // here until the body has been read.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // Execution resumes when the reply has finished, so status and body are complete below. An
    // HTTP error such as 404 comes back as a status too, which lets the caller compare it.
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    co_return QPair<int, QByteArray>(status, body);
}

} // namespace

class TstDemoBooks : public QObject, private DemoEnvironment
{
    Q_OBJECT

private Q_SLOTS:
    // Starting comes before signing in, since the sign-in already talks to the backend through the
    // client.
    void init()
    {
        QVERIFY(start());
        QVERIFY(run(signInAsDemo(client.get())).ok());
    }
    void cleanup() { stop(); }

    void seededBooksDecodeStrictly()
    {
        BooksStore store(*client);
        QVERIFY(run(store.load(false)).ok());
        // Checked apart from ok() so that a list the reader turns down is reported with its own
        // message.
        QVERIFY2(store.loaded(), "the seeded list must pass the strict reader");
        QCOMPARE(store.books().size(), 3);
        const Book &prince = store.books().first();
        QCOMPARE(prince.id, "b-demo-1");
        QCOMPARE(prince.title, "The Little Prince");
        QVERIFY(prince.coverUrl && prince.lastOpenedAt);
        QCOMPARE(prince.pageCount.value(), 3);
        // The three seeded books differ on purpose of the checks: the first has a cover and three
        // pages, the second no cover, the third zero pages.
        QVERIFY(!store.books()[1].coverUrl);
        QCOMPARE(store.books()[2].pageCount.value(), 0);

        QVERIFY(run(store.loadDetail("b-demo-1", false)).ok());
        const BookWithPages *detail = store.detail("b-demo-1");
        QVERIFY(detail);
        QVERIFY(detail->page("p-demo-3"));
        // Collects the distinct categories over all pages of the book. Items without a category
        // are skipped, and repeated ones count once, so 7 means seven different categories occur.
        QSet<int> categories;
        bool contrast = false, fiveWords = false;
        for (const BookPage &p : detail->pages) {
            for (const BookVocabItem &v : p.vocab) {
                if (v.category)
                    categories.insert(int(*v.category));
                contrast = contrast || v.falseFriendContrast.has_value();
                fiveWords = fiveWords || wordCount(v.term) == 5;
            }
        }
        QCOMPARE(categories.size(), 7);
        QVERIFY(contrast && fiveWords);
    }

    // Each change is checked in the store first and again after another load, so it must have
    // reached the backend and not just the local list. The page count goes from 1 after addPage()
    // back to 0 after deletePage().
    void changesAreStoredAndAnnounced()
    {
        BooksStore store(*client);
        QVERIFY(run(store.load(false)).ok());
        const auto created = run(store.create("Dune", std::nullopt));
        QVERIFY(created.ok());
        QCOMPARE(store.books().first().title, "Dune");
        const QString id = created.value->id;

        const auto page = run(store.addPage(id, "I carry on reading, as far as I know.", std::nullopt));
        QVERIFY(page.ok());
        QCOMPARE(page.value->pageNum, qint64(1));
        QVERIFY(!page.value->vocab.isEmpty());
        QCOMPARE(store.book(id)->pageCount.value(), 1);

        QVERIFY(run(store.rename(id, "Dune Messiah")).ok());
        QVERIFY(run(store.load(true)).ok());
        QCOMPARE(store.book(id)->title, "Dune Messiah");
        QCOMPARE(store.book(id)->pageCount.value(), 1);

        QVERIFY(run(store.loadDetail(id, true)).ok());
        QVERIFY(run(store.deletePage(id, page.value->id)).ok());
        QVERIFY(run(store.load(true)).ok());
        QCOMPARE(store.book(id)->pageCount.value(), 0);
        QVERIFY(store.book(id)->lastOpenedAt);
    }

    void readerCallsUseTheDictionary()
    {
        const auto found = run(BooksAPI::fetchWordLookup("Sensible", VocabCategory::FalseFriend, *client));
        QVERIFY(found.ok());
        QVERIFY(found.value->found && found.value->falseFriendContrast);
        // An unknown word is still a successful answer: the result has a value, and only its found
        // flag is false.
        QVERIFY(!run(BooksAPI::fetchWordLookup("zzz", std::nullopt, *client)).value->found);

        const auto saved = run(BooksAPI::addReaderWord("lonely", std::nullopt, QString("p-demo-3"), *client));
        QVERIFY(saved.ok());
        QCOMPARE(saved.value->alreadyExists.value(), false);
        // Saving the same word again is no error; the reply differs from the first only in that
        // alreadyExists turns from false to true.
        const auto again = run(BooksAPI::addReaderWord("lonely", std::nullopt, QString("p-demo-3"), *client));
        QCOMPARE(again.value->alreadyExists.value(), true);
        QVERIFY(run(BooksAPI::addBookExpression("under the weather", VocabCategory::Idiom, QString("p-demo-2"), *client)).ok());

        // The word was saved through the reader's call and is read back through the words API, so
        // both must work on the same stored list.
        const auto words = run(words::WordsAPI::fetchWords(*client));
        QVERIFY(words.ok());
        const auto lonely = std::find_if(words.value->cbegin(), words.value->cend(), [](const words::Word &w) { return w.word == "lonely"; });
        QVERIFY(lonely != words.value->cend());
        QCOMPARE(lonely->sources->first().pageId.value(), "p-demo-3");
        // Only the page id was sent when saving, so the backend has to find the book's title from
        // the page.
        QCOMPARE(lonely->sources->first().bookTitle.value(), "The Little Prince");

        // A stored word is linked to another page once, however often it is asked.
        for (int i = 0; i < 2; ++i) {
            const auto linked = run(words::WordsAPI::linkSource(lonely->id, QString("p-demo-1"), *client));
            QVERIFY(linked.ok());
            // The first pass adds p-demo-1 beside p-demo-3, which makes two sources; the second
            // pass must leave it at two with the same last entry.
            QCOMPARE(linked.value->size(), 2);
            QCOMPARE(linked.value->last().pageId.value(), "p-demo-1");
        }
        QVERIFY(!run(words::WordsAPI::linkSource("no-such-word", QString("p-demo-1"), *client)).ok());
    }

    // An all-white picture gives a successful but empty text, while a black line across row 100 is
    // enough to get the fixed demo text.
    void recognitionReadsAnythingButOneColour()
    {
        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QByteArray white = encodeImage(blank);
        const auto empty = run(BooksAPI::requestOcr(QString::fromLatin1(white.toBase64()), 300, 200, *client));
        QVERIFY(empty.ok());
        QCOMPARE(empty.value->fullText, "");

        blank.setPixel(10, 10, qRgb(0, 0, 0));
        blank.setPixel(11, 10, qRgb(0, 0, 0));
        QImage page = blank.scaled(300, 200);
        for (int x = 0; x < 300; ++x)
            page.setPixel(x, 100, qRgb(0, 0, 0));
        const auto text = run(BooksAPI::requestOcr(QString::fromLatin1(encodeImage(page).toBase64()), 300, 200, *client));
        QCOMPARE(text.value->fullText, QString::fromUtf8(DemoBooks::kRecognizedText));
    }

    void uploadsAreServedWithoutAToken()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QByteArray bytes = encodeImage(image);
        const auto uploaded = run(BooksAPI::uploadJpeg(bytes, *client));
        QVERIFY(uploaded.ok());
        const auto fetched = run(fetchWithoutToken(QUrl(uploaded.value->url)));
        QCOMPARE(fetched.value->first, 200);
        QCOMPARE(fetched.value->second, bytes);
        // Must follow the fetch directly, because last() means the latest request; the empty
        // bearer shows that the file was served to a request without a token.
        QCOMPARE(fake->requests().last().bearer(), "");

        const auto missing = run(fetchWithoutToken(QUrl(fake->baseUrl().toString() + "/files/missing.jpg")));
        QCOMPARE(missing.value->first, 404);
    }

    void uploadChecksItsFraming()
    {
        // The boundary of the header must be the body's.
        ApiRequest mismatched = BooksAPI::requests::uploadImage("/books/upload", "file", "photo.jpg", "image/jpeg", "x");
        mismatched.raw->contentType = "multipart/form-data; boundary=vq-other";
        const auto refused = run(client->send(std::move(mismatched)));
        QCOMPARE(refused.errorAs<ApiError>()->status(), 400);

        // One byte above the limit is the smallest upload that must be refused with 413.
        const auto tooLarge = run(BooksAPI::uploadJpeg(QByteArray(DemoBooks::kMaxUpload + 1, 'x'), *client), 30000);
        // Makes sure there is an API error before the next line dereferences it.
        QVERIFY(tooLarge.errorAs<ApiError>());
        QVERIFY(*tooLarge.errorAs<ApiError>() == ApiError::http(413, QStringLiteral("Too large")));
    }
};

// No widgets are used here, and QImage works without a GUI application, so the core application
// object is enough.
QTEST_GUILESS_MAIN(TstDemoBooks)
#include "tst_demobooks.moc"
