/*
 * Calls BooksAPI against a fake HTTP backend and checks both directions: the request that goes
 * out, and the value or error that an answer turns into. A table pairs calls with the method, path
 * and body expected of them, while timeouts are read from request objects that are built but not
 * sent. Elsewhere a test first registers answers on the fake, then runs the coroutine to its end
 * and looks at the outcome and at the requests recorded. The backend is started anew for each test
 * row, so answers and recordings don't carry over.
 */
#include "BackendFixture.h"
#include "MemorySecretStore.h"
#include "RequestCases.h"
#include "TaskRunner.h"

#include "books/BooksAPI.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;
using namespace std::chrono_literals;

namespace {

// Arguments are named locals: the calls are coroutines awaited right here.
const QList<RequestCase> &requestCases()
{
    // Each row gives a name, the call, the method, the path and the JSON body, with nullopt where
    // no body is expected. Paths are compared in encoded form. The id "a/b?c" must arrive as
    // a%2Fb%3Fc, or its slash would start a new segment and its question mark a query. "c++"
    // becomes c%2B%2B, since a plus sign in a query is often read as a space. Texts and titles go
    // out as given, outer spaces included, and an optional argument left out gives no member at
    // all instead of a null one.
    static const QList<RequestCase> cases{
        {"fetch books", [](APIClient &c) -> QCoro::Task<> { co_await BooksAPI::fetchBooks(c); }, "GET", "/api/books", std::nullopt},
        {"fetch a book, its id one segment",
         [](APIClient &c) -> QCoro::Task<> { QString id = "a/b?c"; co_await BooksAPI::fetchBook(std::move(id), c); },
         "GET", "/api/books/a%2Fb%3Fc", std::nullopt},
        {"create without a cover",
         [](APIClient &c) -> QCoro::Task<> { QString t = "Dune"; co_await BooksAPI::createBook(std::move(t), std::nullopt, c); },
         "POST", "/api/books", QJsonObject{{"title", "Dune"}}},
        {"create with a cover",
         [](APIClient &c) -> QCoro::Task<> { QString t = "Dune"; std::optional<QString> u = "u"; co_await BooksAPI::createBook(std::move(t), std::move(u), c); },
         "POST", "/api/books", QJsonObject{{"title", "Dune"}, {"coverUrl", "u"}}},
        {"rename, title untrimmed",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; QString t = " New "; co_await BooksAPI::renameBook(std::move(id), std::move(t), c); },
         "PATCH", "/api/books/b1", QJsonObject{{"title", " New "}}},
        {"cover",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; QString u = "u"; co_await BooksAPI::setBookCover(std::move(id), std::move(u), c); },
         "PATCH", "/api/books/b1", QJsonObject{{"coverUrl", "u"}}},
        {"touch",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; co_await BooksAPI::touchBook(std::move(id), c); },
         "PATCH", "/api/books/b1", QJsonObject{{"touchLastOpened", true}}},
        {"add a page without a photo",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; QString t = " text \n"; co_await BooksAPI::addBookPage(std::move(id), std::move(t), std::nullopt, c); },
         "POST", "/api/books/b1/pages", QJsonObject{{"text", " text \n"}}},
        {"add a page with a photo",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; QString t = "t"; std::optional<QString> u = "u"; co_await BooksAPI::addBookPage(std::move(id), std::move(t), std::move(u), c); },
         "POST", "/api/books/b1/pages", QJsonObject{{"text", "t"}, {"photoUrl", "u"}}},
        {"edit a page",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; QString p = "p 1"; QString t = "t"; co_await BooksAPI::updateBookPageText(std::move(id), std::move(p), std::move(t), c); },
         "PATCH", "/api/books/b1/pages/p%201", QJsonObject{{"text", "t"}}},
        {"delete a page",
         [](APIClient &c) -> QCoro::Task<> { QString id = "b1"; QString p = "p1"; co_await BooksAPI::deleteBookPage(std::move(id), std::move(p), c); },
         "DELETE", "/api/books/b1/pages/p1", std::nullopt},
        {"look-up with a category",
         [](APIClient &c) -> QCoro::Task<> { QString w = "look up"; co_await BooksAPI::fetchWordLookup(std::move(w), VocabCategory::PhrasalVerb, c); },
         "GET", "/api/books/word-lookup?category=PHRASAL_VERB&word=look%20up", std::nullopt},
        {"look-up without a category",
         [](APIClient &c) -> QCoro::Task<> { QString w = "c++"; co_await BooksAPI::fetchWordLookup(std::move(w), std::nullopt, c); },
         "GET", "/api/books/word-lookup?word=c%2B%2B", std::nullopt},
        {"expression without a page",
         [](APIClient &c) -> QCoro::Task<> { QString p = "carry on"; co_await BooksAPI::addBookExpression(std::move(p), VocabCategory::PhrasalVerb, std::nullopt, c); },
         "POST", "/api/books/add-expression", QJsonObject{{"phrase", "carry on"}, {"category", "PHRASAL_VERB"}}},
        {"expression from a page",
         [](APIClient &c) -> QCoro::Task<> { QString p = "x"; std::optional<QString> page = "p1"; co_await BooksAPI::addBookExpression(std::move(p), VocabCategory::Idiom, std::move(page), c); },
         "POST", "/api/books/add-expression",
         QJsonObject{{"phrase", "x"}, {"category", "IDIOM"}, {"source", QJsonObject{{"kind", "book"}, {"pageId", "p1"}}}}},
        {"add word, no context or page",
         [](APIClient &c) -> QCoro::Task<> { QString w = "x"; co_await BooksAPI::addReaderWord(std::move(w), std::nullopt, std::nullopt, c); },
         "POST", "/api/reader/add-word", QJsonObject{{"word", "x"}, {"sourceLang", "en"}}},
        {"add word with context and page",
         [](APIClient &c) -> QCoro::Task<> { QString w = "x"; std::optional<QString> ctx = "A x."; std::optional<QString> p = "p1"; co_await BooksAPI::addReaderWord(std::move(w), std::move(ctx), std::move(p), c); },
         "POST", "/api/reader/add-word",
         QJsonObject{{"word", "x"}, {"sourceLang", "en"}, {"context", "A x."}, {"source", QJsonObject{{"kind", "book"}, {"pageId", "p1"}}}}},
        {"text recognition",
         [](APIClient &c) -> QCoro::Task<> { QString b = "QUJD"; co_await BooksAPI::requestOcr(std::move(b), 1500, 1000, c); },
         "POST", "/api/ai/ocr", QJsonObject{{"imageBase64", "QUJD"}, {"imageWidth", 1500}, {"imageHeight", 1000}}},
    };
    return cases;
}

// The prefix and a UUID in upper-case hex, 3 + 36 = 39 characters in all. The body size checked in
// uploadBodyIsByteExact() depends on that length.
const QRegularExpression kBoundary(QStringLiteral("^vq-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));

// The cast cuts off fractions, so 20.9 seconds would read as 20. The result is an int because the
// "seconds" column is declared as one.
int secondsOf(const ApiRequest &r)
{
    return int(std::chrono::duration_cast<std::chrono::seconds>(r.timeout).count());
}

// Gives an empty string for any other content type; that can't match kBoundary, so a wrong header
// fails the check of the boundary as well.
QString boundaryOf(const RecordedRequest &r)
{
    const QByteArray type = r.header("content-type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    return type.startsWith(prefix) ? QString::fromLatin1(type.mid(prefix.size())) : QString();
}

} // namespace

class TstBooksApi : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test function and again before every data row. If the check
    // fails, the test function is skipped for that row.
    void init()
    {
        QVERIFY(startBackend());
    }
    void cleanup()
    {
        stopBackend();
    }

    void requestsGoOutExactly_data()
    {
        addRequestRows(requestCases());
    }
    void requestsGoOutExactly()
    {
        QFETCH(int, index);
        // The rows carry only an index, and the case itself is looked up again here. That works
        // because requestCases() keeps one static list, whose order is the same for both slots.
        checkRequest(*fake, *client, requestCases()[index]);
    }

    void timeouts_data()
    {
        // The seconds are worked out while the table is filled, and timeouts() merely compares two
        // numbers. Calls that add a page, an expression or a word, recognise text or upload an
        // image get 60 seconds; the others get 20.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("expected");
        QTest::addRow("list") << secondsOf(BooksAPI::requests::fetchBooks()) << 20;
        QTest::addRow("book") << secondsOf(BooksAPI::requests::fetchBook("b")) << 20;
        QTest::addRow("create") << secondsOf(BooksAPI::requests::createBook("t", {})) << 20;
        QTest::addRow("patch") << secondsOf(BooksAPI::requests::updateBook("b", {})) << 20;
        QTest::addRow("add page") << secondsOf(BooksAPI::requests::addBookPage("b", "t", {})) << 60;
        QTest::addRow("edit page") << secondsOf(BooksAPI::requests::updateBookPageText("b", "p", "t")) << 20;
        QTest::addRow("delete page") << secondsOf(BooksAPI::requests::deleteBookPage("b", "p")) << 20;
        QTest::addRow("look-up") << secondsOf(BooksAPI::requests::fetchWordLookup("w", {})) << 20;
        QTest::addRow("expression") << secondsOf(BooksAPI::requests::addBookExpression("w", VocabCategory::Idiom, {})) << 60;
        QTest::addRow("add word") << secondsOf(BooksAPI::requests::addReaderWord("w", {}, {})) << 60;
        QTest::addRow("recognition") << secondsOf(BooksAPI::requests::requestOcr("", 1, 1)) << 60;
        QTest::addRow("upload") << secondsOf(BooksAPI::requests::uploadImage("/books/upload", "file", "photo.jpg", "image/jpeg", "x")) << 60;
    }
    void timeouts()
    {
        QFETCH(int, seconds);
        QFETCH(int, expected);
        QCOMPARE(seconds, expected);
    }

    // None of these can stand as a path segment. An empty id leaves nothing behind the slash, and
    // URL resolution removes "." and lets ".." climb to the parent, so the request would reach
    // another resource than the one meant.
    void unusableIdsSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("empty") << "";
        QTest::addRow("dot") << ".";
        QTest::addRow("dot dot") << "..";
    }
    void unusableIdsSendNothing()
    {
        QFETCH(QString, id);
        // The list route is given a good answer on purpose: an id that collapsed into the list's
        // path could then meet a success, and the error checks below would notice it.
        fake->on("GET", "/books", Response::data(QJsonArray{}));
        const auto fetched = run(BooksAPI::fetchBook(id, *client));
        QVERIFY(fetched.errorAs<ApiError>());
        QCOMPARE(fetched.errorAs<ApiError>()->kind(), ApiError::Kind::InvalidUrl);
        const auto renamed = run(BooksAPI::renameBook(id, "t", *client));
        QCOMPARE(renamed.errorAs<ApiError>()->kind(), ApiError::Kind::InvalidUrl);
        // Here the book id is sound and the page id is the unusable one, so the second segment is
        // checked as well as the first.
        const auto deleted = run(BooksAPI::deleteBookPage("b1", id, *client));
        QCOMPARE(deleted.errorAs<ApiError>()->kind(), ApiError::Kind::InvalidUrl);
        QVERIFY(run(BooksAPI::touchBook(id, *client)).ok()); // swallowed, still nothing sent
        QCOMPARE(fake->requests().size(), 0);
    }

    void answerlessCallsTakeAnySuccess_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<int>("failure"); // 0: success
        QTest::addRow("204 no body") << Response::empty(204) << 0;
        QTest::addRow("200 not JSON") << Response::text(200, "ok") << 0;
        QTest::addRow("404") << Response::error(404, "Not found") << 404;
    }
    void answerlessCallsTakeAnySuccess()
    {
        QFETCH(Response, answer);
        QFETCH(int, failure);
        // An answer set with on() stays in place, so this single registration serves the rename,
        // the cover and the touch at the end. Answers given to enqueue() in other tests are used
        // up one by one.
        fake->on("PATCH", "/books/:id", answer);
        fake->on("DELETE", "/books/:id/pages/:page", answer);
        const QList<Outcome<void>> outcomes{run(BooksAPI::renameBook("b1", "t", *client)),
                                            run(BooksAPI::setBookCover("b1", "u", *client)),
                                            run(BooksAPI::deleteBookPage("b1", "p1", *client))};
        for (const auto &o : outcomes) {
            if (failure == 0) {
                QVERIFY(o.ok());
            } else {
                QVERIFY(o.errorAs<ApiError>());
                // At this level a 404 is an error even for a deletion. Treating a page that is
                // already gone as deleted is left to BooksStore, whose tests have a row for it.
                QCOMPARE(o.errorAs<ApiError>()->status(), failure);
            }
        }
        // Checked for every row, so the touch succeeds on the 404 as well, where the three calls
        // above fail.
        QVERIFY(run(BooksAPI::touchBook("b1", *client)).ok());
    }

    void touchNeverFails()
    {
        fake->on("PATCH", "/books/:id", Response::error(500, "boom"));
        QVERIFY(run(BooksAPI::touchBook("b1", *client)).ok());
        // One request exactly: the 500 is swallowed, but the touch is neither skipped nor sent a
        // second time.
        QCOMPARE(fake->count("PATCH", "/books/b1"), 1);

        // The address has to be read before the fake is destroyed. A second client is then pointed
        // at it, so the touch runs into a failed connection instead of an error status.
        const QUrl gone = fake->baseUrl();
        fake.reset(); // nobody listens any more
        APIClient offline(gone, std::make_unique<MemorySecretStore>());
        QVERIFY(run(BooksAPI::touchBook("b1", offline)).ok());
        // Puts a backend into `fake` again, so that cleanup() doesn't find it null.
        fake = std::make_unique<FakeBackend>();
    }

    void addWordAnswerIsBare()
    {
        // Response::json() sends the object as it stands, whereas Response::data() puts it inside
        // a `data` member.
        fake->enqueue("POST", "/reader/add-word", Response::json(QJsonObject{
            {"data", QJsonObject{{"id", "w1"}, {"word", "x"}, {"translation", "t"}}}, {"already_exists", true}}));
        const auto added = run(BooksAPI::addReaderWord("x", std::nullopt, std::nullopt, *client));
        QVERIFY(added.ok());
        QCOMPARE(added.value->data.word, "x");
        QCOMPARE(added.value->alreadyExists.value(), true);

        // The same kind of answer wrapped once more becomes {"data":{"data":{"word":"x",...}}}.
        // The outer `data` is read as the word record, finds no word in it, and the call ends in a
        // decoding error.
        fake->enqueue("POST", "/reader/add-word", Response::data(QJsonObject{
            {"data", QJsonObject{{"word", "x"}, {"translation", "t"}}}}));
        const auto wrapped = run(BooksAPI::addReaderWord("x", std::nullopt, std::nullopt, *client));
        QVERIFY(wrapped.errorAs<ApiError>());
        QCOMPARE(wrapped.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
    }

    void answersAreDecoded()
    {
        fake->on("GET", "/books", Response::data(QJsonArray{QJsonObject{{"id", "b1"}, {"title", "Dune"}, {"page_count", 2}}}));
        fake->on("POST", "/books", Response::data(QJsonObject{{"id", "b9"}, {"title", "Dune"}}));
        fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", true}, {"translation", "t"}}));
        fake->on("POST", "/ai/ocr", Response::data(QJsonObject{{"full_text", " two\nlines "}}));
        const auto books = run(BooksAPI::fetchBooks(*client));
        QVERIFY(books.ok());
        QCOMPARE(books.value->first().pageCount.value(), 2);
        QCOMPARE(run(BooksAPI::createBook("Dune", std::nullopt, *client)).value->id, "b9");
        QCOMPARE(run(BooksAPI::fetchWordLookup("w", std::nullopt, *client)).value->translation.value(), "t");
        // The recognised text keeps its outer spaces and its line break; nothing is trimmed on the
        // way.
        QCOMPARE(run(BooksAPI::requestOcr("", 1, 1, *client)).value->fullText, " two\nlines ");

        // A second on() for the same route takes the place of the first, so the next recognition
        // meets the 500.
        fake->on("POST", "/ai/ocr", Response::error(500, "x"));
        const auto failed = run(BooksAPI::requestOcr("", 1, 1, *client));
        QVERIFY(failed.errorAs<ApiError>());
        QVERIFY(*failed.errorAs<ApiError>() == ApiError::http(500, QStringLiteral("x")));
    }

    void uploadBodyIsByteExact()
    {
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://files/x.jpg"}}));
        QByteArray image(1000, 'a');
        // Four bytes replace four, which keeps the image at 1000 bytes for the size check below.
        image.replace(10, 4, "\r\n--"); // framing-like bytes inside the image stay as they are
        const auto uploaded = run(BooksAPI::uploadJpeg(image, *client));
        QVERIFY(uploaded.ok());
        QCOMPARE(uploaded.value->url, "https://files/x.jpg");

        const RecordedRequest r = fake->requests().last();
        QCOMPARE(r.method, "POST");
        QCOMPARE(r.target, "/api/books/upload");
        const QString boundary = boundaryOf(r);
        QVERIFY2(kBoundary.match(boundary).hasMatch(), qPrintable(boundary));
        // With a boundary of 39 characters: 43 bytes for the opening line, 67 for the disposition,
        // 28 for the type and the blank line, 1000 for the image and 47 for the closing line with
        // the break before it, together 1185.
        QCOMPARE(r.body.size(), 1185);
        const QByteArray b = boundary.toLatin1();
        // The line break ahead of the closing boundary belongs to the delimiter and not to the
        // image, and the two dashes after the boundary end the body. Both are part of the
        // multipart format.
        const QByteArray expected = "--" + b + "\r\n"
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"photo.jpg\"\r\n"
                                    "Content-Type: image/jpeg\r\n\r\n"
                                    + image + "\r\n--" + b + "--\r\n";
        QCOMPARE(r.body, expected);

        // The same image again: the boundary is made anew for each upload and isn't derived from
        // the content.
        QVERIFY(run(BooksAPI::uploadJpeg(image, *client)).ok());
        QVERIFY(boundaryOf(fake->requests().last()) != boundary);
    }

    void uploadResendsTheSameBytesAfterARefresh()
    {
        // The vault needs tokens for the refresh to have something to work with. The first upload
        // goes out with "old" and uses up the queued 401, the client fetches "new", and the repeat
        // falls through to the lasting answer.
        run(client->vault().save({"old", "ref"}));
        fake->enqueue("POST", "/books/upload", Response::error(401, "expired"));
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}));
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "new"}, {"refreshToken", "ref2"}}));
        QVERIFY(run(BooksAPI::uploadJpeg(QByteArray(50, 'z'), *client)).ok());
        const auto uploads = fake->requests("POST", "/books/upload");
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(uploads[0].header("authorization"), "Bearer old");
        QCOMPARE(uploads[1].header("authorization"), "Bearer new");
        // The boundary stands in both the body and the content type, so these two comparisons hold
        // only if the repeat reuses the request already built. Building it again would bring a new
        // boundary.
        QCOMPARE(uploads[1].body, uploads[0].body);
        QCOMPARE(uploads[1].header("content-type"), uploads[0].header("content-type"));
    }

    void uploadFailuresReachTheCaller()
    {
        fake->enqueue("POST", "/books/upload", Response::error(413, "Too large"));
        const auto tooLarge = run(BooksAPI::uploadJpeg("x", *client));
        QVERIFY(tooLarge.errorAs<ApiError>());
        QVERIFY(*tooLarge.errorAs<ApiError>() == ApiError::http(413, QStringLiteral("Too large")));

        // The status is a success and the url is there, but not inside `data`, so the failure
        // comes from decoding and not from the status.
        fake->enqueue("POST", "/books/upload", Response::json(QJsonObject{{"url", "u"}}));
        const auto bare = run(BooksAPI::uploadJpeg("x", *client));
        QCOMPARE(bare.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
    }
};

// The fake server and the client need an event loop but no GUI, and this macro sets up a
// QCoreApplication for them.
QTEST_GUILESS_MAIN(TstBooksApi)
#include "tst_booksapi.moc"
