// Run by hand: build-release/bench/words/bench_words [word count]
//
// Prints, each beside its reference: the time to decode a word list beside Qt's JSON parser
// alone on the same bytes; a first load and a forced reload through the fake back end that
// changes nothing (request, compare, no decode, no signal), in wall time and in CPU time of
// the GUI thread (the fake back end runs on a thread of its own); the first and later
// duplicate checks; and the heap the store holds for the list.
#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include <QCoroTask>
#include "demo/DemoWords.h"

#include "core/json/Json.h"
#include "words/WordsStore.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QThread>

#include <malloc.h>
#include <time.h>

#include <future>
#include <optional>

#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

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

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Timing
{
    double wallMs = 0;
    double guiMs = 0;
};

// Median wall and GUI-thread CPU times of `runs` calls.
template<typename F>
Timing medianTiming(int runs, F &&f)
{
    QList<double> wall, gui;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        f();
        gui.append(threadCpuMs() - cpu);
        wall.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(gui.begin(), gui.end());
    return {wall.at(runs / 2), gui.at(runs / 2)};
}

// What the program's blocks hold, those in the heaps and those mapped each on its own (blocks of
// 32 MiB and more, see keepFreedHeapEndsSmall()).
size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    const int count = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 10'000;
    const QByteArray body = QJsonDocument(QJsonObject{{"data", test::DemoWords::generated(count)}}).toJson(QJsonDocument::Compact);
    std::printf("words: %d, answer: %.1f MB\n", count, body.size() / 1e6);

    // The answer as the API client hands it over: alone in a buffer with room past its end.
    const auto received = [&] {
        QByteArray bytes;
        bytes.reserve(body.size() + json::kReadPadding);
        bytes.append(body);
        return bytes;
    };
    // The decoded list is freed outside the timing, as the store frees the list it replaces later.
    const auto decodeMs = [&](bool oneThread) {
        QList<double> times;
        for (int i = 0; i < 7; ++i) {
            QByteArray bytes = received();
            QElapsedTimer t;
            t.start();
            QList<words::Word> words;
            {
                std::optional<json::OneThreadDecoding> alone;
                if (oneThread)
                    alone.emplace();
                words = words::WordsAPI::decodeWords(std::move(bytes));
            }
            times.append(t.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times.at(times.size() / 2);
    };
    const double decode = decodeMs(false);
    const double oneThread = decodeMs(true);
    const double qtParse = medianMs(7, [&] { (void)QJsonDocument::fromJson(body); });
    QList<double> parseTimes;
    for (int i = 0; i < 7; ++i) {
        QByteArray bytes = received();
        QElapsedTimer t;
        t.start();
        {
            const json::Document document(std::move(bytes));
        }
        parseTimes.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(parseTimes.begin(), parseTimes.end());
    const double parseOnly = parseTimes.at(parseTimes.size() / 2);
    std::printf("parse alone:                    %8.1f ms   decode on one thread: %6.1f ms\n", parseOnly, oneThread);
    std::printf("decode the list:                %8.1f ms   Qt's fromJson alone: %6.1f ms   (%.2fx; goal <= 50 ms and below fromJson)\n",
                decode, qtParse, decode / qtParse);

    // The fake back end serves from a thread of its own, so the GUI thread's CPU time is the
    // application's alone.
    std::promise<QUrl> listening;
    QThread *server = QThread::create([&] {
        test::FakeBackend fake;
        fake.listen();
        fake.on("GET", "/words", test::Response::text(200, body, "application/json"));
        listening.set_value(fake.baseUrl());
        QEventLoop loop;
        loop.exec();
    });
    server->start();
    APIClient client(listening.get_future().get(), std::make_unique<test::MemorySecretStore>());

    const size_t before = heapInUse();
    auto *store = new words::WordsStore(client);
    const Timing first = medianTiming(1, [&] { QCoro::waitFor(store->load(true)); });
    const size_t loaded = heapInUse();
    std::printf("first load:                     %8.1f ms, GUI thread %6.1f ms\n", first.wallMs, first.guiMs);
    std::printf("store after the first load:     %8.1f MB on the heap (%.0f bytes a word)\n", (loaded - before) / 1e6,
                double(loaded - before) / count);

    int changes = 0;
    QObject::connect(store, &words::WordsStore::wordsChanged, [&] { ++changes; });
    const Timing reload = medianTiming(7, [&] { QCoro::waitFor(store->load(true)); });
    std::printf("forced reload, nothing changed: %8.1f ms, GUI thread %6.1f ms   first load's GUI thread: %6.1f ms   "
                "(goal <= 10 ms on the GUI thread; %d change signals)\n",
                reload.wallMs, reload.guiMs, first.guiMs, changes);

    // The duplicate-check index is built off the GUI thread once the list is in place.
    QElapsedTimer t;
    t.start();
    while (!store->containsIndexReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("duplicate-check index ready:    %8.1f ms after the reloads (built off the GUI thread)\n", t.nsecsElapsed() / 1e6);
    t.start();
    const bool found = store->contains(QStringLiteral("другое значение"));
    const double firstCheck = t.nsecsElapsed() / 1e6;
    const double later = medianMs(101, [&] { (void)store->contains(QStringLiteral(" Expression Number 9999 ")); });
    std::printf("first duplicate check:          %8.3f ms   later checks: %.4f ms   (goal <= 2 ms; found: %s)\n", firstCheck,
                later, found ? "yes" : "no");
    const size_t indexed = heapInUse();
    std::printf("store with its index:          %8.1f MB on the heap\n", (indexed - before) / 1e6);

    delete store;
    server->quit();
    server->wait();
    delete server;
    return 0;
}
