/*
 * Checks the demo back end through the client's own calls, WordsAPI for single requests and
 * WordsStore for loading the list. The environment is started before each test and stopped after
 * it, so a test that needs the words has to sign in first. The last test is one chain: its later
 * checks rest on the words that its earlier calls updated, added and deleted.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"
#include "demo/DemoBackend.h"
#include "demo/DemoSignIn.h"

#include "words/WordsStore.h"

#include <QSet>
#include <QTest>

using namespace vesk;
using namespace vesk::test;


class TstDemoWords : public QObject, private DemoEnvironment
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(start());
    }
    void cleanup() { stop(); }

    void needsTheDemoToken()
    {
        const auto out = run(words::WordsAPI::fetchWords(*client));
        // A failed QVERIFY returns from the test, so the next line can follow the pointer.
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
    }

    void seededWordsDecodeStrictlyAndVary()
    {
        QVERIFY(run(signInAsDemo(client.get())).ok());
        words::WordsStore store(*client);
        QVERIFY(run(store.load(false)).ok());
        QVERIFY2(store.loaded(), "the seeded list must pass the strict reader");
        QVERIFY(store.words().size() >= 30);
        // Sets count distinct values, so the comparisons below ask for exactly four statuses and
        // seven types, however many words share them.
        QSet<int> statuses;
        QSet<int> types;
        int untyped = 0, withNotes = 0, withSources = 0;
        for (const words::Word &w : store.words()) {
            statuses.insert(int(w.status));
            if (w.type)
                types.insert(int(*w.type));
            else
                ++untyped;
            withNotes += w.noteCount.value_or(0) > 0;
            withSources += w.sources.has_value();
            QVERIFY(words::dateOrDistantPast(w.createdAt) != json::distantPast());
        }
        QCOMPARE(statuses.size(), 4);
        QCOMPARE(types.size(), 7);
        QVERIFY(untyped > 0 && withNotes > 0 && withSources > 0);
    }

    void changesThroughTheEndpoints()
    {
        QVERIFY(run(signInAsDemo(client.get())).ok());
        const auto before = run(words::WordsAPI::fetchWords(*client));
        const words::Word first = before.value->first();
        // The first word must start with both members: the update clears one and has to keep the
        // other, which would show nothing if they were empty already.
        QVERIFY(first.transcription && first.example);

        // Absent keys stay, "" clears.
        words::WordWriteBody body{first.word, QStringLiteral("новый перевод")};
        body.transcription = "";
        const auto updated = run(words::WordsAPI::updateWord(first.id, body, *client));
        QVERIFY2(updated.ok(), updated.errorAs<ApiError>() ? qPrintable(updated.errorAs<ApiError>()->description()) : "");
        QCOMPARE(updated.value->translation, "новый перевод");
        QVERIFY(!updated.value->transcription);
        QCOMPARE(updated.value->example, first.example);
        QCOMPARE(updated.value->status, first.status);
        QCOMPARE(updated.value->progress, first.progress);

        const auto added = run(words::WordsAPI::quickAdd("lighthouse", QString("b7"), *client));
        QVERIFY(added.ok());
        QCOMPARE(added.value->status, "saved");
        QCOMPARE(added.value->word->translation, "маяк");
        QCOMPARE(added.value->word->sources->first().bookId, "b7");
        // Differs from the word just added only in its capital letter, and still counts as the
        // same word.
        QVERIFY(run(words::WordsAPI::quickAdd("Lighthouse", std::nullopt, *client)).value->exists());
        const auto russian = run(words::WordsAPI::quickAdd("привет", std::nullopt, *client));
        QVERIFY(russian.value->notEnglish() && !russian.value->suggestions->isEmpty());

        const auto practised = run(words::WordsAPI::practice(added.value->word->id, words::PracticeBody{"recall", "correct", 1, 0}, *client));
        QVERIFY(practised.ok());
        QCOMPARE(practised.value->word.status, words::WordStatus::Learning);
        QVERIFY(practised.value->gain > 0);

        QVERIFY(run(words::WordsAPI::deleteWord(first.id, *client)).ok());
        const auto after = run(words::WordsAPI::fetchWords(*client));
        // Equal sizes also show that the repeated word and the Russian one added nothing.
        QCOMPARE(after.value->size(), before.value->size()); // one added, one deleted
        // The new word is at the front of the list, and practising it has not moved it.
        QCOMPARE(after.value->first().word, "lighthouse");
        QVERIFY(!run(words::WordsAPI::deleteWord(first.id, *client)).ok()); // already gone: 404
    }
};

QTEST_GUILESS_MAIN(TstDemoWords)
#include "tst_demowords.moc"
