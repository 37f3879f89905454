/*
 * Runs the comparison calls against the fake back end and checks both directions: the path and
 * body that go out, and the records or errors that come back. Each test first sets the fake's
 * answer, then waits for the call to end, then reads the outcome and the recorded requests.
 * Records must decode alike from snake_case and camelCase keys.
 */
#include "CompareFixture.h"
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "compare/CompareAPI.h"
#include "core/net/APIClient.h"
#include "core/net/APIError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vesk;
using namespace vesk::compare;
using namespace vesk::test;

namespace {

// A JSON object with every key turned to camelCase, nested objects too.
QJsonObject camel(const QJsonObject &o)
{
    QJsonObject out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        QJsonValue v = it.value();
        // Arrays are copied as they are, so a list of records has to be converted record by
        // record, as sessionLists() does.
        if (v.isObject())
            v = camel(v.toObject());
        out.insert(json::snakeToCamel(it.key()), v);
    }
    return out;
}

} // namespace

// The comparison records as they decode, and the three calls as they go out.
class TstCompareAPI : public QObject, protected BackendFixture
{
    Q_OBJECT

    Outcome<CompareResult> compareWith(const QString &id, const QString &text)
    {
        return run(CompareAPI::compare(id, text, *client));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend({.tokens = TokenPair{"tok", "ref"}}));
    }
    void cleanup()
    {
        stopBackend();
    }

    void decodingResults_data()
    {
        // A Undefined value cannot be sent as JSON, so decodingResults() leaves the member out for
        // it; Null is sent as a real null.
        QTest::addColumn<QJsonValue>("details");  // Undefined: absent
        QTest::addColumn<bool>("hasDetails");
        QTest::addColumn<bool>("unrelated");
        QTest::addColumn<QString>("error");       // "": decodes
        QJsonObject noTip = compareDetailsJson();
        noTip.remove("memory_tip");
        QJsonObject sideless = compareDetailsJson();
        // Reading a member of a QJsonObject gives a copy, so the side is changed on its own and
        // then put back.
        QJsonObject b = compareSide();
        b.remove("emoji");
        sideless["b"] = b;
        QTest::addRow("details absent") << QJsonValue(QJsonValue::Undefined) << false << false << "";
        QTest::addRow("details null") << QJsonValue(QJsonValue::Null) << false << false << "";
        QTest::addRow("unrelated absent") << QJsonValue(compareDetailsJson()) << true << false << "";
        QTest::addRow("unrelated null") << QJsonValue(compareDetailsJson(QJsonValue::Null)) << true << false << "";
        QTest::addRow("unrelated false") << QJsonValue(compareDetailsJson(false)) << true << false << "";
        QTest::addRow("unrelated true") << QJsonValue(compareDetailsJson(true)) << true << true << "";
        // In the rows that fail, the last cell is a name the error message must contain. It is the
        // camelCase name, memoryTip, although the answer was sent with memory_tip. The two flags
        // are not looked at in these rows.
        QTest::addRow("details without a memory tip") << QJsonValue(noTip) << false << false << "memoryTip";
        QTest::addRow("a side without its emoji") << QJsonValue(sideless) << false << false << "emoji";
        // An absent or null "unrelated" counts as false, but a value of another type makes the
        // whole answer unreadable.
        QTest::addRow("unrelated of the wrong type") << QJsonValue(compareDetailsJson("yes")) << false << false << "unrelated";
        QTest::addRow("details of the wrong type") << QJsonValue("none") << false << false << "details";
    }
    void decodingResults()
    {
        QFETCH(QJsonValue, details);
        QFETCH(bool, hasDetails);
        QFETCH(bool, unrelated);
        QFETCH(QString, error);
        QJsonObject answer = compareResultJson();
        if (!details.isUndefined())
            answer.insert("details", details);
        fake->on("POST", "/compare", Response::data(answer));
        const auto outcome = compareWith("w1", "current");
        if (!error.isEmpty()) {
            // A null pointer here means the call succeeded or failed with another type of error,
            // so it is checked before it is used.
            const ApiError *e = outcome.errorAs<ApiError>();
            QVERIFY(e);
            QCOMPARE(e->kind(), ApiError::Kind::Decoding);
            QVERIFY2(e->message().value_or(QString()).contains(error), qPrintable(e->message().value_or(QString())));
            return;
        }
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->details.has_value(), hasDetails);
        QCOMPARE(outcome.value->isUnrelated(), unrelated);
        QCOMPARE(outcome.value->createdAt, "2026-01-02T10:00:00Z");
    }

    void snakeAndCamelDecodeAlike()
    {
        QJsonObject snake = compareResultJson();
        snake.insert("details", compareDetailsJson(true));
        snake["created_at"] = "yesterday"; // kept as sent
        // Both answers are queued before the first call, one for each of the two calls below,
        // which run one after the other.
        fake->enqueue("POST", "/compare", Response::data(snake));
        fake->enqueue("POST", "/compare", Response::data(camel(snake)));
        const auto a = compareWith("w1", "x");
        const auto b = compareWith("w1", "x");
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(*a.value, *b.value);
        QCOMPARE(a.value->createdAt, "yesterday");
        QCOMPARE(a.value->details->a.exampleTranslation, "Пример.");
        // Values that compare equal must hash alike, or sets and hashes keyed by results would
        // treat them as different.
        QCOMPARE(qHash(*a.value), qHash(*b.value));
    }

    void sessionLists()
    {
        fake->enqueue("GET", "/compare/sessions", Response::data(QJsonArray{}));
        // No sessions is a successful answer with an empty list, not an error.
        QVERIFY(run(CompareAPI::sessions(*client)).value->isEmpty());

        // One answer mixes both key styles, so the style is settled record by record and not once
        // for the list.
        const QJsonArray two{compareSessionJson("s1", "run", "race"), camel(compareSessionJson("s2", "Run", "jog"))};
        fake->enqueue("GET", "/compare/sessions", Response::data(two));
        const auto listed = run(CompareAPI::sessions(*client));
        QVERIFY(listed.ok());
        QCOMPARE(listed.value->size(), 2);
        QCOMPARE(listed.value->at(1).toText, "jog");
        QCOMPARE(listed.value->at(1).fromWord, "Run");

        // The first record of this answer is complete; the missing member of the second is enough
        // to make the whole list fail to decode.
        QJsonObject broken = compareSessionJson("s3", "run", "x");
        broken.remove("to_translation");
        fake->enqueue("GET", "/compare/sessions", Response::data(QJsonArray{two.at(0), broken}));
        const ApiError *e = run(CompareAPI::sessions(*client)).errorAs<ApiError>();
        QVERIFY(e);
        QCOMPARE(e->kind(), ApiError::Kind::Decoding);
        // The fake is given paths without the /api prefix, but the recorded target has it, so this
        // also checks the prefix.
        QCOMPARE(fake->requests("GET", "/compare/sessions").last().target, "/api/compare/sessions");
    }

    void compareSendsExactlyTwoMembers_data()
    {
        QTest::addColumn<QString>("toText");
        // The call itself neither trims the text nor refuses an empty one; trimming typed text is
        // left to the sheet.
        QTest::addRow("a text, untrimmed") << " Run ";
        QTest::addRow("an empty text") << "";
    }
    void compareSendsExactlyTwoMembers()
    {
        QFETCH(QString, toText);
        fake->on("POST", "/compare", Response::data(compareResultJson()));
        QVERIFY(compareWith("w/1", toText).ok());
        const RecordedRequest r = fake->requests("POST", "/compare").last();
        // The slash in "w/1" stays as it is because the id travels in the body. In a path it would
        // have to be escaped, as deleting() checks.
        QCOMPARE(r.json(), (QJsonObject{{"fromWordId", "w/1"}, {"toText", toText}}));
        QCOMPARE(r.json().keys().size(), 2);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("target"); // "": nothing sent
        QTest::addColumn<bool>("ok");
        QTest::addRow("no content") << "c1" << Response::empty(204) << "/api/compare/sessions/c1" << true;
        // Success is decided by the status alone: the body "gone" is not JSON and still does no
        // harm.
        QTest::addRow("a body that is not JSON") << "c1" << Response::text(200, "gone") << "/api/compare/sessions/c1" << true;
        // Unescaped, "a/b" would become two path segments and name another address; %2F keeps it
        // as one.
        QTest::addRow("a slash stays in the segment") << "a/b" << Response::empty(204) << "/api/compare/sessions/a%2Fb" << true;
        // With an empty id there would be no session named in the path, so the call fails before
        // anything is sent. The prepared answer is not used.
        QTest::addRow("an empty id sends nothing") << "" << Response::empty(204) << "" << false;
        QTest::addRow("a server error") << "c1" << Response::error(500, "Boom") << "/api/compare/sessions/c1" << false;
    }
    void deleting()
    {
        QFETCH(QString, id);
        QFETCH(Response, answer);
        QFETCH(QString, target);
        QFETCH(bool, ok);
        fake->on("DELETE", "/compare/sessions/:id", answer);
        QCOMPARE(run(CompareAPI::deleteSession(id, *client)).ok(), ok);
        if (target.isEmpty()) {
            QCOMPARE(fake->requests().size(), 0);
            return;
        }
        QCOMPARE(fake->requests().last().target, target);
    }
};

// The calls need an event loop but no window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstCompareAPI)
#include "tst_compareapi.moc"
