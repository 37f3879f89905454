/*
 * Calls the demo back end through the real client code, so a record of the wrong shape fails as a
 * call and not just as a comparison. One test opens a word's chat and sends a message; the other
 * looks up cards and translates.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"
#include "demo/DemoBackend.h"
#include "demo/DemoSignIn.h"

#include "wordcard/WordCardCache.h"
#include "wordcard/WordChatAPI.h"
#include "words/WordsAPI.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;


// The demo answers the word screen's calls with records the client decodes strictly.
class TstDemoWordCards : public QObject, private DemoEnvironment
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(start());
        QVERIFY(run(signInAsDemo(client.get())).ok());
    }
    void cleanup() { stop(); }

    void chatRoundTrip()
    {
        const auto opened = run(wordcard::WordChatAPI::openWordChat("serendipity", *client));
        QVERIFY(opened.ok());
        // Copied out of the result, as its id is needed by the later calls.
        const wordcard::WordChat chat = *opened.value;
        QCOMPARE(chat.word, "serendipity");
        QCOMPARE(chat.nativeLanguageCode, "ru");
        QVERIFY(chat.extras && chat.extras->translations && !chat.examples->isEmpty());
        // Opening again gives the same chat.
        QCOMPARE(run(wordcard::WordChatAPI::openWordChat("Serendipity", *client)).value->id, chat.id);

        const auto sent = run(wordcard::WordChatAPI::sendWordChatMessage(chat.id, "Write a dialogue", *client));
        QVERIFY(sent.ok());
        // The call returns the reply, not the learner's own message; both are then in the stored
        // list.
        QVERIFY(!sent.value->isFromLearner());
        const auto messages = run(wordcard::WordChatAPI::wordChatMessages(chat.id, *client));
        QCOMPARE(messages.value->size(), 3); // greeting, question, answer
        QCOMPARE(messages.value->at(1).content, "Write a dialogue");
    }

    void cardsAndTranslations()
    {
        wordcard::WordCardCache cache(*client);
        const auto looked = run(cache.lookupCard("walk the dog"));
        // Two levels: the outer value says that the call succeeded, the inner one whether there is
        // a card.
        QVERIFY(looked.value->has_value());
        QVERIFY(!run(cache.lookupCard("собака")).value->has_value()); // not English: null data

        const auto translated = run(words::WordsAPI::translate("Serendipity", *client));
        // The capital letter sent is gone in the answer.
        QCOMPARE(translated.value->word, "serendipity");
        QCOMPARE(translated.value->translation, "счастливая случайность");
    }
};

// No widgets are made here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TstDemoWordCards)
#include "tst_demowordcards.moc"
