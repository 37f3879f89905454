#include "core/json/Json.h"
#include "core/json/ListStream.h"
#include "core/threads/WorkerPool.h"
#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

using namespace vesk;
using namespace vesk::json;

namespace {

enum class Kind { PhrasalVerb, Idiom, Figurative, Collocation, FalseFriend, Academic, LinkingWord };

} // namespace

template<>
struct vesk::json::EnumCodec<Kind>
{
    static std::optional<Kind> fromWire(const QString &s)
    {
        static const QHash<QString, Kind> map = {
            {"PHRASAL_VERB", Kind::PhrasalVerb}, {"IDIOM", Kind::Idiom},           {"FIGURATIVE", Kind::Figurative},
            {"COLLOCATION", Kind::Collocation},  {"FALSE_FRIEND", Kind::FalseFriend}, {"ACADEMIC", Kind::Academic},
            {"LINKING_WORD", Kind::LinkingWord},
        };
        const auto it = map.constFind(s);
        return it == map.cend() ? std::nullopt : std::optional<Kind>(*it);
    }
    static QString toWire(Kind k)
    {
        switch (k) {
        case Kind::PhrasalVerb: return "PHRASAL_VERB";
        case Kind::Idiom: return "IDIOM";
        case Kind::Figurative: return "FIGURATIVE";
        case Kind::Collocation: return "COLLOCATION";
        case Kind::FalseFriend: return "FALSE_FRIEND";
        case Kind::Academic: return "ACADEMIC";
        case Kind::LinkingWord: return "LINKING_WORD";
        }
        return {};
    }
};

namespace {

// A small record in the shape of the learner's word.
struct Item
{
    QString id;
    QString wordText;
    int reviewCount = 0;
    std::optional<QString> transcription;
    Lenient<Kind> type;
    QList<QString> tags;

    static Item fromJson(const Reader &r)
    {
        Item i;
        i.id = r.required<QString>("id");
        i.wordText = r.required<QString>("wordText");
        i.reviewCount = r.required<int>("reviewCount");
        i.transcription = r.optional<QString>("transcription");
        i.type = r.lenient<Kind>("type");
        i.tags = r.optional<QList<QString>>("tags", {});
        return i;
    }
    QJsonObject toJson() const
    {
        return Writer()
            .put("id", id)
            .put("wordText", wordText)
            .put("reviewCount", reviewCount)
            .put("transcription", transcription)
            .put("type", type)
            .put("tags", tags)
            .object();
    }
    bool operator==(const Item &) const = default;
};

QByteArray item(const QByteArray &extra)
{
    return R"({"id":"w1","word_text":"cat","review_count":2)" + (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

// {"data":[...]} with `count` varied items; the items at `bad` get a broken member each, of a
// different kind by position so that each error names its own place.
QByteArray bigList(int count, const QList<int> &bad)
{
    static const char *const kinds[] = {"IDIOM", "ACADEMIC", "SOMETHING_NEW", "COLLOCATION"};
    QByteArray out = "{\"data\":[";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray extra = ",\"type\":\"" + QByteArray(kinds[i % 4]) + "\"";
        if (i % 3 == 0)
            extra += ",\"transcription\":\"t" + n + "\"";
        if (i % 5 == 0)
            extra += ",\"tags\":[\"a" + n + "\",\"b\"]";
        if (bad.contains(i))
            extra += i % 2 ? ",\"tags\":[\"a\"," + n + "]" : QByteArray(",\"transcription\":false");
        out += (i > 0 ? ",{\"id\":\"w" : "{\"id\":\"w") + n + "\",\"word_text\":\"word " + n + "\",\"review_count\":" + n + extra + "}";
    }
    return out + "]}";
}

// An item whose decode waits at a gate, counting the decodes that started and ended.
struct Gated
{
    int n = 0;

    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool open = false;
    static inline int started = 0;
    static inline int ended = 0;

    static Gated fromJson(const Reader &r)
    {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        changed.wait(lock, [] { return open; });
        ++ended;
        return {r.required<int>("n")};
    }
    static void openGate()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// An item that raises `stop` once `stopAt` items were decoded, counting the items decoded.
struct Stopping
{
    int n = 0;
    bool operator==(const Stopping &) const = default;

    static inline std::atomic<int> decoded{0};
    static inline int stopAt = 0;
    static inline std::stop_source *stop = nullptr;

    static Stopping fromJson(const Reader &r)
    {
        if (++decoded == stopAt)
            stop->request_stop();
        return {r.required<int>("n")};
    }
};

} // namespace

class TstJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void snakeToCamel_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("plain") << "id" << "id";
        QTest::addRow("one") << "word_id" << "wordId";
        QTest::addRow("two") << "next_review_at" << "nextReviewAt";
        QTest::addRow("camel stays") << "refreshToken" << "refreshToken";
        QTest::addRow("digit after underscore stays") << "rand_01" << "rand_01";
        QTest::addRow("leading underscore stays") << "_id" << "_id";
    }
    void snakeToCamel()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(json::snakeToCamel(in), out);
    }

    // Every answer shape goes through the one strict reader: either the record or a failure
    // that names what was wrong.
    void strictRecord_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty = decodes
        QTest::addRow("complete") << item(R"("transcription":"kæt","tags":["a"])") << "";
        QTest::addRow("camelCase keys too") << QByteArray(R"({"id":"w1","wordText":"cat","reviewCount":0})") << "";
        QTest::addRow("optional null") << item(R"("transcription":null)") << "";
        QTest::addRow("missing required") << QByteArray(R"({"id":"w1","review_count":2})") << "missing key \"wordText\"";
        QTest::addRow("required null") << QByteArray(R"({"id":"w1","word_text":null,"review_count":2})") << "expected a string";
        QTest::addRow("id as number") << QByteArray(R"({"id":5,"word_text":"cat","review_count":2})") << "expected a string";
        QTest::addRow("count as text") << QByteArray(R"({"id":"w","word_text":"cat","review_count":"2"})") << "expected a number";
        QTest::addRow("count not whole") << QByteArray(R"({"id":"w","word_text":"cat","review_count":2.5})") << "whole number";
        QTest::addRow("optional wrong kind") << item(R"("transcription":7)") << "expected a string";
        QTest::addRow("one bad list item") << item(R"("tags":["a",1])") << "$.tags[1]";
        QTest::addRow("malformed json") << QByteArray(R"({"id":"w1",)") << "not valid JSON";
        QTest::addRow("html error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << "not valid JSON";
        QTest::addRow("empty body") << QByteArray("") << "empty";
        QTest::addRow("truncated") << item("").chopped(5) << "not valid JSON";
        QTest::addRow("array instead of object") << QByteArray("[]") << "expected an object";
    }
    void strictRecord()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        try {
            const Item i = decode<Item>(body);
            QVERIFY2(error.isEmpty(), "decoded although it should fail");
            QCOMPARE(i.id, "w1");
        } catch (const DecodingError &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.description()));
            QVERIFY2(e.description().contains(error), qPrintable(e.description()));
        }
    }

    // Errors name the member or item by its declared name and position, whichever key form
    // the answer used.
    void errorTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addRow("item of a list") << QByteArray(R"({"data":[{"id":"a","word_text":"x","review_count":1},{"id":5}]})")
                                        << "expected a string at $.data[1].id but found a number";
        QTest::addRow("missing in an item") << QByteArray(R"({"data":[{"id":"a","review_count":1}]})")
                                            << "missing key \"wordText\" at $.data[0]";
        QTest::addRow("nested list") << QByteArray(R"({"data":[{"id":"a","word_text":"x","review_count":1,"tags":[true]}]})")
                                     << "expected a string at $.data[0].tags[0] but found a Boolean";
        QTest::addRow("too large") << QByteArray(R"({"data":[{"id":"a","word_text":"x","review_count":3000000000}]})")
                                   << "3e+09 at $.data[0].reviewCount is not a whole number that fits";
        QTest::addRow("null required") << QByteArray(R"({"data":[{"id":"a","word_text":null,"review_count":1}]})")
                                       << "expected a string at $.data[0].wordText but found null";
    }
    void errorTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        try {
            decode<Envelope<QList<Item>>>(body);
            QFAIL("decoded");
        } catch (const DecodingError &e) {
            QCOMPARE(e.description(), error);
        }
    }

    // Whatever arrives, decoding ends with a record or a DecodingError: every truncation and
    // a run of byte changes of a real answer, and nesting up to the limit of 1024 levels.
    void damagedInputsFailCleanly()
    {
        const QByteArray good = R"({"data":[)" + item(R"("transcription":"kæt","tags":["a","b"],"type":"IDIOM")") + ","
                                + item("") + R"(],"meta":{"n":[1,2.5,null,true,"é\n\u00e9"]}})";
        QCOMPARE(decode<Envelope<QList<Item>>>(good).data.size(), 2);
        const auto attempt = [](const QByteArray &body) {
            try {
                (void)decode<Envelope<QList<Item>>>(body);
                (void)parseDocument(body);
            } catch (const DecodingError &) {
            }
        };
        for (qsizetype n = 0; n < good.size(); ++n)
            attempt(good.left(n));
        quint32 seed = 12345;
        for (int round = 0; round < 3000; ++round) {
            QByteArray body = good;
            for (int k = 0; k < 1 + round % 4; ++k) {
                seed = seed * 1664525u + 1013904223u;
                body[(seed >> 8) % body.size()] = char(seed >> 24);
            }
            attempt(body);
        }

        const auto nested = [](int depth) -> QByteArray { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        QCOMPARE(parseDocument(nested(1024)).toArray().size(), 1);
        QVERIFY_THROWS_EXCEPTION(DecodingError, parseDocument(nested(1025)));
        QVERIFY_THROWS_EXCEPTION(DecodingError, decode<AnyContent>(nested(100'000)));
        QVERIFY_THROWS_EXCEPTION(DecodingError, decode<AnyContent>(R"("a bare string")"));
        QVERIFY_THROWS_EXCEPTION(DecodingError, decode<AnyContent>("[1] trailing"));
    }

    // Input handed over with room past its end is parsed where it lies, other input is copied
    // first: either way only the bytes up to the end count, whatever lies beyond them.
    void bytesPastTheEndNeverCount_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("beyond"); // what lies past the end: read, it would change the outcome
        QTest::addColumn<bool>("valid");
        QTest::addRow("whole") << QByteArray(R"({"data":[1,"two",{"three":3}]})") << QByteArray("xx") << true;
        QTest::addRow("cut inside a string") << QByteArray(R"({"data":[1,"tw)") << QByteArray(R"(o"]})") << false;
        QTest::addRow("cut after a number") << QByteArray(R"({"data":[1,22)") << QByteArray("]}") << false;
        QTest::addRow("cut inside a literal") << QByteArray(R"({"data":[tr)") << QByteArray("ue]}") << false;
    }
    void bytesPastTheEndNeverCount()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, beyond);
        QFETCH(bool, valid);
        const QByteArray rest = beyond + QByteArray(200, ' ');
        const auto outcome = [](QByteArray bytes) -> QString {
            try {
                const Document document(std::move(bytes));
                const Path root(u"$");
                const QJsonObject parsed = document.root(root).toJsonValue().toObject();
                return QString::fromUtf8(QJsonDocument(parsed).toJson(QJsonDocument::Compact));
            } catch (const DecodingError &e) {
                return QStringLiteral("error: ") + e.description();
            }
        };
        const QString expected = outcome(QByteArray(text.constData(), text.size()));
        QCOMPARE(expected.startsWith(QStringLiteral("error: ")), !valid);
        QVERIFY(outcome(text + beyond) != expected); // the bytes beyond would matter

        QByteArray roomy = text + rest; // room past the end, holding the rest from the first byte on
        roomy.truncate(text.size());
        QVERIFY(roomy.capacity() - roomy.size() >= kReadPadding);
        std::memcpy(roomy.data() + roomy.size(), rest.constData(), size_t(rest.size()));
        QCOMPARE(outcome(std::move(roomy)), expected);

        const QByteArray backing = text + rest;
        QCOMPARE(outcome(QByteArray::fromRawData(backing.constData(), text.size())), expected);
    }

    // Long lists are decoded in chunks on several threads (every core, for a list the window
    // waits for): the records and the first error in document order are exactly those of one
    // thread.
    void longListsDecodeAsOnOneThread_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("bad");
        QTest::addColumn<QString>("error"); // empty = decodes
        QTest::addRow("under the threshold") << 999 << QList<int>{} << "";
        QTest::addRow("at the threshold") << 1000 << QList<int>{} << "";
        QTest::addRow("last chunk partly full") << 2601 << QList<int>{} << "";
        QTest::addRow("bad in the first chunk") << 2601 << QList<int>{4} << "expected a string at $.data[4].transcription but found a Boolean";
        QTest::addRow("bad in a middle chunk") << 2601 << QList<int>{1301} << "expected a string at $.data[1301].tags[1] but found a number";
        QTest::addRow("bad last item") << 2601 << QList<int>{2600} << "expected a string at $.data[2600].transcription but found a Boolean";
        QTest::addRow("two bad, the first wins") << 2601 << QList<int>{2101, 700} << "expected a string at $.data[700].transcription but found a Boolean";
        QTest::addRow("bad in every chunk") << 2601 << QList<int>{2599, 1999, 1499, 999, 251} << "expected a string at $.data[251].tags[1] but found a number";
        // Over a megabyte: the parser's buffers are grown ahead of the parse.
        QTest::addRow("over a megabyte") << 16000 << QList<int>{} << "";
        QTest::addRow("over a megabyte, bad near its end") << 16000 << QList<int>{15998} << "expected a string at $.data[15998].transcription but found a Boolean";
    }
    void longListsDecodeAsOnOneThread()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, bad);
        QFETCH(QString, error);
        const QByteArray body = bigList(count, bad);
        const auto attempt = [&](bool oneThread, bool everyCore = false) -> std::pair<QList<Item>, QString> {
            std::optional<OneThreadDecoding> alone;
            if (oneThread)
                alone.emplace();
            std::optional<EveryCoreDecoding> all;
            if (everyCore)
                all.emplace();
            try {
                return {decode<Envelope<QList<Item>>>(body).data, {}};
            } catch (const DecodingError &e) {
                return {{}, e.description()};
            }
        };
        const auto [alone, aloneError] = attempt(true);
        for (int round = 0; round < 6; ++round) { // the order chunks finish in varies
            const auto [chunked, chunkedError] = attempt(false, round % 2 == 1);
            QCOMPARE(chunkedError, aloneError);
            QCOMPARE(chunked, alone);
        }
        QCOMPARE(aloneError, error);
        if (error.isEmpty()) {
            QCOMPARE(alone.size(), count);
            QCOMPARE(alone.last().wordText, QStringLiteral("word %1").arg(count - 1));
            QCOMPARE(alone.at(15).tags, QList<QString>({"a15", "b"}));
        }
    }

    void lenient_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("hasValue");
        QTest::addRow("known") << QByteArray(R"("type":"IDIOM")") << true;
        QTest::addRow("unknown upper-case text") << QByteArray(R"("type":"SLANG")") << false;
        QTest::addRow("number") << QByteArray(R"("type":3)") << false;
        QTest::addRow("null") << QByteArray(R"("type":null)") << false;
        QTest::addRow("missing") << QByteArray() << false;
        QTest::addRow("object") << QByteArray(R"("type":{"x":1})") << false;
    }
    void lenient()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, hasValue);
        const Item i = decode<Item>(item(member));
        QCOMPARE(i.type.has_value(), hasValue);
        if (hasValue)
            QCOMPARE(*i.type, Kind::Idiom);
        QCOMPARE(i.wordText, "cat"); // the rest of the record still decodes
        QCOMPARE(i.reviewCount, 2);
    }

    void writerLeavesOutAbsentOptionals()
    {
        Item i{"w1", "cat", 0, std::nullopt, {}, {}};
        QJsonObject o = i.toJson();
        QCOMPARE(o.keys(), QStringList({"id", "reviewCount", "tags", "wordText"}));
        i.type = Kind::FalseFriend;
        i.transcription = "";
        o = i.toJson();
        QCOMPARE(o.value("type").toString(), "FALSE_FRIEND");
        QCOMPARE(o.value("transcription").toString(), ""); // an empty text is a value
        QCOMPARE(o.value("tags").toArray(), QJsonArray());  // non-optional lists are always written

        // A Lenient on its own writes null when empty.
        QCOMPARE(toJsonValue(Lenient<Kind>()), QJsonValue(QJsonValue::Null));
        QCOMPARE(toJsonValue(Lenient<Kind>(Kind::Idiom)), QJsonValue("IDIOM"));

        // Round trip.
        QCOMPARE(decodeValue<Item>(o, "$"), i);
    }

    void lenientEqualityAndHash()
    {
        const Lenient<int> none, one(1), alsoOne(1), two(2);
        QVERIFY(none == Lenient<int>());
        QVERIFY(one == alsoOne);
        QVERIFY(!(none == one));
        QVERIFY(!(one == two));
        QCOMPARE(qHash(one), qHash(alsoOne));
        Item a = decode<Item>(item(R"("type":"IDIOM")"));
        Item b = decode<Item>(item(""));
        QVERIFY(!(a == b));
    }

    void envelope()
    {
        QCOMPARE(APIClient::decodeEnvelope<Item>(R"({"data":)" + item("") + R"(,"meta":{"x":1}})").id, "w1");
        QCOMPARE(APIClient::decodeEnvelope<QList<Item>>(R"({"data":[]})").size(), 0);
        try {
            APIClient::decodeEnvelope<Item>(item(""));
            QFAIL("an answer without \"data\" decoded");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), ApiError::Kind::Decoding);
            QVERIFY(e.message().value_or(QString()).startsWith("missing key \"data\""));
        }
        // A list with one broken element fails whole.
        QVERIFY_THROWS_EXCEPTION(ApiError,
                                 APIClient::decodeEnvelope<QList<Item>>(R"({"data":[)" + item("") + R"(,{"id":"x"}]})"));
        // AnyContent takes whatever "data" holds.
        APIClient::decodeEnvelope<AnyContent>(R"({"data":null})");
    }

    // A list decoded while it arrives gives the list the whole answer gives, or nothing (and the
    // whole answer is then decoded, with its own error): never a list from an answer that is not
    // one, whatever the pieces it arrives in and wherever they are cut.
    void listAsItArrives_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("streams"); // false: gives nothing
        // Text with brackets, braces, commas and escaped quotes and backslashes inside its strings.
        const QByteArray tricky = "{\"id\":\"a},{\\\"b\",\"word_text\":\"x\\\\\",\"review_count\":1,"
                                  "\"tags\":[\"]\",\"},{\",\"[{\"]},"
                                  "{\"id\":\"\xc3\xa9\\u00e9 \xf0\x9f\x98\x80\",\"word_text\":\"\\\"{[\",\"review_count\":2}";
        QTest::addRow("long list") << bigList(2601, {}) << true;
        QTest::addRow("empty list") << QByteArray(R"({"data":[]})") << true;
        QTest::addRow("spaces everywhere") << QByteArray(" \n{ \"data\" :\t[ " + item("") + " ,\r\n" + item("") + " ] }\n") << true;
        QTest::addRow("brackets and quotes inside strings") << QByteArray(R"({"data":[)" + tricky + "]}") << true;
        QTest::addRow("another member first") << QByteArray(R"({"ok":true,"data":[)" + item("") + "]}") << false;
        QTest::addRow("another member after") << QByteArray(R"({"data":[)" + item("") + R"(],"more":1})") << false;
        QTest::addRow("key spelt with an escape") << QByteArray(R"({"d\u0061ta":[)" + item("") + "]}") << false;
        QTest::addRow("bad item") << bigList(2601, {1301}) << false;
        QTest::addRow("trailing comma") << QByteArray(R"({"data":[)" + item("") + ",]}") << false;
        QTest::addRow("missing comma") << QByteArray(R"({"data":[)" + item("") + item("") + "]}") << false;
        QTest::addRow("leading comma") << QByteArray(R"({"data":[,)" + item("") + "]}") << false;
        QTest::addRow("two commas") << QByteArray(R"({"data":[)" + item("") + ",," + item("") + "]}") << false;
        QTest::addRow("cut short") << bigList(300, {}).chopped(40) << false;
        QTest::addRow("unclosed envelope") << QByteArray(R"({"data":[)" + item("") + "]") << false;
        QTest::addRow("something after") << QByteArray(R"({"data":[]}{})") << false;
        QTest::addRow("list closed twice") << QByteArray(R"({"data":[)" + item("") + "]]}") << false;
        QTest::addRow("brace for bracket") << QByteArray(R"({"data":[)" + item("") + "}}") << false;
        QTest::addRow("items not records") << QByteArray(R"({"data":[1,2]})") << false;
        QTest::addRow("data not a list") << QByteArray(R"({"data":{"id":"w1"}})") << false;
        QTest::addRow("error answer") << QByteArray(R"({"error":"Unauthorized"})") << false;
        QTest::addRow("broken text") << QByteArray("{\"data\":[{\"id\":\"w\xff\",\"word_text\":\"x\",\"review_count\":1}]}") << false;
        QTest::addRow("not JSON") << QByteArray("<html>busy</html>") << false;
        QTest::addRow("nothing") << QByteArray() << false;
    }
    void listAsItArrives()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, streams);
        std::optional<QList<Item>> whole;
        try {
            whole = decode<Envelope<QList<Item>>>(answer).data;
        } catch (const DecodingError &) {
        }
        QVERIFY(!streams || whole);
        // Arriving a byte at a time, in odd pieces and whole; cut into pieces of one item up to many;
        // read where they lie while their buffer is kept (and let go once cut), or copied (their
        // buffer is written over as soon as they are taken).
        for (const qsizetype block : {qsizetype(1), qsizetype(7), qsizetype(4093), answer.size()}) {
            for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(100), qsizetype(16 << 10)}) {
                for (const bool kept : {false, true}) {
                    auto buffer = std::make_shared<QByteArray>(answer);
                    std::optional<QList<Item>> arrived;
                    // Told that the pieces are all in only when they make the list: the answer's
                    // bytes may go then, and an answer decoded whole needs them.
                    int toldWhole = 0;
                    {
                        ListAsItArrives<Item> list(workerPool(), pieceBytes);
                        for (qsizetype at = 0; at < answer.size(); at += block) {
                            const QByteArrayView bytes = QByteArrayView(*buffer).sliced(at, std::min(block, answer.size() - at));
                            list.take(bytes, kept ? buffer : nullptr);
                            if (!kept)
                                std::fill_n(buffer->data() + at, bytes.size(), '#');
                        }
                        arrived = list.finish([&toldWhole] { ++toldWhole; });
                    }
                    const QByteArray where = "pieces of " + QByteArray::number(block) + ", cut at "
                                             + QByteArray::number(pieceBytes) + (kept ? ", kept" : ", copied");
                    QVERIFY2(arrived.has_value() == streams, where.constData());
                    QVERIFY2(toldWhole == (streams ? 1 : 0), where.constData());
                    if (arrived)
                        QVERIFY2(*arrived == *whole, where.constData());
                    QVERIFY2(buffer.use_count() == 1, where.constData());
                }
            }
        }
    }
    // A list loaded before stands in for the pieces that come again as they were: an unchanged
    // answer gives that list itself, a changed one what decoding it whole gives, with the pieces
    // before the change taken from the list before.
    void listAsItArrivesFindsKnownPieces_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<bool>("firstPieceFound");
        const QByteArray before = bigList(2601, {});
        QTest::addRow("the same") << before << true << true;
        QTest::addRow("an item changed in the middle") << QByteArray(before).replace("\"word 1300\"", "\"word 1300b\"") << false << true;
        QTest::addRow("an item more at the end") << bigList(2602, {}) << false << true;
        QTest::addRow("the first item changed") << QByteArray(before).replace("\"word 0\"", "\"word zero\"") << false << false;
        QTest::addRow("a broken item at the end") << bigList(2601, {2600}) << false << true;
        QTest::addRow("of another form") << QByteArray(R"({"count":1,"data":)" + before.sliced(8)) << false << false;
    }
    void listAsItArrivesFindsKnownPieces()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, unchanged);
        QFETCH(bool, firstPieceFound);
        std::optional<QList<Item>> whole;
        try {
            whole = decode<Envelope<QList<Item>>>(answer).data;
        } catch (const DecodingError &) {
        }
        ListAsItArrives<Item> first(workerPool(), 1024);
        first.take(bigList(2601, {}));
        const std::optional<QList<Item>> before = first.finish();
        QVERIFY(before && first.prints().size() > 10);
        ListAsItArrives<Item> again(workerPool(), 1024, {}, first.prints());
        QByteArray buffer = answer;
        for (qsizetype at = 0; at < answer.size(); at += 4093) {
            const QByteArrayView bytes = QByteArrayView(buffer).sliced(at, std::min<qsizetype>(4093, answer.size() - at));
            again.take(bytes);
            std::fill_n(buffer.data() + at, bytes.size(), '#'); // copied as they came
        }
        const std::optional<QList<Item>> arrived = again.finish({}, *before);
        const bool ofTheForm = !answer.startsWith(R"({"count")");
        QCOMPARE(arrived.has_value(), whole.has_value() && ofTheForm);
        if (!arrived)
            return;
        QVERIFY(*arrived == *whole);
        QCOMPARE(again.unchanged(), unchanged);
        if (unchanged)
            QCOMPARE(arrived->constData(), before->constData());
        // Taken from the list before rather than decoded again: the same texts.
        QCOMPARE(arrived->constFirst().wordText.constData() == before->constFirst().wordText.constData(), firstPieceFound);
        qsizetype printed = 0;
        for (const PiecePrint &print : again.prints())
            printed += print.items;
        QCOMPARE(printed, arrived->size());
    }
    void listAsItArrivesGoneBeforeItsDecodes()
    {
        // Dropped while its pieces still decode on the pool (a load abandoned): nothing waits.
        const auto answer = std::make_shared<QByteArray>(bigList(2601, {}));
        for (int round = 0; round < 5; ++round) {
            ListAsItArrives<Item> list(workerPool(), 1024);
            list.take(*answer, round % 2 ? answer : nullptr);
        }
        QVERIFY(workerPool().waitForDone(10000));
        QCOMPARE(answer.use_count(), 1); // what was kept is let go
    }

    void listAsItArrivesFailedLeavesNothingOnThePool()
    {
        // The list turns out not to be of the form while its first piece decodes and its second
        // waits for a pool thread: once finish() gives up, no piece decodes, now or later.
        Gated::open = false;
        Gated::started = Gated::ended = 0;
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        std::thread opener;
        const auto cleanup = qScopeGuard([&] {
            Gated::openGate();
            if (opener.joinable())
                opener.join();
            pool.waitForDone();
        });
        ListAsItArrives<Gated> list(pool, 1);
        list.take(R"({"data":[{"n":1},)");
        {
            std::unique_lock lock(Gated::mutex);
            QVERIFY(Gated::changed.wait_for(lock, std::chrono::seconds(30), [] { return Gated::started == 1; }));
        }
        list.take(R"({"n":2}]]})");
        // The gate opens a little later, whether or not anything waits for it.
        opener = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Gated::openGate();
        });
        QVERIFY(!list.finish());
        {
            const std::lock_guard lock(Gated::mutex);
            QCOMPARE(Gated::ended, Gated::started);
        }
        opener.join();
        QVERIFY(pool.waitForDone(30000));
        QCOMPARE(Gated::started, 1);
    }

    // An answer that comes faster than it decodes waits in its kept buffer, not in pieces: while
    // the only pool thread is held in the first piece's decode, only the few pieces ahead of it
    // are copies; all of the answer's were, so that it was held twice.
    void aFastAnswerWaitsInItsBufferNotInPieces()
    {
        Gated::open = false;
        Gated::started = Gated::ended = 0;
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        const auto cleanup = qScopeGuard([&] {
            Gated::openGate();
            pool.waitForDone();
        });
        constexpr int kCount = 400000;
        auto answer = std::make_shared<QByteArray>("{\"data\":[");
        for (int i = 0; i < kCount; ++i)
            *answer += (i > 0 ? ",{\"n\":" : "{\"n\":") + QByteArray::number(i) + "}";
        *answer += "]}";
        const auto heldNow = [] {
            const struct mallinfo2 info = mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        const qint64 before = heldNow();
        ListAsItArrives<Gated> list(pool, 16 << 10);
        list.take(*answer, answer);
        {
            std::unique_lock lock(Gated::mutex);
            QVERIFY(Gated::changed.wait_for(lock, std::chrono::seconds(30), [] { return Gated::started == 1; }));
        }
        const qint64 held = heldNow() - before;
        QVERIFY2(held < answer->size() / 4, qPrintable(QStringLiteral("%1 bytes held beside an answer of %2").arg(held).arg(answer->size())));
        Gated::openGate();
        const std::optional<QList<Gated>> items = list.finish();
        QVERIFY(items);
        QCOMPARE(items->size(), kCount);
        QCOMPARE(items->constLast().n, kCount - 1);
    }
    // The thread that finishes a list may be the pool's only one (a decode that runs on the pool):
    // it decodes the pieces it is waiting for itself.
    void aListFinishedOnItsPoolsOnlyThread()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        const auto answer = std::make_shared<QByteArray>(bigList(2601, {}));
        const std::optional<QList<Item>> whole = decode<Envelope<QList<Item>>>(*answer).data;
        std::optional<QList<Item>> arrived;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        pool.start([&] {
            ListAsItArrives<Item> list(pool, 1024);
            for (qsizetype at = 0; at < answer->size(); at += 4093)
                list.take(QByteArrayView(*answer).sliced(at, std::min<qsizetype>(4093, answer->size() - at)), answer);
            arrived = list.finish();
            const std::lock_guard lock(mutex);
            finished = true;
            done.notify_all();
        });
        {
            std::unique_lock lock(mutex);
            QVERIFY(done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
        }
        QVERIFY(pool.waitForDone(30000));
        QVERIFY(arrived);
        QVERIFY(*arrived == *whole);
        QCOMPARE(answer.use_count(), 1);
    }

    // A long list told to stop part-way gives up within a few items, on every thread it is
    // decoded on, and gives no list; a stop never raised changes nothing.
    void aStoppedDecodeGivesNoList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("stopAt"); // 0: raised before the decode starts; -1: never
        for (const QString how : {"one thread", "in chunks", "as it arrives"}) {
            QTest::addRow("%s, part-way", qPrintable(how)) << how << 3000;
            QTest::addRow("%s, before", qPrintable(how)) << how << 0;
            QTest::addRow("%s, never", qPrintable(how)) << how << -1;
        }
    }
    void aStoppedDecodeGivesNoList()
    {
        QFETCH(QString, how);
        QFETCH(int, stopAt);
        constexpr int kCount = 50000;
        QByteArray body = "{\"data\":[";
        for (int i = 0; i < kCount; ++i)
            body += (i > 0 ? ",{\"n\":" : "{\"n\":") + QByteArray::number(i) + "}";
        body += "]}";
        std::stop_source stop;
        if (stopAt == 0)
            stop.request_stop();
        Stopping::stop = &stop;
        Stopping::stopAt = stopAt;
        Stopping::decoded = 0;
        std::optional<QList<Stopping>> list;
        if (how == "as it arrives") {
            ListAsItArrives<Stopping> arriving(workerPool(), 4096, stop.get_token());
            arriving.take(body);
            list = arriving.finish();
        } else {
            std::optional<OneThreadDecoding> alone;
            if (how == "one thread")
                alone.emplace();
            const StoppableDecoding stoppable(stop.get_token());
            try {
                list = decode<Envelope<QList<Stopping>>>(body).data;
            } catch (const DecodingStopped &) {
            }
        }
        QVERIFY(workerPool().waitForDone(60000));
        if (stopAt < 0) {
            QVERIFY(list);
            QCOMPARE(list->size(), kCount);
            QCOMPARE(list->constLast().n, kCount - 1);
            return;
        }
        QVERIFY(!list);
        // Each thread gives up within a few items of the stop (the one it had begun, and a piece
        // that had just started as it arrives), far short of the whole list; 14 over was seen on
        // six busy cores in the sanitized tree.
        const int most = stopAt == 0 ? 0 : stopAt + 100;
        QVERIFY2(Stopping::decoded <= most, qPrintable(QString::number(Stopping::decoded)));
    }

    void tokenPairKeysAreExact()
    {
        QCOMPARE(APIClient::decodeBare<TokenPair>(R"({"token":"a","refreshToken":"r"})"), (TokenPair{"a", "r"}));
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeBare<TokenPair>(R"({"token":"a","refresh_token":"r"})"));
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeBare<TokenPair>(R"({"token":"a"})"));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("msecs"); // -1 = not a date
        QTest::addRow("fraction") << "2024-05-01T10:20:30.123Z" << qint64(1714558830123);
        QTest::addRow("no fraction") << "2024-05-01T10:20:30Z" << qint64(1714558830000);
        QTest::addRow("micro seconds") << "2024-05-01T10:20:30.123456Z" << qint64(1714558830123);
        QTest::addRow("offset") << "2024-05-01T13:20:30+03:00" << qint64(1714558830000);
        QTest::addRow("bare date") << "2024-05-01" << qint64(-1);
        QTest::addRow("no zone") << "2024-05-01T10:20:30" << qint64(-1);
        QTest::addRow("garbage") << "yesterday" << qint64(-1);
        QTest::addRow("impossible day") << "2024-02-31T10:20:30Z" << qint64(-1);
        QTest::addRow("hour 24") << "2024-05-01T24:00:00Z" << qint64(-1);
        QTest::addRow("offset without colon") << "2024-05-01T05:20:30-0500" << qint64(1714558830000);
        QTest::addRow("offset past an hour's minutes") << "2024-05-01T10:20:30+03:60" << qint64(-1);
        QTest::addRow("one fraction digit") << "2024-05-01T10:20:30.1Z" << qint64(1714558830100);
        QTest::addRow("a point without digits") << "2024-05-01T10:20:30.Z" << qint64(-1);
        QTest::addRow("lower-case z") << "2024-05-01T10:20:30z" << qint64(-1);
        QTest::addRow("text after the zone") << "2024-05-01T10:20:30Zx" << qint64(-1);
        QTest::addRow("Arabic-Indic digits") << QString::fromUtf8("٢٠٢٤-05-01T10:20:30Z") << qint64(-1);
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, msecs);
        const auto d = parseIsoDate(text);
        QCOMPARE(d.has_value(), msecs >= 0);
        if (d)
            QCOMPARE(d->toMSecsSinceEpoch(), msecs);
        QVERIFY(distantPast() < QDateTime::fromMSecsSinceEpoch(0));
    }
};

QTEST_GUILESS_MAIN(TstJson)
#include "tst_json.moc"
