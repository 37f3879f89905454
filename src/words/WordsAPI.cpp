/*
 * Builds the HTTP requests for words, vocabulary, searches, notes and practice, and awaits them on
 * the caller's client. The small helpers at the top assemble method, path, query, body and
 * timeout; the coroutines then either decode the answer through get() or take it raw through
 * send(). The recent-search writes and the card request go through one helper that swallows
 * failures, while the other calls let them reach the awaiting caller. The word chat functions only
 * build a request and leave sending to their caller.
 */
#include "words/WordsAPI.h"

namespace vesk::words {

// word and translation are not optional, so both go into every body, even when empty. An update
// that means to change only the progress must therefore still carry the current texts, or it sends
// "" for them.
QJsonObject WordWriteBody::toJson() const
{
    return json::Writer()
        .put("word", word)
        .put("translation", translation)
        .put("description", description)
        .put("status", status)
        .put("progress", progress)
        .put("tip", tip)
        .put("transcription", transcription)
        .put("example", example)
        .put("language", language)
        .put("translatedTo", translatedTo)
        .put("type", type)
        .put("origin", origin)
        .object();
}

// A count of 0 is sent while an unset one is left out: "recall", "correct" and mistakes 0 give
// {"exercise":"recall","outcome":"correct","mistakes":0}, without tipsUsed.
QJsonObject PracticeBody::toJson() const
{
    return json::Writer()
        .put("exercise", exercise)
        .put("outcome", outcome)
        .put("tipsUsed", tipsUsed)
        .put("mistakes", mistakes)
        .object();
}

namespace WordsAPI {
namespace {

using namespace std::chrono_literals;

// Calls that name no timeout get 20 s. The body is set only when one is given, so GET and DELETE
// requests here go out without one.
ApiRequest request(HTTPMethod method, QString path, std::optional<QJsonObject> body = std::nullopt,
                   Millis timeout = 20s)
{
    ApiRequest r;
    r.method = method;
    r.path = std::move(path);
    r.timeout = timeout;
    if (body)
        r.body = QJsonValue(*body);
    return r;
}

ApiRequest withQuery(ApiRequest r, const QString &name, const QString &value)
{
    r.query.insert(name, value);
    return r;
}

QJsonObject object(const char *key, const QString &value)
{
    return json::Writer().put(key, value).object();
}

QString wordPath(const QString &wordId)
{
    return QStringLiteral("/words/") + net::segment(wordId);
}

// Both ids are encoded separately, so a slash inside one cannot add a path level: "w1" and "n2"
// give /words/w1/notes/n2.
QString notePath(const QString &wordId, const QString &noteId)
{
    return wordPath(wordId) + QStringLiteral("/notes/") + net::segment(noteId);
}

// Sends and reads nothing back; every failure is dropped.
// `build` may throw (a refused id): that is dropped too.
QCoro::Task<> sendDroppingFailures(APIClient &client, std::function<ApiRequest()> build)
{
    // The request is built inside the try, not by the caller, because net::segment() may throw on
    // an id before there is anything to send. The task holds the client by reference, so the
    // client has to outlive it.
    try {
        ApiRequest r = build();
        co_await client.send(std::move(r));
    } catch (...) {
    }
}

} // namespace

QCoro::Task<QuickAddResult> quickAdd(QString word, std::optional<QString> bookId, APIClient &client)
{
    json::Writer body;
    body.put("word", word);
    // Tests for presence, not for content: "b1" adds {"kind":"book","bookId":"b1"} under "source",
    // and without a value the body holds the word alone.
    if (bookId)
        body.put("source", json::Writer().put("kind", "book").put("bookId", *bookId).object());
    ApiRequest r = request(HTTPMethod::POST, "/words/quick", body.object(), 30s);
    co_return co_await client.get<QuickAddResult>(std::move(r));
}

QCoro::Task<QList<VocabHit>> searchVocabulary(QString query, APIClient &client)
{
    ApiRequest r = withQuery(request(HTTPMethod::GET, "/vocabulary/search"), "q", query);
    co_return co_await client.get<QList<VocabHit>>(std::move(r));
}

QCoro::Task<QList<VocabHit>> randomVocabulary(int limit, APIClient &client)
{
    ApiRequest r = withQuery(request(HTTPMethod::GET, "/vocabulary/random"), "limit", QString::number(limit));
    co_return co_await client.get<QList<VocabHit>>(std::move(r));
}

QCoro::Task<QList<Word>> fetchWords(APIClient &client)
{
    ApiRequest r = request(HTTPMethod::GET, "/words");
    // The whole list comes in one answer, so it gets its own size limit; fetchWordsBody() sets the
    // same one and the two should stay equal.
    r.maxBytes = kMaxWordListBytes;
    co_return co_await client.get<QList<Word>>(std::move(r));
}

// Uses send() instead of get(), so the envelope is still around the returned bytes and
// decodeWords() has to take it off. With `keep` false there is nothing left to decode here, and
// the words must come from what `arriving` was handed.
QCoro::Task<QByteArray> fetchWordsBody(APIClient &client, ArrivingBytes arriving, bool keep)
{
    ApiRequest r = request(HTTPMethod::GET, "/words");
    r.maxBytes = kMaxWordListBytes;
    r.arriving = std::move(arriving);
    r.keepArrived = keep;
    co_return co_await client.send(std::move(r));
}

// Needs no client, only the bytes, which is what lets a caller run it away from the thread that
// fetched them.
QList<Word> decodeWords(QByteArray body)
{
    return APIClient::decodeEnvelope<QList<Word>>(std::move(body));
}

QCoro::Task<QList<RecentSearch>> recentSearches(APIClient &client)
{
    ApiRequest r = request(HTTPMethod::GET, "/search/recent");
    co_return co_await client.get<QList<RecentSearch>>(std::move(r));
}

QCoro::Task<QList<SearchHit>> search(QString query, APIClient &client)
{
    ApiRequest r = withQuery(request(HTTPMethod::GET, "/search"), "q", query);
    co_return co_await client.get<QList<SearchHit>>(std::move(r));
}

QCoro::Task<> saveRecentSearch(QString query, APIClient &client)
{
    std::function<ApiRequest()> build = [query] {
        return request(HTTPMethod::POST, "/search/recent", object("query", query));
    };
    co_await sendDroppingFailures(client, std::move(build));
}

QCoro::Task<> deleteRecentSearch(QString id, APIClient &client)
{
    // The id is captured by copy and encoded only when the helper calls the lambda, so a refused
    // id ends inside the helper's catch and not in the caller.
    std::function<ApiRequest()> build = [id] {
        return request(HTTPMethod::DELETE, QStringLiteral("/search/recent/") + net::segment(id));
    };
    co_await sendDroppingFailures(client, std::move(build));
}

QCoro::Task<> clearRecentSearches(APIClient &client)
{
    std::function<ApiRequest()> build = [] { return request(HTTPMethod::DELETE, "/search/recent"); };
    co_await sendDroppingFailures(client, std::move(build));
}

// The id is encoded in the coroutine's body, so a refused one surfaces as an exception when the
// task is awaited, before any request is sent.
QCoro::Task<Word> updateWord(QString id, WordWriteBody body, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::PUT, wordPath(id), body.toJson());
    co_return co_await client.get<Word>(std::move(r));
}

QCoro::Task<TranslateResult> translate(QString word, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::POST, "/vocabulary/translate", object("word", word));
    co_return co_await client.get<TranslateResult>(std::move(r));
}

QCoro::Task<AddWordResult> createWord(WordWriteBody body, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::POST, "/words", body.toJson());
    co_return co_await client.get<AddWordResult>(std::move(r));
}

QCoro::Task<> requestWordCard(QString word, APIClient &client)
{
    std::function<ApiRequest()> build = [word] {
        return request(HTTPMethod::POST, "/word-cards", object("word", word), 60s);
    };
    co_await sendDroppingFailures(client, std::move(build));
}

// Links by page id, whereas quickAdd() names a book id under the same kind. For page "p7" the body
// is {"source":{"kind":"book","pageId":"p7"}}.
QCoro::Task<QList<WordSource>> linkSource(QString wordId, QString pageId, APIClient &client)
{
    const QJsonObject source = json::Writer().put("kind", "book").put("pageId", pageId).object();
    ApiRequest r = request(HTTPMethod::POST, wordPath(wordId) + QStringLiteral("/sources"),
                           json::Writer().put("source", source).object());
    co_return co_await client.get<QList<WordSource>>(std::move(r));
}

QCoro::Task<QList<WordNote>> notes(QString wordId, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::GET, wordPath(wordId) + QStringLiteral("/notes"));
    co_return co_await client.get<QList<WordNote>>(std::move(r));
}

QCoro::Task<WordNote> addNote(QString wordId, QString text, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::POST, wordPath(wordId) + QStringLiteral("/notes"), object("text", text));
    co_return co_await client.get<WordNote>(std::move(r));
}

QCoro::Task<WordNote> updateNote(QString wordId, QString noteId, QString text, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::PUT, notePath(wordId, noteId), object("text", text));
    co_return co_await client.get<WordNote>(std::move(r));
}

// Awaits send() and ignores the returned body, so an empty answer is no decoding error. Unlike
// deleteRecentSearch(), a failure is thrown to the caller.
QCoro::Task<> deleteNote(QString wordId, QString noteId, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::DELETE, notePath(wordId, noteId));
    co_await client.send(std::move(r));
}

QCoro::Task<> deleteWord(QString id, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::DELETE, wordPath(id));
    co_await client.send(std::move(r));
}

QCoro::Task<PracticeResult> practice(QString wordId, PracticeBody body, APIClient &client)
{
    ApiRequest r = request(HTTPMethod::POST, QStringLiteral("/practice/") + net::segment(wordId), body.toJson());
    co_return co_await client.get<PracticeResult>(std::move(r));
}

ApiRequest openWordChatRequest(const QString &word)
{
    return request(HTTPMethod::POST, "/word-chats", object("word", word), 60s);
}

// This is a plain function, not a coroutine, so a chat id that net::segment() refuses throws
// straight out of this call; the same holds for sendWordChatMessageRequest(). Callers need to
// guard the building as well as the sending.
ApiRequest wordChatMessagesRequest(const QString &chatId)
{
    return request(HTTPMethod::GET, QStringLiteral("/word-chats/") + net::segment(chatId) + QStringLiteral("/messages"));
}

ApiRequest sendWordChatMessageRequest(const QString &chatId, const QString &message)
{
    return request(HTTPMethod::POST,
                   QStringLiteral("/word-chats/") + net::segment(chatId) + QStringLiteral("/messages"),
                   object("message", message), 60s);
}

} // namespace WordsAPI
} // namespace vesk::words
