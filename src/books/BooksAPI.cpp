/*
 * Builds and sends the back-end calls about books, pages, reader words, text recognition and image
 * uploads. Each call has two halves: a plain function in `requests` turns the arguments into an
 * ApiRequest, and a coroutine sends that request through the caller's APIClient. Most coroutines
 * decode the answer with get<T>(); those without a result go through sendUnread(), and
 * addReaderWord() decodes the raw bytes itself. The coroutines take their texts by value, so these
 * live in the coroutine's own frame, but hold the client by reference, so the client must outlive
 * the task.
 */
#include "books/BooksAPI.h"

#include <QUuid>

namespace vesk::books::BooksAPI {
namespace {

using namespace std::chrono_literals;

constexpr Millis kShort = 20s;
// For the calls that name it: adding a page, saving a word or an expression, text recognition and
// uploads. The rest get kShort through the default argument of request().
constexpr Millis kLong = 60s;

// Without a body, r.body keeps its default. An empty object still counts as a body, since only the
// presence of the optional is tested.
ApiRequest request(HTTPMethod method, QString path, std::optional<QJsonObject> body = std::nullopt,
                   Millis timeout = kShort)
{
    ApiRequest r;
    r.method = method;
    r.path = std::move(path);
    r.timeout = timeout;
    if (body)
        r.body = QJsonValue(*body);
    return r;
}

// Id "42" gives "/books/42". Encoding the id as one segment keeps a slash inside it from adding a
// path level, and an id that cannot be a segment throws here, before there is a request to send.
QString bookPath(const QString &id)
{
    return QStringLiteral("/books/") + net::segment(id);
}

QString pagePath(const QString &bookId, const QString &pageId)
{
    return bookPath(bookId) + QStringLiteral("/pages/") + net::segment(pageId);
}

// Page "p7" gives {"kind": "book", "pageId": "p7"}. Without a page the result is none, which makes
// the Writer leave the "source" key out.
std::optional<QJsonObject> pageSource(const std::optional<QString> &pageId)
{
    if (!pageId)
        return std::nullopt;
    return json::Writer().put("kind", "book").put("pageId", *pageId).object();
}

// Sends a request whose answer is of no use: any 2xx is success, the body unread.
QCoro::Task<> sendUnread(APIClient &client, ApiRequest r)
{
    co_await client.send(std::move(r));
}


// The list of a hundred thousand books, or of a few with very long titles, and a book whose page
// lists a hundred thousand vocabulary items (the reader shows the first thousand) run past the
// ordinary bound of an answer.
constexpr qint64 kMaxBooksAnswerBytes = qint64(64) << 20;

} // namespace

namespace requests {

ApiRequest fetchBooks()
{
    ApiRequest r = request(HTTPMethod::GET, QStringLiteral("/books"));
    // Raises the bound to 64 << 20 = 67,108,864 bytes for this request; apart from fetchBook(),
    // the other builders leave maxBytes at its default.
    r.maxBytes = kMaxBooksAnswerBytes;
    return r;
}

ApiRequest fetchBook(const QString &id)
{
    ApiRequest r = request(HTTPMethod::GET, bookPath(id));
    r.maxBytes = kMaxBooksAnswerBytes;
    return r;
}

ApiRequest createBook(const QString &title, const std::optional<QString> &coverUrl)
{
    return request(HTTPMethod::POST, QStringLiteral("/books"),
                   json::Writer().put("title", title).put("coverUrl", coverUrl).object());
}

// The body should hold only what is to change. Renaming, setting the cover and touching each pass
// a single member, so a rename sends nothing about the cover.
ApiRequest updateBook(const QString &id, const QJsonObject &body)
{
    return request(HTTPMethod::PATCH, bookPath(id), body);
}

ApiRequest addBookPage(const QString &bookId, const QString &text, const std::optional<QString> &photoUrl)
{
    return request(HTTPMethod::POST, bookPath(bookId) + QStringLiteral("/pages"),
                   json::Writer().put("text", text).put("photoUrl", photoUrl).object(), kLong);
}

ApiRequest updateBookPageText(const QString &bookId, const QString &pageId, const QString &text)
{
    return request(HTTPMethod::PATCH, pagePath(bookId, pageId), json::Writer().put("text", text).object());
}

ApiRequest deleteBookPage(const QString &bookId, const QString &pageId)
{
    return request(HTTPMethod::DELETE, pagePath(bookId, pageId));
}

ApiRequest fetchWordLookup(const QString &word, const std::optional<VocabCategory> &category)
{
    ApiRequest r = request(HTTPMethod::GET, QStringLiteral("/books/word-lookup"));
    r.query.insert(QStringLiteral("word"), word);
    // The key is inserted either way; a none value is what keeps the parameter out of the address.
    // The explicit std::optional<QString> gives both branches of the conditional a common type.
    r.query.insert(QStringLiteral("category"), category ? std::optional<QString>(rawValue(*category)) : std::nullopt);
    return r;
}

ApiRequest addBookExpression(const QString &phrase, VocabCategory category, const std::optional<QString> &pageId)
{
    return request(HTTPMethod::POST, QStringLiteral("/books/add-expression"),
                   json::Writer().put("phrase", phrase).put("category", category).put("source", pageSource(pageId)).object(),
                   kLong);
}

ApiRequest addReaderWord(const QString &word, const std::optional<QString> &context, const std::optional<QString> &pageId)
{
    return request(HTTPMethod::POST, QStringLiteral("/reader/add-word"),
                   json::Writer()
                       .put("word", word)
                       .put("sourceLang", "en")
                       .put("context", context)
                       .put("source", pageSource(pageId))
                       .object(),
                   kLong);
}

// Base64 turns every 3 bytes into 4 characters, so a 3 MB image makes a body of about 4 MB. The
// size is sent as given and not compared with the image.
ApiRequest requestOcr(const QString &imageBase64, qint64 width, qint64 height)
{
    return request(HTTPMethod::POST, QStringLiteral("/ai/ocr"),
                   json::Writer().put("imageBase64", imageBase64).put("imageWidth", width).put("imageHeight", height).object(),
                   kLong);
}

ApiRequest uploadImage(const QString &path, const QString &fieldName, const QString &fileName,
                       const QString &contentType, const QByteArray &bytes)
{
    // Made once and used twice: the boundary in the content type must equal the one inside the
    // body, or the receiver cannot find the part.
    const QString boundary = newBoundary();
    ApiRequest r = request(HTTPMethod::POST, path, std::nullopt, kLong);
    r.raw = RawBody{multipartBody(boundary, fieldName, fileName, contentType, bytes),
                    QStringLiteral("multipart/form-data; boundary=") + boundary};
    return r;
}

} // namespace requests

QCoro::Task<QList<Book>> fetchBooks(APIClient &client)
{
    ApiRequest r = requests::fetchBooks();
    co_return co_await client.get<QList<Book>>(std::move(r));
}

// A bad id throws inside the coroutine, so the caller meets the error when awaiting the task and
// not at the call itself.
QCoro::Task<BookWithPages> fetchBook(QString id, APIClient &client)
{
    ApiRequest r = requests::fetchBook(id);
    co_return co_await client.get<BookWithPages>(std::move(r));
}

QCoro::Task<Book> createBook(QString title, std::optional<QString> coverUrl, APIClient &client)
{
    ApiRequest r = requests::createBook(title, coverUrl);
    co_return co_await client.get<Book>(std::move(r));
}

QCoro::Task<> renameBook(QString id, QString title, APIClient &client)
{
    ApiRequest r = requests::updateBook(id, json::Writer().put("title", title).object());
    co_await sendUnread(client, std::move(r));
}

QCoro::Task<> setBookCover(QString id, QString coverUrl, APIClient &client)
{
    ApiRequest r = requests::updateBook(id, json::Writer().put("coverUrl", coverUrl).object());
    co_await sendUnread(client, std::move(r));
}

QCoro::Task<> touchBook(QString id, APIClient &client)
{
    // The request is built inside the try as well, so an id that cannot be a path segment also
    // ends quietly, with nothing sent.
    try {
        ApiRequest r = requests::updateBook(id, json::Writer().put("touchLastOpened", true).object());
        co_await sendUnread(client, std::move(r));
    } catch (...) {
        // The opening is a hint to the back end; nobody waits on its fate.
    }
}

// The answer is decoded after the back end has accepted the request, so an error from here does
// not prove that no page was added.
QCoro::Task<BookPage> addBookPage(QString bookId, QString text, std::optional<QString> photoUrl, APIClient &client)
{
    ApiRequest r = requests::addBookPage(bookId, text, photoUrl);
    co_return co_await client.get<BookPage>(std::move(r));
}

QCoro::Task<BookPage> updateBookPageText(QString bookId, QString pageId, QString text, APIClient &client)
{
    ApiRequest r = requests::updateBookPageText(bookId, pageId, text);
    co_return co_await client.get<BookPage>(std::move(r));
}

QCoro::Task<> deleteBookPage(QString bookId, QString pageId, APIClient &client)
{
    ApiRequest r = requests::deleteBookPage(bookId, pageId);
    co_await sendUnread(client, std::move(r));
}

// A word the back end does not know can come back as a normal answer with found false, so callers
// must check that flag as well as catch errors.
QCoro::Task<WordLookup> fetchWordLookup(QString word, std::optional<VocabCategory> category, APIClient &client)
{
    ApiRequest r = requests::fetchWordLookup(word, category);
    co_return co_await client.get<WordLookup>(std::move(r));
}

QCoro::Task<ExpressionResult> addBookExpression(QString phrase, VocabCategory category, std::optional<QString> pageId,
                                                APIClient &client)
{
    ApiRequest r = requests::addBookExpression(phrase, category, pageId);
    co_return co_await client.get<ExpressionResult>(std::move(r));
}

QCoro::Task<ReaderAddResponse> addReaderWord(QString word, std::optional<QString> context, std::optional<QString> pageId,
                                             APIClient &client)
{
    ApiRequest r = requests::addReaderWord(word, context, pageId);
    // Uses send() and decodeBare() because get() would unwrap "data" and lose alreadyExists, which
    // stands next to it.
    const QByteArray bytes = co_await client.send(std::move(r));
    co_return APIClient::decodeBare<ReaderAddResponse>(bytes);
}

QCoro::Task<OcrResult> requestOcr(QString imageBase64, qint64 width, qint64 height, APIClient &client)
{
    ApiRequest r = requests::requestOcr(imageBase64, width, height);
    co_return co_await client.get<OcrResult>(std::move(r));
}

// The UUID without braces has 36 characters and the prefix 3, which makes 39, within the 70 that
// multipart allows. Letters, digits and hyphens need no quoting in the content type. Only the UUID
// is put in upper case.
QString newBoundary()
{
    return QStringLiteral("vq-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The boundary must not occur in the file's bytes, or the part would end early; the random UUID
// from newBoundary() makes that practically impossible.
QByteArray multipartBody(const QString &boundary, const QString &fieldName, const QString &fileName,
                         const QString &contentType, const QByteArray &bytes)
{
    const QByteArray b = boundary.toUtf8();
    const QByteArray crlf("\r\n");
    QByteArray head;
    head += "--" + b + crlf;
    head += "Content-Disposition: form-data; name=\"" + fieldName.toUtf8() + "\"; filename=\"" + fileName.toUtf8()
            + "\"" + crlf;
    // The second CRLF makes the empty line that ends the part's headers; what follows is file
    // content.
    head += "Content-Type: " + contentType.toUtf8() + crlf + crlf;
    // The leading CRLF belongs to the delimiter and not to the file, and the closing "--" marks
    // the last part. With a boundary of 39 characters the tail is 2 + 2 + 39 + 2 + 2 = 47 bytes.
    const QByteArray tail = crlf + "--" + b + "--" + crlf;
    QByteArray body;
    // Reserving the exact total lets the three appends fill one allocation, so a large image is
    // not copied again as the body grows.
    body.reserve(head.size() + bytes.size() + tail.size());
    body += head;
    body += bytes;
    body += tail;
    return body;
}

QCoro::Task<UploadResult> uploadImage(QString path, QString fieldName, QString fileName, QString contentType,
                                      QByteArray bytes, APIClient &client)
{
    ApiRequest r = requests::uploadImage(path, fieldName, fileName, contentType, bytes);
    // This frame lives until the answer arrives, so keeping the parameter would hold the image in
    // memory twice during the upload.
    bytes = {}; // the body holds its own copy
    co_return co_await client.get<UploadResult>(std::move(r));
}

// Moving the image on leaves no second reference in this frame, so uploadImage() can really free
// it once the body is built.
QCoro::Task<UploadResult> uploadJpeg(QByteArray jpeg, APIClient &client)
{
    co_return co_await uploadImage(QString::fromLatin1(kUploadPath), QString::fromLatin1(kUploadField),
                                   QString::fromLatin1(kUploadFileName), QString::fromLatin1(kUploadContentType),
                                   std::move(jpeg), client);
}

} // namespace vesk::books::BooksAPI
