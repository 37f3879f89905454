// Run by hand: build/bench/words/bench_wordlist [word count]
//
// Prints what one keystroke in the word list's search field costs with a large list: the
// filter-and-sort pass for each sort order and a run of typed prefixes, and the list model's
// recomputation that the view redraws from.
#include "words/WordFilters.h"
#include "words/WordListModel.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

using namespace vesk;

namespace {

// Builds every word from its index alone, so two runs with the same count measure the same list.
// Each word is written as a JSON object and decoded into a words::Word, so its fields take the
// form the JSON decoder gives them.
QList<words::Word> makeWords(int count)
{
    static const char *const statuses[] = {"new", "learning", "learned", "postponed"};
    static const char *const types[] = {"PHRASAL_VERB", "IDIOM", "FIGURATIVE", "COLLOCATION", "FALSE_FRIEND", "ACADEMIC", "LINKING_WORD"};
    static const char *const stems[] = {"take", "run", "bring", "carry", "give", "look", "put", "set", "break", "come"};
    QList<words::Word> words;
    words.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject w{{"id", QString::number(i)},
                      {"word", QStringLiteral("%1 %2 %3").arg(QLatin1String(stems[i % 10])).arg(i % 7 ? "off" : "up").arg(i)},
                      {"translation", QStringLiteral("перевод %1; значение").arg(i)},
                      {"status", statuses[i % 4]},
                      {"progress", i % 101},
                      {"language", "en"},
                      {"translated_to", "ru"}};
        // Every third word stays without a type, so the list mixes typed and untyped words.
        if (i % 3)
            w.insert("type", types[i % 7]);
        // Every eleventh word has no creation date. The day stops at 28 so that it exists in every
        // month: word 30 gets month 1 + 6, day 1 + 2 and minute 30, which is 2025-07-03T10:30:00Z.
        if (i % 11)
            w.insert("created_at", QStringLiteral("2025-%1-%2T10:%3:00Z").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                       .arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        words.append(json::decodeValue<words::Word>(w, "$"));
    }
    return words;
}

// Times each call of f separately and returns the median, so a single slow round doesn't shift the
// figure. With 15 rounds that is the eighth smallest time. At least one round is needed, since the
// median is read from the list without a check for empty.
template<typename F>
double medianMicros(F f, int rounds = 15)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    // Text that isn't a number becomes 0 here, which measures an empty list.
    const int count = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const QList<words::Word> words = makeWords(count);
    std::printf("%d words\n", count);

    for (words::WordSort sort : words::allWordSorts()) {
        words::WordFilters f;
        f.sort = sort;
        // The volatile store makes the result count as used, so the optimiser can't drop it.
        const double us = medianMicros([&] { volatile auto n = filterAndSort(words, QString(), f).size(); (void)n; });
        std::printf("  no search, sort %-8s  %8.0f us\n", qPrintable(rawValue(sort)), us);
    }
    for (const char *typed : {"t", "ta", "tak", "take", "take o", "перевод 12"}) {
        const double us = medianMicros([&] { volatile auto n = filterAndSort(words, QString::fromUtf8(typed), words::WordFilters()).size(); (void)n; });
        std::printf("  search \"%s\" (newest)  %8.0f us\n", typed, us);
    }
    words::WordFilters busy;
    busy.statuses = {words::WordStatus::New, words::WordStatus::Learning};
    busy.types = {words::WordType::Idiom, words::WordType::PhrasalVerb};
    busy.sort = words::WordSort::Alpha;
    std::printf("  search \"e\", 2 statuses, 2 types, alpha  %8.0f us\n",
                medianMicros([&] { volatile auto n = filterAndSort(words, QStringLiteral("e"), busy).size(); (void)n; }));

    // The list model's path: keys kept per word, a typed search narrowing the last result.
    constexpr double goalUs = 1000;
    words::WordFilters alpha;
    alpha.sort = words::WordSort::Alpha;
    // Unlike the free function timed above, this object keeps state between calls, so the order of
    // the calls below is part of what is measured.
    words::WordFilterIndex index;
    (void)index.filterAndSort(words, QString(), alpha); // keys built once per list
    // Invalidating inside the timed call makes each round pay for the keys again; without it only
    // the first round would.
    const double alphaUs = medianMicros([&] {
        index.invalidate();
        (void)index.filterAndSort(words, QString(), alpha);
    }, 3);
    std::printf("  index: keys rebuilt after a change (alpha)   %8.0f us\n", alphaUs);
    (void)index.filterAndSort(words, QString(), alpha);
    // Alternating two texts means no call repeats the text of the one before. No generated word or
    // translation contains an "x". The halved figure is the mean of the two calls: 1800 us for a
    // pair prints as 900 us, 0.90x of the goal.
    const double allAlphaUs = medianMicros([&] {
        volatile auto n = index.filterAndSort(words, QStringLiteral("x"), alpha).size();
        n = index.filterAndSort(words, QString(), alpha).size();
        (void)n;
    }) / 2;
    std::printf("  index: filterAndSort, alpha, whole list      %8.0f us   (goal <= %.0f us; %.2fx)\n", allAlphaUs, goalUs,
                allAlphaUs / goalUs);
    std::vector<double> perKey;
    // Each round goes back to the empty text, untimed, so the first key starts from the whole list
    // again. The 8 characters typed in 15 rounds give 120 samples.
    for (int round = 0; round < 15; ++round) {
        QString typed;
        (void)index.filterAndSort(words, typed, alpha);
        for (QChar c : QStringLiteral("take off")) {
            typed += c;
            QElapsedTimer t;
            t.start();
            volatile auto n = index.filterAndSort(words, typed, alpha).size();
            (void)n;
            perKey.push_back(t.nsecsElapsed() / 1000.0);
        }
    }
    std::sort(perKey.begin(), perKey.end());
    // The list is sorted, so its last entry is the slowest key. The printed ratio compares that
    // one with the goal, not the median.
    const double keyUs = perKey[perKey.size() / 2], worstUs = perKey.back();
    std::printf("  index: typing \"take off\", alpha, per key     %8.0f us median, %.0f us worst   (goal <= %.0f us; %.2fx)\n",
                keyUs, worstUs, goalUs, worstUs / goalUs);
    return 0;
}
