// How long reading a page takes: the recogniser on a rendered 1500 × 2000 page of 34 lines and
// the title guess of a 900 × 1200 cover (one thread each), and the longest the GUI thread is held
// up while a whole capture of a 12-megapixel photo runs (against a local fake back end), as a
// JPEG, a PNG and an image dropped from within the program.
// Run by hand: bench_books [capture], under xvfb-run (off screen when there is no display).
// VESK_BENCH_EVENTS=1 lists slow event deliveries; VESK_BENCH_WATCHDOG=1 samples what the GUI
// thread is doing when it has not come back to its event loop for 20 ms; VESK_BENCH_STALLS=1
// prints when each run's longest gap ended, on CLOCK_MONOTONIC, to find it in a profile taken
// with `perf record -k CLOCK_MONOTONIC`.
// On a virtual machine the host may run none of a virtual CPU's work for a while: the GUI
// thread, or the X server it waits on, then stands still through no fault of the program, and
// the time counts as the GUI thread's CPU time or as its wait for a CPU. Each stall says how
// much of it one CPU's steal time covers, and "without steal" gives the longest stall once that
// is taken off. The kernel counts steal only where the host reports it: a host that holds the
// machine's CPUs back to a quota may report none, and only a scheduler trace (`perf record -a
// -e sched:sched_switch`) then shows a CPU that did nothing at all while a task stood ready on it.
#include "FakeBackend.h"
#include "ImageBytes.h"
#include "MemorySecretStore.h"
#include "TestModules.h"
#include "ThreadClock.h"

#include "books/BooksStore.h"
#include "books/TextRecognition.h"
#include "books/ui/CaptureFlow.h"
#include "core/i18n/Localization.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <optional>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace vesk;
using vesk::bench::threadCpuMs;
using vesk::bench::threadRunQueueWaitMs;
using vesk::test::encodeImage;

namespace {

QImage renderedPage()
{
    QImage image(1500, 2000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(Qt::black);
    const QString line = QStringLiteral("The keeper climbed the stairs each evening and lit the great lamp %1.");
    for (int i = 0; i < 34; ++i)
        p.drawText(QPointF(80, 100 + i * 54), line.arg(i + 1));
    return image;
}

QImage renderedCover()
{
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(QColor(240, 232, 210));
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(150);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 250, 900, 250), Qt::AlignCenter, QStringLiteral("DUNE"));
    QFont author(QStringLiteral("DejaVu Sans"));
    author.setPixelSize(40);
    p.setFont(author);
    p.drawText(QRect(0, 900, 900, 80), Qt::AlignCenter, QStringLiteral("Frank Herbert"));
    return image;
}

// A photographed page as a camera gives it: 4000 x 3000, the page slightly turned on a grainy
// background, so that it compresses like a real photo (a few MB as JPEG, tens as PNG).
QImage photographedPage()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient light(0, 0, 4000, 3000);
    light.setColorAt(0, QColor(120, 105, 90));
    light.setColorAt(1, QColor(60, 50, 45));
    p.fillRect(image.rect(), light);
    p.translate(2000, 1500);
    p.rotate(-4);
    p.translate(-1500, -1400);
    p.drawImage(QRect(0, 0, 3000, 2800), renderedPage());
    p.end();
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                          std::clamp(qBlue(c) + grain, 0, 255));
        }
    }
    return image;
}

// One gap between two turns of the event loop: how long it lasted, how much of it the GUI
// thread spent on the CPU, and how long it stood ready to run while other threads had the CPU.
struct Stall
{
    double wallMs = 0;
    double cpuMs = 0;
    double waitMs = 0;
    double endsAt = 0; // CLOCK_MONOTONIC seconds when the gap ended (to find it in a profile)
    // On a virtual machine: the longest time in the gap that the host ran none of one virtual
    // CPU's work (its steal time, in 10 ms steps). The GUI thread counts such time as its own
    // CPU time or, woken on that CPU, as waiting for one; the X server stalls on it alike.
    double stealMs = 0;
    double ownMs() const { return std::max(0.0, wallMs - stealMs); }
};

// Each virtual CPU's steal time so far, in ms (empty where the kernel does not count it).
std::vector<double> stealPerCpuMs()
{
    std::vector<double> out;
    std::FILE *file = std::fopen("/proc/stat", "r");
    if (!file)
        return out;
    static const double msPerTick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    char line[512];
    while (std::fgets(line, sizeof line, file) && std::strncmp(line, "cpu", 3) == 0) {
        if (line[3] == ' ')
            continue; // all CPUs together
        unsigned long long v[8] = {};
        if (std::sscanf(line, "%*s %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7])
            == 8)
            out.push_back(double(v[7]) * msPerTick);
    }
    std::fclose(file);
    return out;
}

double largestIncrease(const std::vector<double> &before, const std::vector<double> &after)
{
    double largest = 0;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        largest = std::max(largest, after[i] - before[i]);
    return largest;
}

// VESK_BENCH_WATCHDOG=1: what the GUI thread is doing when it has not come back to its event
// loop for 20 ms. A watcher thread then samples it every 2 ms: its scheduler state, the kernel's
// wait channel and system call, its kernel stack, and its own stack (taken by a signal handler on
// the GUI thread); each stall prints its distinct samples with how often each was seen.
class StallWatchdog
{
public:
    static StallWatchdog *instance() { return s_instance; }

    StallWatchdog() : m_guiTid(pid_t(::syscall(SYS_gettid)))
    {
        s_instance = this;
        void *warm[4];
        ::backtrace(warm, 4); // loads the unwinder now, not inside the handler
        struct sigaction action{};
        action.sa_handler = &StallWatchdog::onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR2, &action, nullptr);
        m_thread = std::thread([this] { watch(); });
    }
    ~StallWatchdog()
    {
        m_stop = true;
        m_thread.join();
        s_instance = nullptr;
    }
    // Called at each turn of the GUI thread's event loop while a measure runs; 0 between them.
    void beat(bool armed = true) { m_lastBeat.store(armed ? nowNs() : 0, std::memory_order_relaxed); }

private:
    static qint64 nowNs()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    static std::string readFile(const std::string &path)
    {
        std::string out;
        if (std::FILE *f = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            std::fclose(f);
        }
        return out;
    }
    static void onSignal(int)
    {
        StallWatchdog *self = s_instance;
        if (!self)
            return;
        self->m_depth = ::backtrace(self->m_frames, int(std::size(self->m_frames)));
        self->m_taken.store(true, std::memory_order_release);
    }
    std::string sample()
    {
        const std::string task = "/proc/self/task/" + std::to_string(m_guiTid);
        const std::string stat = readFile(task + "/stat");
        const size_t close = stat.rfind(')');
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        std::string text = std::string("state ") + state + ", wchan " + readFile(task + "/wchan") + ", syscall "
                           + readFile(task + "/syscall").substr(0, 3) + "\n" + readFile(task + "/stack");
        {
            m_taken = false;
            ::syscall(SYS_tgkill, ::getpid(), m_guiTid, SIGUSR2);
            for (int i = 0; i < 200 && !m_taken.load(std::memory_order_acquire); ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (m_taken) {
                char **names = ::backtrace_symbols(m_frames, m_depth);
                for (int i = 2; names && i < m_depth && i < 40; ++i)
                    text += std::string("    ") + names[i] + "\n";
                std::free(names);
            }
        }
        return text;
    }
    void watch()
    {
        std::map<std::string, int> seen;
        qint64 stalledSince = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const qint64 beat = m_lastBeat.load(std::memory_order_relaxed);
            const double ms = (nowNs() - beat) / 1e6;
            if (beat != 0 && ms > 20) {
                stalledSince = beat;
                ++seen[sample()];
            } else if (stalledSince && !seen.empty()) {
                int total = 0;
                for (const auto &[text, count] : seen)
                    total += count;
                std::printf("  -- GUI thread held %d samples (2 ms apart) past 20 ms:\n", total);
                for (const auto &[text, count] : seen)
                    std::printf("  [%d x] %s\n", count, text.c_str());
                seen.clear();
                stalledSince = 0;
            }
        }
    }

    static inline StallWatchdog *s_instance = nullptr;
    pid_t m_guiTid;
    std::atomic<qint64> m_lastBeat{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_taken{false};
    void *m_frames[64]{};
    int m_depth = 0;
    std::thread m_thread;
};

// Measures every gap between two turns of the calling thread's event loop while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setInterval(1);
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_wall.start();
        m_lastWall = 0;
        m_lastCpu = threadCpuMs();
        m_lastWait = threadRunQueueWaitMs();
        m_lastSteal = stealPerCpuMs();
        m_longest = m_busiest = m_longestOwn = Stall{};
        m_ticker.start();
    }
    void stop()
    {
        tick();
        m_ticker.stop();
        if (StallWatchdog *watchdog = StallWatchdog::instance())
            watchdog->beat(false);
    }
    Stall longest() const { return m_longest; }
    Stall busiest() const { return m_busiest; }
    // The longest gap once the host's steal time is taken off.
    Stall longestOwn() const { return m_longestOwn; }

private:
    void tick()
    {
        if (StallWatchdog *watchdog = StallWatchdog::instance())
            watchdog->beat();
        const double wall = m_wall.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        const double wait = threadRunQueueWaitMs();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::vector<double> steal = stealPerCpuMs();
        Stall gap{wall - m_lastWall, cpu - m_lastCpu, wait - m_lastWait, now.tv_sec + now.tv_nsec / 1e9};
        gap.stealMs = std::min(gap.wallMs, largestIncrease(m_lastSteal, steal));
        if (gap.wallMs > m_longest.wallMs)
            m_longest = gap;
        if (gap.cpuMs > m_busiest.cpuMs)
            m_busiest = gap;
        if (gap.ownMs() > m_longestOwn.ownMs())
            m_longestOwn = gap;
        m_lastWall = wall;
        m_lastCpu = cpu;
        m_lastWait = wait;
        m_lastSteal = std::move(steal);
    }

    QTimer m_ticker;
    QElapsedTimer m_wall;
    double m_lastWall = 0;
    double m_lastCpu = 0;
    double m_lastWait = 0;
    std::vector<double> m_lastSteal;
    Stall m_longest;
    Stall m_busiest;
    Stall m_longestOwn;
};

// The application, timing the events it hands out on the GUI thread while it records: the
// deliveries that took more than 3 ms of CPU name what held the thread up (a nested delivery is
// indented under the one it ran in, and counts in both).
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Slow
    {
        double wallMs = 0;
        double cpuMs = 0;
        QString what;
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_recording || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const QString what = QString(m_depth * 2, QLatin1Char(' ')) + QString::fromLatin1(receiver->metaObject()->className())
                             + QStringLiteral(" ") + receiver->objectName() + QStringLiteral(", event type ")
                             + QString::number(event->type()) + timerOwner(receiver);
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const Slow slow{wall.nsecsElapsed() / 1e6, threadCpuMs() - cpu, what};
        if (slow.cpuMs > 3)
            m_slow.append(slow);
        return handled;
    }

    void record(bool on) { m_recording = on; }

    // Whose a timer is: its interval and its parent's class.
    static QString timerOwner(QObject *receiver)
    {
        const auto *timer = qobject_cast<QTimer *>(receiver);
        if (!timer)
            return {};
        return QStringLiteral(" (every %1 ms, of %2)")
            .arg(timer->interval())
            .arg(timer->parent() ? QString::fromLatin1(timer->parent()->metaObject()->className()) : QStringLiteral("nothing"));
    }
    QList<Slow> takeSlow() { return std::exchange(m_slow, {}); }

private:
    int m_depth = 0;
    bool m_recording = false;
    QList<Slow> m_slow;
};

// Runs the event loop as the program does (waiting for events, not polling for them).
void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

template<typename F>
double bestMs(int runs, F &&body)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // On the display it is given (xvfb-run), as the program runs; off screen without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::platform::Program<TimingApplication> app(argc, argv);
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    platform::TesseractRecognizer engine(test::builtModules());
    if (!engine.isAvailable()) {
        std::printf("no Tesseract language data\n");
        return 1;
    }
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    // "capture" alone leaves out the recogniser's timings (for a profile of the GUI thread).
    const bool captureOnly = QCoreApplication::arguments().contains(QStringLiteral("capture"));
    if (!captureOnly) {
        const QByteArray page = encodeImage(renderedPage());
        const QByteArray cover = encodeImage(renderedCover());
        std::optional<QString> text;
        const double pageMs = bestMs(3, [&] { text = books::recognizeText(page, engine); });
        std::printf("page text, 1500x2000, 34 lines: %8.1f ms, target < 3000 ms (%lld lines read)\n", pageMs,
                    text ? qint64(text->count(QLatin1Char('\n')) + 1) : 0LL);
        std::optional<QString> title;
        const double coverMs = bestMs(5, [&] { title = books::coverTitleFromLines(engine.recognize(cover)); });
        std::printf("cover title, 900x1200:          %8.1f ms, target < 500 ms (\"%s\")\n", coverMs,
                    qPrintable(title.value_or(QString())));
    }

    // Whole captures against a local fake back end: the longest gap between two turns of the
    // GUI thread's event loop, beside the GUI thread's own CPU time in that gap and the time it
    // stood ready while other threads had the CPU (on a loaded machine a long gap of waiting is
    // the scheduler's, not the program's), and the busiest gap by CPU time.
    test::FakeBackend fake;
    fake.listen();
    fake.on("POST", "/books/upload", test::Response::data(QJsonObject{{"url", "u"}}));
    fake.on("POST", "/books/:id/pages", test::Response::data(QJsonObject{
        {"id", "p1"}, {"book_id", "b1"}, {"page_num", 1}, {"text", "t"}, {"vocab", QJsonArray{}}}));
    APIClient client(fake.baseUrl(), std::make_unique<test::MemorySecretStore>());
    books::BooksStore store(client);
    vesk::ui::ToastCenter toasts;
    QWidget host;
    host.resize(1100, 760);
    vesk::ui::markSheetHost(&host);
    host.show();
    books::ui::CaptureServices services;
    services.store = &store;
    services.toast = &toasts;
    services.client = &client;
    services.recognizer = &engine;

    // The photo as a file's bytes (picked, or dropped from a file manager), or as an image
    // dropped or pasted from within the program (no file format yet).
    struct Photo
    {
        const char *name;
        QByteArray bytes;
        QImage image;
    };
    const QImage shot = photographedPage();
    const Photo photos[] = {{"12 MP JPEG ", encodeImage(shot, "JPEG", 92), {}},
                            {"12 MP PNG  ", encodeImage(shot, "PNG"), {}},
                            {"12 MP image", {}, shot}};
    std::optional<StallWatchdog> watchdog;
    if (qEnvironmentVariableIsSet("VESK_BENCH_WATCHDOG"))
        watchdog.emplace();
    // VESK_BENCH_EVENTS=1 lists the deliveries that took the GUI thread more than 3 ms of CPU.
    const bool listEvents = qEnvironmentVariableIsSet("VESK_BENCH_EVENTS");
    const bool listStalls = qEnvironmentVariableIsSet("VESK_BENCH_STALLS");
    constexpr int kRuns = 3;
    constexpr double kStallTargetMs = 50;
    // The floor: the same measure over the working view with nothing to do (the fox searching
    // for three seconds). What a capture adds on top of it is the capture's.
    {
        books::BookWithPages book{"b1", "A Book", std::nullopt, {}};
        auto *flow = books::ui::CaptureFlow::present(&host, book, services, &host, {});
        fake.on("POST", "/books/upload", test::Response::data(QJsonObject{{"url", "u"}}).withDelay(test::Millis(3500)));
        QImage blank(400, 300, QImage::Format_RGB32);
        blank.fill(Qt::white);
        flow->process(encodeImage(blank));
        runEventLoopFor(300);
        StallMeter meter;
        meter.start();
        runEventLoopFor(3000);
        meter.stop();
        std::printf("working view, nothing to do (3 s): longest GUI-thread stall %5.1f ms (%4.1f ms of it on the CPU, "
                    "%4.1f ms waiting for one, %4.0f ms the host's steal); busiest %4.1f ms on the CPU; "
                    "longest without steal %4.1f ms\n",
                    meter.longest().wallMs, meter.longest().cpuMs, meter.longest().waitMs, meter.longest().stealMs,
                    meter.busiest().cpuMs, meter.longestOwn().ownMs());
        if (listStalls)
            std::printf("    longest gap ended at %.6f, busiest at %.6f\n", meter.longest().endsAt, meter.busiest().endsAt);
        if (flow->isProcessing()) {
            QEventLoop loop;
            QObject::connect(flow, &books::ui::CaptureFlow::processingChanged, &loop, &QEventLoop::quit);
            loop.exec();
        }
        fake.on("POST", "/books/upload", test::Response::data(QJsonObject{{"url", "u"}}));
        vesk::ui::dismiss(flow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool allDone = true;
    for (const Photo &photo : photos) {
        Stall worst;
        Stall busiest;
        Stall worstOwn;
        qint64 slowest = 0;
        double opened = 0;
        double openedOwn = 0;
        for (int run = 0; run < kRuns; ++run) {
            books::BookWithPages book{"b1", "A Book", std::nullopt, {}};
            bool done = false;
            QEventLoop loop;
            auto *flow = books::ui::CaptureFlow::present(&host, book, services, &host, [&](const books::BookPage &) {
                done = true;
                loop.quit();
            });
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            // The sheet opens when the learner asks to add a page, well before a photo is
            // given: its opening is measured apart from the capture.
            {
                StallMeter opening;
                opening.start();
                runEventLoopFor(300);
                opening.stop();
                opened = std::max(opened, opening.longest().wallMs);
                openedOwn = std::max(openedOwn, opening.longestOwn().ownMs());
            }
            StallMeter meter;
            QElapsedTimer total;
            total.start();
            meter.start();
            app.record(listEvents);
            if (photo.image.isNull()) {
                flow->process(photo.bytes);
            } else {
                QMimeData dropped;
                dropped.setImageData(photo.image);
                flow->processMimeData(&dropped);
            }
            if (!done)
                loop.exec();
            meter.stop();
            app.record(false);
            if (listEvents)
                for (const TimingApplication::Slow &slow : app.takeSlow())
                    std::printf("    %6.1f ms (%6.1f on the CPU) %s\n", slow.wallMs, slow.cpuMs, qPrintable(slow.what));
            allDone = allDone && done;
            slowest = std::max(slowest, total.elapsed());
            if (listStalls)
                std::printf("    longest gap %.1f ms ended at %.6f (%.0f ms the host's steal); without steal %.1f ms\n",
                            meter.longest().wallMs, meter.longest().endsAt, meter.longest().stealMs,
                            meter.longestOwn().ownMs());
            if (meter.longest().wallMs > worst.wallMs)
                worst = meter.longest();
            if (meter.longestOwn().ownMs() > worstOwn.ownMs())
                worstOwn = meter.longestOwn();
            if (meter.busiest().cpuMs > busiest.cpuMs)
                busiest = meter.busiest();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("capture, %s (%4.1f MB), worst of %d: longest GUI-thread stall %5.1f ms, target < %.0f ms "
                    "(%4.1f ms of it on the CPU, %4.1f ms waiting for one, %3.0f ms the host's steal); busiest %4.1f ms "
                    "on the CPU; longest without steal %4.1f ms; %lld ms in all; opening the sheet %.1f ms (%.1f "
                    "without steal)\n",
                    photo.name, (photo.image.isNull() ? photo.bytes.size() : photo.image.sizeInBytes()) / 1e6, kRuns,
                    worst.wallMs, kStallTargetMs, worst.cpuMs, worst.waitMs, worst.stealMs, busiest.cpuMs,
                    worstOwn.ownMs(), slowest, opened, openedOwn);
    }
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    Localization::setShared(nullptr);
    return allDone ? 0 : 1;
}
