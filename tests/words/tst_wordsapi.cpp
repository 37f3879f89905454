/*
 * Runs the `WordsAPI` calls against a fake back end and checks both directions of the traffic. A
 * table pairs calls with the method, path and body they must send; other tests register answers on
 * `fake`, drive the coroutine with `run`, and look at the decoded value or the error. Some calls
 * pass failures on to the caller, while the fire-and-forget ones end well even when the server
 * refuses or cannot be reached. The chat functions just build an `ApiRequest`, so these are
 * inspected directly without sending.
 */
#include "MemorySecretStore.h"
#include "BackendFixture.h"
#include "RequestCases.h"
#include "TaskRunner.h"
#include "WordFixture.h"

#include "words/WordsAPI.h"

#include <QTest>

#include <functional>

using namespace vesk;
using namespace vesk::test;

namespace {

// Arguments are named locals: the calls are coroutines awaited right here.
const QList<RequestCase> &requestCases()
{
    // The list is static, so the data function and the test see the same entries under the same
    // index. `std::nullopt` in the last place means a request without a body. Two pairs of rows
    // are easy to misread: no book id leaves `source` out, whereas an empty one still sends it
    // with `bookId` ""; and "c++" must leave as `c%2B%2B`, since a bare plus in a query is
    // commonly read as a space.
    static const QList<RequestCase> cases{
        {"quick add without a book",
         [](APIClient &c) -> QCoro::Task<> { QString w = "apple"; co_await words::WordsAPI::quickAdd(std::move(w), std::nullopt, c); },
         "POST", "/api/words/quick", QJsonObject{{"word", "apple"}}},
        {"quick add with a book",
         [](APIClient &c) -> QCoro::Task<> { QString w = "apple"; std::optional<QString> b = "b1"; co_await words::WordsAPI::quickAdd(std::move(w), std::move(b), c); },
         "POST", "/api/words/quick", QJsonObject{{"word", "apple"}, {"source", QJsonObject{{"kind", "book"}, {"bookId", "b1"}}}}},
        {"quick add with an empty book id",
         [](APIClient &c) -> QCoro::Task<> { QString w = "apple"; std::optional<QString> b = ""; co_await words::WordsAPI::quickAdd(std::move(w), std::move(b), c); },
         "POST", "/api/words/quick", QJsonObject{{"word", "apple"}, {"source", QJsonObject{{"kind", "book"}, {"bookId", ""}}}}},
        {"vocabulary search encodes the plus",
         [](APIClient &c) -> QCoro::Task<> { QString q = "c++"; co_await words::WordsAPI::searchVocabulary(std::move(q), c); },
         "GET", "/api/vocabulary/search?q=c%2B%2B", std::nullopt},
        {"random vocabulary",
         [](APIClient &c) -> QCoro::Task<> { co_await words::WordsAPI::randomVocabulary(12, c); },
         "GET", "/api/vocabulary/random?limit=12", std::nullopt},
        {"fetch words",
         [](APIClient &c) -> QCoro::Task<> { co_await words::WordsAPI::fetchWords(c); },
         "GET", "/api/words", std::nullopt},
        {"recent searches",
         [](APIClient &c) -> QCoro::Task<> { co_await words::WordsAPI::recentSearches(c); },
         "GET", "/api/search/recent", std::nullopt},
        {"search with an empty text still sends q",
         [](APIClient &c) -> QCoro::Task<> { QString q; co_await words::WordsAPI::search(std::move(q), c); },
         "GET", "/api/search?q=", std::nullopt},
        {"search encodes the plus",
         [](APIClient &c) -> QCoro::Task<> { QString q = "c++"; co_await words::WordsAPI::search(std::move(q), c); },
         "GET", "/api/search?q=c%2B%2B", std::nullopt},
        {"save recent search",
         [](APIClient &c) -> QCoro::Task<> { QString q = "cat"; co_await words::WordsAPI::saveRecentSearch(std::move(q), c); },
         "POST", "/api/search/recent", QJsonObject{{"query", "cat"}}},
        {"delete recent search",
         [](APIClient &c) -> QCoro::Task<> { QString id = "r/1"; co_await words::WordsAPI::deleteRecentSearch(std::move(id), c); },
         "DELETE", "/api/search/recent/r%2F1", std::nullopt},
        {"clear recent searches",
         [](APIClient &c) -> QCoro::Task<> { co_await words::WordsAPI::clearRecentSearches(c); },
         "DELETE", "/api/search/recent", std::nullopt},
        {"update with word and translation only, id as one segment",
         [](APIClient &c) -> QCoro::Task<> {
             // Unencoded, the slash would split the id into two path segments and the question
             // mark would start a query. Encoded it stays one segment, `a%2Fb%3Fc`.
             QString id = "a/b?c";
             // The fields not set here must be absent from the JSON, not sent as null or empty:
             // the expected body has two keys.
             words::WordWriteBody body;
             body.word = "cat";
             body.translation = "кот";
             co_await words::WordsAPI::updateWord(std::move(id), std::move(body), c);
         },
         "PUT", "/api/words/a%2Fb%3Fc", QJsonObject{{"word", "cat"}, {"translation", "кот"}}},
        {"update keeps progress 0 and an emptied example",
         [](APIClient &c) -> QCoro::Task<> {
             QString id = "w1";
             // The counterpart of the case above: a field that is set goes out even when its value
             // is zero or empty.
             words::WordWriteBody body;
             body.word = "cat";
             body.translation = "";
             // Zero is a set value. A check for truth instead of presence would drop it from the
             // body.
             body.progress = 0;
             body.status = words::WordStatus::New;
             // The wire forms differ by enum: the status goes out as "new" in lower case, the type
             // as "FALSE_FRIEND" in upper case.
             body.type = words::WordType::FalseFriend;
             // An emptied example is sent as "", which keeps it distinct from an example that was
             // left unset.
             body.example = "";
             // Requests use the camelCase key `translatedTo`, although answers may arrive in
             // either form.
             body.translatedTo = "ru";
             co_await words::WordsAPI::updateWord(std::move(id), std::move(body), c);
         },
         "PUT", "/api/words/w1",
         QJsonObject{{"word", "cat"}, {"translation", ""}, {"progress", 0}, {"status", "new"}, {"type", "FALSE_FRIEND"},
                     {"example", ""}, {"translatedTo", "ru"}}},
        {"translate",
         [](APIClient &c) -> QCoro::Task<> { QString w = "went"; co_await words::WordsAPI::translate(std::move(w), c); },
         "POST", "/api/vocabulary/translate", QJsonObject{{"word", "went"}}},
        {"create word",
         [](APIClient &c) -> QCoro::Task<> {
             words::WordWriteBody body;
             body.word = "went";
             body.translation = "пошёл";
             body.status = words::WordStatus::New;
             // As with an update, a starting progress of zero has to appear in the body.
             body.progress = 0;
             co_await words::WordsAPI::createWord(std::move(body), c);
         },
         "POST", "/api/words", QJsonObject{{"word", "went"}, {"translation", "пошёл"}, {"status", "new"}, {"progress", 0}}},
        {"request word card",
         [](APIClient &c) -> QCoro::Task<> { QString w = "cat"; co_await words::WordsAPI::requestWordCard(std::move(w), c); },
         "POST", "/api/word-cards", QJsonObject{{"word", "cat"}}},
        {"link source names a book, not a page",
         [](APIClient &c) -> QCoro::Task<> { QString w = "w1"; QString p = "p1"; co_await words::WordsAPI::linkSource(std::move(w), std::move(p), c); },
         "POST", "/api/words/w1/sources", QJsonObject{{"source", QJsonObject{{"kind", "book"}, {"pageId", "p1"}}}}},
        {"notes",
         [](APIClient &c) -> QCoro::Task<> { QString w = "w1"; co_await words::WordsAPI::notes(std::move(w), c); },
         "GET", "/api/words/w1/notes", std::nullopt},
        {"add note",
         [](APIClient &c) -> QCoro::Task<> { QString w = "w1"; QString t = "hi"; co_await words::WordsAPI::addNote(std::move(w), std::move(t), c); },
         "POST", "/api/words/w1/notes", QJsonObject{{"text", "hi"}}},
        {"update note",
         [](APIClient &c) -> QCoro::Task<> { QString w = "w1"; QString n = "n1"; QString t = "hi"; co_await words::WordsAPI::updateNote(std::move(w), std::move(n), std::move(t), c); },
         "PUT", "/api/words/w1/notes/n1", QJsonObject{{"text", "hi"}}},
        {"delete note",
         [](APIClient &c) -> QCoro::Task<> { QString w = "w1"; QString n = "n 1"; co_await words::WordsAPI::deleteNote(std::move(w), std::move(n), c); },
         "DELETE", "/api/words/w1/notes/n%201", std::nullopt},
        {"delete word",
         [](APIClient &c) -> QCoro::Task<> { QString w = "w1"; co_await words::WordsAPI::deleteWord(std::move(w), c); },
         "DELETE", "/api/words/w1", std::nullopt},
        {"practice with tips and mistakes",
         [](APIClient &c) -> QCoro::Task<> {
             QString w = "w1";
             // The values go by position: exercise, outcome, tips used, mistakes. Swapping the two
             // counts would still compile, and the differing 0 and 2 make the expected body catch
             // it. Zero tips are sent, not left out.
             words::PracticeBody body{"recall", "correct", 0, 2};
             co_await words::WordsAPI::practice(std::move(w), std::move(body), c);
         },
         "POST", "/api/practice/w1", QJsonObject{{"exercise", "recall"}, {"outcome", "correct"}, {"tipsUsed", 0}, {"mistakes", 2}}},
        {"practice without counts",
         [](APIClient &c) -> QCoro::Task<> {
             QString w = "w1";
             // Counts that are not known leave their keys out of the body, in contrast to the zero
             // in the case before.
             words::PracticeBody body{"recognition", "wrong", std::nullopt, std::nullopt};
             co_await words::WordsAPI::practice(std::move(w), std::move(body), c);
         },
         "POST", "/api/practice/w1", QJsonObject{{"exercise", "recognition"}, {"outcome", "wrong"}}},
    };
    return cases;
}

} // namespace

// `QObject` has to be the first base, as moc requires with multiple inheritance. The back end
// comes from `BackendFixture`.
class TstWordsApi : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so answers and
    // requests from one do not carry over to the next. If the check fails, the test function
    // itself is skipped.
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
        // The row holds a position in the table instead of the case itself, so both functions must
        // use the same `requestCases()`.
        QFETCH(int, index);
        checkRequest(*fake, *client, requestCases()[index]);
    }

    void answersAreDecoded()
    {
        // Routes on the fake are written without the `/api` prefix that the request table shows. A
        // segment such as `:id` stands for whatever id the call uses.
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("a"), wordJson("b", {{"type", "IDIOM"}})}));
        fake->on("POST", "/words/quick", Response::data(QJsonObject{{"status", "saved"}, {"word", wordJson("q")}, {"from", "went"}}));
        fake->on("PUT", "/words/:id", Response::data(wordJson("a", {{"progress", 40}})));

        const auto words = run(words::WordsAPI::fetchWords(*client));
        QVERIFY(words.ok());
        QCOMPARE(words.value->size(), 2);
        // The second word is the one given a type, so this also shows that the list kept its
        // order.
        QCOMPARE(*words.value->at(1).type, words::WordType::Idiom);

        const auto quick = run(words::WordsAPI::quickAdd("go", std::nullopt, *client));
        QVERIFY(quick.ok());
        // The call sends "go" but the answer holds the word "q" and `from` "went". The result must
        // be built from the answer, not from the argument.
        QCOMPARE(quick.value->word->id, "q");
        QCOMPARE(quick.value->from, "went");

        const auto updated = run(words::WordsAPI::updateWord("a", words::WordWriteBody{"a", "b"}, *client));
        QVERIFY(updated.ok());
        // The body sent no progress, so 40 can have come just from the returned word.
        QCOMPARE(updated.value->progress, 40);
    }

    // A delete is judged by its status and its body is not decoded. A body of "deleted", which is
    // not JSON, would otherwise turn a success into a decoding error.
    void deleteAcceptsAnySuccessBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("204 empty") << 204 << QByteArray();
        QTest::addRow("200 not JSON") << 200 << QByteArray("deleted");
        QTest::addRow("200 empty") << 200 << QByteArray();
    }
    void deleteAcceptsAnySuccessBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        fake->on("DELETE", "/words/:id", Response::text(status, body));
        fake->on("DELETE", "/words/:id/notes/:note", Response::text(status, body));
        QVERIFY(run(words::WordsAPI::deleteWord("w1", *client)).ok());
        QVERIFY(run(words::WordsAPI::deleteNote("w1", "n1", *client)).ok());
    }

    void failuresReachTheCaller()
    {
        // A success status does not make an answer valid: a web page sent with 200 has to surface
        // as a decoding error.
        fake->on("GET", "/words", Response::text(200, "<html>"));
        const auto notEnvelope = run(words::WordsAPI::fetchWords(*client));
        QVERIFY(notEnvelope.errorAs<ApiError>());
        QCOMPARE(notEnvelope.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);

        // For a refusal the caller needs both the status and the server's own message, since the
        // message is what explains the problem.
        fake->on("PUT", "/words/:id", Response::error(422, "Translation is too long"));
        const auto refused = run(words::WordsAPI::updateWord("w1", words::WordWriteBody{"a", "b"}, *client));
        QVERIFY(refused.errorAs<ApiError>());
        QCOMPARE(refused.errorAs<ApiError>()->status(), 422);
        QCOMPARE(refused.errorAs<ApiError>()->description(), "Translation is too long");

        // The two calls above have already been recorded. Without this reset the count at the end
        // would be 2, not 0.
        fake->clearRequests();
        // ".." as a path segment means the parent, so percent-encoding does not help and the id is
        // refused. The error must come before sending, which the zero count confirms.
        const auto badId = run(words::WordsAPI::deleteWord("..", *client));
        QVERIFY(badId.errorAs<ApiError>());
        QCOMPARE(badId.errorAs<ApiError>()->kind(), ApiError::Kind::InvalidUrl);
        QCOMPARE(fake->requests().size(), 0);
    }

    // These calls have no result the caller waits for, so a failure must not reach it. The cases
    // are an error status, a refused id, an unreadable answer and a server that cannot be reached.
    void fireAndForgetCallsNeverThrow()
    {
        fake->on("DELETE", "/search/recent/:id", Response::error(404, "Not found"));
        fake->on("POST", "/word-cards", Response::text(500, "oops"));
        fake->on("POST", "/search/recent", Response::empty(204));
        QVERIFY(run(words::WordsAPI::deleteRecentSearch("r1", *client)).ok());
        QVERIFY(run(words::WordsAPI::requestWordCard("cat", *client)).ok());
        QVERIFY(run(words::WordsAPI::saveRecentSearch("cat", *client)).ok());
        QVERIFY(run(words::WordsAPI::deleteRecentSearch("", *client)).ok()); // refused id: nothing sent
        // Four calls were made and three requests arrived, because the empty id was stopped before
        // sending.
        QCOMPARE(fake->requests().size(), 3);

        // A success whose body cannot be parsed must be swallowed too, not just an error status.
        fake->on("POST", "/word-cards", Response::text(200, "not json"));
        QVERIFY(run(words::WordsAPI::requestWordCard("cat", *client)).ok());

        // Port 1 on the local machine normally has no listener, so the connection fails without
        // depending on an outside network.
        APIClient unreachable(QUrl("http://127.0.0.1:1/api"), std::make_unique<vesk::test::MemorySecretStore>());
        QVERIFY(run(words::WordsAPI::clearRecentSearches(unreachable)).ok());
        QVERIFY(run(words::WordsAPI::deleteRecentSearch("r1", unreachable)).ok());
        // The control for the two lines above: the same client does fail for an ordinary call, so
        // their success means that the error was swallowed.
        QVERIFY(!run(words::WordsAPI::fetchWords(unreachable)).ok());
    }

    // These functions are not coroutines. They return the request for the caller to send, so the
    // test reads its fields and `fake` is not used.
    void chatRequests()
    {
        const ApiRequest open = words::WordsAPI::openWordChatRequest("cat");
        QCOMPARE(open.method, HTTPMethod::POST);
        QCOMPARE(open.path, "/word-chats");
        QCOMPARE(open.body->toObject(), (QJsonObject{{"word", "cat"}}));
        // Opening a chat and sending a message are given 60 seconds; reading the messages gets 20.
        QCOMPARE(open.timeout, 60s);

        const ApiRequest messages = words::WordsAPI::wordChatMessagesRequest("c/1");
        QCOMPARE(messages.method, HTTPMethod::GET);
        // The chat id is encoded as one segment, so "c/1" becomes `c%2F1`. The path has no `/api`
        // here, as that belongs to the client's base address.
        QCOMPARE(messages.path, "/word-chats/c%2F1/messages");
        QCOMPARE(messages.timeout, 20s);
        // A reading request must have no body at all, not an empty object.
        QVERIFY(!messages.body);

        const ApiRequest send = words::WordsAPI::sendWordChatMessageRequest("c1", "why?");
        QCOMPARE(send.path, "/word-chats/c1/messages");
        QCOMPARE(send.body->toObject(), (QJsonObject{{"message", "why?"}}));
        QCOMPARE(send.timeout, 60s);

        // With no coroutine in between, a refused id throws straight from the call while the
        // request is being built, instead of showing up in the result of `run`.
        QVERIFY_THROWS_EXCEPTION(ApiError, words::WordsAPI::wordChatMessagesRequest("."));
    }
};

// The coroutines and the fake back end need an event loop but no windows, which a
// `QCoreApplication` provides.
QTEST_GUILESS_MAIN(TstWordsApi)
#include "tst_wordsapi.moc"
