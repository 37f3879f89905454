// How long one fox frame costs: evaluating a pose, how many frames each mood draws (only those
// that change visibly), and painting a 200-point fox (at device pixel ratio 1 and 2) from the
// cached layers; then what a fox visible in a window costs the process once its screen has
// settled, in percent of one core, with the frames it drew, the widgets painted and the
// wake-ups, beside a plain square repainted as often in the same window: the small fox of an
// empty word list, and the coaches of a training step and of a game, on their screens in the
// program as it ships (its platform parts: speaker, notifier, launcher badge, push channel, fox
// voice, selection reader, hot key, update checker and tray; its session in memory rather than
// the keyring, its settings in a folder of the run), over the demo back end, once the fox has
// waved and settled to what it shows there (--window: those alone;
// --empty-list, --training or --game: that one alone; --words N: N generated words in place of
// the demo list). Run by hand on an X display (xvfb-run -a bench_fox) for the window figures as
// the program pays them; QT_QPA_PLATFORM=offscreen for the frames alone.
#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxFrame.h"
#include "ui/fox/FoxLayers.h"

#include "ui/AnimationClock.h"
#include "ui/Theme.h"
#include "ui/fox/FoxEmptyState.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"

#include "LocalPorts.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"
#include "demo/DemoSignIn.h"
#include "demo/DemoUpdates.h"
#include "support/PrivateSessionBus.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "games/ui/GamesView.h"
#include "shell/AppContext.h"
#include "shell/ui/VESKApp.h"
#include "training/ui/TrainingView.h"
#include "update/AppUpdater.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QPaintEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <span>
#include <vector>

using namespace vesk;
using namespace vesk::ui;

namespace {

double cpuNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts); // all threads, Qt's raster helpers included
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double lastCpuMicros = 0;

// Times each thread of the process went to sleep and woke again (voluntary context switches),
// by thread: on a busy or virtual machine each costs far more than the work around it.
using Sleeps = QHash<QString, long long>;
Sleeps sleeps()
{
    Sleeps counts;
    const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(thread));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                counts[thread] = line.mid(24).trimmed().toLongLong();
        }
    }
    return counts;
}

// The sleeps since `before` of the threads there now: a thread that ended meanwhile (a pool
// thread let go after its idle time) takes its count with it, so it is left out rather than
// subtracted.
long long sleptSince(const Sleeps &before)
{
    long long total = 0;
    const Sleeps now = sleeps();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        total += it.value() - before.value(it.key(), 0);
    return total;
}

// Wall-clock microseconds per call; the CPU time per call (every thread) is left in lastCpuMicros.
double microsPer(int iterations, const std::function<void(int)> &body)
{
    QElapsedTimer timer;
    const double cpuStart = cpuNanos();
    timer.start();
    for (int i = 0; i < iterations; ++i)
        body(i);
    lastCpuMicros = (cpuNanos() - cpuStart) / 1000.0 / iterations;
    return double(timer.nsecsElapsed()) / 1000.0 / iterations;
}

} // namespace

// Counts the paint events each widget receives and the area they cover.
struct PaintTally : QObject
{
    QHash<QString, int> paints;
    qint64 pixels = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints[QString::fromLatin1(watched->metaObject()->className())];
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ten one-second windows: the share of a core over all of them, the median window's and the
// quietest one's. A virtual machine's host now and then stalls a running thread, and the stall
// counts as its CPU time; host noise only ever adds, so the quietest second comes nearest to
// what the program itself pays, and the median leaves the rarer stalls out.
struct Share
{
    double whole = 0, median = 0, quietest = 0, seconds = 0;
};
Share measureShare()
{
    std::vector<double> shares;
    double cpuTotal = 0;
    Share share;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer wall;
        const double cpuStart = cpuNanos();
        wall.start();
        wait(1000);
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const double cpu = (cpuNanos() - cpuStart) / 1e9;
        shares.push_back(cpu / elapsed * 100.0);
        cpuTotal += cpu;
        share.seconds += elapsed;
    }
    std::sort(shares.begin(), shares.end());
    share.whole = cpuTotal / share.seconds * 100.0;
    share.median = shares[shares.size() / 2];
    share.quietest = shares.front();
    return share;
}

// Shows `window` (the screen a fox idles on), waits until its foxes have settled, and prints
// what the idle fox costs the process, then a plain square repainted as often, then the window
// minimised.
void measureIdleFox(const QString &name, QWidget &window)
{
    window.show();
    wait(3500);
    const QList<FoxMascot *> foxes = window.findChildren<FoxMascot *>();
    int side = 0;
    for (const FoxMascot *fox : foxes)
        side = std::max(side, fox->isVisible() ? fox->side() : 0);
    PaintTally tally;
    for (QWidget *w : window.findChildren<QWidget *>())
        w->installEventFilter(&tally);
    window.installEventFilter(&tally);
    const Sleeps sleepsStart = sleeps();
    const Share fox = measureShare();
    const double share = fox.whole;
    const double seconds = fox.seconds;
    const long long slept = sleptSince(sleepsStart);
    QStringList moods;
    for (const FoxMascot *fox : foxes) {
        if (fox->isVisible())
            moods << foxMoodName(fox->shownMood());
    }
    std::printf("%s %d-point fox (%s) visible in a window (%s): %.2f %% of a core over %.0f s, the median second "
                "%.2f %%, the quietest %.2f %% (goal <= 1 %%)\n",
                qPrintable(name), side, qPrintable(moods.join(QLatin1Char(','))),
                qPrintable(QGuiApplication::platformName()), share, seconds, fox.median, fox.quietest);
    const int foxFrames = tally.paints.value(QStringLiteral("vesk::ui::FoxMascot"));
    std::printf("  %.1f fox frames a second, %.0f us of CPU each; painted per second:", foxFrames / seconds,
                foxFrames ? (share / 100.0 * seconds * 1e6) / foxFrames : 0.0);
    for (auto it = tally.paints.cbegin(); it != tally.paints.cend(); ++it)
        std::printf(" %s %.1f,", qPrintable(it.key()), it.value() / seconds);
    std::printf(" %.0f pixels a frame; %.1f wake-ups a second\n", foxFrames ? double(tally.pixels) / foxFrames : 0.0,
                slept / seconds);
    for (QWidget *w : window.findChildren<QWidget *>())
        w->removeEventFilter(&tally);
    window.removeEventFilter(&tally);

    // The reference: what the same window pays for a plain opaque square of the fox's mean
    // frame area, repainted as often as the fox drew. Waking, painting and putting a frame on
    // the X server costs this much on the host whatever is drawn.
    if (foxFrames > 0) {
        struct Square : QWidget
        {
            int shade = 0;
            void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(shade % 256, 120, 90)); }
        };
        auto *square = new Square;
        square->setParent(&window);
        square->setAttribute(Qt::WA_OpaquePaintEvent);
        const int squareSide = std::max(1, int(std::lround(std::sqrt(double(tally.pixels) / foxFrames))));
        square->setGeometry(40, 40, squareSide, squareSide);
        square->show();
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, square, [square] {
            ++square->shade;
            square->update();
        });
        repaint.start(int(std::lround(1000.0 * seconds / foxFrames)));
        for (FoxMascot *mascot : foxes)
            mascot->hide(); // a hidden fox stops
        wait(1000);
        const Sleeps squareSleeps = sleeps();
        const Share plain = measureShare();
        std::printf("  reference: a plain %dx%d square repainted %.1f times a second in the same window: "
                    "%.2f %% of a core, the median second %.2f %%, the quietest %.2f %%, %.1f wake-ups a second "
                    "(the fox's median second is %.2fx that, its quietest %.2fx)\n",
                    squareSide, squareSide, foxFrames / seconds, plain.whole, plain.median, plain.quietest,
                    sleptSince(squareSleeps) / plain.seconds, plain.median > 0 ? fox.median / plain.median : 0.0,
                    plain.quietest > 0 ? fox.quietest / plain.quietest : 0.0);
        repaint.stop();
        delete square;
        for (FoxMascot *mascot : foxes)
            mascot->show();
    }
    window.showMinimized();
    wait(500);
    const Sleeps hiddenSleeps = sleeps();
    const Share hidden = measureShare();
    std::printf("  the same window minimised: %.2f %% of a core, the median second %.2f %%, the quietest %.2f %%, "
                "%.1f wake-ups a second\n",
                hidden.whole, hidden.median, hidden.quietest, sleptSince(hiddenSleeps) / hidden.seconds);
    window.hide();
}

} // namespace

int main(int argc, char **argv)
{
    // The program's settings stay in a folder of this run, and its D-Bus services on a bus of the
    // run's own when there is none (what that bus starts ends with it).
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    const vesk::bench::PrivateSessionBus bus("bench_fox");
    vesk::platform::Program<QApplication> app(argc, argv);
    // --window: only the window figure (for a profiler attached to the idle phase).
    const bool windowOnly = app.arguments().contains(QStringLiteral("--window"));
    double sink = 0;

    for (FoxMood mood : windowOnly ? std::span<const FoxMood>() : std::span<const FoxMood>(allFoxMoods)) {
        FoxDriver driver(0);
        const double us = microsPer(200000, [&](int i) {
            sink += driver.setDriverMood(mood, i * 0.016)[FoxParam::headY];
        });
        std::printf("pose %-10s %7.3f us\n", qPrintable(foxMoodName(mood)), us);
    }
    if (!windowOnly) {
        FoxDriver driver(0);
        const double us = microsPer(200000, [&](int i) {
            // A mood change every 10 frames, so most frames blend.
            sink += driver.setDriverMood(allFoxMoods[(i / 10) % 8], i * 0.016)[FoxParam::headY];
        });
        std::printf("pose blending   %7.3f us\n", us);
    }

    // How many frames a fox draws, on the clock's time alone: those that change visibly, as
    // the fox schedules them.
    for (int pixels : windowOnly ? QList<int>() : QList<int>{120, 200, 240, 400}) {
        std::printf("frames drawn a second by a %d-pixel fox:", pixels);
        for (FoxMood mood : allFoxMoods) {
            const int rate = FoxMascot::rateFor(mood);
            FoxDriver driver(0);
            FoxFrame shown;
            int drawn = 0;
            double area = 0;
            std::optional<double> drawnAt;
            const double cpuStart = cpuNanos();
            for (double t = 0; t < 60;) {
                const QRect changed = shown.advanceTo(FoxFrame(foxPlacements(driver.foxPose(mood, t)), pixels, FoxArt::shared()));
                if (!changed.isEmpty()) {
                    ++drawn;
                    drawnAt = t;
                }
                area += double(changed.width()) * changed.height();
                t = nextFoxFrame(driver, mood, shown, FoxArt::shared(), t, rate, FoxMascot::kLookAhead, drawnAt);
            }
            std::printf(" %s %.1f/%d (%.0f %%, %.0f us),", qPrintable(foxMoodName(mood)), drawn / 60.0, rate,
                        drawn ? 100.0 * area / drawn / (pixels * pixels) : 0.0,
                        drawn ? (cpuNanos() - cpuStart) / 1000.0 / drawn : 0.0);
        }
        std::printf(" (frames a second of those looked at, mean share of the square redrawn, CPU time to\n"
                    "  find each frame)\n");
    }

    for (qreal dpr : windowOnly ? QList<qreal>() : QList<qreal>{1.0, 2.0}) {
        QImage image(int(200 * dpr), int(200 * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        FoxArt art(QStringLiteral(":/images/fox"));
        QElapsedTimer first;
        first.start();
        {
            QPainter p(&image);
            FoxDriver driver(0);
            for (FoxMood mood : allFoxMoods)
                paintFox(p, QRectF(0, 0, 200, 200), driver.foxPose(mood, 0.5), art);
        }
        std::printf("first paint (rasterise %d layers) at dpr %.0f: %.2f ms\n", art.rasterisations(), dpr,
                    first.nsecsElapsed() / 1e6);
        const double clearOnly = microsPer(2000, [&](int) {
            image.fill(Qt::transparent);
            QPainter p(&image);
        });
        std::printf("clear and begin a painter, dpr %.0f: %.1f us\n", dpr, clearOnly);
        for (FoxMood mood : allFoxMoods) {
            FoxDriver driver(0);
            const double us = microsPer(2000, [&](int i) {
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                paintFox(p, QRectF(0, 0, 200, 200), driver.setDriverMood(mood, i * 0.016), art);
            });
            std::printf("frame dpr %.0f %-10s %7.1f us wall, %7.1f us cpu (pose + clear + paint)\n", dpr,
                        qPrintable(foxMoodName(mood)), us, lastCpuMicros);
        }
    }

    // The program's foxes once their screens have settled: the small one of an empty word list,
    // and the coaches of a training step and a game, the largest the program shows.
    AnimationClock::instance().setReduceMotion(false);
    const QStringList arguments = app.arguments();
    const bool emptyListOnly = arguments.contains(QStringLiteral("--empty-list"));
    const bool trainingOnly = arguments.contains(QStringLiteral("--training"));
    const bool gameOnly = arguments.contains(QStringLiteral("--game"));
    const bool all = !emptyListOnly && !trainingOnly && !gameOnly;
    if (all || emptyListOnly) {
        QWidget window;
        window.resize(1100, 760);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::background());
        window.setPalette(palette);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new FoxEmptyState(FoxMood::Idle, QStringLiteral("No words yet"), std::nullopt, &window));
        measureIdleFox(QStringLiteral("an empty word list's"), window);
    }
    if (!all && !trainingOnly && !gameOnly)
        return sink == 12345.678 ? 1 : 0;

    // The demo back end in a process of its own, its account signed in.
    const qsizetype wordsAt = arguments.indexOf(QStringLiteral("--words"));
    const QString words = wordsAt >= 0 && wordsAt + 1 < arguments.size() ? arguments.at(wordsAt + 1) : QString();
    QProcess backend;
    const auto stopBackend = qScopeGuard([&backend] {
        backend.terminate();
        backend.waitForFinished(3000);
    });
    const int port = vesk::test::freePort();
    QStringList backendArguments{QStringLiteral("--port"), QString::number(port), QStringLiteral("--demo")};
    if (!words.isEmpty())
        backendArguments << QStringLiteral("--words") << words;
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vesk::test::endWithThisProcess(backend);
    backend.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tests/support/fake-backend")),
                  backendArguments);
    if (!backend.waitForStarted() || !vesk::test::waitForPort(port, backend)) {
        std::fprintf(stderr, "bench_fox: the demo back end did not start\n");
        return 1;
    }
    const QUrl baseUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    // The program as it ships, its update check against the demo back end's feed; the session
    // the demo sign-in gives is kept in memory.
    vesk::shell::ui::VESKApp::Options options = vesk::shell::ui::VESKApp::programOptions(nullptr);
    options.parts.apiBaseUrl = baseUrl;
    options.parts.secrets = std::make_unique<vesk::test::MemorySecretStore>();
    {
        QFile defaults(options.parts.defaultsPath);
        QJsonObject feed;
        feed.insert(QString::fromLatin1(vesk::update::AppUpdater::kFeedUrlKey),
                    QString(baseUrl.toString() + QString::fromLatin1(vesk::test::DemoUpdates::kFeedPath)));
        if (!QDir().mkpath(QFileInfo(defaults).absolutePath()) || !defaults.open(QIODevice::WriteOnly)
            || defaults.write(QJsonDocument(feed).toJson()) <= 0) {
            std::fprintf(stderr, "bench_fox: could not write the program's settings\n");
            return 1;
        }
    }
    vesk::shell::ui::VESKApp program(std::move(options));
    program.settings().setLang(vesk::AppLang::en);
    if (!vesk::test::run(vesk::test::signInAsDemo(&program.client())).ok()) {
        std::fprintf(stderr, "bench_fox: the demo sign-in failed\n");
        return 1;
    }
    FoxReaction &coach = *program.context().fox;
    // Waits (at most `seconds`) until the coach's wave has settled, then a little longer, so that
    // the blend into the mood it settled to is over.
    const auto settled = [&coach](double seconds) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < seconds * 1000 && (coach.settlePending() || coach.mood() == FoxMood::Wave))
            wait(100);
        wait(1000);
    };

    if (all || trainingOnly) {
        vesk::shell::ScreenArgs args;
        args.dismiss = [] {};
        std::unique_ptr<QWidget> window(program.services().screens->create(vesk::shell::Screen::Training, args, nullptr));
        auto *view = qobject_cast<vesk::training::ui::TrainingView *>(window.get());
        window->resize(1100, 760);
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (view && view->session().phase() != vesk::training::TrainingSession::Phase::Step && waited.elapsed() < 20000)
            wait(100);
        if (!view || view->session().phase() != vesk::training::TrainingSession::Phase::Step) {
            std::fprintf(stderr, "bench_fox: the training session shows no step\n");
            return 1;
        }
        settled(10);
        measureIdleFox(QStringLiteral("a training step's"), *window);
    }
    if (all || gameOnly) {
        std::unique_ptr<QWidget> window(program.services().screens->create(vesk::shell::Screen::Games, {}, nullptr));
        window->resize(1100, 760);
        window->show();
        wait(500);
        auto *hub = window->findChild<vesk::games::ui::GamesView *>();
        vesk::games::ui::GameCard *quiz = nullptr;
        for (vesk::games::ui::GameCard *card : hub ? hub->cards() : QList<vesk::games::ui::GameCard *>()) {
            if (card->kind() == vesk::games::GameKind::Quiz)
                quiz = card;
        }
        if (!quiz) {
            std::fprintf(stderr, "bench_fox: the games tab shows no quiz\n");
            return 1;
        }
        quiz->click();
        wait(500);
        settled(10);
        measureIdleFox(QStringLiteral("a quiz game's"), *window);
    }
    return sink == 12345.678 ? 1 : 0;
}
