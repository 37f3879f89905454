#include "MemorySecretStore.h"
#include "BackendFixture.h"
#include "Crc32.h"
#include "LogCapture.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <QTest>

#include <atomic>

#include <unistd.h>

using namespace vesk;
using namespace vesk::test;

namespace {

struct Greeting
{
    QString text;
    static Greeting fromJson(const json::Reader &r) { return {r.required<QString>("text")}; }
};

QCoro::Task<QByteArray> fetchWord(APIClient &client, QString id)
{
    ApiRequest request{.path = "/words/" + net::segment(id)};
    co_return co_await client.send(std::move(request));
}

// The memory this process holds resident, in bytes (/proc/self/statm, read whole: a file of /proc
// tells no size).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QByteArrayList fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// `bytes` as a gzip stream (what a server sends with "Content-Encoding: gzip").
QByteArray gzip(const QByteArray &bytes)
{
    const auto le32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (8 * i)) & 0xff);
        return out;
    };
    // qCompress: the length (4 bytes), a zlib header (2), the deflate stream, its Adler-32 (4).
    const QByteArray deflated = qCompress(bytes).sliced(6).chopped(4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + deflated + le32(crc32(bytes)) + le32(quint32(bytes.size()));
}

// Opens the event stream and waits for its first line.
QCoro::Task<std::optional<QString>> firstEvent(APIClient &client)
{
    std::unique_ptr<EventStream> stream = co_await client.events(QStringLiteral("/events"));
    co_return co_await stream->nextLine();
}

} // namespace

class TstApiClient : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestAuthority();
    }
    void init()
    {
        QVERIFY(startBackend());
    }
    void cleanup()
    {
        stopBackend();
    }

    // An answer that keeps trickling in still ends: the whole call has a deadline of three
    // times its idle time-out, at least a minute (virtual time).
    void tricklingAnswerFailsAtItsDeadline_data()
    {
        QTest::addColumn<int>("timeoutS");
        QTest::addColumn<int>("deadlineS");
        QTest::addColumn<bool>("watched"); // read as it arrives, on the client's own thread
        QTest::addRow("20 s idle: a minute") << 20 << 60 << false;
        QTest::addRow("30 s idle: three times") << 30 << 90 << false;
        QTest::addRow("read as it arrives") << 20 << 60 << true;
    }
    void tricklingAnswerFailsAtItsDeadline()
    {
        QFETCH(int, timeoutS);
        QFETCH(int, deadlineS);
        QFETCH(bool, watched);
        const Millis timeout = std::chrono::seconds(timeoutS);
        const Millis deadline = std::chrono::seconds(deadlineS);
        VirtualClock clock;
        ScopedClock scoped(clock);
        fake->on("GET", "/words", Response::dribbled(QByteArray(10'000, ' '), 1, 100ms, "application/json"));
        ApiRequest request{.path = "/words", .timeout = timeout};
        if (watched)
            request.arriving = [](QByteArrayView, const std::shared_ptr<const void> &) {};
        auto out = start(client->send(std::move(request)));
        QVERIFY(fake->waitForRequests(1));
        clock.advance(deadline - 1s);
        QTest::qWait(350); // the pieces trickle in on the wall clock: a few come as signs of life just before the deadline
        QVERIFY(!out->finished);
        clock.advance(1s);
        QTRY_VERIFY(out->finished);
        const TransportError *e = out->errorAs<TransportError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), TransportError::Kind::TimedOut);
        QCOMPARE(describe(*e), "The request timed out.");
    }

    void queryReachesTheServerEncodedAndSorted()
    {
        fake->on("GET", "/x", Response::data(QJsonObject{{"text", "hi"}}));
        auto out = run(client->get<Greeting>(
            {.path = "/x", .query = {{"q", "c++ &="}, {"limit", std::nullopt}, {"a", "1"}}}));
        QVERIFY(out.ok());
        QCOMPARE(out.value->text, "hi");
        const RecordedRequest r = fake->requests().at(0);
        QCOMPARE(r.target, "/api/x?a=1&q=c%2B%2B%20%26%3D");
        QCOMPARE(r.query.value("q"), "c++ &=");

        fake->clearRequests();
        QVERIFY(run(client->send({.path = "/x", .query = {{"limit", std::nullopt}}})).ok());
        QCOMPARE(fake->requests().at(0).target, "/api/x");
    }

    void pathIdIsOneSegment()
    {
        fake->on("GET", "/words/:id", Response::data(QJsonObject{}));
        QVERIFY(run(fetchWord(*client, "a/b?c")).ok());
        const RecordedRequest r = fake->requests().at(0);
        QCOMPARE(r.target, "/api/words/a%2Fb%3Fc");
        QCOMPARE(r.params.value("id"), "a/b?c");
    }

    void unsafeIdsSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("empty") << "";
        QTest::addRow("dot") << ".";
        QTest::addRow("dot dot") << "..";
    }
    void unsafeIdsSendNothing()
    {
        QFETCH(QString, id);
        auto out = run(fetchWord(*client, id));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::InvalidUrl);
        // A call made afterwards is the first and only one the back end sees.
        fake->on("GET", "/after", Response::data({}));
        QVERIFY(run(client->send({.path = "/after"})).ok());
        QCOMPARE(fake->requests().size(), 1);
        QCOMPARE(fake->requests().first().path, "/after");
    }

    void refusedBaseUrlsSendNothing_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addRow("empty") << "";
        QTest::addRow("file") << "file:///etc";
        QTest::addRow("ftp") << "ftp://h";
        QTest::addRow("plain http to another host") << "http://example.com";
    }
    void refusedBaseUrlsSendNothing()
    {
        QFETCH(QString, base);
        APIClient other{QUrl(base), std::make_unique<vesk::test::MemorySecretStore>()};
        auto out = run(other.send({.path = "/passwd"}));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->description(), "Invalid URL");
    }

    // A back end over HTTPS is talked to only when its certificate is from an authority the
    // program trusts, valid today and for its address; otherwise the call ends before any
    // request goes out (the bearer token included), with a plain message, and the session stays.
    void secureBackEndsNeedATrustedCertificate_data()
    {
        QTest::addColumn<FakeBackend::Certificate>("certificate");
        QTest::addRow("trusted") << FakeBackend::Certificate::Trusted;
        QTest::addRow("expired") << FakeBackend::Certificate::Expired;
        QTest::addRow("for another host") << FakeBackend::Certificate::WrongHost;
        QTest::addRow("from an unknown authority") << FakeBackend::Certificate::Untrusted;
    }
    void secureBackEndsNeedATrustedCertificate()
    {
        QFETCH(FakeBackend::Certificate, certificate);
        QVERIFY(startBackend({.tokens = TokenPair{"a0", "r1"}, .secure = certificate}));
        QCOMPARE(fake->baseUrl().scheme(), "https");
        fake->on("GET", "/words/w1", Response::data(QJsonObject{{"text", "hi"}}));
        auto out = run(client->get<Greeting>({.path = "/words/w1"}));
        if (certificate == FakeBackend::Certificate::Trusted) {
            QVERIFY(out.ok());
            QCOMPARE(out.value->text, "hi");
            QCOMPARE(fake->requests().size(), 1);
            QCOMPARE(fake->requests().at(0).bearer(), "a0");
            return;
        }
        QVERIFY(out.errorAs<TransportError>());
        QCOMPARE(out.errorAs<TransportError>()->code(), QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(out.errorAs<TransportError>()->description(), "A secure connection to the server could not be made.");
        QVERIFY(!out.errorAs<TransportError>()->requestSent());
        QVERIFY(fake->requests().isEmpty());
        QCOMPARE(run(client->vault().accessToken()).value, std::optional<QString>("a0"));
        QCOMPARE(run(client->vault().refreshToken()).value, std::optional<QString>("r1"));
    }

    void errorAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::addRow("error wins") << 400 << QByteArray(R"({"error":"x","message":"y"})") << "x";
        QTest::addRow("error not a text") << 400 << QByteArray(R"({"error":5,"message":"y"})") << "y";
        QTest::addRow("empty error text") << 422 << QByteArray(R"({"error":""})") << "";
        QTest::addRow("null error, no message") << 500 << QByteArray(R"({"error":null})") << "Server error (500)";
        QTest::addRow("the server's own failure") << 500 << QByteArray(R"({"error":"Internal"})") << "Server error (500)";
        QTest::addRow("plain text 503") << 503 << QByteArray("Service Unavailable") << "Server error (503)";
        QTest::addRow("html page") << 502 << QByteArray("<html><h1>Bad gateway</h1></html>") << "Server error (502)";
        QTest::addRow("empty 404") << 404 << QByteArray() << "Server error (404)";
        QTest::addRow("json array") << 400 << QByteArray(R"(["x"])") << "Server error (400)";
        QTest::addRow("401 again on an exempt path") << 401 << QByteArray(R"({"error":"Wrong password"})")
                                                      << "Wrong password";
        // Whatever the server writes reaches a label: trimmed, and at most 300 characters.
        const auto errorOf = [](const QString &text) {
            return QJsonDocument(QJsonObject{{"error", text}}).toJson(QJsonDocument::Compact);
        };
        const QString ellipsis = QString::fromUtf8("…");
        QTest::addRow("300 characters kept") << 400 << errorOf(QString(300, 'x')) << QString(300, 'x');
        QTest::addRow("301 characters cut") << 400 << errorOf(QString(301, 'x')) << QString(299, 'x') + ellipsis;
        QTest::addRow("60 KB message") << 400 << errorOf(QString(60 << 10, 'y')) << QString(299, 'y') + ellipsis;
        QTest::addRow("60 KB message text") << 400 << QByteArray(R"({"message":")" + QByteArray(60 << 10, 'z') + R"("})")
                                             << QString(299, 'z') + ellipsis;
        // An error answer is read only as far as a message may go: past it, no message.
        QTest::addRow("1 MB message") << 400 << errorOf(QString(1 << 20, 'y')) << "Server error (400)";
        QTest::addRow("only white space") << 400 << errorOf(" \n\t ") << "";
        QTest::addRow("trimmed") << 409 << errorOf("\n  Taken \n") << "Taken";
        QTest::addRow("markup kept as characters") << 400 << errorOf("<b>bold</b> &amp;") << "<b>bold</b> &amp;";
    }
    void errorAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        fake->on("POST", "/auth/signin", Response::text(status, body));
        auto out = run(client->send({.method = HTTPMethod::POST, .path = "/auth/signin", .body = QJsonObject{}}));
        const ApiError *e = out.errorAs<ApiError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), ApiError::Kind::Http);
        QCOMPARE(e->status(), status);
        QCOMPARE(e->description(), description);
        QCOMPARE(fake->requests().size(), 1); // an exempt path never refreshes
    }

    void emptySuccessIsASuccess()
    {
        fake->on("DELETE", "/words/w1", Response::empty(204));
        auto out = run(client->send({.method = HTTPMethod::DELETE, .path = "/words/w1"}));
        QVERIFY(out.ok());
        QVERIFY(out.value->isEmpty());
        // ...but a call that needs an answer fails clearly on it.
        fake->on("GET", "/g", Response::empty(204));
        auto decoded = run(client->get<Greeting>({.path = "/g"}));
        QVERIFY(decoded.errorAs<ApiError>());
        QCOMPARE(decoded.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
    }

    // What a failure's text leaves out for the learner goes to the log: the server's word for
    // its own failure, and the reader's words for an answer it could not read.
    void theDetailOfAFailureGoesToTheLog()
    {
        LogCapture log("vesk.net");
        fake->on("GET", "/g", Response::error(500, "Internal"));
        auto failed = run(client->get<Greeting>({.path = "/g"}));
        QVERIFY(failed.errorAs<ApiError>());
        QCOMPARE(failed.errorAs<ApiError>()->description(), "Server error (500)");
        fake->on("GET", "/g", Response::text(200, "<html>portal</html>", "text/html"));
        auto unread = run(client->get<Greeting>({.path = "/g"}));
        const ApiError *e = unread.errorAs<ApiError>();
        QVERIFY(e);
        QCOMPARE(e->description(), "The server’s answer couldn’t be read.");
        QVERIFY(e->message() && !e->message()->isEmpty());
        QCOMPARE(log.errors().size(), 2);
        QVERIFY(log.errors().at(0).contains("Internal"));
        QVERIFY(log.errors().at(1).contains(*e->message()));
    }

    // Every answer has a bound. Past it reading stops: a success fails as too large, an error
    // answer keeps its status (no message). A length that is only announced reserves nothing
    // and a length past the bound is refused at once, before the body would arrive.
    void answersStopAtTheirBound_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("status"); // 0: the call succeeds
        QTest::addColumn<QString>("description");
        const QByteArray kb(1024, 'a');
        const QString tooLarge = "The server's answer was too large (over 4 kB).";
        QTest::addRow("at the bound") << Response::text(200, kb.repeated(4)) << qint64(4096) << 0 << "";
        QTest::addRow("a byte past it") << Response::text(200, kb.repeated(4) + "a") << qint64(4096) << 200 << tooLarge;
        QTest::addRow("past it, no length") << Response::text(200, kb.repeated(40)).withoutLength() << qint64(4096) << 200
                                            << tooLarge;
        QTest::addRow("announces 64 MB, sends 8 bytes")
            << Response::text(200, "{\"data\"").announcing(qint64(64) << 20) << kMaxAnswerBytes << 200
            << "The server's answer was too large (over 8 MB).";
        QTest::addRow("a 5 MB error that never ends")
            << Response::text(500, QByteArray(5 << 20, 'x')).announcing(qint64(6) << 20) << kMaxAnswerBytes << 500
            << "Server error (500)";
        QTest::addRow("a 5 MB error, no length")
            << Response::text(500, QByteArray(5 << 20, 'x')).withoutLength() << kMaxAnswerBytes << 500
            << "Server error (500)";
        QTest::addRow("a short error, no length")
            << Response::text(429, R"({"error":"Busy"})").withoutLength() << kMaxAnswerBytes << 429 << "Busy";
    }
    void answersStopAtTheirBound()
    {
        QFETCH(Response, answer);
        QFETCH(qint64, maxBytes);
        QFETCH(int, status);
        QFETCH(QString, description);
        fake->on("GET", "/g", answer);
        ApiRequest request{.path = "/g", .maxBytes = maxBytes};
        // Well within the 20 s idle time-out: the call does not wait for bytes it will not read.
        auto out = run(client->send(std::move(request)), 5000);
        if (status == 0) {
            QVERIFY(out.ok());
            QCOMPARE(out.value->size(), answer.body.size());
            return;
        }
        const ApiError *e = out.errorAs<ApiError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), status == 200 ? ApiError::Kind::TooLarge : ApiError::Kind::Http);
        QCOMPARE(e->status(), status);
        QCOMPARE(e->description(), description);
    }

    // An answer read as it arrives takes the length it announces as room, not memory: one that
    // announces 64 MB and sends 7 bytes holds about what came.
    void anAnnouncedLengthIsRoomNotMemory()
    {
        fake->on("GET", "/g", Response::text(200, R"({"data")").announcing(qint64(64) << 20));
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        std::stop_source stop;
        std::atomic<qsizetype> arrived = 0;
        ApiRequest request{.path = "/g", .stop = stop.get_token(), .maxBytes = kMaxWordListBytes};
        request.arriving = [&arrived](QByteArrayView bytes, const std::shared_ptr<const void> &) { arrived += bytes.size(); };
        auto out = start(client->send(std::move(request)));
        QTRY_COMPARE(arrived.load(), qsizetype(7));
        QVERIFY2(residentBytes() - before < (qint64(16) << 20), qPrintable(QString::number(residentBytes() - before)));
        stop.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 2000);
        QVERIFY(out->errorAs<TransportError>());
    }

    // Answers are taken as they arrive into one buffer that keeps room for the JSON reader past
    // its end (so a big list is not copied again to be parsed): byte for byte what was sent,
    // whether it came at once, in pieces, or longer than any single read.
    void answersArriveWholeWithRoomForTheReader_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("pieceSize"); // 0: sent at once
        QByteArray big;
        for (int i = 0; big.size() < 3'000'000; ++i)
            big += "{\"id\":\"w" + QByteArray::number(i) + "\",\"translation\":\"\u0441\u043b\u043e\u0432\u043e\"},";
        QTest::addRow("small") << QByteArray(R"({"data":{"text":"hi"}})") << 0;
        QTest::addRow("three megabytes") << QByteArray("[" + big.chopped(1) + "]") << 0;
        QTest::addRow("in pieces") << QByteArray(R"({"data":{"text":")" + QByteArray(5000, 'a') + R"("}})") << 700;
    }
    void answersArriveWholeWithRoomForTheReader()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, pieceSize);
        fake->on("GET", "/g", pieceSize > 0 ? Response::dribbled(body, pieceSize, 1ms, "application/json")
                                            : Response::text(200, body, "application/json"));
        // Watched as it arrives, too: the watcher sees the same bytes, in order, as they come, on
        // a thread of the client's own (a busy GUI thread holds up neither the transfer nor it).
        for (const bool watched : {false, true}) {
            QByteArray seen;
            QSet<QThread *> threads;
            ApiRequest request{.path = "/g"};
            if (watched) {
                request.arriving = [&](QByteArrayView bytes, const std::shared_ptr<const void> &) {
                    seen += bytes;
                    threads.insert(QThread::currentThread());
                };
            }
            auto out = run(client->send(std::move(request)));
            QVERIFY(out.ok());
            QCOMPARE(out.value->size(), body.size());
            QVERIFY(*out.value == body);
            QVERIFY(out.value->capacity() - out.value->size() >= json::kReadPadding);
            QVERIFY(seen == (watched ? body : QByteArray()));
            QVERIFY(!threads.contains(QThread::currentThread()));
        }
    }

    // An answer of announced length lends its bytes where they lie as they arrive: what the
    // reader keeps stays readable once the call and its answer are gone. Bytes not lent (no
    // announced length, or more than announced: a compressed answer) are the reader's to copy.
    void arrivingBytesAreLentWhileKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("lent");
        QTest::addRow("announced") << "announced" << true;
        QTest::addRow("announced, in pieces") << "dribbled" << true;
        QTest::addRow("no length") << "unannounced" << false;
        QTest::addRow("compressed") << "compressed" << false;
    }
    void arrivingBytesAreLentWhileKept()
    {
        QFETCH(QString, kind);
        QFETCH(bool, lent);
        QByteArray body = R"({"data":[)";
        for (int i = 0; body.size() < 600'000; ++i)
            body += "{\"id\":\"w" + QByteArray::number(i) + "\"},";
        body.chop(1);
        body += "]}";
        Response response = Response::text(200, body, "application/json");
        if (kind == "dribbled")
            response = Response::dribbled(body, 50'000, 1ms);
        else if (kind == "unannounced")
            response.withoutLength();
        else if (kind == "compressed")
            response = Response::text(200, gzip(body), "application/json").withHeader("Content-Encoding", "gzip");
        fake->on("GET", "/g", response);

        struct Lent
        {
            QByteArrayView bytes;
            QByteArray copy;
            std::shared_ptr<const void> kept;
        };
        QList<Lent> taken; // on the client's thread until the call ends
        bool allLent = true;
        {
            ApiRequest request{.path = "/g", .maxBytes = kMaxWordListBytes};
            request.arriving = [&](QByteArrayView bytes, const std::shared_ptr<const void> &kept) {
                allLent = allLent && kept;
                taken.append(kept ? Lent{bytes, {}, kept} : Lent{{}, bytes.toByteArray(), nullptr});
            };
            auto out = run(client->send(std::move(request)));
            QVERIFY(out.ok());
            QVERIFY(*out.value == body);
        } // the answer is gone
        client.reset();
        QCOMPARE(allLent, lent);
        QByteArray kept;
        for (const Lent &piece : std::as_const(taken))
            kept += piece.kept ? piece.bytes : QByteArrayView(piece.copy);
        QVERIFY(kept == body);
    }

    // An answer handed over as it arrives is not kept: the call gives an empty body, the reader
    // has every byte, and the bound still holds over what was handed over. An error answer is
    // never handed over, so its message is read as ever.
    void handedOverAnswersAreNotKept_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status"); // 0: the call succeeds
        QTest::addRow("announced") << "/list" << 0;
        QTest::addRow("in pieces") << "/pieces" << 0;
        QTest::addRow("past its bound") << "/large" << 200;
        QTest::addRow("error answer") << "/down" << 500;
    }
    void handedOverAnswersAreNotKept()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const QByteArray body = "[" + QByteArray(700'000, 'a') + "]";
        fake->on("GET", "/list", Response::text(200, body, "application/json"));
        fake->on("GET", "/pieces", Response::dribbled(body, 50'000, 1ms));
        fake->on("GET", "/large", Response::text(200, body).withoutLength());
        fake->on("GET", "/down", Response::text(500, R"({"error":"down"})", "application/json"));
        QByteArray arrived;
        ApiRequest request{.path = path, .maxBytes = path == "/large" ? 300'000 : kMaxWordListBytes};
        request.arriving = [&](QByteArrayView bytes, const std::shared_ptr<const void> &) { arrived += bytes; };
        request.keepArrived = false;
        auto out = run(client->send(std::move(request)));
        QCOMPARE(out.ok(), status == 0);
        if (status == 0) {
            QVERIFY(out.value->isEmpty());
            QVERIFY(arrived == body);
            return;
        }
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->status(), status);
        if (path == "/large") {
            QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::TooLarge);
            QVERIFY(arrived.size() <= 300'000 && body.startsWith(arrived));
        } else {
            QCOMPARE(out.errorAs<ApiError>()->message(), QString("down"));
            QVERIFY(arrived.isEmpty());
        }
    }

    // Only the answer the call gives is watched as it arrives: never an error answer, a
    // redirect's own body, or the 401 a refresh answers before the request goes out again.
    void onlyTheSuccessfulAnswerArrives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("seen");
        QTest::addRow("error answer") << "/down" << QByteArray();
        QTest::addRow("redirected") << "/old" << QByteArray(R"({"data":"new"})");
        QTest::addRow("refreshed after a 401") << "/expired" << QByteArray(R"({"data":"again"})");
        QTest::addRow("too large") << "/large" << QByteArray();
    }
    void onlyTheSuccessfulAnswerArrives()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, seen);
        QVERIFY(run(client->vault().save({"a0", "r1"})).ok());
        fake->on("GET", "/down", Response::text(500, R"({"error":"down"})", "application/json"));
        fake->on("GET", "/old", Response::text(301, "<html>moved</html>", "text/html")
                                    .withHeader("Location", fake->baseUrl().toString().toUtf8() + "/new"));
        fake->on("GET", "/new", Response::text(200, R"({"data":"new"})", "application/json"));
        fake->enqueue("GET", "/expired", Response::text(401, R"({"error":"expired, a body of its own"})", "application/json"));
        fake->on("GET", "/expired", Response::text(200, R"({"data":"again"})", "application/json"));
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a1"}, {"refreshToken", "r2"}}));
        fake->on("GET", "/large", Response::text(200, QByteArray(9000, 'a')).withoutLength());
        QByteArray arrived;
        ApiRequest request{.path = path, .maxBytes = 4096};
        request.arriving = [&](QByteArrayView bytes, const std::shared_ptr<const void> &) { arrived += bytes; };
        auto out = run(client->send(std::move(request)));
        QCOMPARE(out.ok(), !seen.isEmpty());
        if (!seen.isEmpty())
            QCOMPARE(*out.value, seen);
        // A success past its bound stops being watched where reading stops: its start is seen.
        if (path == "/large")
            QVERIFY(arrived.size() <= 4096 && QByteArray(9000, 'a').startsWith(arrived));
        else
            QCOMPARE(arrived, seen);
    }

    // A redirect followed on the same server gives the last answer alone, never the redirect's
    // own body in front of it.
    void aFollowedRedirectGivesTheLastAnswerOnly()
    {
        const QByteArray moved = "<html>moved elsewhere, with a body of its own</html>";
        fake->on("GET", "/old", Response::text(301, moved, "text/html")
                                    .withHeader("Location", fake->baseUrl().toString().toUtf8() + "/new"));
        const QByteArray body = R"({"data":{"text":"here"}})";
        fake->on("GET", "/new", Response::text(200, body, "application/json"));
        auto out = run(client->send({.path = "/old"}));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, body);
        QCOMPARE(fake->count("GET", "/new"), 1);
    }

    // A same-origin 307 or 308 is the server asking for the same request again: it goes once
    // more, with the same body and the bearer token, and makes one item.
    void sameOriginRedirectsSendTheRequestAgain_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location"); // "" for the request's own URL, written whole
        QTest::addColumn<QString>("target");      // where the second request goes, below /api
        for (int status : {307, 308}) {
            QTest::addRow("POST /words/quick, %d", status) << QByteArray("POST") << "/words/quick" << status << QByteArray() << "/words/quick";
            QTest::addRow("POST /notes, %d", status) << QByteArray("POST") << "/notes" << status << QByteArray() << "/notes";
            QTest::addRow("PUT /words/w1, %d", status) << QByteArray("PUT") << "/words/w1" << status << QByteArray() << "/words/w1";
            QTest::addRow("POST /notes, %d, relative", status) << QByteArray("POST") << "/notes" << status << QByteArray("notes?again=1")
                                                               << "/notes";
            QTest::addRow("POST /notes, %d, another path", status) << QByteArray("POST") << "/notes" << status
                                                                   << QByteArray("/api/v2/notes") << "/v2/notes";
        }
    }
    void sameOriginRedirectsSendTheRequestAgain()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QString, target);
        QVERIFY(run(client->vault().save({"a0", "r1"})).ok());
        fake->enqueue(method, path, Response::redirect(status, location.isEmpty() ? fake->baseUrl().toString().toUtf8() + path.toUtf8()
                                                                                  : location));
        int made = 0;
        fake->handle(method, target, [&made](const RecordedRequest &) {
            ++made;
            return Response::data(QJsonObject{{"text", "made"}});
        });
        const QJsonObject body{{"text", QString(3000, 'n')}};
        ApiRequest request{.method = method == "PUT" ? HTTPMethod::PUT : HTTPMethod::POST, .path = path, .body = body};
        auto out = run(client->get<Greeting>(std::move(request)));
        QVERIFY(out.ok());
        QCOMPARE(out.value->text, "made");
        QCOMPARE(made, 1);
        const QList<RecordedRequest> sent = fake->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].path, target);
        for (const RecordedRequest &r : sent) {
            QCOMPARE(r.method, method);
            QCOMPARE(r.json(), body);
            QCOMPARE(r.bearer(), "a0");
        }
    }

    // The token refresh, redirected the same way, goes again with its refresh token, and the
    // request that waited for it goes out with the new token.
    void aRedirectedRefreshGoesAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("307") << 307;
        QTest::addRow("308") << 308;
    }
    void aRedirectedRefreshGoesAgain()
    {
        QFETCH(int, status);
        QVERIFY(run(client->vault().save({"a0", "r1"})).ok());
        fake->enqueue("GET", "/words", Response::error(401, "expired"));
        fake->on("GET", "/words", Response::data(QJsonArray{}));
        fake->enqueue("POST", "/auth/refresh-token",
                      Response::redirect(status, fake->baseUrl().toString().toUtf8() + "/auth/refresh-token"));
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a1"}, {"refreshToken", "r2"}}));
        auto out = run(client->send({.path = "/words"}));
        QVERIFY(out.ok());
        const QList<RecordedRequest> refreshes = fake->requests("POST", "/auth/refresh-token");
        QCOMPARE(refreshes.size(), 2);
        for (const RecordedRequest &r : refreshes)
            QCOMPARE(r.json(), (QJsonObject{{"refreshToken", "r1"}}));
        const QList<RecordedRequest> lists = fake->requests("GET", "/words");
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[1].bearer(), "a1");
        QCOMPARE(run(client->vault().accessToken()).value->value_or(QString()), "a1");
    }

    // A redirect to another origin is refused as it always was, and nothing goes there; a
    // redirect that never ends stops after a few rounds.
    void otherRedirectsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<int>("sent");
        QTest::addRow("POST 307 to another origin") << QByteArray("POST") << 307 << true << 1;
        QTest::addRow("POST 308 to another origin") << QByteArray("POST") << 308 << true << 1;
        QTest::addRow("PUT 307 to another origin") << QByteArray("PUT") << 307 << true << 1;
        QTest::addRow("POST 307 for ever") << QByteArray("POST") << 307 << false << 1 + APIClient::kMaxResends;
    }
    void otherRedirectsAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        QFETCH(int, sent);
        QVERIFY(run(client->vault().save({"a0", "r1"})).ok());
        FakeBackend other; // 127.0.0.1 on another port: another origin
        QVERIFY(other.listen());
        other.on(method, "/notes", Response::data(QJsonObject{{"text", "made there"}}));
        const QUrl to = elsewhere ? other.baseUrl() : fake->baseUrl();
        fake->on(method, "/notes", Response::redirect(status, to.toString().toUtf8() + "/notes"));
        ApiRequest request{.method = method == "PUT" ? HTTPMethod::PUT : HTTPMethod::POST, .path = "/notes",
                           .body = QJsonObject{{"text", "n"}}};
        auto out = run(client->get<Greeting>(std::move(request)));
        QVERIFY(out.error);
        QCOMPARE(fake->count(method, "/notes"), sent);
        QVERIFY(other.requests().isEmpty());
        if (!elsewhere) {
            QVERIFY(out.errorAs<ApiError>());
            QCOMPARE(out.errorAs<ApiError>()->status(), status);
        }
    }

    void badBodiesAreDecodingErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("malformed") << QByteArray(R"({"data":{"text":)");
        QTest::addRow("html") << QByteArray("<!doctype html><p>hello</p>");
        QTest::addRow("no data") << QByteArray(R"({"text":"hi"})");
        QTest::addRow("wrong type") << QByteArray(R"({"data":{"text":5}})");
    }
    void badBodiesAreDecodingErrors()
    {
        QFETCH(QByteArray, body);
        fake->on("GET", "/g", Response::text(200, body, "application/json"));
        auto out = run(client->get<Greeting>({.path = "/g"}));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
    }

    void headers()
    {
        fake->on("GET", "/h", Response::data({}));
        fake->on("POST", "/h", Response::data({}));

        QVERIFY(run(client->send({.path = "/h"})).ok());
        RecordedRequest r = fake->requests().last();
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("content-type"));
        QCOMPARE(r.header("accept"), "application/json");

        run(client->vault().save({"tok", "ref"}));
        QVERIFY(run(client->send({.method = HTTPMethod::POST, .path = "/h", .body = QJsonObject{{"a", 1}}})).ok());
        r = fake->requests().last();
        QCOMPARE(r.header("authorization"), "Bearer tok");
        QCOMPARE(r.header("content-type"), "application/json");
        // Reading the token for one request leaves it in the vault for the next.
        QVERIFY(run(client->send({.path = "/h"})).ok());
        QCOMPARE(fake->requests().last().header("authorization"), "Bearer tok");
        QCOMPARE(r.body, R"({"a":1})");

        QVERIFY(run(client->send({.method = HTTPMethod::POST, .path = "/h", .body = QJsonObject{{"a", 1}},
                                  .raw = RawBody{"\x01\x02", "image/jpeg"}}))
                    .ok());
        r = fake->requests().last();
        QCOMPARE(r.header("content-type"), "image/jpeg");
        QCOMPARE(r.body, "\x01\x02");

        QVERIFY(run(client->send({.method = HTTPMethod::POST, .path = "/h"})).ok());
        r = fake->requests().last();
        QVERIFY(!r.hasHeader("content-type"));
        QVERIFY(r.body.isEmpty());
    }

    void methodsGoOutAsWireText()
    {
        for (auto m : {HTTPMethod::GET, HTTPMethod::POST, HTTPMethod::PUT, HTTPMethod::PATCH, HTTPMethod::DELETE}) {
            fake->on(wireText(m), "/m", Response::data({}));
            QVERIFY(run(client->send({.method = m, .path = "/m", .body = QJsonObject{}})).ok());
            QCOMPARE(fake->requests().last().method, wireText(m));
            QCOMPARE(fake->requests().last().body, "{}");
        }
    }

    void timeoutIsATransportError()
    {
        fake->on("GET", "/slow", Response::data({}).withDelay(5s));
        QElapsedTimer t;
        t.start();
        auto out = run(client->send({.path = "/slow", .timeout = 200ms}));
        QVERIFY(t.elapsed() < 4000);
        QVERIFY(out.errorAs<TransportError>());
        QCOMPARE(out.errorAs<TransportError>()->kind(), TransportError::Kind::TimedOut);
    }

    // A slow answer comes when the clock has moved on by its delay; one that comes after the
    // whole call's deadline (a minute for a 20 s idle time-out) finds the call timed out.
    void slowAnswersFollowTheClock_data()
    {
        QTest::addColumn<int>("delayS");
        QTest::addColumn<bool>("timesOut");
        QTest::addRow("within the deadline") << 15 << false;
        QTest::addRow("past the deadline") << 61 << true;
    }
    void slowAnswersFollowTheClock()
    {
        QFETCH(int, delayS);
        QFETCH(bool, timesOut);
        VirtualClock clock;
        ScopedClock scoped(clock);
        BackendClock delays(*fake, clock);
        fake->on("GET", "/slow", Response::data(QJsonObject{{"text", "late"}}).withDelay(std::chrono::seconds(delayS)));
        auto out = start(client->get<Greeting>({.path = "/slow", .timeout = 20s}));
        QVERIFY(fake->waitForRequests(1));
        clock.advance(std::chrono::seconds(delayS) - 1ms);
        QVERIFY(!out->finished);
        clock.advance(1ms);
        QTRY_VERIFY(out->finished);
        if (timesOut) {
            QVERIFY(out->errorAs<TransportError>());
            QCOMPARE(out->errorAs<TransportError>()->kind(), TransportError::Kind::TimedOut);
        } else {
            QVERIFY(out->ok());
            QCOMPARE(out->value->text, "late");
        }
    }

    // Whether a failed change may still have been carried out: once the request went out whole,
    // an answer lost on the way back (cut mid-body, never coming, unreadable) leaves the outcome
    // unknown; a request that never reached the server does not.
    void failuresSayWhetherTheRequestWentOut_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("transport");
        QTest::addColumn<bool>("unknown");
        QTest::addRow("answer cut mid-body") << "cut" << true << true;
        QTest::addRow("connection closed before any answer") << "hung up" << true << true;
        QTest::addRow("no answer before the time-out") << "silent" << true << true;
        QTest::addRow("success with an HTML page") << "html" << false << true;
        QTest::addRow("error status") << "500" << false << false;
        QTest::addRow("nobody listening") << "refused" << true << false;
    }
    void failuresSayWhetherTheRequestWentOut()
    {
        QFETCH(QString, failure);
        QFETCH(bool, transport);
        QFETCH(bool, unknown);
        Response cut = Response::data(QJsonObject{{"text", QString(500, 'x')}});
        cut.dropAfter = 20;
        if (failure == "cut")
            fake->on("POST", "/notes", cut);
        else if (failure == "hung up")
            fake->on("POST", "/notes", Response::data({}).hangingUp());
        else if (failure == "silent")
            fake->on("POST", "/notes", Response::data({}).withDelay(5s));
        else if (failure == "html")
            fake->on("POST", "/notes", Response::text(200, "<html>portal</html>", "text/html"));
        else if (failure == "500")
            fake->on("POST", "/notes", Response::error(500, "x"));
        else
            fake.reset(); // nobody listens there any more
        ApiRequest request{.method = HTTPMethod::POST, .path = "/notes", .body = QJsonObject{{"text", QString(40000, 'n')}},
                           .timeout = 300ms};
        auto out = run(client->get<Greeting>(std::move(request)));
        QVERIFY(out.error);
        QCOMPARE(bool(out.errorAs<TransportError>()), transport);
        try {
            std::rethrow_exception(out.error);
        } catch (const std::exception &e) {
            QCOMPARE(outcomeUnknown(e), unknown);
            if (failure == "hung up")
                QCOMPARE(describe(e), TransportError(TransportError::Kind::Network, QNetworkReply::RemoteHostClosedError, {}).description());
        }
        // Whatever became of it, a POST went out once: the network layer never sends it again.
        if (fake)
            QCOMPARE(fake->count("POST", "/notes"), 1);
    }

    void cancellingStopsTheRequest()
    {
        fake->on("GET", "/slow", Response::data({}).withDelay(5s));
        std::stop_source stop;
        auto out = start(client->send({.path = "/slow", .stop = stop.get_token()}));
        QVERIFY(fake->waitForRequests(1));
        stop.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 2000);
        QVERIFY(out->errorAs<TransportError>());
        QCOMPARE(out->errorAs<TransportError>()->kind(), TransportError::Kind::Cancelled);
    }

    // A client that goes ends every call still waiting on it, at once and as cancelled, so that
    // no caller up the chain stays suspended for good.
    void destroyingTheClientEndsItsCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("a plain call") << "send";
        QTest::newRow("a call read as it arrives") << "arriving";
        QTest::newRow("a call waiting for a refresh") << "refresh";
        QTest::newRow("streamed text") << "text";
        QTest::newRow("an event stream's next line") << "events";
    }
    void destroyingTheClientEndsItsCalls()
    {
        QFETCH(QString, call);
        QVERIFY(run(client->vault().save({"a0", "r1"})).ok());
        fake->on("GET", "/slow", Response::data({}).withDelay(5s));
        fake->on("GET", "/expired", Response::error(401, "expired"));
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a1"}, {"refreshToken", "r2"}}).withDelay(5s));
        fake->on("POST", "/stream", Response::text(200, "never").withDelay(5s));
        fake->on("GET", "/events", Response::events());

        std::shared_ptr<OutcomeError> error;
        std::function<bool()> finished;
        auto keep = [&](auto out) {
            error = out;
            finished = [out] { return out->finished; };
        };
        if (call == "send" || call == "arriving") {
            ApiRequest request{.path = "/slow"};
            if (call == "arriving")
                request.arriving = [](QByteArrayView, const std::shared_ptr<const void> &) {};
            keep(start(client->send(std::move(request))));
            QVERIFY(fake->waitForRequests(1));
        } else if (call == "refresh") {
            keep(start(client->send({.path = "/expired"})));
            QVERIFY(fake->waitForRequests(2));
            QVERIFY(client->isRefreshing());
        } else if (call == "text") {
            keep(start(client->streamText({.path = "/stream"}, {})));
            QVERIFY(fake->waitForRequests(1));
        } else {
            keep(start(firstEvent(*client)));
            QVERIFY(fake->waitForEventStreams(1));
        }
        QVERIFY(!finished());

        client.reset();
        QVERIFY(finished());
        QVERIFY(error->errorAs<TransportError>());
        QCOMPARE(error->errorAs<TransportError>()->kind(), TransportError::Kind::Cancelled);
    }

    // Nobody signed in: no refresh token, so no refresh request either.
    void unauthorizedWithoutRefresh()
    {
        fake->on("GET", "/words", Response::error(401, "expired"));
        auto out = run(client->send({.path = "/words"}));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
        QCOMPARE(out.errorAs<ApiError>()->description(), "Please sign in again");
        QCOMPARE(fake->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstApiClient)
#include "tst_apiclient.moc"
