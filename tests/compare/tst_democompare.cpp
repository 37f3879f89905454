/*
 * Runs the client's compare calls against a DemoBackend installed on the fixture's fake server, so
 * requests, answers and error statuses go through the real APIClient. Before each test, init
 * starts the server, puts the demo on it and signs the client in. The one test then works through
 * a single sequence in which later counts and ids depend on the comparisons made earlier.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "demo/DemoBackend.h"

#include "compare/CompareAPI.h"
#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "words/WordsAPI.h"

#include <QTest>

using namespace vesk;
using namespace vesk::compare;
using namespace vesk::test;

// The demo back end's comparisons: the three shapes, the 409s, the saved list and deleting.
class TstDemoCompare : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<DemoBackend> demo;

    // Looks the id up by exact, case-sensitive spelling in the fetched word list; an empty result
    // means no word matched, which the caller must check.
    QString idOf(const QString &term)
    {
        const auto words = run(words::WordsAPI::fetchWords(*client));
        for (const words::Word &w : *words.value) {
            if (w.word == term)
                return w.id;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        demo = std::make_unique<DemoBackend>(*fake);
        const QJsonObject tokens = demo->issueTokens();
        // The vault must hold the demo's own tokens before the first call, since the client takes
        // its bearer token from there.
        QVERIFY(run(client->vault().save({tokens.value("token").toString(), tokens.value("refresh_token").toString()})).ok());
    }
    void cleanup()
    {
        // The demo was built on *fake, so it goes before the server is stopped.
        demo.reset();
        stopBackend();
    }

    void comparisonsAndTheirSavedList()
    {
        const QString actual = idOf("actual");
        QVERIFY(!actual.isEmpty());
        const auto before = run(CompareAPI::sessions(*client));
        QVERIFY(before.ok());
        QCOMPARE(before.value->size(), 3);
        int forActual = 0;
        for (const CompareSession &s : *before.value)
            forActual += s.fromWord == "actual";
        QCOMPARE(forActual, 2);

        const auto detailed = run(CompareAPI::compare(actual, "current", *client));
        QVERIFY(detailed.ok());
        QVERIFY(detailed.value->details);
        QVERIFY(!detailed.value->isUnrelated());
        const auto far = run(CompareAPI::compare(actual, "banana", *client));
        QVERIFY(far.value->isUnrelated());
        const auto plain = run(CompareAPI::compare(actual, "genuine", *client));
        QVERIFY(!plain.value->details);

        const auto after = run(CompareAPI::sessions(*client));
        // The 3 seeded sessions plus the comparisons with "current", "banana" and "genuine" make
        // 6.
        QCOMPARE(after.value->size(), 6);
        QCOMPARE(after.value->first().id, plain.value->id); // newest first

        // Empty text, Cyrillic text and the word itself in another letter case are each refused.
        for (const QString &text : {QString(""), QString("привет"), QString("Actual")}) {
            const ApiError *e = run(CompareAPI::compare(actual, text, *client)).errorAs<ApiError>();
            QVERIFY(e);
            QCOMPARE(e->status(), 409);
        }

        QVERIFY(run(CompareAPI::deleteSession(plain.value->id, *client)).ok());
        // Deleting the same id again gives 404, which shows that the first delete really removed
        // the session.
        QCOMPARE(run(CompareAPI::deleteSession(plain.value->id, *client)).errorAs<ApiError>()->status(), 404);
        QCOMPARE(run(CompareAPI::deleteSession("locked-cmp-seed-2", *client)).errorAs<ApiError>()->status(), 500);
    }
};

QTEST_GUILESS_MAIN(TstDemoCompare)
#include "tst_democompare.moc"
