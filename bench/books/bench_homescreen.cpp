// The Home tab over hostile libraries, through the real screen and a fake back end on a thread of
// its own: the longest the GUI thread is held up, from the screen's construction through its
// loading, a scroll from top to bottom and back, and a few window resizes; and the process's peak
// resident memory. Targets: each stall at most 100 ms, the peak at most 300 MB. The answers are
// shaped as the back end's (snake_case, with dates and page counts), so the list is as long in
// bytes as a learner's. Each stall says how much of it the GUI thread spent on the CPU and how long
// it waited for one: on a loaded machine the wait lengthens a stall that the program does not.
// The peak counts the fake back end's copy of the answers too (12 to 25 MB).
//   books   100,000 books in the list
//   titles  twelve books whose titles are 1 MB each
//   page    a book opened lately whose last page holds 1 MB of text (the continue-reading card)
// Run by hand, on an X display (Xvfb will do) or off screen:
//   xvfb-run -a build/bench/books/bench_homescreen [books|titles|page]
// Without an argument each case runs in a process of its own, so that each peak is its own.
// VESK_BENCH_EVENTS=1 lists the event deliveries on the GUI thread that took over 20 ms;
// VESK_BENCH_STALLS=1 prints when the longest and the busiest gap ended, on CLOCK_MONOTONIC, to
// find them in a profile taken with `perf record -k CLOCK_MONOTONIC`.
#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include "ThreadClock.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "home/ui/BooksHomeView.h"
#include "home/ui/BooksSection.h"
#include "home/ui/HomeDashboard.h"
#include "words/WordsStore.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <future>

using namespace vesk;

namespace {

// Every gap between two turns of the GUI thread's event loop while it runs: the longest, with how
// much of it the thread spent on the CPU and how long it stood ready while others had the CPU (a
// loaded machine lengthens a gap without the program doing more), and the busiest on the CPU.
class StallMeter
{
public:
    struct Gap
    {
        double wallMs = 0;
        double cpuMs = 0;
        double waitMs = 0;
        double endsAt = 0; // CLOCK_MONOTONIC seconds (`perf record -k CLOCK_MONOTONIC` finds it)
    };

    StallMeter()
    {
        m_ticker.setInterval(1);
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_lastCpu = bench::threadCpuMs();
        m_lastWait = bench::threadRunQueueWaitMs();
        m_ticker.start();
    }
    // Counts the gap up to now (a gap the loop never came back from would go unseen).
    void stop()
    {
        tick();
        m_ticker.stop();
    }
    Gap longest() const { return m_longest; }
    Gap busiest() const { return m_busiest; }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double cpu = bench::threadCpuMs();
        const double wait = bench::threadRunQueueWaitMs();
        timespec monotonic{};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        const Gap gap{now - m_last, cpu - m_lastCpu, wait - m_lastWait, monotonic.tv_sec + monotonic.tv_nsec / 1e9};
        if (gap.wallMs > m_longest.wallMs)
            m_longest = gap;
        if (gap.cpuMs > m_busiest.cpuMs)
            m_busiest = gap;
        m_last = now;
        m_lastCpu = cpu;
        m_lastWait = wait;
    }
    QTimer m_ticker;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_lastCpu = 0;
    double m_lastWait = 0;
    Gap m_longest;
    Gap m_busiest;
};

// Holds whether a widget has been painted since it was watched (the frame that shows it). The
// watch follows the widget given last: a tile let go and made again is another widget.
class PaintWatch : public QObject
{
public:
    void watch(QWidget *widget)
    {
        if (widget == m_widget)
            return;
        if (m_widget)
            m_widget->removeEventFilter(this);
        m_widget = widget;
        m_painted = false;
        if (widget) {
            widget->installEventFilter(this);
            // It may have been painted in the same turn that made it, before it was watched.
            widget->update();
        }
    }
    bool painted() const { return m_widget && m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_painted = false;
};

// The application, listing its slow event deliveries when asked to (VESK_BENCH_EVENTS=1).
class TimingApplication : public QApplication
{
public:
    TimingApplication(int &argc, char **argv)
        : QApplication(argc, argv)
        , m_list(qEnvironmentVariableIntValue("VESK_BENCH_EVENTS") != 0)
    {
    }
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_list || m_depth > 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const int type = event->type();
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (timer.elapsed() > 20)
            std::printf("    slow: %lld ms, event %d to %s \"%s\"\n", static_cast<long long>(timer.elapsed()), type,
                        receiver->metaObject()->className(), qPrintable(receiver->objectName()));
        return result;
    }

private:
    bool m_list;
    int m_depth = 0;
};

// The process's peak resident memory so far, in MB.
double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Runs the event loop until `done` holds or `ms` have passed; false on the time-out.
bool runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

void runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

// A book as the back end lists it (snake_case, with its dates and page count).
QJsonObject book(int n, const QString &title)
{
    const QDateTime created = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(n) * 97);
    QJsonObject b{{"id", QStringLiteral("6f1c2a9e-%1-4b7d-9c3e-0a5d8e2f%2").arg(n % 10000, 4, 10, QLatin1Char('0')).arg(n, 4, 16, QLatin1Char('0'))},
                  {"title", title},
                  {"created_at", created.toString(Qt::ISODateWithMs)},
                  {"page_count", n % 7}};
    // Every tenth book has been opened, each at its own time.
    if (n % 10 == 0)
        b.insert("last_opened_at", created.addDays(30).toString(Qt::ISODateWithMs));
    return b;
}

// The answers of one case: the book list and the detail of any book.
struct Answers
{
    QByteArray books;
    QByteArray detail;
};

Answers answersFor(const QString &which)
{
    QJsonArray books;
    QJsonArray pages;
    if (which == QLatin1String("books")) {
        for (int i = 1; i <= 100'000; ++i)
            books.append(book(i, QStringLiteral("The Collected Stories, volume %1").arg(i)));
    } else if (which == QLatin1String("titles")) {
        for (int i = 1; i <= 12; ++i)
            books.append(book(i, QString(1 << 20, QChar(u'a' + i))));
    } else {
        QJsonObject opened = book(10, QStringLiteral("A Long Read"));
        opened.insert("page_count", 1);
        books.append(opened);
        const QString words = QStringLiteral("The lighthouse keeper climbed the stairs every evening. ");
        QString text;
        while (text.size() < (1 << 20))
            text += words;
        pages.append(QJsonObject{{"id", "p1"}, {"book_id", opened.value("id")}, {"page_num", 1}, {"text", text},
                                 {"vocab", QJsonArray()}});
    }
    // The detail answers for whichever book is asked: the store keeps it under the id asked for.
    const QJsonObject detail{{"id", books.first().toObject().value("id")}, {"title", "A Long Read"}, {"pages", pages}};
    return {QJsonDocument(QJsonObject{{"data", books}}).toJson(QJsonDocument::Compact),
            QJsonDocument(QJsonObject{{"data", detail}}).toJson(QJsonDocument::Compact)};
}

int runCase(const QString &which, Defaults &defaults)
{
    const Answers answers = answersFor(which);
    std::promise<QUrl> listening;
    QEventLoop *serverLoop = nullptr;
    QThread *server = QThread::create([&] {
        test::FakeBackend fake;
        fake.listen();
        fake.on("GET", "/books", test::Response::text(200, answers.books, "application/json"));
        fake.on("GET", "/books/:id", test::Response::text(200, answers.detail, "application/json"));
        fake.on("GET", "/words", test::Response::data(QJsonArray()));
        fake.on("GET", "/reviews/stats", test::Response::data(QJsonObject{
                                              {"wordsCount", 0}, {"reviewsCount", 0}, {"streak", 1}, {"weeklyDelta", 0},
                                              {"heatmap", QJsonArray()}}));
        QEventLoop loop;
        serverLoop = &loop;
        listening.set_value(fake.baseUrl());
        loop.exec();
    });
    server->start();

    APIClient client(listening.get_future().get(), std::make_unique<test::MemorySecretStore>());
    Drafts drafts;
    auth::AuthStore auth{client, drafts};
    AppSettings settings{defaults, Localization::shared()};
    words::WordsStore words(client);
    books::BooksStore books(client);
    const double before = peakRssMb();

    // The program paints its first window (the sign-in form, or the shell) before Home: the font
    // database is loaded and the first glyphs are drawn at start, which bench/start measures.
    {
        QLabel first(QStringLiteral("Welcome back"));
        first.show();
        PaintWatch painted;
        painted.watch(&first);
        runUntil([&] { return painted.painted(); }, 10000);
    }

    bool ok = true;
    StallMeter::Gap longest;
    StallMeter::Gap busiest;
    double firstFrameMs = -1;
    {
        QElapsedTimer sinceStart;
        sinceStart.start();
        StallMeter meter;
        auto view = std::make_unique<home::ui::BooksHomeView>(home::ui::HomeStores{&client, &auth, &settings, &words, &books},
                                                          home::ui::HomePresenters{});
        view->resize(1180, 900);
        view->show();
        home::ui::HomeDashboard *dashboard = view->dashboard();
        home::ui::BooksGrid *grid = dashboard->booksSection()->grid();
        // The first frame that shows what the case is about: the card's page, or the first tile.
        std::function<QWidget *()> shown = [&]() -> QWidget * {
            if (which == QLatin1String("page"))
                return dashboard->continueCard()->page() ? dashboard->continueCard()->pageText() : nullptr;
            return grid->count() > 1 ? grid->tileAt(0) : nullptr;
        };
        PaintWatch painted;
        ok = runUntil([&] {
            painted.watch(shown());
            return painted.painted();
        }, 60000);
        if (ok)
            firstFrameMs = sinceStart.nsecsElapsed() / 1e6;
        runFor(500);
        if (qEnvironmentVariableIntValue("VESK_BENCH_EVENTS"))
            std::printf("  scrolling\n");
        // From top to bottom and back, in 40 steps each way.
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        for (int step = 0; step <= 80; ++step) {
            const int along = step <= 40 ? step : 80 - step;
            bar->setValue(int(qint64(bar->maximum()) * along / 40));
            runFor(15);
        }
        if (qEnvironmentVariableIntValue("VESK_BENCH_EVENTS"))
            std::printf("  resizing\n");
        for (const QSize &size : {QSize(900, 800), QSize(1500, 1000), QSize(1000, 700), QSize(1180, 900)}) {
            view->resize(size);
            runFor(150);
        }
        meter.stop();
        longest = meter.longest();
        busiest = meter.busiest();
        view.reset();
    }
    const double peak = peakRssMb();
    std::printf("%-7s longest GUI-thread stall %6.1f ms (target 100 ms; %5.1f ms of it on the CPU, %5.1f ms waiting "
                "for one); busiest %5.1f ms on the CPU; first frame %6.0f ms; peak RSS %6.1f MB (target 300 MB; "
                "%.1f MB before the screen)%s\n",
                qPrintable(which), longest.wallMs, longest.cpuMs, longest.waitMs, busiest.cpuMs, firstFrameMs, peak,
                before, ok ? "" : "  [never finished loading]");
    if (qEnvironmentVariableIntValue("VESK_BENCH_STALLS"))
        std::printf("  longest gap ended at %.6f; busiest ended at %.6f\n", longest.endsAt, busiest.endsAt);
    std::fflush(stdout);

    QMetaObject::invokeMethod(serverLoop, "quit", Qt::QueuedConnection);
    server->wait();
    delete server;
    return ok && longest.wallMs <= 100 && peak <= 300 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        // Each case in a process of its own, so that each peak is its own.
        QCoreApplication app(argc, argv);
        int failed = 0;
        for (const char *which : {"books", "titles", "page"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(which)});
            if (!child.waitForFinished(300000) || child.exitCode() != 0)
                ++failed;
        }
        return failed == 0 ? 0 : 1;
    }
    vesk::platform::Program<TimingApplication> app(argc, argv);
    QTemporaryDir folder;
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    const int result = runCase(QString::fromLatin1(argv[1]), defaults);
    Localization::setShared(nullptr);
    return result;
}
