/*
 * Exercises sentence translation, the chat about a sentence and the records kept for both, against
 * a fake back end and a settings file in a temporary folder. A test prepares replies, runs the
 * client code, then compares the state of the chat, the JSON that reached the back end and what a
 * new SentenceCaches reads from the defaults. Records pass between objects through those defaults,
 * so replacing the Defaults object stands for a restart. Replies must be in place before the call
 * that asks for them, and streamed results are awaited because they arrive through the event loop.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "demo/DemoSignIn.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/settings/Defaults.h"
#include "sentences/ReaderAsk.h"
#include "sentences/SentenceCaches.h"
#include "sentences/SentenceChat.h"
#include "sentences/SentenceTargets.h"

#include "RoundTrip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::sentences;
using namespace vesk::test;

namespace {

// Roles alternate from user, so linesOf(3) is user 1, assistant 2, user 3, and an odd n ends in a
// question without an answer. Ids are random, so a test that compares whole lines must keep the
// list it saved.
QList<ChatLine> linesOf(int n)
{
    QList<ChatLine> lines;
    for (int i = 1; i <= n; ++i)
        lines.append({QUuid::createUuid(), i % 2 ? QStringLiteral("user") : QStringLiteral("assistant"), QString::number(i)});
    return lines;
}

// The sentence records kept in the user defaults.
enum class Record { Visited, Translation, Chat };

qsizetype unitsOfLines(const QList<ChatLine> &lines)
{
    qsizetype units = 0;
    for (const ChatLine &line : lines)
        units += line.text.size();
    return units;
}

QStringList texts(const QList<ChatLine> &lines)
{
    QStringList out;
    for (const ChatLine &line : lines)
        out.append(line.text);
    return out;
}

SentenceTarget target(const QString &text, std::optional<QString> paragraph = std::nullopt)
{
    SentenceTarget t;
    t.text = text;
    t.paragraph = paragraph;
    t.pageId = QStringLiteral("p1");
    return t;
}

} // namespace

// addColumn and QFETCH need Record to be known to Qt's meta type system. The macro has to stand at
// global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Record)

class TstSentenceTools : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Defaults> defaults;

    // Opens the same path with a new object, so values have to come back from the file. The new
    // object is built before the assignment destroys the old one, and a reference returned earlier
    // dangles afterwards.
    Defaults &reopenDefaults()
    {
        defaults = std::make_unique<Defaults>(folder->filePath(QStringLiteral("defaults.json")));
        return *defaults;
    }
    // Each call makes a new object over the current Defaults, so what one call saves and the next
    // reads cannot have come from a member of the first. Valid only between init and cleanup.
    SentenceCaches caches() { return SentenceCaches(*defaults); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a row starts
    // with its own empty folder and no earlier records. The language is set here because the
    // shared Localization object outlives a single test.
    void init()
    {
        QVERIFY(startBackend());
        folder = std::make_unique<QTemporaryDir>();
        reopenDefaults();
        Localization::shared().setCurrentLang(AppLang::en);
    }
    void cleanup()
    {
        defaults.reset();
        stopBackend();
    }

    // A 200 reply counts as an answer only with the data envelope around it; without it, as with
    // 429 or 500, the second endpoint is tried. An empty answer inside the envelope is still an
    // answer and brings no fallback request.
    void translateSentenceFallsBack_data()
    {
        QTest::addColumn<int>("askStatus");
        QTest::addColumn<QByteArray>("askBody");
        QTest::addColumn<int>("fallbackStatus");
        QTest::addColumn<QString>("result"); // "!503": that error
        QTest::addColumn<int>("fallbacks");
        QTest::addRow("answer") << 200 << QByteArray(R"({"data":{"answer":"x"}})") << 200 << "x" << 0;
        QTest::addRow("empty answer, no fallback") << 200 << QByteArray(R"({"data":{"answer":""}})") << 200 << "" << 0;
        QTest::addRow("429") << 429 << QByteArray(R"({"error":"limit"})") << 200 << "fallback" << 1;
        QTest::addRow("500") << 500 << QByteArray(R"({"error":"x"})") << 200 << "fallback" << 1;
        QTest::addRow("no envelope") << 200 << QByteArray(R"({"answer":"x"})") << 200 << "fallback" << 1;
        QTest::addRow("both fail") << 500 << QByteArray(R"({"error":"x"})") << 503 << "!503" << 1;
    }
    void translateSentenceFallsBack()
    {
        QFETCH(int, askStatus);
        QFETCH(QByteArray, askBody);
        QFETCH(int, fallbackStatus);
        QFETCH(QString, result);
        QFETCH(int, fallbacks);
        fake->on("POST", "/reader/ask", Response::text(askStatus, askBody, "application/json"));
        fake->on("POST", "/reader/translate-sentence",
                 fallbackStatus == 200 ? Response::data(QJsonObject{{"translation", "fallback"}})
                                       : Response::error(fallbackStatus, "down"));
        auto outcome = run(translateSentence(QStringLiteral("Hello there."), std::nullopt, *client));
        QVERIFY(outcome.finished);
        // For !503, mid(1) drops the mark and leaves the status to expect. It is the fallback's
        // 503, not the 500 of the first request: the error of the last attempt is the one
        // reported.
        if (result.startsWith(QLatin1Char('!'))) {
            const auto *error = outcome.errorAs<ApiError>();
            QVERIFY(error);
            QCOMPARE(error->status(), result.mid(1).toInt());
        } else {
            QVERIFY(outcome.ok());
            QCOMPARE(*outcome.value, result);
        }
        const auto asks = fake->requests("POST", "/reader/ask");
        // One request even after a 500: the first endpoint is not tried again before the fallback.
        // The body has no paragraph entry because nullopt was passed.
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.first().json(), (QJsonObject{{"sentence", "Hello there."}, {"mode", "translate"}}));
        const auto fallbackRequests = fake->requests("POST", "/reader/translate-sentence");
        QCOMPARE(fallbackRequests.size(), fallbacks);
        if (fallbacks)
            QCOMPARE(fallbackRequests.first().json(), (QJsonObject{{"sentence", "Hello there."}, {"sourceLang", "en"}}));
    }

    void chatCache()
    {
        caches().saveChat(linesOf(15), QStringLiteral("s"));
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("s")).size(), 14);
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("s")).first().text, QStringLiteral("2"));
        for (int i = 0; i < 40; ++i)
            caches().saveChat(linesOf(1), QStringLiteral("other %1").arg(i));
        StoredChats stored = caches().loadChats();
        QCOMPARE(stored.order.size(), 40);
        QVERIFY(!stored.chats.contains(QStringLiteral("s"))); // the 41st evicts the first
        // Sentences that look like settings syntax survive a restart.
        const QStringList odd{QStringLiteral("a/b"), QStringLiteral("x = y"), QStringLiteral("[General]")};
        for (const QString &s : odd)
            caches().saveChat(linesOf(2), s);
        reopenDefaults();
        stored = caches().loadChats();
        for (const QString &s : odd)
            QCOMPARE(stored.chats.value(s).size(), 2);
        // Ids are written upper-case.
        const QJsonValue raw = defaults->value(QStringLiteral("vesk.sentence-chats-v1"));
        // The JSON is read raw because a loaded line holds a QUuid, which keeps no letter case.
        // QUuid::toString gives lower case, so the writer has to convert the id.
        const QString id = raw[QStringLiteral("chats")][QStringLiteral("a/b")][0][QStringLiteral("id")].toString();
        QCOMPARE(id, id.toUpper());
        // A malformed UUID: everything reads empty; the next save keeps only its chat.
        QJsonObject broken = raw.toObject();
        QJsonObject chats = broken.value(QStringLiteral("chats")).toObject();
        // The bad entry stands beside chats that are well formed. One id that does not parse makes
        // the whole record read as empty, so the good chats are no longer found either, and the
        // next save does not carry them over.
        chats.insert(QStringLiteral("bad"), QJsonArray{QJsonObject{{"id", "not-a-uuid"}, {"role", "user"}, {"text", "x"}}});
        broken.insert(QStringLiteral("chats"), chats);
        defaults->set(QStringLiteral("vesk.sentence-chats-v1"), broken);
        QVERIFY(caches().loadChats().chats.isEmpty());
        caches().saveChat(linesOf(1), QStringLiteral("new"));
        QCOMPARE(caches().loadChats().order, QStringList{QStringLiteral("new")});
        defaults->set(QStringLiteral("vesk.sentence-chats-v1"), QJsonArray{});
        QVERIFY(caches().loadChats().order.isEmpty());
    }

    // The stored chats and translations are bounded in size as well as count: the newest stay,
    // the oldest make room, and one huge chat keeps at least its last line.
    void cachesAreBoundedInSize()
    {
        const auto storedUnits = [this] {
            qsizetype units = 0;
            const StoredChats stored = caches().loadChats();
            for (auto it = stored.chats.cbegin(); it != stored.chats.cend(); ++it) {
                units += it.key().size();
                for (const ChatLine &l : it.value())
                    units += l.text.size();
            }
            return units;
        };
        // Both count limits are met but not passed, so the size bound is tested on its own. At 14
        // lines a chat holds 14 times 2048 = 28,672 units, and 40 chats come to 1,146,880 before
        // their sentences are added.
        QList<ChatLine> lines = linesOf(kMaxStoredLines);
        for (ChatLine &l : lines)
            l.text = QString(2048, 'c');
        for (int i = 0; i < kMaxStoredChats; ++i)
            caches().saveChat(lines, QStringLiteral("S%1.").arg(i));
        QVERIFY(storedUnits() <= kMaxStoredChatUnits);
        QCOMPARE(caches().loadChats().order.last(), QStringLiteral("S39."));
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("S39.")), lines);

        // At 14 lines this one chat holds 917,504 units. Only its last line is compared, because
        // the lines before it may be cut away to meet the bound.
        QList<ChatLine> huge = linesOf(kMaxStoredLines);
        for (ChatLine &l : huge)
            l.text = QString(64 * 1024, 'h');
        caches().saveChat(huge, QStringLiteral("Huge."));
        QVERIFY(storedUnits() <= kMaxStoredChatUnits);
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("Huge.")).last(), huge.last());

        // One hundred entries stay under the count limit of 200, so only size can force any out.
        // Each takes 4,000 units of translation and 5 of sentence, such as T007., which makes
        // 400,500 in all. The translation is the first argument and the sentence the second; both
        // are QString, so swapping them compiles.
        for (int i = 0; i < 100; ++i)
            caches().storeTranslation(QString(4000, 't'), QStringLiteral("T%1.").arg(i, 3, 10, QLatin1Char('0')));
        qsizetype units = 0;
        const QJsonObject all = defaults->value(QStringLiteral("vesk.sentence-translations-v2")).toObject();
        for (auto it = all.begin(); it != all.end(); ++it)
            units += it.key().size() + it.value().toString().size();
        QVERIFY(units <= kMaxTranslationStoreUnits);
        QVERIFY(caches().cachedTranslation(QStringLiteral("T099.")));
    }

    // A hostile text (a sentence of one grapheme with a million combining marks, a translation or
    // an answer of a megabyte, many long sentence keys) never grows a record past its size: what
    // alone is too large is not stored and the newest entries that fit stay.
    void hostileTextsKeepEachRecordBounded_data()
    {
        QTest::addColumn<Record>("record");
        QTest::addColumn<int>("count");         // texts stored one after the other
        QTest::addColumn<int>("graphemes");     // in each sentence
        QTest::addColumn<int>("sentenceUnits"); // of each sentence
        QTest::addColumn<int>("textUnits");     // of each translation or last chat line
        QTest::addColumn<bool>("newestKept");   // the last one stored fits and stays
        constexpr int mb = 1 << 20;
        // Cutting after a number of graphemes cannot shorten this sentence: one letter with
        // 1,048,575 accents is a single grapheme. Only a bound in units keeps it out.
        QTest::addRow("visited, one grapheme of a megabyte") << Record::Visited << 3 << 1 << mb << 0 << false;
        // Graphemes of 17 units give sentences of 60 times 17 = 1,020 units. The 800 of them reach
        // the count limit for visited marks and come to 816,000 units, yet the newest must stay.
        QTest::addRow("visited, 800 keys of 60 long graphemes") << Record::Visited << 800 << 60 << 60 * 17 << 0 << true;
        QTest::addRow("translation of a megabyte") << Record::Translation << 3 << 5 << 5 << mb << false;
        QTest::addRow("translated sentence of a megabyte") << Record::Translation << 3 << 1 << mb << 5 << false;
        QTest::addRow("chat answer of a megabyte") << Record::Chat << 3 << 5 << 5 << mb << false;
        QTest::addRow("chat sentence of a megabyte") << Record::Chat << 3 << 1 << mb << 5 << false;
    }
    void hostileTextsKeepEachRecordBounded()
    {
        QFETCH(Record, record);
        QFETCH(int, count);
        QFETCH(int, graphemes);
        QFETCH(int, sentenceUnits);
        QFETCH(int, textUnits);
        QFETCH(bool, newestKept);
        // Sentence i: `graphemes` letters of its own, each carrying combining acute accents.
        const auto sentence = [&](int i) {
            QString s;
            // The letter takes one unit of each grapheme's share, hence the minus one: 1020 / 60 -
            // 1 = 16 accents. With 5 graphemes in 5 units the result is 0, which gives five bare
            // letters. The base letter moves with i, from U+4E00 to U+511F for 800 sentences, so
            // each gets its own key.
            const int marks = sentenceUnits / graphemes - 1;
            for (int g = 0; g < graphemes; ++g)
                s += QChar(0x4E00 + i) + QString(marks, QChar(0x0301));
            return s;
        };
        const auto store = [&](const QString &sentence, const QString &text) {
            switch (record) {
            case Record::Visited: caches().markVisited(sentence); break;
            case Record::Translation: caches().storeTranslation(text, sentence); break;
            case Record::Chat: {
                QList<ChatLine> lines = linesOf(2);
                lines.last().text = text;
                caches().saveChat(lines, sentence);
                break;
            }
            }
        };
        const auto has = [&](const QString &sentence) {
            switch (record) {
            case Record::Visited: return caches().visitedKeys().contains(visitedSentenceKey(sentence));
            case Record::Translation: return caches().cachedTranslation(sentence).has_value();
            case Record::Chat: return caches().loadChats().chats.contains(sentence);
            }
            return false;
        };
        // The record's text as each record counts it, against its bound.
        const auto units = [&] {
            // Returns the held units with the bound that applies to them. The branches must return
            // the same pair type for the lambda's return type to be deduced, so the bounds have to
            // be qsizetype as well.
            qsizetype n = 0;
            switch (record) {
            case Record::Visited:
                for (const QString &key : caches().visitedKeys())
                    n += key.size();
                return std::pair(n, kMaxVisitedUnits);
            case Record::Translation: {
                const QJsonObject all = defaults->value(QStringLiteral("vesk.sentence-translations-v2")).toObject();
                for (auto it = all.begin(); it != all.end(); ++it)
                    n += it.key().size() + it.value().toString().size();
                return std::pair(n, kMaxTranslationStoreUnits);
            }
            case Record::Chat: {
                const StoredChats stored = caches().loadChats();
                for (auto it = stored.chats.cbegin(); it != stored.chats.cend(); ++it)
                    n += it.key().size() + unitsOfLines(it.value());
                return std::pair(n, kMaxStoredChatUnits);
            }
            }
            return std::pair(n, qsizetype(0));
        };

        // A small entry goes in first. Where the large texts are refused it must still be there,
        // which shows that nothing was evicted for a text that could not be stored anyway.
        store(QStringLiteral("Kept."), QStringLiteral("Gehalten."));
        for (int i = 0; i < count; ++i)
            store(sentence(i), QString(textUnits, QChar(u'a' + i % 26)));
        const auto [held, bound] = units();
        QVERIFY2(held <= bound, qPrintable(QStringLiteral("%1 > %2").arg(held).arg(bound)));
        // Nothing is asked about the first entry in this case: it is the oldest of 801 visited
        // marks for 800 places.
        if (newestKept) {
            QVERIFY(has(sentence(count - 1)));
        } else {
            QVERIFY(has(QStringLiteral("Kept.")));
            QVERIFY(!has(sentence(count - 1)));
        }
        // What is stored survives a restart.
        const qsizetype before = held;
        reopenDefaults();
        QCOMPARE(units().first, before);
    }

    void translationAndVisitedCaches()
    {
        for (int i = 0; i < 201; ++i)
            caches().storeTranslation(QStringLiteral("t%1").arg(i), QStringLiteral("s%1").arg(i));
        QCOMPARE(defaults->value(QStringLiteral("vesk.sentence-translations-v2")).toObject().size(), 200);
        QCOMPARE(caches().cachedTranslation(QStringLiteral("s200")), QStringLiteral("t200"));
        // Storing a sentence again when the record is full replaces its entry and evicts nothing.
        const QJsonObject full = defaults->value(QStringLiteral("vesk.sentence-translations-v2")).toObject();
        caches().storeTranslation(QStringLiteral("t200 again"), QStringLiteral("s200"));
        QCOMPARE(defaults->value(QStringLiteral("vesk.sentence-translations-v2")).toObject().keys(), full.keys());
        QCOMPARE(caches().cachedTranslation(QStringLiteral("s200")), QStringLiteral("t200 again"));
        // A blank entry (an older version stored those) counts as none.
        caches().storeTranslation(QStringLiteral(" \n"), QStringLiteral("s200"));
        QCOMPARE(caches().cachedTranslation(QStringLiteral("s200")), std::nullopt);
        // Puts a good value back, so the nullopt expected below comes from the number and not from
        // the blank entry. One value that is not a string makes the whole record unreadable, even
        // for s200, whose own entry is well formed.
        caches().storeTranslation(QStringLiteral("t200"), QStringLiteral("s200"));
        QJsonObject withNumber = defaults->value(QStringLiteral("vesk.sentence-translations-v2")).toObject();
        withNumber.insert(QStringLiteral("n"), 3);
        defaults->set(QStringLiteral("vesk.sentence-translations-v2"), withNumber);
        QCOMPARE(caches().cachedTranslation(QStringLiteral("s200")), std::nullopt);

        // With 801 marks for 800 places, sentence 0 goes and the list starts with sentence 1,
        // which has 10 characters and so the key 10|sentence 1.
        for (int i = 0; i < 801; ++i)
            caches().markVisited(QStringLiteral("sentence %1").arg(i));
        const QStringList keys = caches().visitedKeys();
        QCOMPARE(keys.size(), 800);
        QCOMPARE(keys.first(), QStringLiteral("10|sentence 1"));
        // Marking a sentence again neither adds a key nor moves it to the end, so eviction goes by
        // the first visit, not the latest.
        caches().markVisited(QStringLiteral("sentence 5"));
        QCOMPARE(caches().visitedKeys(), keys);

        caches().saveChat(linesOf(1), QStringLiteral("s"));
        caches().forgetLearnerRecords(); // sign-out
        QVERIFY(caches().loadChats().order.isEmpty());
        QCOMPARE(caches().cachedTranslation(QStringLiteral("s200")), std::nullopt);
        QVERIFY(caches().visitedKeys().isEmpty());
    }

    // The chats, translations and visited marks stay with the learner who signs in again, past a
    // restart and a sign-in nobody finished, and go when anyone else signs in.
    void sentenceRecordsBelongToOneLearner()
    {
        const auto held = [this] {
            return caches().loadChats().order.size() + (caches().cachedTranslation(QStringLiteral("s")) ? 1 : 0)
                + caches().visitedKeys().size();
        };
        const auto keep = [this] {
            caches().saveChat(linesOf(1), QStringLiteral("s"));
            caches().storeTranslation(QStringLiteral("t"), QStringLiteral("s"));
            caches().markVisited(QStringLiteral("s"));
        };
        keep();
        caches().setLearner(QStringLiteral("a")); // kept before any owner: a's now
        QCOMPARE(held(), 3);
        // Passing nullopt must not clear the records: the same learner finds them again after the
        // restart that follows.
        caches().setLearner(std::nullopt);
        reopenDefaults();
        caches().setLearner(QStringLiteral("a"));
        QCOMPARE(held(), 3);
        caches().setLearner(QStringLiteral("b"));
        QCOMPARE(held(), 0);
        keep();
        caches().setLearner(QStringLiteral("b"));
        QCOMPARE(held(), 3);
        // An owner record that cannot be read may be anyone's.
        defaults->set(QStringLiteral("vesk.sentence-learner-v1"), 7);
        // A missing owner lets the next learner take the records over, as in the first step of
        // this test. An unreadable one clears them, even though b was the owner until now.
        caches().setLearner(QStringLiteral("b"));
        QCOMPARE(held(), 0);
    }

    void chatSendsHistoryAndStreamsIntoOneLine()
    {
        const QList<ChatLine> stored = linesOf(7);
        caches().saveChat(stored, QStringLiteral("The dog ran."));
        fake->on("POST", "/reader/ask",
                 Response{200, {{"Content-Type", "text/plain"}}, {}, Millis(0),
                          {"The", " verb", " is past."}, Millis(20)});
        SentenceChat chat(target(QStringLiteral("The dog ran."), QStringLiteral("The dog ran. Fast.")), *client, caches());
        QCOMPARE(chat.lines(), stored);
        QVERIFY(!chat.send(QStringLiteral(" \n ")));
        // The question is trimmed: the chat line and the request both hold Why? without the
        // blanks. The checks that follow run no event loop before the wait, so the answer is still
        // pending when the second question is refused.
        QVERIFY(chat.send(QStringLiteral("  Why?\n")));
        QVERIFY(chat.isSending());
        QVERIFY(!chat.send(QStringLiteral("Again?"))); // one question at a time
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(chat.lines().size(), 9);
        QCOMPARE(chat.lines().at(7).text, QStringLiteral("Why?"));
        QCOMPARE(chat.lines().at(8).role, QStringLiteral("assistant"));
        QCOMPARE(chat.lines().at(8).text, QStringLiteral("The verb is past."));
        QVERIFY(!chat.errorKey());

        const QJsonObject body = fake->requests("POST", "/reader/ask").first().json();
        QJsonArray history;
        // The history carries the last six lines before the question, so with seven stored the
        // loop starts at 1 and leaves out the oldest. The question travels in its own field and is
        // not repeated here.
        for (int i = 1; i < 7; ++i)
            history.append(QJsonObject{{"role", stored.at(i).role}, {"content", stored.at(i).text}});
        QCOMPARE(body, (QJsonObject{{"sentence", "The dog ran."}, {"paragraph", "The dog ran. Fast."}, {"question", "Why?"},
                                    {"history", history}, {"stream", true}, {"mode", "ask"}}));
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("The dog ran.")), chat.lines());
    }

    void chatStreamUpdatesOneLineInPlace()
    {
        fake->on("POST", "/reader/ask",
                 Response{200, {{"Content-Type", "text/plain"}}, {}, Millis(0), {"The ", "verb ", "is past."}, Millis(30)});
        SentenceChat chat(target(QStringLiteral("S.")), *client, caches());
        QList<QUuid> ids;
        connect(&chat, &SentenceChat::linesChanged, this, [&] {
            // Skips the notice that comes while only the question is there. At least two ids are
            // needed afterwards, since comparing a single one with itself would prove nothing.
            if (chat.lines().size() == 2)
                ids.append(chat.lines().last().id);
        });
        chat.send(QStringLiteral("Q"));
        QTRY_VERIFY(!chat.isSending());
        QVERIFY(ids.size() >= 2);
        for (const QUuid &id : ids)
            QCOMPARE(id, ids.first());
    }

    // Both failures go through the same chat object, so the second part also shows that a new
    // question is accepted after an error and that its error key replaces the one before.
    void chatErrors()
    {
        // 429: the limit message; the question stays, is stored and goes into the next history.
        fake->enqueue("POST", "/reader/ask", Response{429, {{"Content-Type", "text/plain"}}, "limit"});
        SentenceChat chat(target(QStringLiteral("S.")), *client, caches());
        chat.send(QStringLiteral("First?"));
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(chat.errorKey(), QStringLiteral("books.askLimit"));
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("S.")).size(), 1);
        fake->enqueue("POST", "/reader/ask", Response::error(500, "boom"));
        chat.send(QStringLiteral("Second?"));
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(chat.errorKey(), QStringLiteral("books.askFailed"));
        QCOMPARE(fake->requests("POST", "/reader/ask").last().json().value("history").toArray().size(), 1);
    }

    // An answer never passes for whole when it is not: a long one ends at the bound with a note
    // (in the chat and in its stored copy); one that broke off says so, and the question can be
    // asked again in place of the broken answer.
    void answersThatAreNotWholeSaySo()
    {
        // 200,000 times 5 bytes make 1,000,000 bytes. The text is ASCII, so bytes and UTF-16 units
        // are equal in number and the size can be held against kAnswerBoundBytes; the 200 on top
        // leaves room for the line breaks and the note.
        fake->enqueue("POST", "/reader/ask", Response::text(200, QByteArray("word ").repeated(200'000), "text/plain"));
        SentenceChat chat(target(QStringLiteral("S.")), *client, caches());
        chat.send(QStringLiteral("Long?"));
        QTRY_VERIFY_WITH_TIMEOUT(!chat.isSending(), 10000);
        const QString cut = chat.lines().last().text;
        QVERIFY(cut.size() <= SentenceChat::kAnswerBoundBytes + 200);
        QVERIFY(cut.startsWith(QStringLiteral("word word ")));
        QVERIFY(cut.endsWith(QStringLiteral("\n\n") + localized(QStringLiteral("books.answerCut"))));
        QVERIFY(!chat.errorKey());
        QVERIFY(!chat.canRetry());
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("S.")).last().text, cut);

        Response dropped = Response::text(200, "Half an answer and then", "text/plain");
        // The first 15 bytes are Half an answer with the space after it, which is why the expected
        // text has a space before the line breaks.
        dropped.dropAfter = 15;
        fake->enqueue("POST", "/reader/ask", dropped);
        chat.send(QStringLiteral("Again?"));
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(chat.lines().last().text,
                 QStringLiteral("Half an answer \n\n") + localized(QStringLiteral("books.answerBrokenOff")));
        QCOMPARE(chat.errorKey(), QStringLiteral("books.askFailed"));
        QVERIFY(chat.canRetry());

        fake->enqueue("POST", "/reader/ask", Response::text(200, "Whole.", "text/plain"));
        // retry takes no text: it sends the last question again without adding a second copy of it
        // to the chat. The new answer takes the place of the broken one, so the chat stays at four
        // lines.
        QVERIFY(chat.retry());
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(texts(chat.lines()), QStringList({"Long?", cut, "Again?", "Whole."}));
        const QJsonObject retried = fake->requests("POST", "/reader/ask").last().json();
        QCOMPARE(retried.value("question").toString(), QStringLiteral("Again?"));
        QCOMPARE(retried.value("history").toArray().size(), 2); // without the broken answer
        QVERIFY(!chat.canRetry());
        QVERIFY(!chat.retry());
    }

    // The status is 200, so success cannot be judged by status alone. A network that wants a
    // sign-in first can reply with such a page; taken as an answer, it would be shown, stored and
    // sent along as history.
    void aPageInPlaceOfTheAnswerIsAFailedAnswer()
    {
        const QByteArray page = "<!DOCTYPE html><html><head><title>Sign in</title></head><body>Wi-Fi</body></html>";
        fake->enqueue("POST", "/reader/ask", Response::text(200, page, "text/html; charset=utf-8"));
        SentenceChat chat(target(QStringLiteral("S.")), *client, caches());
        chat.send(QStringLiteral("First?"));
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(chat.errorKey(), QStringLiteral("books.askFailed"));
        QCOMPARE(chat.lines().size(), 1);
        QCOMPARE(caches().loadChats().chats.value(QStringLiteral("S.")), chat.lines());
        // The next question's history holds the question alone.
        fake->enqueue("POST", "/reader/ask", Response::text(200, "Fine.", "text/plain"));
        chat.send(QStringLiteral("Second?"));
        QTRY_VERIFY(!chat.isSending());
        QCOMPARE(fake->requests("POST", "/reader/ask").last().json().value("history").toArray(),
                 (QJsonArray{QJsonObject{{"role", "user"}, {"content", "First?"}}}));
        QCOMPARE(chat.lines().last().text, QStringLiteral("Fine."));
    }

    void closingKeepsThePartialAnswerAndClearingForgetsIt()
    {
        fake->on("POST", "/reader/ask",
                 Response{200, {{"Content-Type", "text/plain"}}, {}, Millis(0), {"First bit. ", "never"}, Millis(3000)});
        {
            SentenceChat chat(target(QStringLiteral("S.")), *client, caches());
            QSignalSpy errors(&chat, &SentenceChat::errorChanged);
            chat.send(QStringLiteral("Q"));
            QTRY_COMPARE(chat.lines().size(), 2);
            chat.close();
            QVERIFY(!chat.isSending());
            // Lets another exchange with the back end pass, so a late error from the closed
            // request has time to show up before the errors are counted.
            QVERIFY(roundTrip(*fake, *client));
            QCOMPARE(errors.size(), 0);
        }
        // The first chat is destroyed by now, so its two lines come from the cache. The partial
        // answer is kept as it came, without the note that a dropped connection adds.
        SentenceChat reopened(target(QStringLiteral("S.")), *client, caches());
        QCOMPARE(reopened.lines().size(), 2);
        QCOMPARE(reopened.lines().last().text, QStringLiteral("First bit. "));

        reopened.send(QStringLiteral("More?"));
        QTRY_COMPARE(reopened.lines().size(), 4);
        // The second answer is still arriving here. Its request has to be given up along with the
        // lines, or a later piece would bring a line back and store the chat again.
        reopened.clear();
        QVERIFY(roundTrip(*fake, *client));
        QVERIFY(reopened.lines().isEmpty()); // no late line comes back
        QVERIFY(!caches().loadChats().chats.contains(QStringLiteral("S.")));
    }

    void translationFromCacheOrBackEnd()
    {
        caches().storeTranslation(QStringLiteral("Привет."), QStringLiteral("Hi."));
        SentenceChat cached(target(QStringLiteral("Hi.")), *client, caches());
        // A stored translation is ready as soon as this call returns, so the state is compared
        // without waiting and no request is expected.
        cached.loadTranslation();
        QCOMPARE(cached.translationState(), SentenceChat::Translation::Ready);
        QCOMPARE(cached.translation(), QStringLiteral("Привет."));
        QCOMPARE(fake->requests().size(), 0);

        // translateSentence passes an empty answer on as a result, but the chat treats a blank one
        // as Failed. Nothing is stored, so a later attempt is not answered from the cache.
        fake->enqueue("POST", "/reader/ask", Response::data(QJsonObject{{"answer", "  "}}));
        SentenceChat blank(target(QStringLiteral("Blank.")), *client, caches());
        blank.loadTranslation();
        QTRY_COMPARE(blank.translationState(), SentenceChat::Translation::Failed);
        QCOMPARE(caches().cachedTranslation(QStringLiteral("Blank.")), std::nullopt);

        fake->enqueue("POST", "/reader/ask", Response::data(QJsonObject{{"answer", "Да."}}));
        SentenceChat fetched(target(QStringLiteral("Yes.")), *client, caches());
        fetched.loadTranslation();
        QTRY_COMPARE(fetched.translationState(), SentenceChat::Translation::Ready);
        QCOMPARE(caches().cachedTranslation(QStringLiteral("Yes.")), QStringLiteral("Да."));
    }

    // The demo tutor: a Russian translation of the reader's demo page, and answers that arrive word
    // by word into one line.
    void theDemoTutor()
    {
        // The demo brings its own client, separate from the fixture's, and is started and signed
        // in before it is asked anything. The caches are still the fixture's.
        DemoEnvironment demo;
        QVERIFY(demo.start());
        QVERIFY(run(signInAsDemo(demo.client.get())).ok());
        const auto translated = run(translateSentence(QStringLiteral("At sunrise a small, strange voice woke me."),
                                                      std::nullopt, *demo.client));
        QVERIFY(translated.ok());
        QCOMPARE(*translated.value, QStringLiteral("На рассвете меня разбудил тоненький, странный голосок."));

        SentenceChat chat(target(QStringLiteral("He smiled.")), *demo.client, caches());
        int updates = 0;
        connect(&chat, &SentenceChat::linesChanged, this, [&] { ++updates; });
        QVERIFY(chat.send(QStringLiteral("Why smiled?")));
        // An answer that comes word by word takes longer, so the wait is 20 seconds instead of the
        // 5 that QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(!chat.isSending(), 20000);
        QVERIFY(!chat.errorKey());
        QCOMPARE(chat.lines().size(), 2);
        QVERIFY(chat.lines().last().text.contains(QStringLiteral("Why smiled?")));
        QVERIFY(updates > 5); // the question, then the answer growing word by word
        demo.stop();
    }
};

// Creates the application object whose event loop the waits and the network replies need. The moc
// include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstSentenceTools)
#include "tst_sentencetools.moc"
