// Run by hand: build/bench/words/bench_words [word count]
//
// Prints the time to decode a word list, the time of a forced reload through the fake back end
// that changes nothing (request, decode, compare, no signal), the first and later duplicate
// checks, and the heap the store holds for the list.
#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"

#include "words/WordsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

QJsonArray makeWords(int count)
{
    static const char *const statuses[] = {"new", "learning", "learned", "postponed"};
    static const char *const types[] = {"PHRASAL_VERB", "IDIOM", "FIGURATIVE", "COLLOCATION", "FALSE_FRIEND", "ACADEMIC", "LINKING_WORD"};
    QJsonArray words;
    for (int i = 0; i < count; ++i) {
        QJsonObject w{{"id", QStringLiteral("6650f1c2a9e4b%1").arg(i, 8, 10, QLatin1Char('0'))},
                      {"word", QStringLiteral("expression number %1").arg(i)},
                      {"translation", QStringLiteral("1) перевод %1, значение; 2) другое значение (разг.)").arg(i)},
                      {"description", QStringLiteral("An explanation of expression %1 in a sentence or two.").arg(i)},
                      {"status", statuses[i % 4]},
                      {"progress", i % 101},
                      {"tip", "starts with e"},
                      {"transcription", "ɪkˈspreʃn"},
                      {"example", QStringLiteral("This is an example sentence for expression %1.").arg(i)},
                      {"language", "en"},
                      {"translated_to", "ru"},
                      {"created_at", "2025-03-01T10:20:30.123Z"},
                      {"last_reviewed_at", "2025-04-01T10:20:30.123Z"},
                      {"review_stage", i % 6},
                      {"next_review_at", "2025-04-08T10:20:30.123Z"},
                      {"note_count", i % 3}};
        if (i % 3)
            w["type"] = types[i % 7];
        if (i % 5 == 0)
            w["sources"] = QJsonArray{QJsonObject{{"kind", "book"}, {"book_id", "b1"}, {"book_title", "A Book"},
                                                  {"page_id", QStringLiteral("p%1").arg(i)}, {"page_num", i % 300}}};
        words.append(w);
    }
    return words;
}

template<typename F>
double medianMs(int runs, F &&f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10'000;
    const QByteArray body = QJsonDocument(QJsonObject{{"data", makeWords(count)}}).toJson(QJsonDocument::Compact);
    std::printf("words: %d, answer: %.1f MB\n", count, body.size() / 1e6);

    const double decode = medianMs(7, [&] { (void)APIClient::decodeEnvelope<QList<Word>>(body); });
    std::printf("decode the list:               %8.1f ms (median of 7)\n", decode);

    test::FakeBackend fake;
    fake.listen();
    fake.on("GET", "/words", test::Response::text(200, body, "application/json"));
    APIClient client(fake.baseUrl(), std::make_unique<test::MemorySecretStore>());

    const size_t before = heapInUse();
    auto *store = new WordsStore(&client);
    test::run(store->load(true), 60'000);
    const size_t loaded = heapInUse();
    std::printf("store after the first load:    %8.1f MB on the heap (%.0f bytes a word)\n", (loaded - before) / 1e6,
                double(loaded - before) / count);

    int changes = 0;
    QObject::connect(store, &WordsStore::wordsChanged, [&] { ++changes; });
    const double reload = medianMs(7, [&] { test::run(store->load(true), 60'000); });
    std::printf("forced reload, nothing changed: %7.1f ms (median of 7; %d change signals)\n", reload, changes);

    QElapsedTimer t;
    t.start();
    const bool found = store->contains(QStringLiteral("другое значение"));
    std::printf("first duplicate check:         %8.1f ms (builds the index; found: %s)\n", t.nsecsElapsed() / 1e6,
                found ? "yes" : "no");
    const double later = medianMs(101, [&] { (void)store->contains(QStringLiteral(" Expression Number 9999 ")); });
    std::printf("later duplicate checks:        %8.4f ms (median of 101)\n", later);
    const size_t indexed = heapInUse();
    std::printf("store with its index:          %8.1f MB on the heap\n", (indexed - before) / 1e6);

    delete store;
    return 0;
}
