/*
 * Checks how the words for a game are picked and how options, blanks, verdicts and layout figures
 * are derived from them. Most slots call one function or a GameWordsModel on words made by hand,
 * with seeded generators where the outcome has to repeat. The two loading slots need a store and a
 * fake back end, so each sets up and tears down a fixture of its own. The model shuffles what it
 * picks, so slots compare sorted ids or sets unless the order itself is the subject.
 */
#include "GameFixture.h"

#include "games/GameKind.h"
#include "games/GameWords.h"

#include <QSet>
#include <QTest>

using namespace vesk;
using namespace vesk::games;
using namespace vesk::test;

namespace {

// The default translation is there because a word with an empty one would be left out of the
// selection. Slots that test the translation pass their own.
words::Word word(const QString &id, words::WordStatus status, const QString &translation = QStringLiteral("перевод"))
{
    words::Word w;
    w.id = id;
    w.word = QStringLiteral("word ") + id;
    w.translation = translation;
    w.status = status;
    return w;
}

// Skips the model and makes game words directly. Ids run from "0" and the texts from w0 and t0,
// all different, so a slot can introduce a look-alike by changing one entry.
QList<GameWord> plain(int n)
{
    QList<GameWord> out;
    for (int i = 0; i < n; ++i)
        out.append(GameWord{QString::number(i), QStringLiteral("w%1").arg(i), QStringLiteral("t%1").arg(i), {}, {}});
    return out;
}

} // namespace

class TstGameWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectionPutsNewAndLearningFirstAndLeavesPostponedOut()
    {
        QList<words::Word> words;
        for (int i = 0; i < 3; ++i)
            words << word(QStringLiteral("n%1").arg(i), words::WordStatus::New);
        for (int i = 0; i < 2; ++i)
            words << word(QStringLiteral("l%1").arg(i), words::WordStatus::Learning);
        for (int i = 0; i < 10; ++i)
            words << word(QStringLiteral("d%1").arg(i), words::WordStatus::Learned);
        for (int i = 0; i < 5; ++i)
            words << word(QStringLiteral("p%1").arg(i), words::WordStatus::Postponed);
        // The fixed seed makes each run of the test see the same shuffles.
        QRandomGenerator random(7);
        GameWordsModel model(10, &random);
        QSet<QString> orders;
        for (int round = 0; round < 20; ++round) {
            model.buildGameWords(words);
            QCOMPARE(model.words().size(), 10);
            QString order;
            for (int i = 0; i < 10; ++i) {
                const QChar kind = model.words().at(i).id.at(0);
                // The first letter of the id tells the status. Three New and two Learning words
                // fill places 0 to 4 in any order, and five of the ten Learned ones fill places 5
                // to 9. A postponed word starts with p and fails in either part.
                QVERIFY2(i < 5 ? (kind == 'n' || kind == 'l') : kind == 'd', qPrintable(model.words().at(i).id));
                order += model.words().at(i).id;
            }
            orders.insert(order);
        }
        QVERIFY(orders.size() > 1); // shuffled
    }

    void emptyTranslationIsLeftOutButSpacesCount()
    {
        GameWordsModel model(10);
        // An empty translation drops the word, but a single space is enough to keep it. For c the
        // bracketed part moves out of the translation into the note, so "дом (устар.)" becomes
        // "дом" with the note "устар.".
        model.buildGameWords({word("a", words::WordStatus::New, ""), word("b", words::WordStatus::New, " "),
                              word("c", words::WordStatus::Learned, "дом (устар.)")});
        QStringList ids;
        for (const GameWord &w : model.words())
            ids << w.id;
        // Sorted because the model gives the words in shuffled order.
        ids.sort();
        QCOMPARE(ids, QStringList({"b", "c"}));
        for (const GameWord &w : model.words())
            if (w.id == "c") {
                QCOMPARE(w.translation, QStringLiteral("дом"));
                QCOMPARE(w.note, std::optional<QString>(QStringLiteral("устар.")));
            }
    }

    void countCapsTheSelection()
    {
        QList<words::Word> words;
        for (int i = 0; i < 12; ++i)
            words << word(QString::number(i), words::WordStatus::Learning);
        // The count is an upper limit, so 12 words with a limit of 50 give 12. Free places are not
        // filled with postponed words either, as the second model shows by staying empty.
        GameWordsModel big(50);
        big.buildGameWords(words);
        QCOMPARE(big.words().size(), 12);
        GameWordsModel none(10);
        none.buildGameWords({word("p", words::WordStatus::Postponed)});
        QVERIFY(none.words().isEmpty());
    }

    void secondLoadSendsNothing()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(5)));
        GameWordsModel model(10, &bed.random);
        bool done = false;
        // The pointers are passed as parameters, not captured. The lambda object is gone once this
        // statement ends, while the coroutine may still be suspended; parameters live on in the
        // coroutine's frame, but captures would dangle.
        [](GameWordsModel *m, words::WordsStore *s, bool *done) -> QCoro::Task<> {
            co_await GameWordsModel::loadGameWords(m, s);
            *done = true;
        }(&model, bed.store.get(), &done);
        QTRY_VERIFY(done);
        QVERIFY(model.loaded());
        QVERIFY(!model.loadFailed());
        const QList<GameWord> first = model.words();
        QCOMPARE(first.size(), 5);
        // Cleared so that the wait below is for the second load and not satisfied by the first.
        done = false;
        [](GameWordsModel *m, words::WordsStore *s, bool *done) -> QCoro::Task<> {
            co_await GameWordsModel::loadGameWords(m, s);
            *done = true;
        }(&model, bed.store.get(), &done);
        QTRY_VERIFY(done);
        // The second load keeps the same words in the same order, so it neither shuffles again nor
        // asks the server: one GET covers both.
        QCOMPARE(model.words(), first);
        QCOMPARE(bed.fake->count("GET", "/words"), 1);
        bed.tearDown();
    }

    void failedLoadWithAnEmptyStoreIsTold()
    {
        GameFixture bed;
        QVERIFY(bed.setUp());
        bed.fake->on("GET", "/words", Response::error(500, "down"));
        GameWordsModel model(10, &bed.random);
        bool done = false;
        [](GameWordsModel *m, words::WordsStore *s, bool *done) -> QCoro::Task<> {
            co_await GameWordsModel::loadGameWords(m, s);
            *done = true;
        }(&model, bed.store.get(), &done);
        QTRY_VERIFY(done);
        // loaded() means that loading has ended, not that it worked. loadFailed() is what
        // separates a failure from a learner who has no words.
        QVERIFY(model.loaded());
        QVERIFY(model.loadFailed());
        bed.tearDown();
    }

    // The target is left out and the rest is the limit: 5 words give at most 4 distractors even
    // when 10 are asked for, and the target alone gives none.
    void distractors()
    {
        QRandomGenerator random(3);
        const QList<GameWord> words = plain(5);
        const QList<GameWord> three = pickDistractors(words, words[0], 3, random);
        QCOMPARE(three.size(), 3);
        for (const GameWord &w : three)
            QVERIFY(w.id != "0");
        QCOMPARE(pickDistractors(words, words[0], 10, random).size(), 4);
        QVERIFY(pickDistractors({words[0]}, words[0], 3, random).isEmpty());
    }

    void optionsNeverShowTheSameTextTwice()
    {
        QRandomGenerator random(5);
        QList<GameWord> words = plain(6);
        words[1].translation = QStringLiteral(" T0 "); // looks like the target's
        words[2].translation = words[3].translation;   // two look-alike distractors
        // Of the five other words, number 1 reads t0 once trimmed and in lower case, like the
        // target, and numbers 2 and 3 both read t3. That leaves exactly three texts, t3, t4 and
        // t5, for three distractors. The generator moves on between passes, so 30 different draws
        // have to keep to this.
        for (int i = 0; i < 30; ++i) {
            const QList<GameWord> options = pickOptions(words, words[0], 3, ShownText::Translation, random, {});
            // The target comes first in the list; pickOptions() does not mix it in, so a caller
            // that shows the options in this order would give the answer away.
            QCOMPARE(options.first().id, QStringLiteral("0"));
            QCOMPARE(options.size(), 4);
            QSet<QString> texts;
            for (const GameWord &o : options)
                texts.insert(o.translation.trimmed().toLower());
            QCOMPARE(texts.size(), 4);
        }
    }

    void cloze_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<std::optional<QString>>("example");
        QTest::addColumn<QString>("expected");
        // The match ignores case and takes in the letters that follow, so "run" blanks the whole
        // of Running and leaves no ending behind as a clue.
        QTest::addRow("inflected") << "run" << std::optional<QString>("She was Running late.") << "She was ___ late.";
        // The match has to begin where a word begins. The "art" inside Start is passed over, and
        // the separate word is blanked.
        QTest::addRow("word boundary") << "art" << std::optional<QString>("Start the art class") << "Start the ___ class";
        // The term is matched as plain text. In a pattern the plus signs would be operators, and
        // the dot of a.b two rows below would match axb as well.
        QTest::addRow("escaped") << "c++" << std::optional<QString>("I love c++ code") << "I love ___ code";
        // The ending may hold letters outside ASCII: the é of naiveté goes into the blank with the
        // rest.
        QTest::addRow("unicode letters") << "naive" << std::optional<QString>("Her naiveté was charming.")
                                         << "Her ___ was charming.";
        QTest::addRow("dot matches itself") << "a.b" << std::optional<QString>("axb and a.b") << "axb and ___";
        // A sentence without the word, a missing example and an empty one all give an empty text,
        // so callers have one case to test for.
        QTest::addRow("no match") << "house" << std::optional<QString>("A cat sat.") << "";
        QTest::addRow("no example") << "house" << std::optional<QString>() << "";
        QTest::addRow("empty example") << "house" << std::optional<QString>("") << "";
    }
    void cloze()
    {
        QFETCH(QString, term);
        QFETCH(std::optional<QString>, example);
        QFETCH(QString, expected);
        words::Word w;
        w.word = term;
        w.example = example;
        QCOMPARE(clozeExample(w), expected);
    }

    // The mood follows the share of right answers, not their number: 3 of 10 is Sad while 3 of 4,
    // or 0.75, is Happy. The change to Happy lies above 0.5 and at most at 0.7, and the one to
    // Idle above 0.3 and at most at 0.4.
    void endMood_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("n");
        QTest::addColumn<vesk::FoxMood>("mood");
        QTest::addRow("7/10") << 7 << 10 << vesk::FoxMood::Happy;
        QTest::addRow("4/10") << 4 << 10 << vesk::FoxMood::Idle;
        QTest::addRow("3/10") << 3 << 10 << vesk::FoxMood::Sad;
        QTest::addRow("3/4") << 3 << 4 << vesk::FoxMood::Happy;
        QTest::addRow("2/4") << 2 << 4 << vesk::FoxMood::Idle;
    }
    void endMood()
    {
        QFETCH(int, score);
        QFETCH(int, n);
        QFETCH(vesk::FoxMood, mood);
        // The namespace is needed because inside the class the bare name finds this slot, which
        // takes no arguments.
        QCOMPARE(games::endMood(score, n), mood);
    }

    // There are three verdicts: right, wrong, and none when nothing but spaces was typed, so an
    // empty field is not counted as a mistake. Case and outer spaces are forgiven on both sides,
    // but punctuation and an article are not.
    void typedAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<bool>>("verdict");
        QTest::addRow("capitals") << "House" << "house" << std::optional<bool>(true);
        QTest::addRow("spaces and tab") << " house\t" << "house" << std::optional<bool>(true);
        QTest::addRow("punctuation") << "house." << "house" << std::optional<bool>(false);
        QTest::addRow("article") << "the house" << "house" << std::optional<bool>(false);
        QTest::addRow("empty") << "" << "house" << std::optional<bool>();
        QTest::addRow("blank") << "  " << "house" << std::optional<bool>();
        QTest::addRow("stored with a space") << "house" << "house " << std::optional<bool>(true);
        // An accent typed as a separate combining character equals the single letter é, whichever
        // side it is on. Leaving the accent out is still wrong.
        QTest::addRow("typed accent apart") << "Cafe\u0301" << "café" << std::optional<bool>(true);
        QTest::addRow("stored accent apart") << "café" << "cafe\u0301" << std::optional<bool>(true);
        QTest::addRow("accent left out") << "cafe" << "café" << std::optional<bool>(false);
    }
    void typedAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(std::optional<bool>, verdict);
        QCOMPARE(checkTypedAnswer(typed, stored), verdict);
    }

    void kinds()
    {
        QCOMPARE(gameKindFromRaw("wordGuess"), std::optional<GameKind>(GameKind::WordGuess));
        // The name must match exactly, with no folding of case and no trimming. The loop after
        // this one takes each kind to its name and back, so a new kind without a name that can be
        // read back fails there.
        for (const char *raw : {"WordGuess", " wordGuess", "wordGuess ", ""})
            QCOMPARE(gameKindFromRaw(raw), std::optional<GameKind>());
        for (GameKind kind : allGameKinds)
            QCOMPARE(gameKindFromRaw(rawValue(kind)), std::optional<GameKind>(kind));
        QCOMPARE(info(GameKind::Quiz).summary, QString::fromUtf8("Multiple choice — pick the correct translation"));
        QVERIFY(!info(GameKind::WordGuess).summary.isEmpty());
    }

    // The second column appears at 696 and the third at 1052, which is 356 wider; one pixel less
    // keeps the smaller number. Even a width far too small for a card gives 1, so a caller can
    // divide by the result.
    void hubColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("695") << 695 << 1;
        QTest::addRow("696") << 696 << 2;
        QTest::addRow("1051") << 1051 << 2;
        QTest::addRow("1052") << 1052 << 3;
        QTest::addRow("tiny") << 100 << 1;
    }
    void hubColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Qualified for the same reason as endMood: the slot of the same name hides the function.
        QCOMPARE(games::hubColumns(width), columns);
    }
};

// These slots show no widgets, so an application without a GUI is enough; it still has the event
// loop that the loading slots wait on.
QTEST_GUILESS_MAIN(TstGameWords)
#include "tst_gamewords.moc"
