// Which words a session takes and the steps made of them, with a fixed clock and seeded randomness.
#include "core/time/Clock.h"
#include "training/SessionSelection.h"
#include "training/StepBuilder.h"
#include "training/TrainingFixture.h"

#include <QTest>

using namespace vesk;
using namespace vesk::training;
using vesk::test::ids;
using vesk::test::W;

namespace {

// Dates in these tests are offsets from this moment and init() sets the clock to it, so what
// counts as due does not depend on when the tests run.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'767'225'600, QTimeZone::utc());

// Ids are the prefix plus an index from 0: ("n", 5) gives n0 to n4. The translation carries both
// too, so the words of one list have different answers. edit runs last and can override what was
// set before it.
QList<words::Word> numbered(const QString &prefix, int count, std::function<void(W &, int)> edit = {})
{
    QList<words::Word> out;
    for (int i = 0; i < count; ++i) {
        W w(prefix + QString::number(i));
        w.translation(QStringLiteral("перевод%1%2").arg(prefix).arg(i));
        // The default edit is an empty std::function, and calling that would throw.
        if (edit)
            edit(w, i);
        out << words::Word(w);
    }
    return out;
}

QList<words::Word> due(int count)
{
    // Word i fell due i + 1 minutes before kNow: d0 60 seconds ago, d2 180 seconds ago.
    return numbered("d", count, [](W &w, int i) { w.status(words::WordStatus::Learning).stage(2).next(kNow.addSecs(-60 * (i + 1))); });
}

// Drops the order, for checks where it is drawn at random. A set smaller than the list means a
// repeated id.
QSet<QString> idSet(const QList<words::Word> &words)
{
    const QStringList list = ids(words);
    return QSet<QString>(list.begin(), list.end());
}

QList<int> sizes(const QList<QList<words::Word>> &chunks)
{
    QList<int> out;
    for (const auto &c : chunks)
        out << int(c.size());
    return out;
}

} // namespace

// The rows of eligibility_data carry a Word in a column, which needs the metatype. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(vesk::words::Word)

class TstSessionBuild : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a new clock. Clock is handed a raw pointer, so m_clock stays the owner and
    // must live as long as the instance is set.
    void init() { m_clock = std::make_unique<VirtualClock>(kNow); Clock::setInstance(m_clock.get()); }
    // Clears the instance before the next init() destroys the old clock, so Clock is not left with
    // a dangling pointer.
    void cleanup() { Clock::setInstance(nullptr); }

    void eligibility_data()
    {
        QTest::addColumn<words::Word>("word");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<QString>("nextReview"); // "" for none
        // The limit is inclusive: a date equal to now is already due, and a due word is not
        // reported as a next review.
        QTest::addRow("due now") << words::Word(W("a").status(words::WordStatus::Learning).stage(2).next(kNow)) << true << "";
        QTest::addRow("a second later")
            << words::Word(W("a").status(words::WordStatus::Learning).stage(2).next(kNow.addSecs(1))) << false
            << json::formatIsoDate(kNow.addSecs(1));
        // The future date keeps a New word out as well, but unlike the Learning word above it does
        // not feed nextReview.
        QTest::addRow("later but new is no next review")
            << words::Word(W("a").status(words::WordStatus::New).stage(2).next(kNow.addSecs(1))) << false << "";
        // A word at stage 1 needs a readable date. Without one, as here and in the next row, it is
        // neither due nor a candidate for nextReview.
        QTest::addRow("stage 1 without a date") << words::Word(W("a").status(words::WordStatus::Learning).stage(1)) << false << "";
        QTest::addRow("stage 1 unreadable date") << words::Word(W("a").status(words::WordStatus::Learning).stage(1).nextText("soon")) << false << "";
        // A past date does not help at stage -1, while stage 0 in the next row needs no date at
        // all.
        QTest::addRow("negative stage") << words::Word(W("a").status(words::WordStatus::Learning).stage(-1).next(kNow.addSecs(-5))) << false << "";
        QTest::addRow("stage 0 learning") << words::Word(W("a").status(words::WordStatus::Learning).stage(0)) << true << "";
        QTest::addRow("new without a stage") << words::Word(W("a")) << true << "";
        QTest::addRow("learned") << words::Word(W("a").status(words::WordStatus::Learned)) << false << "";
        QTest::addRow("postponed") << words::Word(W("a").status(words::WordStatus::Postponed)) << false << "";
        QTest::addRow("empty translation") << words::Word(W("a").translation("")) << false << "";
        // The translation is judged after trimming, so spaces and a tab count as none.
        QTest::addRow("blank translation") << words::Word(W("a").translation(" \t ")) << false << "";
    }
    void eligibility()
    {
        QFETCH(words::Word, word);
        QFETCH(bool, eligible);
        QFETCH(QString, nextReview);
        // The second argument lists the wanted types; an empty list means no filter.
        const EligibleWords got = eligibleTrainingWords({word}, {});
        // Positions are indexes into the list passed in, so the single word shows up as 0 or not
        // at all.
        QCOMPARE(got.positions, eligible ? QList<qsizetype>{0} : QList<qsizetype>{});
        QCOMPARE(got.nextReview ? json::formatIsoDate(*got.nextReview) : QString(), nextReview);
    }

    void typeFilter()
    {
        // Positions 0 to 2 can be trained now. 3 and 4 are Learning words due in two days and in
        // one day, and just the first of them is an idiom.
        const QList<words::Word> words{W("idiom").type(words::WordType::Idiom), W("plain"), W("phrasal").type(words::WordType::PhrasalVerb),
                                W("later").type(words::WordType::Idiom).status(words::WordStatus::Learning).stage(1).next(kNow.addDays(2)),
                                W("untypedLater").status(words::WordStatus::Learning).stage(1).next(kNow.addDays(1))};
        const EligibleWords idioms = eligibleTrainingWords(words, {words::WordType::Idiom});
        QCOMPARE(idioms.positions, QList<qsizetype>{0});
        // The filter holds for nextReview too: "untypedLater" is due a day earlier but is no
        // idiom, so the answer is two days.
        QCOMPARE(idioms.nextReview, std::optional<QDateTime>(kNow.addDays(2)));
        const EligibleWords all = eligibleTrainingWords(words, {});
        QCOMPARE(all.positions, (QList<qsizetype>{0, 1, 2}));
        // Without a filter the earlier of the two future dates wins.
        QCOMPARE(all.nextReview, std::optional<QDateTime>(kNow.addDays(1)));
        QCOMPARE(eligibleTrainingWords({}, {}).nextReview, std::nullopt);
    }

    void selection()
    {
        // The calls below share this generator, so a call added in between changes the draws of
        // the later ones. The due words are therefore compared as sets or by their prefix, not in
        // a fixed order.
        QRandomGenerator rng(7);
        // first10 with 12 due: ten of the due words, nothing else.
        QList<words::Word> words = due(12) + numbered("n", 5);
        QList<words::Word> got = selectSessionWords(words, SessionSize::First10, kNow, rng);
        QCOMPARE(got.size(), 10);
        for (const words::Word &w : got)
            QVERIFY(w.id.startsWith('d'));

        // first10 with 3 due and 20 others: the due ones, then the 7 oldest (undated first).
        QList<words::Word> others = numbered("o", 20, [](W &w, int i) { w.created(kNow.addDays(-i)); });
        others[5].createdAt.reset();
        // A date that does not parse is treated like a missing one: o9 sorts with o5 ahead of the
        // dated words.
        others[9].createdAt = QStringLiteral("not a date");
        got = selectSessionWords(due(3) + others, SessionSize::First10, kNow, rng);
        QCOMPARE(idSet(got.mid(0, 3)), (QSet<QString>{"d0", "d1", "d2"}));
        // Three due words leave 10 - 3 = 7 places: o5 and o9 without a usable date, in list order,
        // then the five oldest, o19 down to o15.
        QCOMPARE(ids(got.mid(3)), (QStringList{"o5", "o9", "o19", "o18", "o17", "o16", "o15"}));

        // firstNew: every due word, then the ten oldest new words; learning words without a review never.
        const QList<words::Word> fresh = numbered("n", 20, [](W &w, int i) { w.created(kNow.addDays(-i)); });
        // Learning words without stage or date are neither due reviews nor new, so this size must
        // pass them over.
        const QList<words::Word> learning = numbered("l", 3, [](W &w, int) { w.status(words::WordStatus::Learning); });
        got = selectSessionWords(due(15) + learning + fresh, SessionSize::FirstNew, kNow, rng);
        // 15 due + 10 new = 25: the limit of ten applies to the new words, not to the due ones.
        QCOMPARE(got.size(), 25);
        QCOMPARE(ids(got.mid(15)), (QStringList{"n19", "n18", "n17", "n16", "n15", "n14", "n13", "n12", "n11", "n10"}));

        // The sized cases count due words against the limit.
        got = selectSessionWords(due(4) + fresh, SessionSize::N10, kNow, rng);
        QCOMPARE(got.size(), 10);
        // The due words come first and the other six places go to fresh words; which six is not
        // checked.
        QCOMPARE(idSet(got.mid(0, 4)), (QSet<QString>{"d0", "d1", "d2", "d3"}));

        // all: every word once, due first.
        got = selectSessionWords(fresh + due(6), SessionSize::All, kNow, rng);
        QCOMPARE(got.size(), 26);
        // The due words stand behind the fresh ones in the input, so finding them in front shows
        // that the selection moved them.
        const QStringList gotIds = ids(got);
        QCOMPARE(idSet(got).size(), 26);
        for (int i = 0; i < 6; ++i)
            QVERIFY(gotIds[i].startsWith('d'));
        QVERIFY(selectSessionWords({}, SessionSize::All, kNow, rng).isEmpty());

        // Among given positions only: the words elsewhere in the list are never taken.
        got = selectSessionWords(fresh + due(6), {0, 20, 21}, SessionSize::All, kNow, rng);
        // fresh fills positions 0 to 19, so 20 and 21 are d0 and d1, and position 0 is n0.
        QCOMPARE(idSet(got.mid(0, 2)), (QSet<QString>{"d0", "d1"}));
        QCOMPARE(ids(got.mid(2)), QStringList{"n0"});
    }

    // The rows follow one rule for a limit of 5: take the fewest chunks that suffice, divide and
    // round the size up, and let the last chunk have the rest. 11 words need 3 chunks, 11 / 3
    // rounds up to 4, giving 4, 4, 3.
    void balancedChunks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::addRow("0") << 0 << QList<int>{};
        QTest::addRow("1") << 1 << QList<int>{1};
        QTest::addRow("5") << 5 << QList<int>{5};
        QTest::addRow("6") << 6 << QList<int>{3, 3};
        // Two chunks of 4 and 3, where filling up to the limit would give 5 and 2.
        QTest::addRow("7") << 7 << QList<int>{4, 3};
        QTest::addRow("11") << 11 << QList<int>{4, 4, 3};
        QTest::addRow("16") << 16 << QList<int>{4, 4, 4, 4};
        // 21 words need 5 chunks and 21 / 5 rounds up to 5, so four full chunks leave a single
        // word for the last.
        QTest::addRow("21") << 21 << QList<int>{5, 5, 5, 5, 1};
    }
    void balancedChunks()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        QCOMPARE(sizes(training::balancedChunks(numbered("w", count), 5)), expected);
    }

    void stepsPerWord()
    {
        QRandomGenerator rng(3);
        // Learned words with distinct translations, there just to supply wrong options and extra
        // pairs; they are not in the session themselves.
        const QList<words::Word> list = numbered("x", 10, [](W &w, int) { w.status(words::WordStatus::Learned).progress(80); });
        // Builds a session of this one word and returns its steps in order as short names; a
        // recall step is named after its direction.
        auto kinds = [&](const words::Word &word) {
            QStringList out;
            for (const TrainingStep &s : buildTrainingSteps({word}, list + QList<words::Word>{word}, rng)) {
                if (s.kind == TrainingStep::Kind::Match) out << "match";
                else if (s.kind == TrainingStep::Kind::Choice) out << "choice";
                else out << (s.direction == words::RecallDirection::ToNative ? "native" : "english");
            }
            return out;
        };
        // Stage 1 makes the word a review: a single recall towards English, whatever its New
        // status and progress of 0 would otherwise bring.
        QCOMPARE(kinds(W("r").status(words::WordStatus::New).stage(1).progress(0)), QStringList{"english"});
        // 33 is the last progress that still gets a choice and no English recall; from 34 on, in
        // the next check, the choice is gone and both recalls are asked.
        QCOMPARE(kinds(W("p").status(words::WordStatus::Learning).progress(33)), (QStringList{"choice", "native"}));
        QCOMPARE(kinds(W("p").status(words::WordStatus::Learning).progress(34)), (QStringList{"native", "english"}));
        // A New word gets a match in front, while the other steps still go by progress: at 34 the
        // same two recalls as for the Learning word above.
        QCOMPARE(kinds(W("n").status(words::WordStatus::New).progress(34)), (QStringList{"match", "native", "english"}));
        // A negative stage is not a review, so progress 0 decides.
        QCOMPARE(kinds(W("z").status(words::WordStatus::Learning).stage(-1).progress(0)), (QStringList{"choice", "native"}));

        // A one-word list only recalls.
        const words::Word only = W("only");
        const QList<TrainingStep> steps = buildTrainingSteps({only}, {only}, rng);
        // With no second word there is no wrong option for a choice and no second pair for a
        // match, so both are left out.
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].kind, TrainingStep::Kind::Recall);
        QVERIFY(buildTrainingSteps({}, list, rng).isEmpty());
    }

    void sixNewWordsMakeTwoMatches()
    {
        QRandomGenerator rng(11);
        const QList<words::Word> fresh = numbered("n", 6);
        const QList<TrainingStep> steps = buildTrainingSteps(fresh, fresh, rng);
        QCOMPARE(steps[0].kind, TrainingStep::Kind::Match);
        // Six words split into chunks of 3 and 3, and each chunk becomes one match.
        QCOMPARE(steps[1].kind, TrainingStep::Kind::Match);
        QCOMPARE(steps[0].practiceIds, (QSet<QString>{"n0", "n1", "n2"}));
        QCOMPARE(steps[1].practiceIds, (QSet<QString>{"n3", "n4", "n5"}));
        // Steps are grouped by kind, not by chunk: both matches come before the first choice.
        QCOMPARE(steps[2].kind, TrainingStep::Kind::Choice);
    }

    void fillersNeverClash()
    {
        QRandomGenerator rng(5);
        // a and b clash with each other in both languages once case, spaces and the full stop are
        // ignored. They stay anyway, as the words of the chunk are given.
        const QList<words::Word> chunk{W("a").word("House").translation("Дом"), W("b").word("house ").translation("дом.")};
        // Each of these but g is unusable as a filler: c repeats the English word, d the
        // translation, and e and f have one side empty.
        const QList<words::Word> all = chunk + QList<words::Word>{W("c").word("HOUSE").translation("хата"), W("d").word("cat").translation("дом!"),
                                                    W("e").word("").translation("пусто"), W("f").word("dog").translation(""),
                                                    W("g").word("tree").translation("дерево")};
        // Fillers are drawn at random, so a single round could miss a clashing word by luck.
        for (int i = 0; i < 50; ++i) {
            const QList<words::Word> pairs = matchPairsForChunk(chunk, all, rng);
            QCOMPARE(idSet(pairs), (QSet<QString>{"a", "b", "g"}));
        }
        // The only other translation here is "дом.", which has the same key as the answer. No
        // wrong option remains, so the result is nullopt instead of a list of one.
        QCOMPARE(choiceOptionsForWord(chunk[0], chunk, rng), std::nullopt);
    }

    // Many random lists: the invariants of every step hold whatever the draw.
    void randomListsKeepTheRules()
    {
        // The fixed seed gives the same lists on each run, so a failing round can be repeated.
        QRandomGenerator rng(2026);
        // Holds texts that clash once normalised ("дом" and "Дом.", "Ёж" and "еж"), empty and
        // blank ones, and texts with glosses, brackets and numbering.
        const QStringList pool{"дом", "Дом.", "кот", "собака, пёс", "бежать: run = go", "(разг.) тачка", "", "  ", "дом (здание)", "лес",
                               "река", "гора", "небо", "Ёж", "еж", "1) вода; 2) влага"};
        for (int round = 0; round < 1000; ++round) {
            QList<words::Word> all;
            const int n = 1 + int(rng.bounded(25));
            for (int i = 0; i < n; ++i) {
                W w(QString::number(i));
                // Twelve possible words for lists of up to 25, so repeated English words are
                // common.
                w.word(QStringLiteral("w%1").arg(rng.bounded(12)));
                w.translation(pool[int(rng.bounded(pool.size()))]);
                // Progress runs from 0 to 59 and so falls on both sides of the step from 33 to 34
                // that stepsPerWord checks.
                w.status(words::WordStatus(rng.bounded(2))).progress(rng.bounded(60));
                // About one word in four gets a stage of -1, 0 or 1; the others keep the default.
                if (rng.bounded(4) == 0)
                    w.stage(qint64(rng.bounded(3)) - 1);
                all << words::Word(w);
            }
            // The session is the front part of the list, from one word up to all n. Words behind
            // it can appear as fillers only.
            const QList<words::Word> session = all.mid(0, 1 + int(rng.bounded(n)));
            const QList<TrainingStep> steps = buildTrainingSteps(session, all, rng);
            int block = 0; // match, choice, native, English
            QSet<QUuid> stepIds;
            for (const TrainingStep &s : steps) {
                QVERIFY(!stepIds.contains(s.id));
                stepIds.insert(s.id);
                const int kind = s.kind == TrainingStep::Kind::Match    ? 0
                                 : s.kind == TrainingStep::Kind::Choice ? 1
                                 : s.direction == words::RecallDirection::ToNative ? 2 : 3;
                // A kind may repeat or be skipped, but the sequence never goes back to an earlier
                // one.
                QVERIFY2(kind >= block, "blocks out of order");
                block = kind;
                if (s.kind == TrainingStep::Kind::Choice) {
                    QVERIFY(s.options.size() >= 2 && s.options.size() <= 4);
                    QVERIFY(s.options.contains(s.answer));
                    // Compared by normalised key, since "дом" and "Дом." differ as text but are
                    // the same answer.
                    QSet<QString> keys;
                    for (const QString &o : s.options)
                        keys.insert(words::normalizeAnswer(o));
                    QCOMPARE(keys.size(), s.options.size());
                } else if (s.kind == TrainingStep::Kind::Match) {
                    QVERIFY(s.words.size() >= 2 && s.words.size() <= 5);
                    // A copy, because subtract() changes the set it is called on.
                    QSet<QString> practiced = s.practiceIds;
                    QVERIFY(practiced.subtract(idSet(s.words)).isEmpty());
                    // Fillers (words not practised) never share a key with another word of the step.
                    for (const words::Word &filler : s.words) {
                        // Practised words may clash among themselves, as a and b do in
                        // fillersNeverClash, so just the pairs with a filler are checked.
                        if (s.practiceIds.contains(filler.id))
                            continue;
                        for (const words::Word &other : s.words) {
                            if (other.id == filler.id)
                                continue;
                            QVERIFY(other.word.trimmed().toLower() != filler.word.trimmed().toLower());
                            QVERIFY(words::normalizeAnswer(stepTranslation(other)) != words::normalizeAnswer(stepTranslation(filler)));
                        }
                    }
                }
            }
        }
    }

private:
    std::unique_ptr<VirtualClock> m_clock;
};

QTEST_GUILESS_MAIN(TstSessionBuild)
#include "tst_sessionbuild.moc"
