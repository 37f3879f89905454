// What the learner sees of a signed-in start with a big word list, and what it costs in memory.
//
// Time: from process start until the first frame on screen whose word list shows rows, beside
// a bare Qt Widgets window's first frame, each the median (and range) of several runs. The
// frame is read back from the X server after each paint and counted only when the list's area
// holds painted rows, not when some signal says they should be there; its time is when the server
// had it (a round trip, as the bare window's), not counting the probe's reading of its pixels.
// Two starts are timed: one whose start tab is Words (the "VESKStartTab" user default), so the
// list is the first screen, and one that opens on Home and has the Words tab chosen as soon as
// the tab shell is there.
//
// Black window: every run of the application also reports when its window was mapped (seen on an
// X connection and a thread of its own) and when its first frame, whatever it shows, reached the
// screen (a frame flushed before the map reaches none); until then the window shows nothing of the
// program's. The gap's median and range are printed, and a median over 20 ms (or a gap not seen)
// fails the run.
//
// Memory: what the application costs the machine it runs on, from /proc/<pid>/smaps_rollup: its
// anonymous memory (Pss_Anon; Anonymous, the same for a process that shares none, is checked
// against it) and its private dirty memory, beside its RSS, which also counts the pages of the
// program's and the libraries' files that it has mapped in (shared with other processes, dropped
// by the kernel under pressure and read again when needed). Read on the sign-in form (a start
// with no stored session; once more after 60 s on it), once the list is on screen, and after a
// further idle time (30 s; a periodic reload of the list then still out, or just ended, is waited
// for: its answer's buffers are not what the program keeps at rest), for lists of 36, 10,000 and
// 50,000 words, beside the bare window's after its first frame and after the same idle time. The
// goals are in anonymous memory: the sign-in form after 60 s, 10,000 and 50,000 words at the
// first frame and after the idle time; a reading over its goal fails the run. Only one measured
// program runs at a time (PSS shares the libraries' pages among the processes that map them; the
// driver and the back end map Qt too, in every row alike). The highest anonymous memory is also
// read every 2 ms over a start (until 2.5 s after its rows' first frame) and, from there, over a
// whole reload cycle: the idle time and a periodic reload of the list until its aftermath is over.
//
// A typed sign-in: a start on the sign-in form into which the run types the demo account's address
// and password and clicks its button, timed from that click to the rows' first frame, and with
// the memory readings of a restored start (--no-typed leaves it out, for a program from before).
//
// Each run is the composed application, as the program composes it: the session is read from
// the keyring as main() reads it (read ahead from the process's start, for the program's
// KeychainSecretStore), over the Secret Service of a private
// gnome-keyring-daemon, in a D-Bus session of its own with HOME and XDG_RUNTIME_DIR in a
// temporary folder (nothing touches the user's keyring or settings). The demo back end serves a
// generated list; the driver signs in once per list and stores the session in that keyring.
//
// Run by hand, on an X display (Xvfb will do) with a window manager, from a Release tree:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-rel/bench/start/bench_start
//       [--words 10000] [--runs 7] [--memory 36,10000,50000] [--idle 30] [--cpu 50000] [--cpu-seconds 120]
//       [--signin-idle 60] [--program OTHER-TREE/bench/start/bench_start] [--no-typed]
// --memory none skips the memory table; --runs 0 skips the timing; --shots DIR keeps the window
// as the X server showed it at every look at the list, named by the run's process id, whether
// the list's area showed rows and whether the list was still loading. --cpu measures the
// program idle on the Words tab for --cpu-seconds: its CPU (all its threads, the back end's
// not counted), the CPU of each periodic reload of its list, and its RSS with the peak between.
// --program measures the program of another build's bench_start with this driver (two builds
// compared in one run). The application starts as the program does, as the user who runs the
// benchmark: a learner's figures come from a user who is not root (bench/start/paired-memory.sh
// runs it so, two builds alternating).
//
// The program as it ships: --shipped build-rel/app/vesk measures that program too, beside the
// child, in the same run and against the same back end: started as a learner starts it, with no
// argument, its back end named by VESK_API_BASE_URL and its update feed by its settings, a tray
// host on its session bus (a StatusNotifierWatcher, as a desktop's panel; a bare X server has
// none), its session stored in the keyring (a restored start) or none, its sign-in typed on the
// form with xdotool. It says when its Words list first shows rows, and each load of the list, in
// its "vesk.shell" log, which the run turns on. Its anonymous memory is read as the child's: at
// the rows, after the idle time, the highest of the start and of a reload cycle, every 10 ms for
// both in such a run. The program trusts no test authority: the run goes over plain HTTP.
// --no-tray-host and --no-update-check measure it once more without a tray host and with no
// update to check: the tray's and the update check's shares.
#include "FakeBackend.h"
#include "FirstFrame.h"
#include "LocalPorts.h"
#include "TaskRunner.h"
#include "demo/DemoUpdates.h"

#include "auth/ui/AuthViews.h"
#include "core/net/TokenVault.h"
#include "platform/KeychainSecretStore.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "update/AppUpdater.h"
#include "ui/AppStyle.h"
#include "ui/Row.h"
#include "ui/Buttons.h"
#include "ui/Theme.h"
#include "ui/VQField.h"
#include "ui/WindowWarmup.h"
#include "words/WordsStore.h"
#include "words/ui/WordsView.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace vesk;
using vesk::test::endWithThisProcess;
using vesk::test::freePort;
using vesk::test::waitForPort;

namespace {

// ---- one run of the application ----

// Whether `event` may have put a frame of `window`, shown, on its native window: a paint of it (not
// one ahead of its show, which reaches no window), or an exposure of its native window, which
// puts what it holds on screen.
bool showsWindow(QWidget *window, QObject *watched, QEvent *event)
{
    if (!window || !window->isVisible())
        return false;
    if (event->type() == QEvent::Expose)
        return watched == window->windowHandle();
    return event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window
           && !vesk::ui::isWarmUpPaint(static_cast<QWidget *>(watched));
}

// Whether `image` (the top of the list's area) shows rows: at least two bands of text lines,
// each a few pixels tall, standing out from the list's background. An empty list area, with or
// without the load's spinner in its middle, has none.
bool showsRows(const QImage &image, QRgb background)
{
    const auto ink = [background](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
                   + std::abs(qBlue(pixel) - qBlue(background))
               > 120;
    };
    int bands = 0;
    int bandHeight = 0;
    int gap = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int inked = 0;
        for (int x = 0; x < image.width() && inked < 3; ++x)
            inked += ink(line[x]) ? 1 : 0;
        if (inked >= 3) {
            bandHeight += gap + 1;
            gap = 0;
            continue;
        }
        // A line or two without ink inside a glyph's height still belongs to the band.
        if (bandHeight > 0 && ++gap <= 2)
            continue;
        if (bandHeight >= 6)
            ++bands;
        bandHeight = 0;
        gap = 0;
    }
    if (bandHeight >= 6)
        ++bands;
    return bands >= 2;
}

// When the window became viewable on the X server ("map <nanoseconds>") and when its first frame,
// whatever it shows, reached the screen after that ("painted <nanoseconds>"): between the two the
// window is on screen with nothing of the program's in it. The map is watched on a connection of
// its own, on a thread of its own, so that a busy GUI thread does not delay its time: every
// window mapped on the root (the window itself, or the frame a window manager put it in) is
// noted, and the one that is or holds the program's window is reported.
// A frame flushed before the map reaches no screen (the server drops drawing on a window that is
// not viewable), so only a frame that began once the map was seen counts, or one that answers an
// exposure (the server exposes only a viewable window). Its time is a round trip after its flush,
// or, when the frame probe looks at the same frame, the probe's (taken before its look).
class MapWatch : public QObject
{
public:
    explicit MapWatch(shell::ui::VESKApp &app) : m_app(app)
    {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QWidget *window = m_app.window(); window && window->internalWinId()) {
                m_window = quint32(window->internalWinId());
                m_poll.stop();
            }
        });
        m_poll.start(1);
        m_thread = std::thread([this] { watch(); });
    }
    ~MapWatch() override
    {
        m_stop = true;
        m_thread.join();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && !m_frameComing && reachesScreen(m_app.window(), watched, event)) {
            m_frameComing = true;
            // The paint reaches the window when the whole frame is flushed, after this event.
            QTimer::singleShot(0, this, [this] {
                QWidget *window = m_app.window();
                if (!m_frameComing || m_painted || !window || !window->isVisible() || !bench::viewable(window->winId())) {
                    m_frameComing = false;
                    return;
                }
                onScreen(bench::monotonicNanos());
            });
        }
        return false;
    }

public:
    // Whether `event` starts a frame of `window` that reaches the screen once flushed.
    bool reachesScreen(QWidget *window, QObject *watched, QEvent *event) const
    {
        return showsWindow(window, watched, event) && (event->type() == QEvent::Expose || m_mapSeen);
    }

    // The frame begun last is on screen since `nanos` (the frame probe, looking at it too, says
    // so before its look, which is the probe's time, not the program's).
    void onScreen(qint64 nanos)
    {
        if (!std::exchange(m_frameComing, false) || std::exchange(m_painted, true))
            return;
        bench::report("painted", nanos);
    }

private:
    void watch()
    {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        std::vector<std::pair<xcb_window_t, qint64>> mapped;
        while (!m_stop) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    mapped.emplace_back(reinterpret_cast<xcb_map_notify_event_t *>(event)->window, bench::monotonicNanos());
                free(event);
            }
            if (const xcb_window_t window = m_window; window && !mapped.empty()) {
                // The window's ancestor that is a child of the root: the window itself, or the
                // frame a window manager put it in.
                xcb_window_t top = window;
                for (int depth = 0; depth < 16; ++depth) {
                    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
                    const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
                    free(tree);
                    if (parent == XCB_NONE || parent == root)
                        break;
                    top = parent;
                }
                for (const auto &[w, nanos] : mapped) {
                    if (w == window || w == top) {
                        m_mapSeen = true;
                        std::printf("map %lld\n", static_cast<long long>(nanos));
                        std::fflush(stdout);
                        xcb_disconnect(c);
                        return;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        xcb_disconnect(c);
    }

    shell::ui::VESKApp &m_app;
    QTimer m_poll;
    std::atomic<quint32> m_window{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_mapSeen{false};
    bool m_painted = false;
    bool m_frameComing = false;
    std::thread m_thread;
};

// Reports the first frame on screen that shows what the run waits for: the word list's rows, or
// the sign-in form. After every paint of the window (once it is flushed) the list's area is read
// back from the X server and looked at. A window may be painted while its window manager still
// maps it: that paint reaches no screen, and the window's exposure puts it there, so each
// exposure is looked at too, and a paint begun before the map was seen is not (a look then would
// hold back the exposure that follows, on the program's thread).
class FrameProbe : public QObject
{
public:
    enum class Wait { Rows, SignIn };

    // `what`: the word the frame is reported with.
    FrameProbe(shell::ui::VESKApp &app, MapWatch &mapWatch, Wait wait, bool chooseWordsTab, const char *what = "frame")
        : m_app(app), m_mapWatch(mapWatch), m_wait(wait), m_what(what)
    {
        qApp->installEventFilter(this);
        if (chooseWordsTab) {
            connect(&m_poll, &QTimer::timeout, this, &FrameProbe::chooseWordsTab);
            m_poll.start(1);
        }
    }

    bool done() const { return m_done; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint of the window while it is hidden (laid out and painted ahead), or before its
        // map, reaches no screen.
        if (!m_done && !m_checkQueued && m_mapWatch.reachesScreen(m_app.window(), watched, event)) {
            m_checkQueued = true;
            // The paint reaches the window when the whole frame is flushed, after this event.
            QTimer::singleShot(0, this, &FrameProbe::check);
        }
        return false;
    }

private:
    void check()
    {
        m_checkQueued = false;
        QWidget *window = m_app.window();
        if (m_done || !window || !window->isVisible() || !bench::viewable(window->winId()))
            return;
        // The server has the window viewable and every frame flushed before: what it shows now
        // is on screen from this moment. Looking at it below takes the probe's time, not the
        // program's.
        const qint64 onScreen = bench::monotonicNanos();
        m_mapWatch.onScreen(onScreen);
        if (m_wait == Wait::SignIn) {
            shell::ui::WindowContent *content = m_app.windowContent();
            if (!content || content->rootView()->page() != shell::ui::RootView::Page::AuthFlow)
                return;
            finish(m_what, onScreen);
            return;
        }
        auto *words = window->findChild<words::ui::WordsView *>();
        if (!words || !words->isVisible())
            return;
        // Rows painted before the list is in are a placeholder's, not the list's (a typed
        // sign-in shows the tab while its list still arrives).
        if (m_app.words().words().isEmpty())
            return;
        QWidget *viewport = words->list()->viewport();
        // The top of the list's area: room for a few rows, clear of the spinner in its middle.
        const QPoint topLeft = viewport->mapTo(window, QPoint(0, 0));
        const int height = std::min(240, viewport->height() / 2 - 24);
        if (height < 60)
            return;
        const qreal ratio = window->devicePixelRatioF();
        const QRect area(QPointF(topLeft * ratio).toPoint(), QSizeF(QSize(viewport->width(), height) * ratio).toSize());
        const QImage image = bench::grabFromServer(window->winId(), area);
        if (image.isNull()) {
            std::fprintf(stderr, "bench_start: the X server gave no pixels of the window\n");
            QCoreApplication::exit(1);
            return;
        }
        const bool rows = showsRows(image, vesk::ui::Theme::background().rgb());
        if (!m_shots.isEmpty())
            bench::grabFromServer(window->winId(), QRect(QPoint(0, 0), window->size() * ratio)).save(QStringLiteral("%1/%2-%3-%4-%5.png").arg(m_shots).arg(QCoreApplication::applicationPid())
                           .arg(++m_checks, 2, 10, QLatin1Char('0')).arg(rows ? "rows" : "empty")
                           .arg(m_app.words().isLoading() ? "loading" : "loaded"));
        if (rows)
            finish(m_what, onScreen);
    }

    void finish(const char *what, qint64 nanos)
    {
        m_done = true;
        bench::report(what, nanos);
    }

    // The learner's first step from Home: the Words tab, as soon as the tab shell is there.
    void chooseWordsTab()
    {
        QWidget *window = m_app.window();
        if (auto *tabs = window ? window->findChild<shell::ui::MainTabView *>() : nullptr) {
            m_poll.stop();
            if (tabs->tab() != shell::MainTab::Words)
                tabs->setTab(shell::MainTab::Words);
        }
    }

    shell::ui::VESKApp &m_app;
    MapWatch &m_mapWatch;
    Wait m_wait;
    const char *m_what;
    QTimer m_poll;
    bool m_checkQueued = false;
    bool m_done = false;
    // Where each look at the list is kept as a picture (--shots), if anywhere.
    const QString m_shots = qEnvironmentVariable("VESK_BENCH_SHOTS");
    int m_checks = 0;
};

// The CPU time of this process, all its threads, in nanoseconds.
qint64 processCpuNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The longest a start's window may be on screen before its first frame, in milliseconds.
constexpr double kMapToFrameGoalMs = 20;

// The most anonymous memory (Pss_Anon, MiB) the program may hold: the sign-in form after a minute
// on it, and a list of so many words at its first frame (the decode's buffers not all given back
// yet, which a busy machine delays) and after the idle time. The sign-in form's counts the TLS
// stack its update check loads over HTTPS (about 1 MiB; see docs/performance.md).
constexpr double kSignInGoalMiB = 7.5;
// The rows' first frame, as a multiple of the bare window's (not failing the run: it swings with
// the host, see docs/performance.md).
constexpr double kStartRatioGoal = 3.0;
struct ListGoal
{
    int words;
    double firstFrameMiB;
    double atRestMiB;
};
constexpr ListGoal kListGoals[] = {{10000, 35, 32}, {50000, 128, 111}};
// The highest anonymous memory of a start with 50,000 words, from the process's start until
// kPeakAfterFrame after its rows' first frame: the list replacing the splash, the start's end.
constexpr double kStartPeakGoalMiB = 128;
constexpr int kStartPeakGoalWords = 50000;
constexpr std::chrono::milliseconds kPeakAfterFrame{2500};
// The highest anonymous memory over a whole reload cycle of a shown list: from the start's end
// (kPeakAfterFrame after the rows' first frame) through the idle time and the periodic reload of
// the list until its aftermath is over. The list at rest beside what one reload holds.
struct ReloadGoal
{
    int words;
    double peakMiB;
};
constexpr ReloadGoal kReloadPeakGoals[] = {{10000, 32}, {50000, 128}};
// The longest a reload cycle's reading waits for a periodic reload (every 30 s) to come and end.
constexpr int kReloadCycleSeconds = 60;

// How long the driver lets a shown list settle before its idle time is measured.
constexpr int kSettleSeconds = 10;

// How long after a reload's end its cost is still counted.
constexpr std::chrono::milliseconds kReloadAftermath{3000};

// The longest an idle memory reading waits for a reload of the list to end.
constexpr std::chrono::milliseconds kLongestReloadWait{20000};

// Types the demo account's address and password into the sign-in form, key by key, and clicks
// its button; reports "typed" as the click goes in.
void typeSignIn(shell::ui::VESKApp &app)
{
    auto *flow = app.window()->findChild<auth::ui::AuthFlow *>();
    if (!flow) {
        std::fprintf(stderr, "bench_start: no sign-in form to type into\n");
        QCoreApplication::exit(1);
        return;
    }
    auth::ui::SignInView *form = flow->signInView();
    QTest::keyClicks(form->emailField()->lineEdit(), QStringLiteral("demo@vesk.app"));
    QTest::keyClicks(form->passwordField()->lineEdit(), QStringLiteral("demo1234"));
    bench::report("typed");
    QTest::mouseClick(form->signInButton(), Qt::LeftButton);
}

// Types the demo account's address and password into the sign-in form of the program as it
// ships, on the X display, as a learner's keys would (xdotool); whether every step went in.
bool typeSignInWithKeys()
{
    const auto xdotool = [](const QStringList &arguments, QString *out = nullptr) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(tool.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        return true;
    };
    QString window;
    return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^VESK$")},
                   &window)
           && xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
           && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("demo@vesk.app")})
           && xdotool({QStringLiteral("key"), QStringLiteral("Tab")})
           && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("demo1234")})
           && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// The application as the program composes it (its platform parts, its keyring, its settings
// under HOME, its update check, against the back end's feed), against `baseUrl`, without the
// tray icon. It reports its frame and stays until it is ended, so that its memory can be read.
// "typed" starts on the sign-in form, types the sign-in there once the form is on screen and
// reports the rows' frame that follows.
int runApplication(int argc, char **argv, const QUrl &baseUrl, const QByteArray &start)
{
    // As main() starts: the session's read from the keyring first.
    std::shared_ptr<platform::SecretReadAhead> sessionReadAhead = shell::ui::readSessionAhead();
    platform::Program<QApplication> app(argc, argv);
    vesk::ui::Theme::instance().followSystem();
    vesk::ui::installAppStyle(app);
    shell::ui::VESKApp::Options options = shell::ui::VESKApp::programOptions(std::move(sessionReadAhead));
    options.parts.apiBaseUrl = baseUrl;
    options.useTray = false;
    // A secure back end's certificate is from the test authority, which this run trusts, as the
    // learner's program trusts the system's: a signed-in start from the first moment (its list is
    // asked for at once), the sign-in form once its update check begins (its first request),
    // so that the TLS stack is loaded when the learner's program would load it.
    const bool secure = baseUrl.scheme() == QLatin1String("https");
    if (secure && start != "signin")
        test::FakeBackend::trustTestAuthority();
    shell::ui::VESKApp vesk(std::move(options));
    if (secure && start == "signin") {
        QObject::connect(&vesk.appUpdater(), &update::AppUpdater::canCheckChanged, &vesk, [trusted = false](bool canCheck) mutable {
            if (!canCheck && !std::exchange(trusted, true))
                test::FakeBackend::trustTestAuthority();
        });
    }
    MapWatch mapWatch(vesk);
    vesk.openWindow();
    const bool typed = start == "typed";
    const auto wait = start == "signin" ? FrameProbe::Wait::SignIn : FrameProbe::Wait::Rows;
    std::optional<FrameProbe> form;
    if (typed)
        form.emplace(vesk, mapWatch, FrameProbe::Wait::SignIn, false, "form");
    // A typed sign-in's rows are looked for once the click went in.
    std::optional<FrameProbe> rows;
    if (!typed)
        rows.emplace(vesk, mapWatch, wait, start == "home");
    QTimer typing;
    if (typed) {
        QObject::connect(&typing, &QTimer::timeout, &vesk, [&] {
            if (!form->done())
                return;
            typing.stop();
            typeSignIn(vesk);
            rows.emplace(vesk, mapWatch, FrameProbe::Wait::Rows, false);
        });
        typing.start(1);
    }
    // What the memory readings and the idle reloads go by: the awaited frame is there.
    QObject probe;
    const auto done = [&rows] { return rows && rows->done(); };
    // An idle run reports what each reload of its list costs the process, all its threads:
    // "reload <CPU nanoseconds>", from the load's start until a few seconds after its end (the
    // answer's buffers are freed and given back then, some on other threads).
    std::optional<qint64> reloadStarted;
    if (start == "idle") {
        QObject::connect(&vesk.words(), &words::WordsStore::isLoadInFlightChanged, &probe, [&](bool inFlight) {
            if (!done())
                return;
            if (inFlight) {
                reloadStarted = processCpuNanos();
                return;
            }
            if (!reloadStarted)
                return;
            QTimer::singleShot(kReloadAftermath, &probe, [started = *std::exchange(reloadStarted, std::nullopt)] {
                std::printf("reload %lld\n", static_cast<long long>(processCpuNanos() - started));
                std::fflush(stdout);
            });
        });
    }
    // Every run tells the driver when a load of its list is out and when it ended, once the
    // awaited frame is there, so that a reading of its memory at rest waits for a periodic
    // reload to end and give its answer's buffers back.
    QObject::connect(&vesk.words(), &words::WordsStore::isLoadInFlightChanged, &probe, [&done](bool inFlight) {
        if (!done())
            return;
        std::printf("load %d\n", inFlight ? 1 : 0);
        std::fflush(stdout);
    });
    QTimer::singleShot(60000, &probe, [&done] {
        if (done())
            return;
        std::fprintf(stderr, "bench_start: the awaited frame never showed\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}

// ---- the driver ----

// What a process costs in memory, from /proc/<pid>/smaps_rollup, in MiB. Its anonymous memory
// (its share of it, Pss_Anon, and all it maps, Anonymous) and its private dirty pages are what it
// takes from a learner's machine: nothing else can have them while it runs, and under pressure
// they go only to swap. The rest of its RSS is pages of files (the program's and its libraries'),
// mostly shared with other processes, which the kernel drops under pressure and reads again when
// needed: RSS says how much is mapped in, not what the process holds.
struct Memory
{
    double rssMiB = -1;
    double pssMiB = -1;
    double anonMiB = -1;      // Pss_Anon
    double anonymousMiB = -1; // Anonymous
    double dirtyMiB = -1;     // Private_Dirty
};

Memory memoryOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory memory;
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const double mib = fields[1].toDouble() / 1024;
        if (fields[0] == "Rss:")
            memory.rssMiB = mib;
        else if (fields[0] == "Pss:")
            memory.pssMiB = mib;
        else if (fields[0] == "Pss_Anon:")
            memory.anonMiB = mib;
        else if (fields[0] == "Anonymous:")
            memory.anonymousMiB = mib;
        else if (fields[0] == "Private_Dirty:")
            memory.dirtyMiB = mib;
    }
    return memory;
}

// The highest anonymous memory (Anonymous, MiB) of a process, read from its smaps_rollup every
// `period` on a thread of its own until stop(): short peaks, such as the moment the list replaces
// the splash, fall between the table's readings. Each reading takes the kernel a walk over the
// process's mappings, not the program's own time.
class AnonymousPeak
{
public:
    AnonymousPeak(qint64 pid, std::chrono::milliseconds period) : m_thread([this, pid, period] { sample(pid, period); }) {}
    ~AnonymousPeak() { stop(); }
    // Ends the sampling; the peak and when it was reached (monotonic nanoseconds) stay.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double peakMiB() const { return m_peakKiB / 1024.0; }
    qint64 peakAt() const { return m_peakAt; }

private:
    void sample(qint64 pid, std::chrono::milliseconds period)
    {
        const QByteArray path = QStringLiteral("/proc/%1/smaps_rollup").arg(pid).toLatin1();
        static constexpr char field[] = "\nAnonymous:";
        char text[4096];
        while (!m_stop) {
            if (const int fd = ::open(path.constData(), O_RDONLY); fd >= 0) {
                const ssize_t n = ::read(fd, text, sizeof text - 1);
                ::close(fd);
                text[std::max<ssize_t>(0, n)] = 0;
                if (const char *at = std::strstr(text, field)) {
                    const long long kib = std::strtoll(at + sizeof field - 1, nullptr, 10);
                    if (kib > m_peakKiB) {
                        m_peakKiB = kib;
                        m_peakAt = bench::monotonicNanos();
                    }
                }
            }
            std::this_thread::sleep_for(period);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_peakKiB{0};
    std::atomic<qint64> m_peakAt{0};
    std::thread m_thread;
};

// One measured program, started at construction and ended (SIGTERM, then SIGKILL) at the end.
class Run
{
public:
    // What the program reports: the bare window its frame alone, the benchmark's child its window's
    // map and first frame as well; the program as it ships tells in its log (vesk.shell, on its
    // standard error) when its Words list first shows rows, each load of the list and its pages.
    enum class Reports { Frame, FrameAndMap, ShellLog };

    Run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
        Reports reports = Reports::FrameAndMap)
        : m_reports(reports)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(reports == Reports::ShellLog ? QProcess::MergedChannels
                                                                     : QProcess::ForwardedErrorChannel);
        endWithThisProcess(m_process);
        m_started = bench::monotonicNanos();
        m_clock.start();
        m_process.start(program, arguments);
    }
    ~Run()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Milliseconds from the start until the program reported its frame; -1 when it did not.
    double waitForFrame()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 90000) {
            takeLines();
            // The map and the first frame may be reported after the awaited frame (the same one).
            // A program that reports neither ends at its frame: the next run then starts at once,
            // as after any other, rather than on a machine left idle for seconds (which starts a
            // process slower).
            if (m_frame && !m_frameSeen)
                m_frameSeen = std::max<qint64>(1, waited.elapsed());
            const bool reported = m_reports != Reports::FrameAndMap || (m_mapped && m_painted);
            if (m_frame && (reported || waited.elapsed() > m_frameSeen + 3000))
                return (m_frame - m_started) / 1e6;
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(m_frame ? 10 : 100);
        }
        std::fprintf(stderr, "bench_start: %s showed no frame\n", qPrintable(m_process.program()));
        return -1;
    }
    Memory memory() const { return memoryOf(m_process.processId()); }
    // The process's id once it has started (0 when it did not).
    qint64 pid()
    {
        m_process.waitForStarted();
        return m_process.processId();
    }
    // The program as it ships: `type` is called once its sign-in form is there (and reports
    // whether it typed the sign-in); the click's time is when it returned.
    void typeOnSignInForm(std::function<bool()> type) { m_typeSignIn = std::move(type); }
    // When the awaited frame was on screen (monotonic nanoseconds), once waitForFrame() returned.
    qint64 frameNanos() const { return m_frame; }
    // Milliseconds from the window's map to its first frame, once waitForFrame() returned; -1
    // when either was not reported.
    double mapToFirstFrame() const { return m_mapped && m_painted ? (m_painted - m_mapped) / 1e6 : -1; }
    // A typed sign-in's: milliseconds from its click to the rows' frame, once waitForFrame()
    // returned; -1 when no click was reported.
    double typedToFrame() const { return m_typed && m_frame ? (m_frame - m_typed) / 1e6 : -1; }

    // The memory after `seconds` idle, at rest: a reload of the list still out then, or ended
    // less than kReloadAftermath before, is waited for (at most kLongestReloadWait more), since
    // its answer's buffers are the reload's, not what the program keeps. `waited` is how long
    // the reading waited beyond `seconds`.
    Memory memoryAtRest(int seconds, double *waited)
    {
        QElapsedTimer clock;
        clock.start();
        const qint64 idleEnd = seconds * 1000LL;
        while (m_process.state() != QProcess::NotRunning) {
            const qint64 now = clock.elapsed();
            if (now >= idleEnd && (atRest() || now >= idleEnd + kLongestReloadWait.count()))
                break;
            const qint64 until = now < idleEnd ? idleEnd : now + 50;
            m_process.waitForReadyRead(int(std::max<qint64>(1, until - now)));
            takeLines();
        }
        if (waited)
            *waited = std::max<qint64>(0, clock.elapsed() - idleEnd) / 1000.0;
        return memory();
    }

    // The loads of the list that have ended since the awaited frame.
    int loadsEnded() const { return m_loadsEnded; }
    // Waits until more than `ended` loads of the list have ended and the last one's aftermath is
    // over (at most `seconds`); whether they did.
    bool waitForLoadEnd(int ended, int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < seconds * 1000LL) {
            if (m_loadsEnded > ended && atRest())
                return true;
            m_process.waitForReadyRead(50);
            takeLines();
        }
        return m_loadsEnded > ended && atRest();
    }

    // The lines starting with `prefix ` the program prints in the next `seconds`, each the
    // number that follows.
    QList<qint64> collect(const QByteArray &prefix, int seconds)
    {
        QList<qint64> values;
        const QByteArray head = prefix + ' ';
        QElapsedTimer waited;
        waited.start();
        while (m_process.state() != QProcess::NotRunning && waited.elapsed() < seconds * 1000LL) {
            m_process.waitForReadyRead(int(std::max<qint64>(1, seconds * 1000LL - waited.elapsed())));
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(head))
                    values << line.mid(head.size()).toLongLong();
            }
        }
        return values;
    }
    // The CPU time the program used so far, all its threads, in seconds.
    double cpuSeconds() const
    {
        QFile file(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    // Starts the peak RSS (VmHWM) afresh from the current RSS.
    bool resetPeak() const
    {
        QFile file(QStringLiteral("/proc/%1/clear_refs").arg(m_process.processId()));
        return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
    }
    // The peak RSS in MiB since the start or the last resetPeak().
    double peakRssMiB() const
    {
        QFile file(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).simplified().split(' ').value(0).toDouble() / 1024;
        return -1;
    }

private:
    // Takes what the program reported so far.
    void takeLines()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (m_reports == Reports::ShellLog) {
                takeLogLine(line);
                continue;
            }
            if (line.startsWith("map ")) {
                m_mapped = line.mid(4).toLongLong();
            } else if (line.startsWith("painted ")) {
                m_painted = line.mid(8).toLongLong();
            } else if (line.startsWith("frame ")) {
                m_frame = line.mid(6).toLongLong();
            } else if (line.startsWith("typed ")) {
                m_typed = line.mid(6).toLongLong();
            } else if (line == "load 1" || line == "load 0") {
                takeLoad(line == "load 1");
            }
        }
    }
    // A line of the shipped program's log, as the child's reports: the rows' frame when the list
    // first shows rows, the loads of the list from then on. Its other lines go on to stderr.
    void takeLogLine(const QByteArray &line)
    {
        if (!line.startsWith("vesk.shell: ")) {
            if (!line.isEmpty())
                std::fprintf(stderr, "%s\n", line.constData());
            return;
        }
        if (line.contains("word rows shown: ") && !m_frame) {
            m_frame = bench::monotonicNanos();
        } else if (line.contains("root page: AuthFlow") && m_typeSignIn) {
            if (!std::exchange(m_typeSignIn, nullptr)())
                std::fprintf(stderr, "bench_start: could not type the sign-in into %s\n", qPrintable(m_process.program()));
            m_typed = bench::monotonicNanos();
        } else if (line.contains("word list load: ") && m_frame) {
            takeLoad(line.endsWith("out"));
        }
    }
    void takeLoad(bool out)
    {
        m_loading = out;
        if (out)
            return;
        ++m_loadsEnded;
        m_lastLoadEnd = m_clock.elapsed();
    }
    // No load of the list is out, and the last one's aftermath is over.
    bool atRest() const
    {
        return !m_loading && (m_lastLoadEnd < 0 || m_clock.elapsed() - m_lastLoadEnd >= kReloadAftermath.count());
    }

    QProcess m_process;
    Reports m_reports;
    QElapsedTimer m_clock; // since the start
    qint64 m_started = 0;
    qint64 m_mapped = 0;
    qint64 m_painted = 0;
    qint64 m_frame = 0;
    qint64 m_typed = 0;
    qint64 m_frameSeen = 0; // waited so far when the frame came
    std::function<bool()> m_typeSignIn;
    bool m_loading = false; // a load of the list is out (after the awaited frame)
    int m_loadsEnded = 0;
    qint64 m_lastLoadEnd = -1; // on m_clock
};

// The demo back end serving `words` generated words, with the demo account signed in and its
// session stored in the keyring.
class Backend
{
public:
    // Over HTTPS (a certificate from the test authority) unless `plain`.
    bool start(const QString &program, int words, TokenVault &vault, bool plain)
    {
        const int port = freePort();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisProcess(m_process);
        QStringList arguments{QStringLiteral("--port"), QString::number(port), QStringLiteral("--demo"),
                              QStringLiteral("--words"), QString::number(words)};
        if (!plain)
            arguments << QStringLiteral("--secure");
        m_process.start(program, arguments);
        if (!m_process.waitForStarted() || !waitForPort(port, m_process)) {
            std::fprintf(stderr, "bench_start: the demo back end did not start (%s)\n", qPrintable(program));
            return false;
        }
        baseUrl = QUrl(QStringLiteral("%1://127.0.0.1:%2/api").arg(plain ? "http" : "https").arg(port));

        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(baseUrl.toString() + QStringLiteral("/auth/signin")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = network.post(
            request, QJsonDocument(QJsonObject{{"email", "demo@vesk.app"}, {"password", "demo1234"}}).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        tokens = TokenPair{answer.value("token").toString(), answer.value("refresh_token").toString()};
        if (tokens.token.isEmpty()) {
            std::fprintf(stderr, "bench_start: the demo sign-in failed\n");
            return false;
        }
        return storeSession(vault);
    }
    bool storeSession(TokenVault &vault)
    {
        if (!test::run(vault.save(tokens)).ok() || vault.isMemoryOnly()) {
            std::fprintf(stderr, "bench_start: could not store the session in the keyring\n");
            return false;
        }
        return true;
    }
    ~Backend()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

    QUrl baseUrl;
    TokenPair tokens;

private:
    QProcess m_process;
};

// A D-Bus session of its own with an unlocked gnome-keyring in it, HOME and XDG_RUNTIME_DIR in a
// temporary folder; this process and the runs use it. The keyring daemon leaves with the bus.
class PrivateKeyring
{
public:
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            std::fprintf(stderr, "bench_start: needs gnome-keyring-daemon and dbus-daemon (scripts/install-deps.sh)\n");
            return false;
        }
        const QString home = m_root.filePath(QStringLiteral("home"));
        const QString run = m_root.filePath(QStringLiteral("run"));
        if (!m_root.isValid() || !QDir().mkpath(home) || !QDir().mkpath(run)
            || !QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "QT_QPA_PLATFORM", "GNOME_KEYRING_CONTROL"})
            environment.remove(QString::fromLatin1(name));

        m_bus.setProcessEnvironment(environment);
        // The bus, and the keyring with it, go however the driver ends.
        endWithThisProcess(m_bus);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !vesk::test::waitForLine(m_bus)) {
            std::fprintf(stderr, "bench_start: could not start a session bus\n");
            return false;
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(m_bus.readLine()).trimmed());

        QProcess keyring;
        keyring.setProcessEnvironment(environment);
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--daemonize")});
        keyring.write("pw");
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(vesk::test::kProcessWaitMs) || keyring.exitCode() != 0) {
            std::fprintf(stderr, "bench_start: gnome-keyring-daemon did not start\n");
            return false;
        }
        // This process stores the session there too: its own D-Bus connection, made later, and
        // its settings go the same way.
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
            qputenv(name, environment.value(QString::fromLatin1(name)).toLocal8Bit());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
        return true;
    }
    ~PrivateKeyring()
    {
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(3000);
        }
    }

    // The program's settings in the private HOME, with `startTab` as its start tab ("" for the
    // default, Home) and the update feed of the back end at `baseUrl`; with `updateCheck` false,
    // a feed address the program never asks (neither https nor loopback), so that it checks for
    // no update.
    bool writeDefaults(const QUrl &baseUrl, const QString &startTab, bool updateCheck = true) const
    {
        const QString folder = m_root.filePath(QStringLiteral("home/.config/app.vesk.Vesk"));
        QFile file(folder + QStringLiteral("/defaults.json"));
        const QString feed = updateCheck ? baseUrl.toString() + QString::fromLatin1(test::DemoUpdates::kFeedPath)
                                         : QStringLiteral("http://updates.invalid/none.json");
        QJsonObject defaults{{QString::fromLatin1(update::AppUpdater::kFeedUrlKey), feed}};
        if (!startTab.isEmpty())
            defaults.insert(QStringLiteral("VESKStartTab"), startTab);
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(QJsonDocument(defaults).toJson()) > 0;
    }

    QProcessEnvironment environment;

private:
    QTemporaryDir m_root;
    QProcess m_bus;
};

// A tray host on the benchmark's session bus, as a desktop's panel is: the StatusNotifierWatcher
// that Qt looks for before it gives a program a tray icon (none on a bare X server), with a host
// registered. Every item registered with it is read once as a panel reads it: all its properties
// (the icon's pixels among them) and its menu's layout. It answers on a thread of its own, so
// that the driver's waits do not hold the program's calls up.
class TrayHost : public QDBusVirtualObject
{
public:
    static constexpr auto kService = "org.kde.StatusNotifierWatcher";
    static constexpr auto kPath = "/StatusNotifierWatcher";

    TrayHost()
    {
        m_thread.start();
        moveToThread(&m_thread);
    }
    ~TrayHost() override
    {
        stop();
        m_thread.quit();
        m_thread.wait();
    }
    // Puts the watcher on the bus; whether it is there.
    bool start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerVirtualObject(QString::fromLatin1(kPath), this)
               && bus.interface()->registerService(QString::fromLatin1(kService)).value()
                      == QDBusConnectionInterface::ServiceRegistered;
    }
    void stop()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QString::fromLatin1(kService));
        bus.unregisterObject(QString::fromLatin1(kPath));
    }
    // The items registered since the start.
    int items() const { return m_items; }

    // Qt reads the watcher through an introspected interface: what it looks for is declared.
    QString introspect(const QString &) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        if (member == QLatin1String("Get") || member == QLatin1String("GetAll")) {
            const QVariantMap properties{{QStringLiteral("IsStatusNotifierHostRegistered"), true},
                                         {QStringLiteral("ProtocolVersion"), 0},
                                         {QStringLiteral("RegisteredStatusNotifierItems"), QStringList()}};
            const QString name = message.arguments().value(1).toString();
            connection.send(member == QLatin1String("GetAll")
                                ? message.createReply(properties)
                                : message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        if (member != QLatin1String("RegisterStatusNotifierItem"))
            return false;
        connection.send(message.createReply());
        ++m_items;
        // The item names its bus name (or its path, on the caller's name).
        const QString item = message.arguments().value(0).toString();
        const QString owner = item.startsWith(QLatin1Char('/')) ? message.service() : item;
        const QString path = item.startsWith(QLatin1Char('/')) ? item : QStringLiteral("/StatusNotifierItem");
        QDBusMessage all = QDBusMessage::createMethodCall(owner, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("GetAll"));
        all << QStringLiteral("org.kde.StatusNotifierItem");
        const QDBusMessage answer = connection.call(all, QDBus::Block, 5000);
        const QString menu = qdbus_cast<QVariantMap>(answer.arguments().value(0))
                                 .value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        if (!menu.isEmpty()) {
            QDBusMessage layout = QDBusMessage::createMethodCall(owner, menu, QStringLiteral("com.canonical.dbusmenu"),
                                                                 QStringLiteral("GetLayout"));
            layout << 0 << -1 << QStringList();
            connection.call(layout, QDBus::Block, 5000);
        }
        return true;
    }

private:
    QThread m_thread;
    std::atomic<int> m_items{0};
};

struct Spread
{
    double median = -1;
    double low = -1;
    double high = -1;
};

Spread spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.at(values.size() / 2), values.constFirst(), values.constLast()};
}

QList<int> wordCounts(const QString &text)
{
    QList<int> counts;
    if (text == QLatin1String("none"))
        return counts;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int n = part.trimmed().toInt(); n > 0)
            counts << n;
    return counts;
}

// One reading: anonymous memory (Pss_Anon), private dirty memory and RSS.
QString memoryCells(const std::optional<Memory> &m)
{
    return m ? QString::asprintf("%6.1f %6.1f %6.1f", m->anonMiB, m->dirtyMiB, m->rssMiB)
             : QStringLiteral("     -      -      -");
}

// A row of the table, with what its goal says of it at the end ("" for none).
void printMemoryRow(const char *label, const std::optional<Memory> &signIn, const Memory &shown, const Memory &idle,
                    const QString &goal = {})
{
    std::printf("  %-22s %s   %s   %s%s\n", label, qPrintable(memoryCells(signIn)), qPrintable(memoryCells(shown)),
                qPrintable(memoryCells(idle)), qPrintable(goal.isEmpty() ? goal : QStringLiteral("   ") + goal));
}

// A figure against its goal: "(goal <= 3x, met)".
QString beside(double value, double goal, const char *unit)
{
    return QString::asprintf("(goal <= %g%s, %s)", goal, unit, value <= goal ? "met" : "OVER");
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

int runDriver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wordsOption(QStringLiteral("words"), QStringLiteral("Words in the timed list."),
                                         QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs of each start (0: none)."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption memoryOption(QStringLiteral("memory"),
                                          QStringLiteral("Word counts whose memory is measured (none: no memory)."),
                                          QStringLiteral("LIST"), QStringLiteral("36,10000,50000"));
    const QCommandLineOption idleOption(QStringLiteral("idle"), QStringLiteral("Seconds idle before the last memory reading."),
                                        QStringLiteral("S"), QStringLiteral("30"));
    const QCommandLineOption shotsOption(QStringLiteral("shots"),
                                         QStringLiteral("Keep every look at the list's area as a picture in DIR."),
                                         QStringLiteral("DIR"));
    const QCommandLineOption cpuOption(QStringLiteral("cpu"),
                                       QStringLiteral("Word counts whose idle CPU is measured (none: no CPU)."),
                                       QStringLiteral("LIST"), QStringLiteral("none"));
    const QCommandLineOption cpuSecondsOption(QStringLiteral("cpu-seconds"),
                                              QStringLiteral("Seconds the idle CPU is measured over."),
                                              QStringLiteral("S"), QStringLiteral("120"));
    const QCommandLineOption signInOption(QStringLiteral("signin-idle"),
                                          QStringLiteral("Seconds on the sign-in form before its last memory reading (0: none)."),
                                          QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption programOption(
        QStringLiteral("program"),
        QStringLiteral("The bench_start of another build whose program is measured (this one's by default)."),
        QStringLiteral("PATH"));
    // An option that takes no value.
    const auto flag = [](const char *name, const char *description) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
    };
    const QCommandLineOption noTypedOption =
        flag("no-typed", "No sign-in typed on the form (for a program from before the benchmark typed one).");
    const QCommandLineOption plainOption(
        QStringLiteral("plain-http"),
        QStringLiteral("The back end and its update feed over plain HTTP rather than HTTPS (to compare; not as the "
                       "program runs)."));
    const QCommandLineOption shippedOption(
        QStringLiteral("shipped"),
        QStringLiteral("Measures PATH (app/vesk of the same tree) too, as a learner starts it, beside this benchmark's "
                       "child in the memory table (over plain HTTP: the program trusts no test authority)."),
        QStringLiteral("PATH"));
    const QCommandLineOption noUpdateCheckOption = flag(
        "no-update-check", "With --shipped: also measures that program with no update feed to check (its update check's share).");
    const QCommandLineOption noTrayHostOption = flag(
        "no-tray-host", "With --shipped: also measures that program with no tray host on its bus (its tray's share).");
    parser.addOptions({wordsOption, runsOption, memoryOption, idleOption, shotsOption, cpuOption, cpuSecondsOption,
                       signInOption, programOption, plainOption, noTypedOption, shippedOption, noUpdateCheckOption,
                       noTrayHostOption});
    parser.addHelpOption();
    parser.process(app);
    const int runs = std::max(0, parser.value(runsOption).toInt());
    const int timedWords = std::max(1, parser.value(wordsOption).toInt());
    const QList<int> memoryWords = wordCounts(parser.value(memoryOption));
    const int idleSeconds = std::max(0, parser.value(idleOption).toInt());
    const QList<int> cpuWords = wordCounts(parser.value(cpuOption));
    const int cpuSeconds = std::max(1, parser.value(cpuSecondsOption).toInt());
    const int signInSeconds = std::max(0, parser.value(signInOption).toInt());
    const QString shippedProgram =
        parser.isSet(shippedOption) ? QFileInfo(parser.value(shippedOption)).absoluteFilePath() : QString();
    if (!shippedProgram.isEmpty() && !QFileInfo(shippedProgram).isExecutable()) {
        std::fprintf(stderr, "bench_start: no program at %s\n", qPrintable(shippedProgram));
        return 1;
    }
    if (!shippedProgram.isEmpty() && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "bench_start: --shipped types its sign-in with xdotool (scripts/install-deps.sh)\n");
        return 1;
    }
    // The program as it ships trusts the system's authorities only: its runs, and the child's
    // beside them, go over plain HTTP to the back end on this machine.
    const bool plain = parser.isSet(plainOption) || !shippedProgram.isEmpty();
    // The highest anonymous memory is read this often: the program as it ships is read as a
    // learner's tool would, and the child beside it the same way.
    const std::chrono::milliseconds samplePeriod(shippedProgram.isEmpty() ? 2 : 10);
    const bool typing = !parser.isSet(noTypedOption);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_start: needs an X display (xvfb-run -a will do)\n");
        return 1;
    }

    PrivateKeyring keyring;
    if (!keyring.start())
        return 1;
    // The driver signs in to the secure back end too.
    if (!plain)
        test::FakeBackend::trustTestAuthority();
    TokenVault vault(std::make_unique<platform::KeychainSecretStore>());

    const QDir here(QCoreApplication::applicationDirPath());
    const QString backendProgram = here.filePath(QStringLiteral("../../tests/support/fake-backend"));
    const QString bare = here.filePath(QStringLiteral("bench_bare_window"));
    // The measured program: this benchmark's own, or another build's, whose runs report the same.
    const QString measured = parser.isSet(programOption) ? QFileInfo(parser.value(programOption)).absoluteFilePath()
                                                         : QCoreApplication::applicationFilePath();
    if (!QFileInfo(measured).isExecutable()) {
        std::fprintf(stderr, "bench_start: no program to measure at %s\n", qPrintable(measured));
        return 1;
    }
    std::printf("measured program: %s\n", qPrintable(measured));
    std::printf("back end and update feed over %s\n", plain ? "plain HTTP (--plain-http)" : "HTTPS, as the program runs");
    QProcessEnvironment env = keyring.environment;
    if (parser.isSet(shotsOption))
        env.insert(QStringLiteral("VESK_BENCH_SHOTS"), QDir(parser.value(shotsOption)).absolutePath());
    // The runs' informational log lines would drown the table; their warnings still show.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vesk.*.debug=false;vesk.*.info=false"));
    // The gaps between the window's map and its first frame, of every run of the program.
    QList<double> gaps;
    const auto timeRun = [&](const QString &program, const QStringList &arguments) {
        Run run(program, arguments, env, program == measured ? Run::Reports::FrameAndMap : Run::Reports::Frame);
        const double ms = run.waitForFrame();
        if (program == measured) {
            gaps << run.mapToFirstFrame();
            if (gaps.last() < 0)
                std::fprintf(stderr, "bench_start: the window's map or first frame went unseen\n");
        }
        return ms;
    };

    if (runs > 0) {
        Backend backend;
        if (!backend.start(backendProgram, timedWords, vault, plain))
            return 1;
        const QStringList onWords = QStringList{QStringLiteral("--child"), backend.baseUrl.toString(), QStringLiteral("words")};
        const QStringList onHome = QStringList{QStringLiteral("--child"), backend.baseUrl.toString(), QStringLiteral("home")};
        const auto timeStart = [&](const QStringList &arguments, const QString &startTab) {
            return keyring.writeDefaults(backend.baseUrl, startTab) ? timeRun(measured, arguments) : -1;
        };
        // A sign-in typed on the form, Words as the start tab: from its click to the rows' first
        // frame. The session it stores is replaced by the driver's for the restored starts.
        const QStringList typed = QStringList{QStringLiteral("--child"), backend.baseUrl.toString(), QStringLiteral("typed")};
        const auto timeTyped = [&]() -> double {
            if (!test::run(vault.clear()).ok() || !keyring.writeDefaults(backend.baseUrl, QStringLiteral("words")))
                return -1;
            Run run(measured, typed, env);
            const bool shown = run.waitForFrame() >= 0;
            gaps << run.mapToFirstFrame();
            const double ms = shown ? run.typedToFrame() : -1;
            return backend.storeSession(vault) ? ms : -1;
        };
        // One run of each first, so all find the libraries in the file cache.
        timeRun(bare, {});
        timeStart(onWords, QStringLiteral("words"));
        timeStart(onHome, QString());
        if (typing)
            timeTyped();
        QList<double> bareTimes, wordsTimes, homeTimes, typedTimes;
        for (int i = 0; i < runs; ++i) {
            bareTimes << timeRun(bare, {});
            wordsTimes << timeStart(onWords, QStringLiteral("words"));
            homeTimes << timeStart(onHome, QString());
            if (typing)
                typedTimes << timeTyped();
        }
        if (bareTimes.contains(-1) || wordsTimes.contains(-1) || homeTimes.contains(-1) || typedTimes.contains(-1))
            return 1;
        const Spread b = spreadOf(bareTimes), w = spreadOf(wordsTimes), h = spreadOf(homeTimes), t = spreadOf(typedTimes);
        std::printf("process start to the first frame showing it; median (lowest-highest) of %d runs\n", runs);
        std::printf("  bare Qt Widgets window                            %7.1f ms (%.1f-%.1f)\n", b.median, b.low, b.high);
        std::printf("  %6d words' rows, Words as the start tab         %7.1f ms (%.1f-%.1f)  %.2fx the bare window %s\n",
                    timedWords, w.median, w.low, w.high, w.median / b.median,
                    qPrintable(beside(w.median / b.median, kStartRatioGoal, "x")));
        std::printf("  %6d words' rows, Home, then the Words tab       %7.1f ms (%.1f-%.1f)  %.2fx the bare window %s\n",
                    timedWords, h.median, h.low, h.high, h.median / b.median,
                    qPrintable(beside(h.median / b.median, kStartRatioGoal, "x")));
        if (typing)
            std::printf("  %6d words' rows after a sign-in typed on the form, from its click\n"
                    "                                                    %7.1f ms (%.1f-%.1f)  %.2fx the bare window %s\n",
                    timedWords, t.median, t.low, t.high, t.median / b.median,
                    qPrintable(beside(t.median / b.median, kStartRatioGoal, "x")));
        std::fflush(stdout);
    }
    // Until its first frame a mapped window shows nothing of the program's (black, on most
    // servers): the window is to be mapped only once it can paint.
    const auto gapsFine = [&gaps](const char *what) {
        if (gaps.isEmpty())
            return true;
        const Spread g = spreadOf(gaps);
        std::printf("  window mapped to its first frame, %-16s %7.1f ms (%.1f-%.1f)  %s\n", what, g.median,
                    g.low, g.high, qPrintable(beside(g.median, kMapToFrameGoalMs, " ms")));
        std::fflush(stdout);
        // The median: a loaded machine now and then holds a single run up.
        const bool fine = g.low >= 0 && g.median <= kMapToFrameGoalMs;
        gaps.clear();
        return fine;
    };
    bool allFine = gapsFine("those starts");

    if (!cpuWords.isEmpty()) {
        std::printf("\nidle on the Words tab for %d s, after the list's first frame and %d s to settle\n", cpuSeconds,
                    kSettleSeconds);
        std::printf("  %-22s %8s %9s %26s %9s %9s %9s\n", "", "reloads", "CPU/core", "CPU per reload, ms (range)",
                    "RSS MiB", "peak MiB", "after");
    }
    for (const int words : cpuWords) {
        Backend backend;
        if (!backend.start(backendProgram, words, vault, plain) || !keyring.writeDefaults(backend.baseUrl, QStringLiteral("words")))
            return 1;
        Run run(measured, QStringList{QStringLiteral("--child"), backend.baseUrl.toString(), QStringLiteral("idle")}, env);
        if (run.waitForFrame() < 0)
            return 1;
        // The first load's aftermath (its index, its freed buffers) is not idle time.
        QThread::sleep(kSettleSeconds);
        const double rss = run.memory().rssMiB;
        if (!run.resetPeak())
            std::fprintf(stderr, "bench_start: could not reset the peak RSS\n");
        const double cpuBefore = run.cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        const QList<qint64> reloads = run.collect("reload", cpuSeconds);
        const double cpu = run.cpuSeconds() - cpuBefore;
        const double elapsed = wall.elapsed() / 1000.0;
        QList<double> perReload;
        for (const qint64 nanos : reloads)
            perReload << nanos / 1e6;
        const Spread r = spreadOf(perReload);
        std::printf("  %-22s %8lld %8.2f%% %12.0f (%.0f-%.0f) %9.1f %9.1f %9.1f\n",
                    QStringLiteral("VESK, %1 words").arg(words).toLatin1().constData(), static_cast<long long>(reloads.size()),
                    100 * cpu / elapsed, r.median, r.low, r.high, rss, run.peakRssMiB(), run.memory().rssMiB);
        std::fflush(stdout);
    }

    if (memoryWords.isEmpty())
        return allFine ? 0 : 1;
    const auto idle = [idleSeconds] {
        QThread::sleep(idleSeconds);
    };
    Memory bareShown, bareIdle;
    {
        Run run(bare, {}, env, Run::Reports::Frame);
        if (run.waitForFrame() < 0)
            return 1;
        bareShown = run.memory();
        idle();
        bareIdle = run.memory();
    }
    struct Row
    {
        int words;
        Memory signIn, shown, idle;
        double waited = 0; // seconds the idle reading waited for a reload to end
        double peak = -1;  // the highest anonymous memory of the start (MiB)
        double peakAfterFrame = 0; // when, in ms after the rows' first frame
        double reloadPeak = -1; // the highest anonymous memory over a reload cycle (MiB)
        int reloads = 0;        // the loads of the list that ended in that cycle
        // A sign-in typed on the form: the rows' first frame and after the idle time, the
        // highest anonymous memory from the process's start, and the click to the rows (ms).
        Memory typedShown, typedIdle;
        double typedPeak = -1;
        double typedMs = -1;
        QUrl baseUrl;            // the back end's
        QString load, typedLoad; // the load average at the readings after the idle time
    };
    // The program as it ships, measured beside the child (--shipped): with a tray host on its bus
    // and its update check, as on a learner's desktop; to compare, without a tray host
    // (--no-tray-host) and with no update to check (--no-update-check).
    struct ShippedRuns
    {
        const char *label;
        bool trayHost;
        bool updateCheck;
        QList<Row> rows;
        int trayIcons = 0; // the tray icons the host was given
    };
    QList<ShippedRuns> shippedRuns;
    if (!shippedProgram.isEmpty()) {
        shippedRuns.append({"app/vesk", true, true, {}});
        if (parser.isSet(noTrayHostOption))
            shippedRuns.append({"app/vesk, no tray host", false, true, {}});
        if (parser.isSet(noUpdateCheckOption))
            shippedRuns.append({"app/vesk, no update check", true, false, {}});
    }
    TrayHost trayHost;
    QList<Row> rows;
    std::optional<Memory> signInLater;
    // A start of the measured program in `mode` ("signin", "typed", "words") against `baseUrl`.
    using Starter = std::function<std::unique_ptr<Run>(const char *mode, const QUrl &baseUrl)>;
    const Starter child = [&](const char *mode, const QUrl &baseUrl) {
        return std::make_unique<Run>(measured, QStringList{QStringLiteral("--child"), baseUrl.toString(), QString::fromLatin1(mode)}, env);
    };
    // A start in `mode` until kPeakAfterFrame after its rows' first frame: the memory at that
    // frame and the highest of the start (and when, after the frame); none when no rows showed.
    const auto startWithRows = [&](const Starter &start, const char *mode, const QUrl &baseUrl, Memory &shown, double &peakMiB,
                                   double *peakAfterFrame) {
        std::unique_ptr<Run> run = start(mode, baseUrl);
        AnonymousPeak peak(run->pid(), samplePeriod);
        if (run->waitForFrame() < 0)
            return std::unique_ptr<Run>();
        shown = run->memory();
        QThread::msleep(kPeakAfterFrame.count());
        peak.stop();
        peakMiB = peak.peakMiB();
        if (peakAfterFrame)
            *peakAfterFrame = (peak.peakAt() - run->frameNanos()) / 1e6;
        return run;
    };
    // A sign-in typed on the form (no stored session): the rows' first frame, the highest
    // anonymous memory of the start, and the memory after the idle time.
    const auto measureTyped = [&](Row &row, const Starter &start) {
        std::unique_ptr<Run> run = startWithRows(start, "typed", row.baseUrl, row.typedShown, row.typedPeak, nullptr);
        if (!run)
            return false;
        row.typedMs = run->typedToFrame();
        row.typedIdle = run->memoryAtRest(idleSeconds, nullptr);
        row.typedLoad = loadAverage();
        return true;
    };
    // A restored start (the session stored): the same, and the highest over a reload cycle.
    const auto measureRestored = [&](Row &row, const Starter &start) {
        std::unique_ptr<Run> run = startWithRows(start, "words", row.baseUrl, row.shown, row.peak, &row.peakAfterFrame);
        if (!run)
            return false;
        // From here through the idle time and a whole periodic reload of the list.
        AnonymousPeak cycle(run->pid(), samplePeriod);
        const int ended = run->loadsEnded();
        row.idle = run->memoryAtRest(idleSeconds, &row.waited);
        row.load = loadAverage();
        if (!run->waitForLoadEnd(ended, kReloadCycleSeconds))
            std::fprintf(stderr, "bench_start: %d words: no periodic reload of the list ended\n", row.words);
        cycle.stop();
        row.reloadPeak = cycle.peakMiB();
        row.reloads = run->loadsEnded() - ended;
        return true;
    };
    for (const int words : memoryWords) {
        Row row{words, {}, {}, {}, 0, -1, 0};
        Backend backend;
        if (!backend.start(backendProgram, words, vault, plain))
            return 1;
        row.baseUrl = backend.baseUrl;
        // The sign-in form: a start with no stored session.
        if (!test::run(vault.clear()).ok() || !keyring.writeDefaults(backend.baseUrl, QStringLiteral("words")))
            return 1;
        {
            std::unique_ptr<Run> run = child("signin", backend.baseUrl);
            if (run->waitForFrame() < 0)
                return 1;
            row.signIn = run->memory();
            gaps << run->mapToFirstFrame();
            // A learner may leave the form for a while: what it holds then (once, the form is the
            // same whatever the list).
            if (!signInLater && signInSeconds > 0) {
                QThread::sleep(signInSeconds);
                signInLater = run->memory();
            }
        }
        // A sign-in typed on that form (still no stored session).
        if (typing && !measureTyped(row, child))
            return 1;
        if (!backend.storeSession(vault) || !measureRestored(row, child))
            return 1;
        rows << row;
        // The program as it ships, against the same back end, as a learner starts it.
        for (ShippedRuns &runs : shippedRuns) {
            Row shippedRow{words, {}, {}, {}, 0, -1, 0};
            shippedRow.baseUrl = backend.baseUrl;
            const Starter shipped = [&](const char *mode, const QUrl &baseUrl) {
                QProcessEnvironment shippedEnv = env;
                shippedEnv.insert(QStringLiteral("VESK_API_BASE_URL"), baseUrl.toString());
                shippedEnv.insert(QStringLiteral("QT_LOGGING_RULES"),
                                  QStringLiteral("vesk.*.debug=false;vesk.*.info=false;vesk.shell.info=true"));
                shippedEnv.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
                auto run = std::make_unique<Run>(shippedProgram, QStringList{}, shippedEnv, Run::Reports::ShellLog);
                if (qstrcmp(mode, "typed") == 0)
                    run->typeOnSignInForm(typeSignInWithKeys);
                return run;
            };
            const int iconsBefore = trayHost.items();
            if (runs.trayHost && !trayHost.start()) {
                std::fprintf(stderr, "bench_start: could not put a tray host on the session bus\n");
                return 1;
            }
            const auto noTrayHost = qScopeGuard([&trayHost] { trayHost.stop(); });
            if (typing && (!test::run(vault.clear()).ok()
                           || !keyring.writeDefaults(backend.baseUrl, QStringLiteral("words"), runs.updateCheck)
                           || !measureTyped(shippedRow, shipped)))
                return 1;
            if (!backend.storeSession(vault) || !keyring.writeDefaults(backend.baseUrl, QStringLiteral("words"), runs.updateCheck)
                || !measureRestored(shippedRow, shipped))
                return 1;
            runs.rows << shippedRow;
            runs.trayIcons += trayHost.items() - iconsBefore;
        }
    }
    std::printf("\nmemory in MiB (smaps_rollup): anonymous (Pss_Anon), private dirty and RSS, one program at a time,\n"
                "run as uid %u, load average %s\n",
                unsigned(::getuid()), qPrintable(loadAverage()));
    std::printf("  %-22s %-20s   %-20s   %-20s\n", "", "sign-in form", "first frame",
                QString::asprintf("after %d s idle", idleSeconds).toLatin1().constData());
    std::printf("  %-22s %6s %6s %6s   %6s %6s %6s   %6s %6s %6s\n", "", "anon", "dirty", "RSS", "anon", "dirty", "RSS",
                "anon", "dirty", "RSS");
    printMemoryRow("bare Qt window", std::nullopt, bareShown, bareIdle);
    const auto goalOf = [](int words) -> const ListGoal * {
        for (const ListGoal &goal : kListGoals)
            if (goal.words == words)
                return &goal;
        return nullptr;
    };
    for (const Row &row : rows) {
        const ListGoal *goal = goalOf(row.words);
        const auto goals = [goal](const Memory &shown, const Memory &idle) {
            return goal ? QStringLiteral("anon: first frame %1, idle %2")
                              .arg(beside(shown.anonMiB, goal->firstFrameMiB, ""), beside(idle.anonMiB, goal->atRestMiB, ""))
                        : QString();
        };
        printMemoryRow(QStringLiteral("VESK, %1 words").arg(row.words).toLatin1().constData(), row.signIn, row.shown,
                       row.idle, goals(row.shown, row.idle));
        if (typing)
            printMemoryRow("  typed sign-in", std::nullopt, row.typedShown, row.typedIdle, goals(row.typedShown, row.typedIdle));
    }
    if (signInLater)
        std::printf("  %-22s %s   anon %s\n",
                    QString::asprintf("sign-in form, %d s on", signInSeconds).toLatin1().constData(),
                    qPrintable(memoryCells(signInLater)), qPrintable(beside(signInLater->anonMiB, kSignInGoalMiB, "")));
    // Anonymous counts the anonymous pages the process maps, Pss_Anon its share of them: apart only
    // where pages are shared with another process.
    double apart = 0;
    const auto note = [&apart](const std::optional<Memory> &m) {
        if (m)
            apart = std::max(apart, std::abs(m->anonymousMiB - m->anonMiB));
    };
    note(signInLater);
    for (const Row &row : rows) {
        note(row.signIn);
        note(row.shown);
        note(row.idle);
        if (typing) {
            note(row.typedShown);
            note(row.typedIdle);
        }
    }
    std::printf("  (Anonymous is within %.2f MiB of Pss_Anon in every reading of the program)\n", apart);
    std::printf("highest anonymous memory of each start (Anonymous, read every %lld ms from the process's start until\n"
                "%lld ms after the rows' first frame), and when, after that frame:\n",
                static_cast<long long>(samplePeriod.count()), static_cast<long long>(kPeakAfterFrame.count()));
    for (const Row &row : rows) {
        std::printf("  VESK, %-6d words %8.1f MiB at %+7.0f ms%s\n", row.words, row.peak, row.peakAfterFrame,
                    row.words == kStartPeakGoalWords
                        ? qPrintable(QStringLiteral("   ") + beside(row.peak, kStartPeakGoalMiB, ""))
                        : "");
        if (typing)
            std::printf("    typed sign-in     %8.1f MiB (the rows %.0f ms after its click)%s\n", row.typedPeak, row.typedMs,
                    row.words == kStartPeakGoalWords
                        ? qPrintable(QStringLiteral("   ") + beside(row.typedPeak, kStartPeakGoalMiB, ""))
                        : "");
    }
    const auto reloadGoalOf = [](int words) -> const ReloadGoal * {
        for (const ReloadGoal &goal : kReloadPeakGoals)
            if (goal.words == words)
                return &goal;
        return nullptr;
    };
    std::printf("highest anonymous memory over a reload cycle (Anonymous, read every %lld ms from %lld ms after the\n"
                "rows' first frame, through the idle time, until a periodic reload of the list has ended and %lld ms\n"
                "more):\n",
                static_cast<long long>(samplePeriod.count()), static_cast<long long>(kPeakAfterFrame.count()),
                static_cast<long long>(kReloadAftermath.count()));
    for (const Row &row : rows) {
        const ReloadGoal *goal = reloadGoalOf(row.words);
        std::printf("  VESK, %-6d words %8.1f MiB over %d reload(s)%s\n", row.words, row.reloadPeak, row.reloads,
                    goal ? qPrintable(QStringLiteral("   ") + beside(row.reloadPeak, goal->peakMiB, "")) : "");
    }
    for (const Row &row : rows) {
        if (row.waited >= 0.05)
            std::printf("  (%d words: the idle reading waited %.1f s more for a periodic reload of the list to end)\n",
                        row.words, row.waited);
    }
    if (signInLater && signInLater->anonMiB > kSignInGoalMiB) {
        std::printf("  over the goal: the sign-in form after %d s holds %.1f MiB anonymous\n", signInSeconds,
                    signInLater->anonMiB);
        allFine = false;
    }
    for (const Row &row : rows) {
        const ListGoal *goal = goalOf(row.words);
        if (row.words == kStartPeakGoalWords && row.peak > kStartPeakGoalMiB) {
            std::printf("  over the goal: %d words' start peaks at %.1f MiB anonymous\n", row.words, row.peak);
            allFine = false;
        }
        if (goal && (row.shown.anonMiB > goal->firstFrameMiB || row.idle.anonMiB > goal->atRestMiB)) {
            std::printf("  over the goal: %d words hold %.1f / %.1f MiB anonymous\n", row.words, row.shown.anonMiB,
                        row.idle.anonMiB);
            allFine = false;
        }
        if (typing && row.words == kStartPeakGoalWords && row.typedPeak > kStartPeakGoalMiB) {
            std::printf("  over the goal: %d words' typed sign-in peaks at %.1f MiB anonymous\n", row.words, row.typedPeak);
            allFine = false;
        }
        if (typing && goal && (row.typedShown.anonMiB > goal->firstFrameMiB || row.typedIdle.anonMiB > goal->atRestMiB)) {
            std::printf("  over the goal: %d words after a typed sign-in hold %.1f / %.1f MiB anonymous\n", row.words,
                        row.typedShown.anonMiB, row.typedIdle.anonMiB);
            allFine = false;
        }
        if (const ReloadGoal *reload = reloadGoalOf(row.words); reload && (row.reloads == 0 || row.reloadPeak > reload->peakMiB)) {
            std::printf("  over the goal: %d words peak at %.1f MiB anonymous over a reload cycle (%d reloads)\n", row.words,
                        row.reloadPeak, row.reloads);
            allFine = false;
        }
    }
    // The program as it ships beside the child, reading by reading, each against its goal.
    if (!shippedRuns.isEmpty()) {
        std::printf("\nthe program as it ships (%s) beside the benchmark's child, anonymous memory in MiB (Pss_Anon at\n"
                    "the rows and after %d s idle; the highest, Anonymous read every %lld ms, of the start until %lld ms\n"
                    "after the rows and of a reload cycle), with the load average after the idle time\n",
                    qPrintable(shippedProgram), idleSeconds, static_cast<long long>(samplePeriod.count()),
                    static_cast<long long>(kPeakAfterFrame.count()));
        std::printf("  %-34s %7s %7s %8s %8s   %s\n", "", "rows", "idle", "start", "reload", "load average");
        const auto goalsOf = [&](int words, double idle, double startPeak, double reloadPeak, bool restored) {
            QStringList said;
            if (const ListGoal *goal = goalOf(words))
                said << QStringLiteral("idle %1").arg(beside(idle, goal->atRestMiB, ""));
            if (words == kStartPeakGoalWords)
                said << QStringLiteral("start %1").arg(beside(startPeak, kStartPeakGoalMiB, ""));
            if (const ReloadGoal *goal = reloadGoalOf(words); goal && restored)
                said << QStringLiteral("reload %1").arg(beside(reloadPeak, goal->peakMiB, ""));
            return said.join(QStringLiteral(", "));
        };
        const auto over = [&](int words, double idle, double startPeak, double reloadPeak, bool restored) {
            const ListGoal *goal = goalOf(words);
            const ReloadGoal *reload = reloadGoalOf(words);
            return (goal && idle > goal->atRestMiB) || (words == kStartPeakGoalWords && startPeak > kStartPeakGoalMiB)
                   || (restored && reload && reloadPeak > reload->peakMiB);
        };
        const auto printRows = [&](const char *label, const QList<Row> &list, bool judged) {
            for (const Row &row : list) {
                const QString name = QStringLiteral("%1, %2 words").arg(QLatin1String(label)).arg(row.words);
                std::printf("  %-34s %7.1f %7.1f %8.1f %8.1f   %s   %s\n", qPrintable(name), row.shown.anonMiB,
                            row.idle.anonMiB, row.peak, row.reloadPeak, qPrintable(row.load),
                            qPrintable(goalsOf(row.words, row.idle.anonMiB, row.peak, row.reloadPeak, true)));
                if (typing)
                    std::printf("  %-34s %7.1f %7.1f %8.1f %8s   %s   %s\n", "  typed sign-in", row.typedShown.anonMiB,
                                row.typedIdle.anonMiB, row.typedPeak, "-", qPrintable(row.typedLoad),
                                qPrintable(goalsOf(row.words, row.typedIdle.anonMiB, row.typedPeak, 0, false)));
                if (!judged)
                    continue;
                if (over(row.words, row.idle.anonMiB, row.peak, row.reloadPeak, true)
                    || (typing && over(row.words, row.typedIdle.anonMiB, row.typedPeak, 0, false))) {
                    std::printf("  over the goal: %s\n", qPrintable(name));
                    allFine = false;
                }
            }
        };
        printRows("child", rows, false);
        // Only the program as a learner's desktop runs it is held to the goals.
        for (const ShippedRuns &runs : shippedRuns)
            printRows(runs.label, runs.rows, runs.trayHost && runs.updateCheck);
        for (const ShippedRuns &runs : shippedRuns) {
            if (runs.trayHost)
                std::printf("  %s: the tray host was given %d tray icon(s) over %lld start(s)\n", runs.label, runs.trayIcons,
                            static_cast<long long>(runs.rows.size() * (typing ? 2 : 1)));
        }
        // What the shipped program holds beyond the child, and the update check's share of it.
        for (const ShippedRuns &runs : shippedRuns) {
            for (qsizetype i = 0; i < runs.rows.size() && i < rows.size(); ++i)
                std::printf("  %s minus the child, %d words: rows %+.1f, idle %+.1f, reload %+.1f, typed idle %+.1f MiB\n",
                            runs.label, rows[i].words, runs.rows[i].shown.anonMiB - rows[i].shown.anonMiB,
                            runs.rows[i].idle.anonMiB - rows[i].idle.anonMiB, runs.rows[i].reloadPeak - rows[i].reloadPeak,
                            typing ? runs.rows[i].typedIdle.anonMiB - rows[i].typedIdle.anonMiB : 0.0);
        }
        // The tray's and the update check's shares: the program as it ships minus the run without.
        const ShippedRuns &shipped = shippedRuns.constFirst();
        for (const ShippedRuns &runs : shippedRuns) {
            if (&runs == &shipped)
                continue;
            const char *share = runs.trayHost ? "the update check" : "the tray";
            for (qsizetype i = 0; i < runs.rows.size() && i < shipped.rows.size(); ++i)
                std::printf("  %s's share, %d words: rows %+.1f, idle %+.1f, reload %+.1f, typed idle %+.1f MiB\n", share,
                            shipped.rows[i].words, shipped.rows[i].shown.anonMiB - runs.rows[i].shown.anonMiB,
                            shipped.rows[i].idle.anonMiB - runs.rows[i].idle.anonMiB,
                            shipped.rows[i].reloadPeak - runs.rows[i].reloadPeak,
                            typing ? shipped.rows[i].typedIdle.anonMiB - runs.rows[i].typedIdle.anonMiB : 0.0);
        }
    }
    std::fflush(stdout);
    allFine = gapsFine("the sign-in form") && allFine;
    return allFine ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0) {
        const QUrl baseUrl(QString::fromLocal8Bit(argv[2]));
        const QByteArray start(argv[3]);
        int childArgc = 1;
        return runApplication(childArgc, argv, baseUrl, start);
    }
    return runDriver(argc, argv);
}
