/*
 * Plays the push quiz model without a window and checks its rounds, scoring, timing and report.
 * Tests build a model through quiz(), which hands it the fixture's store, reporter, fox and random
 * source, then answer rounds with the model's own calls. Time stands still until a test advances
 * the virtual clock: a solved round gives way to the next after 900 ms, and a wrong pair stays
 * flashed for 600 ms. After the last round the model posts its result to the fake backend, and a
 * good reply updates the store. init() builds these objects in dependency order and cleanup()
 * drops them in reverse.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "core/net/APIClient.h"
#include "core/time/Clock.h"
#include "push/PushQuizModel.h"
#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"

#include "RoundTrip.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using vesk::push::PushQuizModel;
using vesk::push::PushQuizRound;
using Kind = PushQuizRound::Kind;
using namespace std::chrono_literals;

namespace {

QJsonObject entry(const QString &id, const QString &word, const QString &translation)
{
    return wordJson(id, {{"word", word}, {"translation", translation}});
}

// Goes through entry(), so a word handed straight to the model has the same JSON shape as one
// served by the fake backend.
words::Word makeWord(const QString &id, const QString &word, const QString &translation)
{
    return decodedWord(entry(id, word, translation));
}

QList<words::Word> wordsOf(const QJsonArray &array)
{
    QList<words::Word> out;
    for (const QJsonValue &v : array)
        out << decodedWord(v.toObject());
    return out;
}

// Five words with five different first meanings. That is more than a pairs round takes, so with
// this list the third round of "apple" is a pairs round of four.
QJsonArray garden()
{
    return {entry("1", "apple", "яблоко"), entry("2", "pear", "груша"), entry("3", "plum", "слива"),
            entry("4", "cherry", "вишня"), entry("5", "grape", "виноград")};
}

// The right positions to place, in order, for an arrange round.
QList<int> rightOrder(const PushQuizRound &round)
{
    // Holds positions in tokens, not letters. A repeated letter takes its first position not yet
    // used: for the answer a, p, p, l, e and the tokens p, e, a, l, p the result is 2, 0, 4, 3, 1.
    // Without the contains() check both p's would give position 0.
    QList<int> order;
    for (const QString &letter : round.answer)
        for (int p = 0; p < round.tokens.size(); ++p)
            if (round.tokens.at(p) == letter && !order.contains(p)) {
                order << p;
                break;
            }
    return order;
}

} // namespace

// QObject comes first among the bases, as moc requires. BackendFixture supplies the fake server,
// the client, and the calls that start and stop them.
class TestPushQuizModel : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    // Built on *clock, so it has to go before the clock does; cleanup() resets the two in that
    // order.
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<vesk::ui::FoxReaction> fox;
    // A fixed seed makes a full run repeatable. init() does not seed it again, so the draws a test
    // sees depend on the tests run before it, and expectations must hold for whatever shuffle or
    // coin comes up.
    QRandomGenerator random{7};
    std::unique_ptr<words::WordsStore> store;
    std::unique_ptr<words::PracticeReporter> practice;

    // The practice and fox pointers are borrowed from the fixture, and the random callback
    // captures this. A model must therefore be finished with them before cleanup() runs.
    PushQuizModel::Services services()
    {
        PushQuizModel::Services s;
        s.random = [this](quint32 bound) { return random.bounded(bound); };
        s.practice = practice.get();
        s.fox = fox.get();
        return s;
    }
    std::shared_ptr<PushQuizModel> quiz(const QString &term, const QList<words::Word> &words)
    {
        return PushQuizModel::create(term, words, store.get(), services());
    }
    // Answers the round right, the way the views would, and waits for the next one.
    void solve(PushQuizModel &m)
    {
        answerRight(m);
        clock->advance(900ms);
    }
    void answerRight(PushQuizModel &m)
    {
        // A reference is enough here, because the model moves to another round only when the clock
        // advances, and nothing in this method advances it.
        const PushQuizRound &round = *m.currentRound();
        switch (round.kind) {
        case Kind::Arrange:
            for (int p : rightOrder(round))
                m.tapToken(p);
            break;
        case Kind::Judge:
            m.answerJudge(round.isMatch);
            break;
        case Kind::Pairs:
            for (int i = 0; i < round.left.size(); ++i) {
                m.tapLeft(i);
                // match maps an index in left to the index of its meaning in right; the two lists
                // are not in the same order.
                m.tapRight(round.match.at(i));
            }
            break;
        case Kind::Type:
            QVERIFY(m.checkTyped(m.word()->word));
            break;
        }
        QVERIFY(m.answered());
    }

private Q_SLOTS:
    void init()
    {
        // The virtual clock is put in place before anything that may sleep or set a timer, so that
        // later waits are driven by advance() and not by real time.
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        fox = std::make_unique<vesk::ui::FoxReaction>([](vesk::FoxMood) {});
        QVERIFY(startBackend());
        store = std::make_unique<words::WordsStore>(*client);
        practice = std::make_unique<words::PracticeReporter>(*client, *store);
        fake->on("GET", "/words", Response::data(garden()));
        // The store is filled here because the report's reply is checked against it: the tests
        // read the first stored word, "apple" with id 1, before and after the report.
        QVERIFY(run(store->load()).ok());
    }
    void cleanup()
    {
        // The reporter refers to the store and the client, and the store to the client, so they go
        // in this order before the backend stops.
        practice.reset();
        store.reset();
        stopBackend();
        fox.reset();
        scoped.reset();
        clock.reset();
    }

    void onlyThisWordGivesArrangeJudgeAndType()
    {
        // With no other word there is no foreign meaning to judge and nothing to pair, so the
        // judge round shows the word's own meaning and the third round is typed. Of the numbered
        // translation only the first sense is shown, without its "1)".
        const auto m = quiz("apple", {makeWord("1", "apple", "1) яблоко 2) яблоня")});
        QCOMPARE(m->rounds().size(), 3);
        QCOMPARE(m->rounds().at(0).kind, Kind::Arrange);
        QCOMPARE(m->rounds().at(0).answer, (QStringList{"a", "p", "p", "l", "e"}));
        QVERIFY(m->rounds().at(0).tokens != m->rounds().at(0).answer);
        QCOMPARE(m->rounds().at(1), PushQuizRound::judge("яблоко", true));
        QCOMPARE(m->rounds().at(2), PushQuizRound::type());
    }

    // An accent typed apart from its letter is the same word as the stored precomposed one.
    void typedWordInAnyCanonicalForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // The typed form differs in three ways at once: a capital, an e followed by a combining
        // accent, and a trailing space. The second row swaps the forms, so both sides have to be
        // normalized, not just the input.
        QTest::addRow("typed apart") << "café" << "Cafe\u0301 ";
        QTest::addRow("stored apart") << "cafe\u0301" << "café";
    }
    void typedWordInAnyCanonicalForm()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        const auto m = quiz(stored, {makeWord("1", stored, "кафе")});
        // The arrange and judge rounds have to be played first, since typing is the third round.
        solve(*m);
        solve(*m);
        QCOMPARE(m->currentRound()->kind, Kind::Type);
        QVERIFY(m->checkTyped(typed));
        QCOMPARE(m->mistakes(), 0);
    }

    void pairsTakeUsableDifferentMeanings_data()
    {
        QTest::addColumn<QStringList>("otherMeanings");
        QTest::addColumn<int>("pairs"); // 0: a type round
        // The word itself makes one pair, so the count is the usable other meanings plus one,
        // capped at four. One other meaning would give two pairs, which is too few, and the round
        // is typed instead.
        QTest::addRow("one other") << QStringList{"груша"} << 0;
        QTest::addRow("two others") << QStringList{"груша", "слива"} << 3;
        QTest::addRow("three others") << QStringList{"груша", "слива", "вишня"} << 4;
        QTest::addRow("more than enough") << QStringList{"груша", "слива", "вишня", "виноград"} << 4;
        QTest::addRow("own, empty and repeated meanings skipped")
            << QStringList{"Яблоко", ";", "груша", "ГРУША; pear", "слива"} << 3;
        QTest::addRow("not enough after skipping") << QStringList{"яблоко", "", "груша", "Груша"} << 0;
    }
    void pairsTakeUsableDifferentMeanings()
    {
        QFETCH(QStringList, otherMeanings);
        QFETCH(int, pairs);
        QList<words::Word> words{makeWord("1", "apple", "яблоко")};
        for (int i = 0; i < otherMeanings.size(); ++i)
            words << makeWord(QString::number(i + 2), QStringLiteral("w%1").arg(i), otherMeanings.at(i));
        const auto m = quiz("apple", words);
        const PushQuizRound &third = m->rounds().at(2);
        if (pairs == 0) {
            QCOMPARE(third.kind, Kind::Type);
            return;
        }
        QCOMPARE(third.kind, Kind::Pairs);
        QCOMPARE(third.left.size(), pairs);
        QVERIFY(third.left.contains("apple"));
        // Collects the meanings in lower case. If two pairs shared a meaning, even in different
        // case, the set would be smaller than the number of pairs and the round would have two
        // right answers for one word.
        QSet<QString> lower;
        for (int i = 0; i < pairs; ++i)
            lower.insert(third.right.at(third.match.at(i)).toLower());
        QCOMPARE(lower.size(), pairs);
        QCOMPARE(third.right.at(third.match.at(third.left.indexOf("apple"))), QStringLiteral("яблоко"));
    }

    void lettersAreGraphemesShuffledWhenTheyCanBe_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("tokens"); // empty: any order but the right one
        // Two different letters have just one order that is not the answer, so the result is
        // certain whatever the random source draws. For "aa" and "a" no such order exists, and the
        // model has to accept the answer's own order instead of shuffling on.
        QTest::addRow("two letters") << "ab" << QStringList{"b", "a"};
        QTest::addRow("one letter repeated") << "aa" << QStringList{"a", "a"};
        QTest::addRow("one letter") << "a" << QStringList{"a"};
        QTest::addRow("combining accent") << QString("cafe\u0301") << QStringList{};
        QTest::addRow("capitals") << "AB" << QStringList{"b", "a"};
    }
    void lettersAreGraphemesShuffledWhenTheyCanBe()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, tokens);
        const auto m = quiz(word, {makeWord("1", word, "x")});
        const PushQuizRound &first = m->rounds().at(0);
        if (!tokens.isEmpty()) {
            QCOMPARE(first.tokens, tokens);
            return;
        }
        // The word is five code units but four graphemes: the e and its combining accent must
        // travel as one tile, or the accent could land on another letter.
        QCOMPARE(first.answer.size(), 4);
        QCOMPARE(first.answer.last(), QString("e\u0301"));
        QVERIFY(first.tokens != first.answer);
    }

    void theTermIsFoundByItsTrimmedLowerCase()
    {
        QCOMPARE(quiz("  Apple\t", {makeWord("1", "apple", "x")})->word()->id, QStringLiteral("1"));
        QCOMPARE(quiz("apple", {makeWord("1", "APPLE", "x")})->word()->id, QStringLiteral("1"));
        // The term is trimmed, but the stored word is only compared without case, so "apple " with
        // a trailing space does not match. A model without a word has no rounds and counts as
        // finished from the start.
        const auto missing = quiz("apple", {makeWord("1", "apple ", "x")});
        QVERIFY(!missing->word());
        QVERIFY(missing->rounds().isEmpty());
        QVERIFY(missing->isFinished());
    }

    void arrangingWrongCountsOnceAndTakingBackClearsTheFlag()
    {
        const auto m = quiz("apple", {makeWord("1", "apple", "яблоко")});
        const PushQuizRound round = *m->currentRound();
        QList<int> wrong = rightOrder(round);
        // Reversing the right order of "apple" spells "elppa". The answer is judged when the fifth
        // letter lands, so the whole loop costs one mistake, not one per letter.
        std::reverse(wrong.begin(), wrong.end());
        for (int p : wrong)
            m->tapToken(p);
        QCOMPARE(m->mistakes(), 1);
        QVERIFY(m->hasMistakeThisRound());
        m->tapToken(wrong.first()); // all placed: nothing happens
        QCOMPARE(m->built().size(), 5);
        m->removeToken(wrong.at(2));
        QVERIFY(!m->hasMistakeThisRound());
        QCOMPARE(m->built().size(), 4);
        // One of these positions was already taken back above; removing it again has no effect.
        for (int p : wrong)
            m->removeToken(p);
        for (int p : rightOrder(round))
            m->tapToken(p);
        QVERIFY(m->answered());
        // The flag was cleared by taking letters back, so the round still earns its point, while
        // the mistake count keeps the earlier error.
        QCOMPARE(m->score(), 1);
        QCOMPARE(m->mistakes(), 1);
    }

    void aWrongJudgeKeepsTheRoundPointless()
    {
        const auto m = quiz("apple", wordsOf(garden()));
        solve(*m);
        QCOMPARE(m->index(), 1);
        const bool right = m->currentRound()->isMatch;
        m->answerJudge(!right);
        QCOMPARE(m->mistakes(), 1);
        QVERIFY(!m->answered());
        // Unlike an arrange round, a judge round has nothing to take back: the flag stays, the
        // right answer closes the round, and the score remains the one point from the first round.
        m->answerJudge(right);
        QVERIFY(m->answered());
        QCOMPARE(m->score(), 1);
    }

    void aWrongPairFlashesFor600ms()
    {
        const auto m = quiz("apple", wordsOf(garden()));
        solve(*m);
        solve(*m);
        const PushQuizRound round = *m->currentRound();
        QCOMPARE(round.kind, Kind::Pairs);
        m->tapRight(round.match.at(0)); // nothing selected
        QCOMPARE(m->mistakes(), 0);
        m->tapLeft(0);
        // The next index, wrapping at the end, is always a different meaning: with four meanings,
        // match 3 gives (3 + 1) % 4 = 0.
        const int wrongMeaning = (round.match.at(0) + 1) % round.right.size();
        m->tapRight(wrongMeaning);
        QCOMPARE(m->mistakes(), 1);
        QCOMPARE(m->flash(), (std::optional<std::pair<int, int>>{{0, wrongMeaning}}));
        QCOMPARE(m->selectedLeft(), std::nullopt);
        // One millisecond short of the limit and then the last one, so the flash is pinned to
        // exactly 600 ms.
        clock->advance(599ms);
        QVERIFY(m->flash());
        clock->advance(1ms);
        QVERIFY(!m->flash());

        // A meaning already paired ignores taps, the selection stays.
        m->tapLeft(0);
        m->tapRight(round.match.at(0));
        QVERIFY(m->matched().contains(0));
        m->tapLeft(1);
        m->tapRight(round.match.at(0));
        QCOMPARE(m->selectedLeft(), 1);
        QCOMPARE(m->mistakes(), 1);
    }

    void nothingCountsWhileSolvedOrOutOfRange()
    {
        const auto m = quiz("apple", wordsOf(garden()));
        m->tapToken(-1);
        // "apple" has tokens 0 to 4, so -1 and 5 are the nearest positions outside. The calls
        // after these belong to other kinds of round and must leave an arrange round untouched.
        m->tapToken(5);
        m->removeToken(-1);
        m->tapLeft(0);
        m->answerJudge(true);
        QVERIFY(!m->checkTyped("apple"));
        QVERIFY(m->built().isEmpty());
        QCOMPARE(m->mistakes(), 0);
        for (int p : rightOrder(*m->currentRound()))
            m->tapToken(p);
        QVERIFY(m->answered());
        const QList<int> built = m->built();
        // Once solved, the round is locked: taking a letter back during the 900 ms pause changes
        // nothing and does not hold up the move to the next round.
        m->removeToken(built.first());
        clock->advance(899ms);
        QCOMPARE(m->built(), built);
        QCOMPARE(m->index(), 0);
        clock->advance(1ms);
        QCOMPARE(m->index(), 1);
        QVERIFY(m->built().isEmpty());
        // One of the two answers is right, and which one depends on the draw. If true is right,
        // the second call meets a solved round and costs nothing; otherwise the first call costs
        // one mistake.
        m->answerJudge(true);
        m->answerJudge(false);
        m->tapLeft(-1);
        m->tapRight(99);
        QVERIFY(m->mistakes() <= 1);
    }

    void theReportIsSentOnce_data()
    {
        QTest::addColumn<int>("mistakenRounds"); // the first N rounds get one wrong answer first
        QTest::addColumn<QString>("outcome");
        QTest::addRow("all right") << 0 << "correct";
        QTest::addRow("two right") << 1 << "correct";
        QTest::addRow("one right") << 2 << "wrong";
    }
    void theReportIsSentOnce()
    {
        QFETCH(int, mistakenRounds);
        QFETCH(QString, outcome);
        QJsonObject updated = entry("1", "apple", "яблоко");
        updated.insert("progress", 40);
        fake->on("POST", "/practice/:id", Response::data(QJsonObject{{"word", updated}, {"gain", 5}}));
        // Watches the model without keeping it alive, to show that it outlives its last outside
        // owner until the report is done and is then released.
        std::weak_ptr<PushQuizModel> weak;
        {
            auto m = quiz("apple", wordsOf(garden()));
            weak = m;
            for (int r = 0; r < 3; ++r) {
                if (r < mistakenRounds) {
                    const PushQuizRound &round = *m->currentRound();
                    if (round.kind == Kind::Judge)
                        m->answerJudge(!round.isMatch);
                    else if (round.kind == Kind::Arrange) {
                        // All letters are placed wrongly and then taken back, so solve() starts
                        // from an empty board. This adds one mistake but does not cost the point.
                        QList<int> wrong = rightOrder(round);
                        std::reverse(wrong.begin(), wrong.end());
                        for (int p : wrong)
                            m->tapToken(p);
                        for (int p : wrong)
                            m->removeToken(p);
                        // Taking letters back clears the flag: count the round lost another way.
                    }
                }
                if (r == 2) {
                    // The sheet closes within the 0.9 s after the last answer.
                    answerRight(*m);
                    break;
                }
                solve(*m);
            }
        }
        QVERIFY(!weak.expired());
        // The report waits for the end of the last pause: nothing is posted until the clock has
        // moved by 900 ms.
        QCOMPARE(fake->count("POST", "/practice/1"), 0);
        clock->advance(900ms);
        QTRY_COMPARE(fake->count("POST", "/practice/1"), 1);
        const RecordedRequest request = fake->requests("POST", "/practice/1").constFirst();
        const QJsonObject body = request.json();
        QVERIFY(!body.contains("tipsUsed"));
        QCOMPARE(body.value("exercise").toString(), QStringLiteral("recognition"));
        QCOMPARE(body.value("mistakes").toInt(), mistakenRounds);
        // The stored word had no such progress before; 40 comes from the reply, so this shows that
        // the reply's word reached the store.
        QTRY_COMPARE(store->words().constFirst().progress, 40);
        QTRY_VERIFY(weak.expired());
        if (mistakenRounds < 2)
            QCOMPARE(body.value("outcome").toString(), outcome);
    }

    void aLostRoundScoresWrong()
    {
        fake->on("POST", "/practice/:id", Response::data(QJsonObject{{"word", entry("1", "apple", "x")}, {"gain", 0}}));
        const auto m = quiz("apple", wordsOf(garden()));
        solve(*m);
        m->answerJudge(!m->currentRound()->isMatch);
        solve(*m);
        const PushQuizRound round = *m->currentRound();
        m->tapLeft(0);
        // Judge and pairs each get one wrong answer, which leaves one point of three and two
        // mistakes. That score makes the outcome "wrong".
        m->tapRight((round.match.at(0) + 1) % round.right.size());
        solve(*m);
        QCOMPARE(m->score(), 1);
        QTRY_VERIFY(m->reportDone());
        const QJsonObject body = fake->requests("POST", "/practice/1").constFirst().json();
        QCOMPARE(body, (QJsonObject{{"exercise", "recognition"}, {"outcome", "wrong"}, {"mistakes", 2}}));
        QVERIFY(!m->checkTyped("apple"));
        // After a late answer and one more exchange with the fake backend, the count must still be
        // one.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("POST", "/practice/1"), 1);
    }

    void aFailedReportChangesNothing_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addRow("500") << Response::error(500, "down");
        // This reply succeeds but lacks "gain", so it is rejected as a whole: its changed
        // translation must not reach the store, and it is not sent again.
        QTest::addRow("no gain") << Response::data(QJsonObject{{"word", entry("1", "apple", "changed")}});
    }
    void aFailedReportChangesNothing()
    {
        QFETCH(Response, answer);
        fake->on("POST", "/practice/:id", answer);
        const words::Word before = store->words().constFirst();
        const auto m = quiz("apple", wordsOf(garden()));
        for (int r = 0; r < 3; ++r)
            solve(*m);
        if (QTest::currentDataTag() == QLatin1String("500")) {
            // Sent again after each wait, then given up.
            for (const Millis wait : {2s, 4s, 8s}) {
                // The wait must have been requested before the clock moves, otherwise the advance
                // would pass before the sleep began. Three waits follow three failures, which
                // makes four posts in all.
                QTRY_VERIFY(clock->requestedSleeps().contains(wait));
                clock->advance(wait);
            }
        }
        QTRY_VERIFY(m->reportDone());
        QCOMPARE(fake->count("POST", "/practice/1"), QTest::currentDataTag() == QLatin1String("500") ? 4 : 1);
        QCOMPARE(store->words().constFirst(), before);
    }

    void theFoxReacts()
    {
        QList<vesk::FoxMood> moods;
        connect(fox.get(), &vesk::ui::FoxReaction::moodChanged, this, [&](vesk::FoxMood mood) { moods << mood; });
        const auto m = quiz("apple", wordsOf(garden()));
        solve(*m);
        m->answerJudge(!m->currentRound()->isMatch);
        m->answerJudge(m->currentRound()->isMatch);
        // A clean answer gives Happy and a wrong one Sad. Solving the round after that mistake
        // gives Idle, not Happy, because the point is already lost.
        QCOMPARE(moods, (QList<vesk::FoxMood>{vesk::FoxMood::Happy, vesk::FoxMood::Sad, vesk::FoxMood::Idle}));
    }
};

// The model needs an event loop but no windows, so the test runs on QCoreApplication. The moc
// include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPushQuizModel)
#include "tst_pushquizmodel.moc"
