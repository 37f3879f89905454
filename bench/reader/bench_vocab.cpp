// A page with a big vocabulary as the learner meets it: the book's answer arrives from a local
// fake back end (on a thread of its own) into the books store, the reader opens on the page, its
// vocabulary panel shows its first cards and is then scrolled from top to bottom and back, each
// card's look-up answered after 50 ms. For that whole time the benchmark prints the longest the
// GUI thread is held up (the longest gap between the turns of a 1 ms timer), when the panel's
// first frame with cards was painted, the process's peak memory, how many look-ups were sent and
// the most of them in flight at once (by their arrival times at the back end, and by the panel's
// own count of open requests). The window has been up for a while first, its fonts loaded, as
// in the application.
// Run by hand: bench_vocab [items...] (1, 2,000 and 100,000 by default), off screen; one size a
// run gives each its own peak memory. VESK_BENCH_STALLS=1 lists every stall over 50 ms with the
// phase it fell in and the GUI thread's CPU time in it (a busy machine stretches the wall time).
#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "reader/ui/PageReaderView.h"
#include "reader/ui/VocabSheet.h"
#include "ui/FontWarmup.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

using namespace vesk;
using namespace vesk::test;

namespace {

constexpr int kAnswerDelayMs = 50;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The longest time between two turns of the GUI thread's event loop while it runs.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const double cpu = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            if (qEnvironmentVariableIsSet("VESK_BENCH_STALLS") && now - m_last > 50'000'000)
                std::printf("  stall %.1f ms (%.1f ms on the CPU) ending at %.0f ms (%s)\n", (now - m_last) / 1e6,
                            cpu - m_lastCpu, now / 1e6, phase);
            m_last = now;
            m_lastCpu = cpu;
            if (onTick)
                onTick();
        });
    }
    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    // The most CPU time the GUI thread spent between two turns of its loop: the stall a quiet
    // machine would see.
    double longestCpu() const { return m_longestCpu; }
    double longest() const { return m_longest / 1e6; }
    double stop()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }

    qint64 elapsedMs() const { return m_clock.elapsed(); }

    const char *phase = "";
    std::function<void()> onTick; // run on every turn, after the gap is counted

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes when a vocabulary card is first painted: the panel's first frame with cards.
class FirstCardPaint : public QObject
{
public:
    std::optional<qint64> at; // ms on the meter's clock
    const StallMeter *meter = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!at && event->type() == QEvent::Paint && qobject_cast<reader::ui::VocabRow *>(watched))
            at = meter->elapsedMs();
        return false;
    }
};

// The book's answer as the back end sends it, written out directly so that the benchmark's own
// memory stays out of the peak it reports.
QByteArray bookWith(int items)
{
    static const char *categories[] = {"\"category\":\"PHRASAL_VERB\",", "\"category\":\"IDIOM\",",
                                       "\"category\":\"FALSE_FRIEND\",", "", "\"category\":\"ACADEMIC\","};
    QByteArray text;
    for (int i = 0; i < 40; ++i) // a long printed page: 40 sentences, 500 words
        text += "The keeper climbed the stairs, term" + QByteArray::number(i) + " word, and lit the lamp. ";
    QByteArray out = "{\"data\":{\"id\":\"b1\",\"title\":\"Big\",\"pages\":[{\"id\":\"p1\",\"book_id\":\"b1\","
                     "\"page_num\":1,\"text\":\"" + text + "\",\"vocab\":[";
    for (int i = 0; i < items; ++i) {
        if (i)
            out += ',';
        out += "{" + QByteArray(categories[i % 5]) + "\"id\":\"v" + QByteArray::number(i) + "\",\"term\":\"term"
            + QByteArray::number(i) + " word\"}";
    }
    return out + "]}]}}";
}

void measure(Defaults &defaults, int items)
{
    // The fake back end answers from a thread of its own, so its work is not the GUI thread's.
    QThread serverThread;
    serverThread.start();
    FakeBackend *fake = nullptr;
    QMutex lock;
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    const QByteArray book = bookWith(items);
    QObject anchor;
    anchor.moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            fake = new FakeBackend;
            fake->listen();
            fake->on("GET", "/words", Response::data(QJsonArray{}));
            fake->on("GET", "/books/b1", Response::text(200, book, "application/json"));
            fake->handle("GET", "/books/word-lookup", [&](const RecordedRequest &) {
                QMutexLocker locked(&lock);
                arrivals.append(clock.elapsed());
                return Response::data(QJsonObject{{"found", true}, {"translation", "перевод"}}).withDelay(Millis(kAnswerDelayMs));
            });
        },
        Qt::BlockingQueuedConnection);

    {
        APIClient client(fake->baseUrl(), std::make_unique<MemorySecretStore>());
        books::BooksStore books(client);
        words::WordsStore words(client);
        AppSettings settings(defaults, Localization::shared());
        vesk::ui::ToastCenter toasts;
        StallMeter meter;

        reader::ui::ReaderServices services;
        services.books = &books;
        services.words = &words;
        services.settings = &settings;
        services.toast = &toasts;
        services.client = &client;
        services.defaults = &defaults;

        QWidget window;
        window.resize(1400, 900);
        window.show();
        // The application reads the system's fonts and loads the common ones as it starts, long
        // before a page is opened: so does the benchmark, to time the page and not that.
        vesk::ui::warmUpFonts(&window, vesk::ui::commonFonts(), [] { return true; });
        spin(500);

        // From the request for the book to the panel's first frame with cards, and on.
        reader::ui::PageReaderView *view = nullptr;
        int mostOpen = 0;
        FirstCardPaint firstPaint;
        firstPaint.meter = &meter;
        qApp->installEventFilter(&firstPaint);
        meter.onTick = [&] {
            if (view && view->vocabSheet())
                mostOpen = std::max(mostOpen, view->vocabSheet()->lookupsInFlight());
        };
        meter.start();
        meter.phase = "loading the book";
        bool loaded = false;
        [](books::BooksStore &store, bool &done) -> QCoro::Task<> {
            co_await store.loadDetail(QStringLiteral("b1"), false);
            done = true;
        }(books, loaded);
        while (!loaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 loadedAt = meter.elapsedMs();
        meter.phase = "opening";
        view = new reader::ui::PageReaderView(QStringLiteral("b1"), QStringLiteral("p1"), services, &window);
        view->resize(window.size());
        view->show();
        view->appeared();
        for (int i = 0; i < 300 && !firstPaint.at; ++i)
            spin(10);
        const double openStall = meter.longest();
        spin(1500);
        meter.phase = "scrolling";
        // Scroll the panel down a screen every 50 ms, to its end, then back to the top.
        reader::ui::VocabSheet *sheet = view ? view->vocabSheet() : nullptr;
        if (sheet) {
            QScrollBar *bar = sheet->scrollArea()->verticalScrollBar();
            const int step = sheet->scrollArea()->viewport()->height();
            for (int i = 0; i < 400 && (bar->value() < bar->maximum() || sheet->rows().size() < sheet->itemCount()); ++i) {
                bar->setValue(bar->value() + step);
                spin(50);
            }
            for (int i = 0; i < 400 && bar->value() > 0; ++i) {
                bar->setValue(bar->value() - 4 * step);
                spin(20);
            }
            spin(1000);
        }
        const double stall = meter.stop();
        const double stallCpu = meter.longestCpu();
        qApp->removeEventFilter(&firstPaint);

        QList<qint64> seen;
        {
            QMutexLocker locked(&lock);
            seen = arrivals;
        }
        // Look-ups whose answers could not have left yet when another arrived (answers leave no
        // sooner than 95 % of their delay, the next request follows an answer).
        qsizetype most = 0;
        for (qint64 t : seen)
            most = std::max(most, std::count_if(seen.cbegin(), seen.cend(),
                                                [t](qint64 u) { return u >= t && u < t + kAnswerDelayMs * 9 / 10; }));
        std::printf("%7d items: longest stall %6.1f ms (%.1f ms on the CPU; %.1f ms until the first cards), book in at %lld ms, "
                    "first cards painted at %lld ms, peak RSS %6.1f MB, cards built %d of %d, look-ups %lld, "
                    "most in flight %lld (open at once %d)\n",
                    items, stall, stallCpu, openStall, static_cast<long long>(loadedAt),
                    static_cast<long long>(firstPaint.at.value_or(-1)), peakRssMb(), sheet ? int(sheet->rows().size()) : -1,
                    sheet ? sheet->itemCount() : -1, static_cast<long long>(seen.size()), static_cast<long long>(most), mostOpen);
        std::fflush(stdout);
        delete view;
    }
    QMetaObject::invokeMethod(&anchor, [&] { delete fake; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::platform::Program<QApplication> app(argc, argv);
    vesk::ui::prepareFontDatabase();
    QTemporaryDir folder;
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1, 2'000, 100'000}; // one item: what opening the reader costs whatever its vocabulary
    for (int items : sizes)
        measure(defaults, items);
    Localization::setShared(nullptr);
    vesk::ui::finishFontPreparation();
    return 0;
}
