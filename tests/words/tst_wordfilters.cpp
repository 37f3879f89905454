/*
 * Checks how a word list is searched, filtered and sorted, and what is shown when nothing is left.
 * Five words built in init() serve most tests, with expected orders written as ids or as positions
 * in the list. WordFilterIndex, which keeps work between calls, is mostly checked against
 * filterAndSort(), which starts afresh, so both must agree after each step. The date tests work
 * the same way: the quick readers are held against the full one. The locale is passed in each
 * time, so the machine's own settings do not change an order.
 */
#include "WordFixture.h"

#include "words/WordFilters.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// Builds the word by decoding JSON, so its dates, status and type are read as they are from the
// back end. The word and translation arguments win over the same keys in extra.
words::Word makeWord(const QString &id, const QString &word, const QString &translation, QJsonObject extra = {})
{
    extra.insert("word", word);
    extra.insert("translation", translation);
    return decodedWord(wordJson(id, extra));
}

QStringList ids(const QList<words::Word> &words)
{
    QStringList out;
    for (const words::Word &w : words)
        out << w.id;
    return out;
}

// An empty set sets no limit: no statuses means every status, not none.
words::WordFilters filtersOf(QSet<words::WordStatus> statuses, QSet<words::WordType> types, words::WordSort sort = words::WordSort::Newest)
{
    words::WordFilters f;
    f.statuses = std::move(statuses);
    f.types = std::move(types);
    f.sort = sort;
    return f;
}

} // namespace

// Lets the filters be a column in the test tables. It has to stand outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(vesk::words::WordFilters)

class TstWordFilters : public QObject
{
    Q_OBJECT

    QList<words::Word> list;

private Q_SLOTS:
    void init()
    {
        // Built again for each row. By date the order is b, e, a; c has no date and d an
        // unreadable one, so both count as undated. b and d share progress 10 to show how ties
        // fall, and "run" is in the words of a and b but in the translation of c.
        list = {
            makeWord("a", "run", "бежать", {{"status", "new"}, {"created_at", "2026-01-02T10:00:00Z"}, {"progress", 30}}),
            makeWord("b", "Rundown", "сводка", {{"status", "learning"}, {"type", "IDIOM"}, {"created_at", "2026-01-05T10:00:00Z"}, {"progress", 10}}),
            makeWord("c", "sprint", "to RUN fast", {{"status", "learned"}, {"type", "COLLOCATION"}, {"progress", 100}}),
            makeWord("d", "écrire", "писать", {{"status", "postponed"}, {"created_at", "not a date"}, {"progress", 10}}),
            makeWord("e", "apple", "яблоко", {{"status", "new"}, {"type", "IDIOM"}, {"created_at", "2026-01-03T10:00:00Z"}, {"progress", 0}}),
        };
    }

    void filtering_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<words::WordFilters>("filters");
        QTest::addColumn<QStringList>("expected"); // in the order shown

        const words::WordFilters none;
        QTest::newRow("nothing chosen: all, newest first, undated last in list order")
            << "" << none << QStringList{"b", "e", "a", "c", "d"};
        QTest::newRow("search trimmed and case-blind over word and translation")
            << " Run\t" << none << QStringList{"b", "a", "c"};
        // Spaces and tabs around the search are dropped, but a line break stays part of it, and no
        // text here contains one.
        QTest::newRow("line breaks are not trimmed") << "run\n" << none << QStringList{};
        QTest::newRow("no diacritic folding") << "ecrire" << none << QStringList{};
        QTest::newRow("a match ends the word or starts the translation")
            << "down" << none << QStringList{"b"};
        QTest::newRow("a match starts the translation") << "сво" << none << QStringList{"b"};
        QTest::newRow("longer than every text") << "rundown and more" << none << QStringList{};
        // Joined by a line break, the word and translation of a would contain this text. The row
        // fails if the two are ever searched as one string without guarding the seam.
        QTest::newRow("never across the word and its translation") << "run\nбе" << none << QStringList{};
        QTest::newRow("idiom hides untyped words")
            << "" << filtersOf({}, {words::WordType::Idiom}) << QStringList{"b", "e"};
        // Choices within one set widen the result: a and e are new, c is learned. Undated c still
        // comes last.
        QTest::newRow("statuses combine")
            << "" << filtersOf({words::WordStatus::New, words::WordStatus::Learned}, {}) << QStringList{"e", "a", "c"};
        // The two sets narrow each other: b is an idiom but learning, a is new but has no type, so
        // e alone is left.
        QTest::newRow("status and type both apply")
            << "" << filtersOf({words::WordStatus::New}, {words::WordType::Idiom}) << QStringList{"e"};
        // An undated word counts as older than any date, so c and d lead here and close the newest
        // order. They keep their list order in both, so the sort must not swap equal words.
        QTest::newRow("oldest: undated first in list order")
            << "" << filtersOf({}, {}, words::WordSort::Oldest) << QStringList{"c", "d", "a", "e", "b"};
        // The values in the order shown are 0, 10, 10, 30 and 100; b precedes d because it stands
        // earlier in the list.
        QTest::newRow("progress ascending, ties in list order")
            << "" << filtersOf({}, {}, words::WordSort::Progress) << QStringList{"e", "b", "d", "a", "c"};
        // The words run apple, écrire, run, Rundown, sprint. The accent does not push écrire
        // behind z, and the translation of c plays no part.
        QTest::newRow("alpha compares only the word, locale-aware")
            << "" << filtersOf({}, {}, words::WordSort::Alpha) << QStringList{"e", "d", "a", "b", "c"};
    }

    void filtering()
    {
        QFETCH(QString, search);
        QFETCH(words::WordFilters, filters);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(filteredWords(list, search, filters, QLocale(QLocale::English, QLocale::UnitedStates))), expected);
    }

    void indexNarrowsTypedSearchLikeAFreshPass_data()
    {
        QTest::addColumn<words::WordFilters>("filters");
        QTest::newRow("newest") << words::WordFilters();
        QTest::newRow("alpha") << filtersOf({}, {}, words::WordSort::Alpha);
        QTest::newRow("new or learning, oldest") << filtersOf({words::WordStatus::New, words::WordStatus::Learning}, {}, words::WordSort::Oldest);
    }
    void indexNarrowsTypedSearchLikeAFreshPass()
    {
        QFETCH(words::WordFilters, filters);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        words::WordFilterIndex index;
        // Typed key by key, a key taken back, a search that no longer extends the last one,
        // and a change of filters in the middle of a typed search.
        for (const char *typed : {"", "r", "ru", "run", " Run ", "ru", "un", "u", "сво", "", "p", "pr"}) {
            const QString search = QString::fromUtf8(typed);
            // One index lives through all the steps, so anything wrongly kept from an earlier
            // search would show as a difference from the fresh pass.
            QCOMPARE(index.filterAndSort(list, search, filters, en), filterAndSort(list, search, filters, en));
        }
        QCOMPARE(index.filterAndSort(list, "r", filters, en), filterAndSort(list, "r", filters, en));
        // "ru" extends the "r" just searched, but under other filters, and leaves b alone.
        // Narrowing that result for the "run" that follows would lose a, so a change of filters
        // has to end the reuse.
        const words::WordFilters idioms = filtersOf({}, {words::WordType::Idiom}, filters.sort);
        QCOMPARE(index.filterAndSort(list, "ru", idioms, en), filterAndSort(list, "ru", idioms, en));
        QCOMPARE(index.filterAndSort(list, "run", filters, en), filterAndSort(list, "run", filters, en));
    }

    void indexFollowsChangedWords()
    {
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        const auto alpha = filtersOf({}, {}, words::WordSort::Alpha);
        words::WordFilterIndex index;
        // The results are positions in the given list, not ids: run, Rundown and sprint stand at
        // 0, 1 and 2.
        QCOMPARE(index.filterAndSort(list, "ru", alpha, en), (QList<qsizetype>{0, 1, 2}));

        // A changed copy of the list is a new list: no stale texts or order.
        QList<words::Word> changed = list;
        // Writing to the copy detaches it from list, so the index meets different data while list
        // itself stays as it was.
        changed[0].word = "zebra run";
        changed[4].translation = "run away";
        QCOMPARE(index.filterAndSort(changed, "ru", alpha, en), filterAndSort(changed, "ru", alpha, en));
        // In alphabetical order: apple (4) and sprint (2) match by translation, Rundown (1) and
        // zebra run (0) by word.
        QCOMPARE(index.filterAndSort(changed, "run", alpha, en), (QList<qsizetype>{4, 1, 2, 0}));

        // A word changed in place is seen once the index is told.
        changed[1].word = "aaa";
        changed[1].translation = "none";
        // The list is still the one the index has seen, so a caller that writes into it must say
        // so; until then the answer may rest on the old texts.
        index.invalidate();
        QCOMPARE(index.filterAndSort(changed, "run", alpha, en), filterAndSort(changed, "run", alpha, en));
        // "aaa" now sorts before apple, so position 1 comes first; an order kept from before would
        // still start with 4.
        QCOMPARE(index.filterAndSort(changed, "", alpha, en).first(), 1);

        // Another locale reorders the alphabetical sort.
        const QList<words::Word> words{makeWord("1", "ärm", "x"), makeWord("2", "zon", "y"), makeWord("3", "arm", "z")};
        QCOMPARE(index.filterAndSort(words, "", alpha, en), (QList<qsizetype>{2, 0, 1}));
        // List, search and filters are the same as in the call before, so the locale has to count
        // as a change by itself.
        QCOMPARE(index.filterAndSort(words, "", alpha, QLocale(QLocale::Swedish)), (QList<qsizetype>{2, 1, 0}));
    }

    void dateKeysReadLikeTheFullReader_data()
    {
        // No expected value is listed: each text only has to give the same result in both readers.
        // The rows cover fractions of different lengths, a leap day in a leap year and in a common
        // one, fields out of range, offsets from UTC and broken forms.
        QTest::addColumn<QString>("text");
        for (const char *t : {"2026-01-31T12:34:56Z", "2026-01-31T12:34:56.7Z", "2026-01-31T12:34:56.789123Z",
                              "1999-12-31T23:59:59.999Z", "2024-02-29T00:00:00Z", "2025-02-29T00:00:00Z",
                              "2026-13-01T00:00:00Z", "2026-01-01T24:00:00Z", "2026-01-01T00:60:00Z",
                              "2026-01-01T00:00:60Z", "2026-01-31T12:34:56.Z", "2026-01-31T12:34:56+02:00",
                              "2026-01-31T12:34:56-0130", "2026-01-31 12:34:56Z", "2026-1-31T12:34:56Z",
                              "2026-01-31T12:34:5xZ", "", "yesterday"})
            QTest::newRow(t) << QString::fromLatin1(t);
        // Arabic-Indic digits: no quick path, the full reader decides.
        QTest::newRow("other digits") << QString::fromUtf8("٢٠٢٦-01-31T12:34:56Z");
    }
    void dateKeysReadLikeTheFullReader()
    {
        QFETCH(QString, text);
        QCOMPARE(words::createdAtMillis(text), words::dateOrDistantPast(text).toMSecsSinceEpoch());
        QCOMPARE(words::createdAtMillis(std::nullopt), words::dateOrDistantPast(std::nullopt).toMSecsSinceEpoch());

        // A decoded word carries its date read; the same word made in code reads it when asked,
        // and a date text changed after the decode is read again.
        words::Word decoded = makeWord("1", "run", "x", {{"createdAt", text}});
        QCOMPARE(words::createdAtMillis(decoded), words::dateOrDistantPast(text).toMSecsSinceEpoch());
        words::Word made = decoded;
        // Empties the date kept by the decode, so the next call has to read the text itself.
        made.createdAtRead = {};
        // The kept date is derived from the text, so it does not take part in comparing two words.
        QCOMPARE(made, decoded);
        QCOMPARE(words::createdAtMillis(made), words::createdAtMillis(decoded));
        const QString later = QStringLiteral("2030-06-01T00:00:00Z");
        // The date kept from the old text is still in the word here. It may be used only while it
        // belongs to the current text, or the word would sort by its former date.
        decoded.createdAt = later;
        QCOMPARE(words::createdAtMillis(decoded), words::dateOrDistantPast(later).toMSecsSinceEpoch());
        decoded.createdAt.reset();
        QCOMPARE(words::createdAtMillis(decoded), words::dateOrDistantPast(std::nullopt).toMSecsSinceEpoch());

        // The next review date the same way, but none where the full reader finds no date.
        const std::optional<QDateTime> full = json::parseIsoDate(text);
        words::Word due = makeWord("2", "walk", "y", {{"nextReviewAt", text}});
        // A missing creation date becomes the distant past so that the word can still be sorted; a
        // missing review date stays empty, so the caller must handle both cases.
        QCOMPARE(nextReviewMillis(due), full ? std::optional(full->toMSecsSinceEpoch()) : std::nullopt);
        due.nextReviewAt = later;
        QCOMPARE(nextReviewMillis(due), std::optional(words::dateOrDistantPast(later).toMSecsSinceEpoch()));
        due.nextReviewAt.reset();
        QVERIFY(!nextReviewMillis(due));
    }

    void alphaFollowsTheLocale()
    {
        // Swedish puts "ä" after "z"; English sorts it with "a".
        const QList<words::Word> words{makeWord("1", "ärm", "x"), makeWord("2", "zon", "y"), makeWord("3", "arm", "z")};
        const auto alpha = filtersOf({}, {}, words::WordSort::Alpha);
        QCOMPARE(ids(filteredWords(words, "", alpha, QLocale(QLocale::English))), (QStringList{"3", "1", "2"}));
        QCOMPARE(ids(filteredWords(words, "", alpha, QLocale(QLocale::Swedish))), (QStringList{"3", "2", "1"}));
    }

    void activeCountAndEmptyStates()
    {
        QCOMPARE(words::WordFilters().activeCount(), 0);
        // One status, two types and one for a sort other than newest make 4. The default sort adds
        // nothing.
        QCOMPARE(filtersOf({words::WordStatus::New}, {words::WordType::Idiom, words::WordType::Academic}, words::WordSort::Alpha).activeCount(), 4);
        QCOMPARE(filtersOf({}, {}, words::WordSort::Progress).activeCount(), 1);

        const words::WordFilters none;
        const auto alpha = filtersOf({}, {}, words::WordSort::Alpha);
        // A false first argument gives no empty state, even with a search that could have one.
        QCOMPARE(wordsEmptyState(false, false, "zz", none), words::WordsEmptyState::None);
        QCOMPARE(wordsEmptyState(true, true, "", none), words::WordsEmptyState::None); // only the spinner
        QCOMPARE(wordsEmptyState(true, false, "", none), words::WordsEmptyState::NoWordsYet);
        QCOMPARE(wordsEmptyState(true, false, " z ", none), words::WordsEmptyState::NoMatch);
        // The search is trimmed before its length counts: " z " is one character and gives
        // NoMatch, " zz " is two and gives NotInList. With a filter or another sort active, as
        // below, two characters give NoMatch as well.
        QCOMPARE(wordsEmptyState(true, false, " zz ", none), words::WordsEmptyState::NotInList);
        QCOMPARE(wordsEmptyState(true, false, "zz", alpha), words::WordsEmptyState::NoMatch);
        QCOMPARE(wordsEmptyState(true, false, "", alpha), words::WordsEmptyState::NoMatch);
        // "é" written as e + combining accent is one character.
        QCOMPARE(wordsEmptyState(true, false, QString("e\u0301"), none), words::WordsEmptyState::NoMatch);
    }

    void recentlyAddedKeepsFifteenNewest()
    {
        QList<words::Word> words;
        // Every fourth word, 0, 4, 8, 12 and 16, is undated and the other 12 are dated February i
        // + 1. The newest is therefore id 15, and 12 dated words plus the first three undated ones
        // fill the 15 places, leaving out 12 and 16.
        for (int i = 0; i < 17; ++i) {
            QJsonObject extra;
            if (i % 4 != 0)
                extra.insert("created_at", QString("2026-02-%1T00:00:00Z").arg(i + 1, 2, 10, QChar('0')));
            words << makeWord(QString::number(i), "w", "t", extra);
        }
        const QList<words::Word> recent = recentlyAddedWords(words);
        QCOMPARE(recent.size(), 15);
        QCOMPARE(recent.first().id, QString("15"));
        // The 12 dated words, newest first, then the undated ones in list order.
        QCOMPARE(ids(recent).mid(12), (QStringList{"0", "4", "8"}));
        // A list of exactly 15 loses nothing, and a shorter one comes back at its own length.
        QCOMPARE(recentlyAddedWords(words.mid(0, 15)).size(), 15);
        QCOMPARE(recentlyAddedWords(words.mid(0, 3)).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TstWordFilters)
#include "tst_wordfilters.moc"
