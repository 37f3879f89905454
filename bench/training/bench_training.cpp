// Run by hand: build-release/bench/training/bench_training [word count]
//
// Prints what starting a training session costs with a large list and the session size "all":
// finding the eligible words, selecting the session and building its steps (match fillers,
// choice distractors, recalls). Words of every status, progress 0–100, review stages and dates,
// with and without types. The figure is the median of several rounds, beside the median of the
// thread's CPU time and the quickest round: on a busy machine the wall time also holds the time
// the thread waited for a core, which the CPU time leaves out.
#include "core/json/Json.h"
#include "core/time/Clock.h"
#include "training/SessionSelection.h"
#include "training/StepBuilder.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>

using namespace vesk;
using namespace vesk::training;

namespace {

QList<words::Word> makeWords(int count, const QDateTime &now)
{
    static const char *const stems[] = {"take", "run", "bring", "carry", "give", "look", "put", "set", "break", "come"};
    static const char *const meanings[] = {"брать", "бежать; мчаться", "приносить", "нести, носить", "давать (что-л.)",
                                           "смотреть", "класть", "ставить: set = place", "ломать", "приходить"};
    QList<words::Word> words;
    words.reserve(count);
    for (int i = 0; i < count; ++i) {
        words::Word w;
        w.id = QString::number(i);
        w.word = QStringLiteral("%1 %2 %3").arg(QLatin1String(stems[i % 10])).arg(i % 7 ? "off" : "up").arg(i);
        w.translation = QStringLiteral("%1 %2").arg(QString::fromUtf8(meanings[i % 10])).arg(i);
        w.status = words::WordStatus(i % 4);
        w.progress = i % 101;
        w.language = QStringLiteral("en");
        w.translatedTo = QStringLiteral("ru");
        if (i % 3)
            w.type.value = words::allWordTypes()[i % 7];
        if (i % 11)
            w.createdAt = json::formatIsoDate(now.addSecs(-qint64(i) * 3600));
        if (i % 5 == 0) {
            w.reviewStage = 1 + i % 4;
            // Half of them due, half in the future.
            w.nextReviewAt = json::formatIsoDate(now.addSecs((i % 10 == 0 ? -1 : 1) * qint64(60 + i)));
        }
        words.append(std::move(w));
    }
    return words;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    const int count = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 10'000;
    const QDateTime now = Clock::instance().wallNow();
    const QList<words::Word> words = makeWords(count, now);

    std::vector<double> times;
    std::vector<double> cpu;
    qsizetype steps = 0;
    qsizetype selected = 0;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer t;
        t.start();
        const double cpuStart = threadCpuMs();
        // As a session starts: the eligible words by position, only the selected ones copied.
        const EligibleWords eligible = eligibleTrainingWords(words, {}, now);
        const QList<words::Word> session =
            selectSessionWords(words, eligible.positions, SessionSize::All, now, *QRandomGenerator::global());
        steps = buildTrainingSteps(session, words).size();
        selected = session.size();
        times.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("words: %d, session words: %lld, steps: %lld\n", count, qlonglong(selected), qlonglong(steps));
    std::printf("session: %.1f ms (CPU %.1f ms; quickest round %.1f ms)\n", times[times.size() / 2],
                cpu[cpu.size() / 2], times.front());
    return 0;
}
