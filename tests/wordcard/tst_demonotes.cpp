/*
 * Signs in to the demo back end, then lists, adds, changes and deletes notes of its first word,
 * and last sets the word's origin. The steps share one test because each builds on what the one
 * before left behind.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"
#include "demo/DemoBackend.h"
#include "demo/DemoSignIn.h"

#include "words/WordsAPI.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;

// The demo answers the notes calls of the word screen and keeps their changes.
class TstDemoNotes : public QObject, private DemoEnvironment
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so changes kept by the demo do not reach the next one.
    void init()
    {
        QVERIFY(start());
        QVERIFY(run(signInAsDemo(client.get())).ok());
    }
    void cleanup() { stop(); }

    void notesRoundTrip()
    {
        const auto words = run(words::WordsAPI::fetchWords(*client));
        QVERIFY(words.ok() && !words.value->isEmpty());
        const QString id = words.value->first().id;

        const auto seeded = run(words::WordsAPI::notes(id, *client));
        QVERIFY(seeded.ok());
        QStringList authors;
        for (const words::WordNote &n : *seeded.value)
            authors << n.author;
        // The order counts as well as the names; the word starts with three notes.
        QCOMPARE(authors, (QStringList{"user", "claude", "chatgpt"}));

        const auto added = run(words::WordsAPI::addNote(id, "Mine", *client));
        QVERIFY(added.ok());
        QVERIFY(run(words::WordsAPI::updateNote(id, added.value->id, "Mine, changed", *client)).ok());
        QCOMPARE(run(words::WordsAPI::notes(id, *client)).value->last().text, "Mine, changed");
        QVERIFY(run(words::WordsAPI::deleteNote(id, seeded.value->first().id, *client)).ok());
        // Three seeded notes, one added and one deleted make three again.
        QCOMPARE(run(words::WordsAPI::notes(id, *client)).value->size(), 3);
        // Deleting an unknown note is an error, not a silent success.
        QVERIFY(!run(words::WordsAPI::deleteNote(id, "missing", *client)).ok());

        // The origin goes through the word's PUT.
        words::WordWriteBody body;
        // The word and its translation go along unchanged, so only the origin differs.
        body.word = words.value->first().word;
        body.translation = words.value->first().translation;
        body.origin = "Dune";
        const auto updated = run(words::WordsAPI::updateWord(id, body, *client));
        QVERIFY(updated.ok());
        QCOMPARE(updated.value->origin, std::optional<QString>("Dune"));
    }
};

QTEST_MAIN(TstDemoNotes)
#include "tst_demonotes.moc"
