#pragma once

#include "books/BookRecords.h"
#include "core/net/APIClient.h"

#include <QCoroTask>

// Every back-end call about books, pages, the reader's look-up and saves, the back end's text
// recognition and the image upload. Each sends one request through the given client and
// decodes the {"data": ...} envelope, except the saved-word
// answer, which is read bare. Ids go into paths as single encoded segments: an empty id, "." or
// ".." fails with ApiError::invalidUrl() and sends nothing. Calls without an answer take any 2xx
// as success and do not read the body. No call trims or checks its texts, and none retries
// beyond the client's single refresh on a 401.
namespace vesk::books::BooksAPI {

// GET /books
QCoro::Task<QList<Book>> fetchBooks(APIClient &client);
// GET /books/<id>
QCoro::Task<BookWithPages> fetchBook(QString id, APIClient &client);
// POST /books {"title", "coverUrl" only when given}
QCoro::Task<Book> createBook(QString title, std::optional<QString> coverUrl, APIClient &client);
// PATCH /books/<id> {"title"}
QCoro::Task<> renameBook(QString id, QString title, APIClient &client);
// PATCH /books/<id> {"coverUrl"}
QCoro::Task<> setBookCover(QString id, QString coverUrl, APIClient &client);
// PATCH /books/<id> {"touchLastOpened": true}: marks the book as just opened. Never fails.
QCoro::Task<> touchBook(QString id, APIClient &client);
// POST /books/<bookId>/pages {"text", "photoUrl" only when given}, 60 s: the numbered page.
QCoro::Task<BookPage> addBookPage(QString bookId, QString text, std::optional<QString> photoUrl,
                                  APIClient &client);
// PATCH /books/<bookId>/pages/<pageId> {"text"}: the page with its fresh vocabulary.
QCoro::Task<BookPage> updateBookPageText(QString bookId, QString pageId, QString text,
                                         APIClient &client);
// DELETE /books/<bookId>/pages/<pageId>
QCoro::Task<> deleteBookPage(QString bookId, QString pageId, APIClient &client);

// GET /books/word-lookup?category=<raw value>&word=<word> (category left out when none)
QCoro::Task<WordLookup> fetchWordLookup(QString word, std::optional<VocabCategory> category,
                                        APIClient &client);
// POST /books/add-expression {"phrase", "category", "source": {"kind": "book", "pageId"} with a page}, 60 s
QCoro::Task<ExpressionResult> addBookExpression(QString phrase, VocabCategory category, std::optional<QString> pageId,
                                                APIClient &client);
// POST /reader/add-word {"word", "sourceLang": "en", "context"?, "source"?}, 60 s; the answer is bare.
QCoro::Task<ReaderAddResponse> addReaderWord(QString word, std::optional<QString> context, std::optional<QString> pageId,
                                             APIClient &client);
// POST /ai/ocr {"imageBase64", "imageWidth", "imageHeight"}, 60 s
QCoro::Task<OcrResult> requestOcr(QString imageBase64, qint64 width, qint64 height,
                                  APIClient &client);

// The requests the calls above send, for callers and tests that look at them before sending.
// The builders with an id throw ApiError::invalidUrl() for an id that cannot be a segment.
namespace requests {
ApiRequest fetchBooks();
ApiRequest fetchBook(const QString &id);
ApiRequest createBook(const QString &title, const std::optional<QString> &coverUrl);
ApiRequest updateBook(const QString &id, const QJsonObject &body); // rename, cover and touch
ApiRequest addBookPage(const QString &bookId, const QString &text, const std::optional<QString> &photoUrl);
ApiRequest updateBookPageText(const QString &bookId, const QString &pageId, const QString &text);
ApiRequest deleteBookPage(const QString &bookId, const QString &pageId);
ApiRequest fetchWordLookup(const QString &word, const std::optional<VocabCategory> &category);
ApiRequest addBookExpression(const QString &phrase, VocabCategory category, const std::optional<QString> &pageId);
ApiRequest addReaderWord(const QString &word, const std::optional<QString> &context, const std::optional<QString> &pageId);
ApiRequest requestOcr(const QString &imageBase64, qint64 width, qint64 height);
ApiRequest uploadImage(const QString &path, const QString &fieldName, const QString &fileName,
                       const QString &contentType, const QByteArray &bytes);
} // namespace requests

// ---- image upload ----

// Where every image goes, and the values every caller passes.
inline constexpr auto kUploadPath = "/books/upload";
inline constexpr auto kUploadField = "file";
inline constexpr auto kUploadFileName = "photo.jpg";
inline constexpr auto kUploadContentType = "image/jpeg";

// "vq-" and a new random UUID in upper case: 39 characters, new for every upload.
QString newBoundary();
// One multipart/form-data body holding a single file, byte for byte:
//   --<boundary>CRLF
//   Content-Disposition: form-data; name="<field>"; filename="<file>"CRLF
//   Content-Type: <type>CRLF CRLF <bytes> CRLF --<boundary>--CRLF
// Nothing is escaped; the bytes are copied unchanged.
QByteArray multipartBody(const QString &boundary, const QString &fieldName, const QString &fileName,
                         const QString &contentType, const QByteArray &bytes);

// POSTs `bytes` as the one file of a multipart body (a RawBody, 60 s) and returns where the back
// end stored it. A resend after a 401 carries the same bytes and boundary.
QCoro::Task<UploadResult> uploadImage(QString path, QString fieldName, QString fileName, QString contentType,
                                      QByteArray bytes, APIClient &client);
// The same with the values every caller passes: "/books/upload", "file", "photo.jpg", "image/jpeg".
QCoro::Task<UploadResult> uploadJpeg(QByteArray jpeg, APIClient &client);

} // namespace vesk::books::BooksAPI
