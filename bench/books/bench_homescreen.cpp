// The Home tab over hostile libraries, through the real screen and a fake back end on a thread of
// its own: the longest the GUI thread is held up, from the screen's construction through its
// loading, a scroll from top to bottom and back, and a few window resizes; and the process's peak
// resident memory. Targets: each stall at most 100 ms, the peak at most 300 MB.
//   books   100,000 books in the list
//   titles  twelve books whose titles are 1 MB each
//   page    a book opened lately whose last page holds 1 MB of text (the continue-reading card)
// Run by hand, on an X display (Xvfb will do) or off screen:
//   xvfb-run -a build/bench/books/bench_homescreen [books|titles|page]
// Without an argument each case runs in a process of its own, so that each peak is its own.
// VESK_BENCH_EVENTS=1 lists the event deliveries on the GUI thread that took over 20 ms.
#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "home/BooksHomeView.h"
#include "home/BooksSection.h"
#include "home/HomeDashboard.h"
#include "words/WordsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <future>

using namespace vesk;

namespace {

// The longest gap between two turns of the GUI thread's event loop while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setInterval(1);
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = 0;
        m_ticker.start();
    }
    double longestMs() const { return m_longest; }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_ticker;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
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

QJsonObject book(const QString &id, const QString &title)
{
    return {{"id", id}, {"title", title}};
}

// The answers of one case: the book list and the detail of b1.
struct Answers
{
    QByteArray books;
    QByteArray detail;
};

Answers answersFor(const QString &which)
{
    QJsonArray books;
    QJsonObject detail{{"id", "b1"}, {"title", "Book 1"}, {"pages", QJsonArray()}};
    if (which == QLatin1String("books")) {
        for (int i = 1; i <= 100'000; ++i)
            books.append(book(QStringLiteral("b%1").arg(i), QStringLiteral("Book number %1").arg(i)));
    } else if (which == QLatin1String("titles")) {
        for (int i = 1; i <= 12; ++i)
            books.append(book(QStringLiteral("b%1").arg(i), QString(1 << 20, QChar(u'a' + i))));
    } else {
        QJsonObject opened = book(QStringLiteral("b1"), QStringLiteral("A Long Read"));
        opened.insert("lastOpenedAt", "2026-01-02T10:00:00Z");
        opened.insert("pageCount", 1);
        books.append(opened);
        const QString words = QStringLiteral("The lighthouse keeper climbed the stairs every evening. ");
        QString text;
        while (text.size() < (1 << 20))
            text += words;
        detail.insert("pages", QJsonArray{QJsonObject{
                                   {"id", "p1"}, {"bookId", "b1"}, {"pageNum", 1}, {"text", text}, {"vocab", QJsonArray()}}});
    }
    return {QJsonDocument(QJsonObject{{"data", books}}).toJson(QJsonDocument::Compact),
            QJsonDocument(QJsonObject{{"data", detail}}).toJson(QJsonDocument::Compact)};
}

int runCase(const QString &which)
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
    APIClient::setShared(&client);
    Drafts drafts;
    AuthStore auth{drafts};
    AppSettings settings;
    WordsStore words(&client);
    BooksStore books(&client);
    const double before = peakRssMb();

    bool ok = true;
    double longest = 0;
    {
        StallMeter meter;
        auto view = std::make_unique<home::BooksHomeView>(home::HomeStores{&auth, &settings, &words, &books},
                                                          home::HomePresenters{});
        view->resize(1180, 900);
        view->show();
        home::HomeDashboard *dashboard = view->dashboard();
        home::BooksGrid *grid = dashboard->booksSection()->grid();
        if (which == QLatin1String("page"))
            ok = runUntil([&] { return dashboard->continueCard()->page().has_value(); }, 60000);
        else
            ok = runUntil([&] { return grid->count() > 1 && grid->tileAt(0); }, 60000);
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
        longest = meter.longestMs();
        view.reset();
    }
    const double peak = peakRssMb();
    std::printf("%-7s longest GUI-thread stall %7.1f ms (target 100 ms); peak RSS %6.1f MB (target 300 MB; %.1f MB "
                "before the screen)%s\n",
                qPrintable(which), longest, peak, before, ok ? "" : "  [never finished loading]");
    std::fflush(stdout);

    APIClient::setShared(nullptr);
    QMetaObject::invokeMethod(serverLoop, "quit", Qt::QueuedConnection);
    server->wait();
    delete server;
    return ok && longest <= 100 && peak <= 300 ? 0 : 1;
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
    TimingApplication app(argc, argv);
    QTemporaryDir folder;
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    Defaults::setShared(&defaults);
    const int result = runCase(QString::fromLatin1(argv[1]));
    Defaults::setShared(nullptr);
    Localization::setShared(nullptr);
    return result;
}
