/*
 * Runs the client's streamed text call and its event stream against a scripted back end living in
 * the same process. A test sets up answers on `fake`, makes the call through ask() or readAll(),
 * then compares the outcome, the texts or lines received and the recorded requests. run() carries
 * a call to its end; start() leaves it going, so that the test can push data or request a stop
 * meanwhile. QtTest calls init() and cleanup() around every data row, so a row meets no answers
 * left by another.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"

#include <QTest>

#include <ctime>

using namespace vesk;
using namespace vesk::test;

namespace {

// Processor time of the whole process (the fake back end runs in it too).
qint64 processorNs()
{
    // CPU time adds up over all threads of the process. Seconds are widened to 64 bits before the
    // multiplication, so 3 s and 500 ns give 3,000,000,500 without overflow.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Appends each text the receiver gets to `published` and returns the final text. Both the client
// and the list are borrowed, so they must outlive the coroutine. A default stop_token has no
// source behind it, so a call without one cannot be cancelled.
QCoro::Task<QString> ask(APIClient &client, QStringList *published, std::stop_token stop = {})
{
    ApiRequest request{.path = "/reader/ask", .body = QJsonObject{{"q", "hi"}}, .timeout = 5s, .stop = stop};
    APIClient::TextReceiver receiver = [published](const QString &text) { published->append(text); };
    co_return co_await client.streamText(std::move(request), std::move(receiver));
}

// Opens the stream and collects its lines until it ends.
QCoro::Task<QStringList> readAll(APIClient &client, std::stop_token stop = {})
{
    // A local of the coroutine lives in its frame, so the path stays valid while events() is
    // suspended.
    const QString path = QStringLiteral("/events");
    std::unique_ptr<EventStream> stream = co_await client.events(path, stop);
    QStringList lines;
    // The loop tests whether there is a line, not whether it has text: an empty line is collected,
    // and only a missing value ends the stream. The return type has no place for an error, so a
    // failure leaves as an exception and the lines read so far go with it.
    while (const auto line = co_await stream->nextLine())
        lines << *line;
    co_return lines;
}

} // namespace

// QObject has to be the first base, as moc requires. The fixture base supplies `fake` and `client`
// to the slots.
class TstStreams : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // With this stored pair the first request of a test carries bearer a0, and a 401 finds a
        // refresh token to spend.
        QVERIFY(startBackend({.tokens = TokenPair{"a0", "r1"}}));
    }
    void cleanup()
    {
        // QtTest calls cleanup after a failed check too, so a failing row does not leave its back
        // end to the next one.
        stopBackend();
    }

    void publishesWholeTextsAtWordBoundaries_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<QString>("result");
        QTest::addRow("two words byte by byte") << QByteArray("Hello world.") << 1
                                                << QStringList{"Hello ", "Hello world."} << "Hello world.";
        // All 12 bytes fit in one piece, yet the same two texts are expected as byte by byte: how
        // the body is cut must not change what is published.
        QTest::addRow("two words at once") << QByteArray("Hello world.") << 64
                                           << QStringList{"Hello ", "Hello world."} << "Hello world.";
        QTest::addRow("no boundary: once at the end") << QByteArray("Hello") << 1 << QStringList{"Hello"} << "Hello";
        QTest::addRow("lines") << QByteArray("a\nb") << 1 << QStringList{"a\n", "a\nb"} << "a\nb";
        // An empty body is a successful empty answer, and the receiver is not called at all.
        QTest::addRow("empty") << QByteArray() << 1 << QStringList{} << "";
        // These letters take two bytes each in UTF-8, so the first piece of three bytes ends in
        // the middle of the second letter. Decoding must carry the odd byte over to the next
        // piece.
        QTest::addRow("multi-byte cut across pieces") << QByteArray("Привет мир.") << 3
                                                      << QStringList{"Привет ", "Привет мир."} << "Привет мир.";
        QTest::addRow("emoji byte by byte") << QByteArray("ok 🦊") << 1 << QStringList{"ok ", "ok 🦊"} << "ok 🦊";
        // The byte 0xff cannot occur in UTF-8. Decoding ends there, the words after it are lost,
        // and the call still succeeds with the text before it.
        QTest::addRow("invalid byte stops publishing") << QByteArray("Hi there \xff more. words ") << 1
                                                       << QStringList{"Hi ", "Hi there "} << "Hi there ";
        // 0xd0 opens a two-byte character whose second byte does not come. It is dropped, and
        // since "ab " was already published, the end adds no second copy.
        QTest::addRow("truncated character at the end") << QByteArray("ab \xd0") << 1 << QStringList{"ab "} << "ab ";
    }
    void publishesWholeTextsAtWordBoundaries()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, pieceSize);
        QFETCH(QStringList, published);
        QFETCH(QString, result);
        fake->on("POST", "/reader/ask", Response::dribbled(body, pieceSize, 5ms, "text/plain; charset=utf-8"));
        QStringList got;
        auto out = run(ask(*client, &got));
        QVERIFY(out.ok());
        // The whole list is compared, so a repeated, missing or early text fails as well as a
        // wrong one.
        QCOMPARE(got, published);
        QCOMPARE(*out.value, result);

        const RecordedRequest r = fake->requests().last();
        QCOMPARE(r.method, "POST");
        QCOMPARE(r.body, R"({"q":"hi"})");
        QCOMPARE(r.bearer(), "a0");
        // The Accept header names JSON even though a good answer is plain text.
        QCOMPARE(r.header("accept"), "application/json");
    }

    void errorStatusesPublishNothing_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("description");
        // For a 429 the server's own error text reaches the description. The 500 row below
        // replaces it with a generic sentence, and so does a 429 whose body is not JSON.
        QTest::addRow("429 with an error text") << Response::error(429, "Quota") << "Quota";
        QTest::addRow("dribbled error body") << Response::dribbled(R"({"error":"Slow quota"})", 2, 5ms) << "Slow quota";
        QTest::addRow("500 with an error text") << Response::error(500, "Internal") << "Server error (500)";
        QTest::addRow("429 plain text") << Response::text(429, "Too many words. Really.") << "Server error (429)";
        // Read only as far as a message may go, never waiting for the rest.
        QTest::addRow("5 MB error that never ends")
            << Response::text(500, QByteArray(5 << 20, 'x')).announcing(qint64(6) << 20) << "Server error (500)";
    }
    void errorStatusesPublishNothing()
    {
        QFETCH(Response, answer);
        QFETCH(QString, description);
        if (answer.status == 200)
            answer.status = 429; // the dribbled body's
        fake->on("POST", "/reader/ask", answer);
        QStringList got;
        auto out = run(ask(*client, &got));
        // QVERIFY leaves the slot when it fails, so the pointer is not null in the lines that
        // follow.
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Http);
        QCOMPARE(out.errorAs<ApiError>()->description(), description);
        QCOMPARE(got, QStringList());
    }

    // A 200 that is not text (a network's sign-in page, JSON) is a failed answer of which
    // nothing is published; plain text, with or without a declared type, is the answer.
    void onlyPlainTextIsAnAnswer_data()
    {
        QTest::addColumn<QByteArray>("type"); // "": no Content-Type header
        QTest::addColumn<bool>("answer");
        QTest::addRow("html page") << QByteArray("text/html; charset=utf-8") << false;
        QTest::addRow("html in capitals") << QByteArray("TEXT/HTML") << false;
        QTest::addRow("json") << QByteArray("application/json") << false;
        QTest::addRow("plain with charset") << QByteArray("Text/Plain; charset=UTF-8") << true;
        QTest::addRow("no declared type") << QByteArray() << true;
    }
    void onlyPlainTextIsAnAnswer()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, answer);
        // The body is the same HTML in all rows, so the declared type alone decides. Sent as
        // text/plain, even this markup counts as an answer.
        Response page = Response::dribbled("<!DOCTYPE html><html><body>Sign in to Wi-Fi. Now.</body></html>", 8, 5ms, type);
        if (type.isEmpty())
            page.headers.clear();
        fake->on("POST", "/reader/ask", page);
        QStringList got;
        auto out = run(ask(*client, &got));
        QCOMPARE(out.ok(), answer);
        if (answer) {
            QCOMPARE(got.last(), *out.value);
            return;
        }
        QVERIFY(out.errorAs<ApiError>());
        // Kind Decoding sets a 200 of the wrong type apart from a refusal by status, which is
        // Http.
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
        QCOMPARE(got, QStringList());
    }

    void streamedTextRefreshesOnceOn401()
    {
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a1"}, {"refreshToken", "r2"}}));
        // Queued answers are used once and in order: the first request gets the 401, the client
        // trades r1 for a1, and the repeated request gets "Yes.".
        fake->enqueue("POST", "/reader/ask", Response::error(401, "expired"));
        fake->enqueue("POST", "/reader/ask", Response::dribbled("Yes.", 1, 2ms, "text/plain"));
        QStringList got;
        auto out = run(ask(*client, &got));
        QVERIFY(out.ok());
        // There is no word boundary in "Yes.", so it appears once, at the end, although it comes
        // byte by byte. The 401 body must not show up here.
        QCOMPARE(got, QStringList{"Yes."});
        QCOMPARE(fake->requests().last().bearer(), "a1");

        // A second 401 after a successful refresh is an http error, not a signed-out session.
        fake->enqueue("POST", "/reader/ask", Response::error(401, "expired"));
        // A queued answer goes before the standing one set with on(), so this refresh hands out a2
        // instead of a1.
        fake->enqueue("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a2"}, {"refreshToken", "r3"}}));
        fake->enqueue("POST", "/reader/ask", Response::error(401, "still"));
        got.clear();
        auto again = run(ask(*client, &got));
        QVERIFY(again.errorAs<ApiError>());
        QCOMPARE(again.errorAs<ApiError>()->kind(), ApiError::Kind::Http);
        QCOMPARE(again.errorAs<ApiError>()->description(), "still");
        QCOMPARE(got, QStringList());
    }

    void brokenAndStoppedStreamsKeepWhatWasPublished()
    {
        Response dropped = Response::text(200, "First words then nothing", "text/plain");
        // "First words " is exactly 12 bytes, so the connection breaks just after the second space
        // and both prefixes are complete words.
        dropped.dropAfter = 12;
        fake->on("POST", "/reader/ask", dropped);
        QStringList got;
        auto out = run(ask(*client, &got));
        QVERIFY(out.errorAs<TransportError>());
        QCOMPARE(got, QStringList({"First ", "First words "}));

        // 28 bytes at 50 ms apart take about 1.4 s, while "slow " is complete after five of them.
        // That leaves over a second in which the stop can land in mid-stream.
        fake->on("POST", "/reader/ask", Response::dribbled("slow words that go on and on", 1, 50ms, "text/plain"));
        std::stop_source stop;
        got.clear();
        auto stopped = start(ask(*client, &got, stop.get_token()));
        QTRY_VERIFY_WITH_TIMEOUT(!got.isEmpty(), 5000);
        stop.request_stop();
        // The coroutine writes into `got`, so the test waits for its end before looking at the
        // outcome.
        QTRY_VERIFY_WITH_TIMEOUT(stopped->finished, 5000);
        QVERIFY(stopped->errorAs<TransportError>());
        QCOMPARE(stopped->errorAs<TransportError>()->kind(), TransportError::Kind::Cancelled);
        // More words may arrive before the stop takes effect, so just the first text is certain.
        QCOMPARE(got.first(), "slow ");
    }

    // An answer past the request's bound is read that far: what came is published, ending at
    // a whole word, and the call says the answer was too large.
    void answerPastItsBoundKeepsWhatCame()
    {
        fake->on("POST", "/reader/ask", Response::text(200, QByteArray("word ").repeated(100'000), "text/plain"));
        QStringList got;
        // Built by hand because ask() sets no maxBytes. The body is 500,000 bytes against a bound
        // of 1000.
        ApiRequest request{.path = "/reader/ask", .body = QJsonObject{{"q", "hi"}}, .timeout = 5s, .maxBytes = 1000};
        APIClient::TextReceiver receiver = [&got](const QString &text) { got.append(text); };
        auto out = run(client->streamText(std::move(request), std::move(receiver)));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::TooLarge);
        QVERIFY(!got.isEmpty());
        // 200 times the five bytes of "word " is 1000, so the bound falls on a word boundary and
        // nothing before it is lost.
        QCOMPARE(got.last(), QString("word ").repeated(200));
    }

    // A long answer that arrives fast is published a few times, each a whole text up to a
    // word boundary, and at the end in full.
    void fastLongAnswerPublishesWholeTextsNowAndThen()
    {
        // The body is 1,000,003 bytes long. "end" has no space after it, so it can be published
        // only because the stream is over.
        const QByteArray body = QByteArray("word ").repeated(200'000) + "end";
        fake->on("POST", "/reader/ask", Response::text(200, body, "text/plain; charset=utf-8"));
        QStringList got;
        auto out = run(ask(*client, &got));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, QString::fromLatin1(body));
        QCOMPARE(got.last(), *out.value);
        // There are 200,000 word boundaries here. Publishing at each would copy an ever longer
        // text every time, so the number of texts has to stay far below that.
        QVERIFY2(got.size() < 500, qPrintable(QString::number(got.size())));
        // Stops one short of the last text, which ends in "end" and not in a space. Each text must
        // extend the one before it, so a receiver can simply replace what it shows.
        for (qsizetype i = 0; i + 1 < got.size(); ++i) {
            QVERIFY(got.at(i).endsWith(' '));
            QVERIFY(got.at(i + 1).startsWith(got.at(i)));
        }
    }

    // A receiver that keeps every text it gets does not make the stream quadratic: twice the
    // answer may take at most three times as long. Measured in processor time (waits on the
    // socket are not work), best of several runs.
    void streamedTextStaysLinear()
    {
        // Returns the shortest time of five rounds, as outside load can only add to a measurement.
        // A failed call gives -1, because a failing QVERIFY does a plain return, which does not
        // fit a lambda with a result.
        const auto bestOf = [&](int words) {
            fake->on("POST", "/reader/ask", Response::text(200, QByteArray("a ").repeated(words), "text/plain"));
            qint64 best = std::numeric_limits<qint64>::max();
            for (int round = 0; round < 5; ++round) {
                // Holding every text matters: QString shares its data, so appending to a string
                // the list still refers to copies all of it. Such a copy per word is what would
                // make the time quadratic.
                QStringList got;
                const qint64 before = processorNs();
                const auto out = run(ask(*client, &got));
                best = std::min(best, processorNs() - before);
                if (!out.ok() || got.last().size() != 2 * words)
                    return qint64(-1);
            }
            return best;
        };
        // A busy machine can slow one measurement; a quadratic stream fails every attempt.
        qint64 small = 0, large = 0;
        // Stops at the first attempt that passes, and also at a failed call, which another try
        // would hide. With 4 ms for the small answer the limit is 12 ms: linear work needs about 8
        // ms, quadratic about 16 ms.
        for (int attempt = 0; attempt < 3; ++attempt) {
            small = bestOf(50'000);
            large = bestOf(100'000);
            if (small <= 0 || large <= 0 || large <= 3 * small)
                break;
        }
        QVERIFY(small > 0 && large > 0);
        QVERIFY2(large <= 3 * small, qPrintable(QStringLiteral("100 KB: %1 ms, 200 KB: %2 ms")
                                                   .arg(small / 1e6).arg(large / 1e6)));
    }

    void eventLinesArriveOneByOne()
    {
        fake->on("GET", "/events", Response::events());
        auto out = start(readAll(*client));
        // Nothing is pushed until the stream is open, so the lines below have a reader to go to.
        QVERIFY(fake->waitForEventStreams(1));
        const RecordedRequest r = fake->requests().last();
        QCOMPARE(r.header("accept"), "text/event-stream");
        QCOMPARE(r.bearer(), "a0");

        // Both CRLF and a bare LF end a line, and neither is kept. The lines come out raw: the
        // blank line between events and the ": ping" comment are passed on, not interpreted.
        fake->pushRaw("event: changed\r\ndata: {}\r\n\r\n: ping\n");
        fake->pushRaw("da");
        fake->pushRaw("ta: split\n");
        fake->pushRaw(QByteArray(EventStream::kMaxLineBytes + 4096, 'x')); // no end in sight: dropped
        // "yyy" still belongs to the overlong line and goes with it. Its line end is where reading
        // picks up again.
        fake->pushRaw("yyy\nafter the long line\nПривет\n");
        fake->pushRaw("event: changed, cut off"); // the stream ends before the line does: dropped
        fake->closeEventStreams(); // after all that was written has gone out
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        QVERIFY(out->ok());
        QCOMPARE(*out->value, QStringList({"event: changed", "data: {}", "", ": ping", "data: split",
                                           "after the long line", "Привет"}));
    }

    void eventStreamFailures_data()
    {
        QTest::addColumn<QList<Response>>("answers");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("refreshes");
        QTest::addRow("500 ignores the body") << QList<Response>{Response::error(500, "boom")} << "Server error (500)" << 0;
        // The refresh works but the new token is refused as well. Here that reads as a signed-out
        // session, unlike streamText(), which reports the server's own words.
        QTest::addRow("401 twice") << QList<Response>{Response::error(401, "a"), Response::error(401, "b")}
                                   << "Please sign in again" << 1;
        // A 2xx that is no event stream (a network's sign-in page, an empty answer) is no stream.
        QTest::addRow("200 with a page") << QList<Response>{Response::text(200, "<html>sign in</html>", "text/html")}
                                         << "expected an event stream, got text/html" << 0;
        QTest::addRow("200 with nothing") << QList<Response>{Response::empty(200)}
                                          << "expected an event stream, got no content type" << 0;
    }
    void eventStreamFailures()
    {
        QFETCH(QList<Response>, answers);
        QFETCH(QString, description);
        QFETCH(int, refreshes);
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a1"}, {"refreshToken", "r2"}}));
        // Queued in order, so a second answer in a row meets the request made after the refresh.
        for (const Response &a : answers)
            fake->enqueue("GET", "/events", a);
        auto out = run(readAll(*client));
        const ApiError *e = out.errorAs<ApiError>();
        QVERIFY(e);
        // An answer that is no stream is told by the reader's words, which only the log gets.
        QCOMPARE(e->kind() == ApiError::Kind::Decoding ? e->message().value_or(QString()) : e->description(), description);
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), refreshes);
    }

    void eventStreamRefreshesAndReopens()
    {
        fake->on("POST", "/auth/refresh-token", Response::json(QJsonObject{{"token", "a1"}, {"refreshToken", "r2"}}));
        fake->enqueue("GET", "/events", Response::error(401, "expired"));
        // This standing answer takes over once the queued 401 is used up. No line is ever pushed,
        // so the stream stays open until the stop request ends it.
        fake->on("GET", "/events", Response::events());
        std::stop_source stop;
        auto out = start(readAll(*client, stop.get_token()));
        QVERIFY(fake->waitForEventStreams(1));
        QCOMPARE(fake->requests().last().bearer(), "a1");
        stop.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        QVERIFY(out->errorAs<TransportError>());
        QCOMPARE(out->errorAs<TransportError>()->kind(), TransportError::Kind::Cancelled);
    }
};

// Creates a QCoreApplication, which gives an event loop without needing a display. The .moc is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstStreams)
#include "tst_streams.moc"
