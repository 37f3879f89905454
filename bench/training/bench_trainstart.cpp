// From the click on Home's "Start exercise" to the first frame on screen that shows the session's
// first step, in the program as it starts (its start-up, its composition, its real screens and
// services), signed in against the demo back end serving a generated list of 10,000 words and
// then its hand-written one (whose word cards it answers after 300 ms each). Each round empties
// the card cache first, so every round prepares its cards afresh. Per list: the time to the
// frame (read back from the X server), the GUI thread's CPU in it and the longest the GUI thread
// was held up in it and in the following 3 s, while the other cards are prepared. Goals: the
// first step within 500 ms of the click beyond the back end's own answer (the demo back end
// answers a generated word's card at once, a hand-written one's after 300 ms), no stall over
// 100 ms.
//
// The session is handed to the program's token vault through a secret store in memory (the
// keyring plays no part from the click on); the settings live in a temporary HOME.
//
// Run by hand, on an X display (Xvfb will do), from a Release tree:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-release/bench/training/bench_trainstart [--runs 5] [--words 10000]
// It starts as the program does.
#include "FirstFrame.h"
#include "GuiStalls.h"
#include "LocalPorts.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"
#include "demo/DemoSignIn.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "platform/ProgramStart.h"
#include "support/PrivateSessionBus.h"
#include "shell/ui/VESKApp.h"
#include "training/ui/ChoiceStepView.h"
#include "training/ui/MatchStepView.h"
#include "training/ui/RecallStepView.h"
#include "training/ui/TrainingView.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"
#include "wordcard/WordCardCache.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vesk;

namespace {

// Runs the event loop until `ready` holds or `ms` have passed; whether it holds.
bool waitFor(const std::function<bool()> &ready, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The first step's view is `widget` or holds it.
bool inStepView(QObject *object)
{
    for (; object; object = object->parent()) {
        if (qobject_cast<training::ui::ChoiceStepView *>(object) || qobject_cast<training::ui::MatchStepView *>(object)
            || qobject_cast<training::ui::RecallStepView *>(object))
            return true;
    }
    return false;
}

// The moment the first frame that painted a step view reached the X server.
class StepFrame : public QObject
{
public:
    explicit StepFrame(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~StepFrame() override { qApp->removeEventFilter(this); }
    std::optional<qint64> nanos;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !nanos && !m_queued && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window && inStepView(watched)) {
            m_queued = true;
            // The paint reaches the window when the whole frame is flushed, after this event.
            QTimer::singleShot(0, this, [this] {
                bench::syncWithServer();
                nanos = bench::monotonicNanos();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_queued = false;
};

struct Round
{
    double ms = 0;
    double cpuMs = 0;
    qint64 stall = 0; // until the frame
    qint64 stallAfter = 0; // the 3 s after it
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The demo back end, ended with this process whatever ends it.
class Backend
{
public:
    bool start(const QString &program, int words)
    {
        const int port = test::freePort();
        QStringList arguments{QStringLiteral("--port"), QString::number(port), QStringLiteral("--demo")};
        if (words > 0)
            arguments << QStringLiteral("--words") << QString::number(words);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        test::endWithThisProcess(m_process);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted() || !test::waitForPort(port, m_process))
            return false;
        baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        // The demo account signed in on a client of its own, whose store keeps the session.
        auto store = std::make_unique<test::MemorySecretStore>();
        test::MemorySecretStore *kept = store.get();
        TokenVault vault(std::move(store));
        APIClient client(baseUrl, &vault);
        if (!test::run(test::signInAsDemo(&client)).ok() || !test::run(vault.flush()).ok())
            return false;
        session = kept->items();
        return !session.isEmpty();
    }
    ~Backend()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

    QUrl baseUrl;
    QHash<QString, QString> session; // the secret store's items

private:
    QProcess m_process;
};

// One list: the program signed in on Home, `runs` rounds of Start exercise, each closed again.
bool measure(const QString &backendProgram, int words, int runs)
{
    Backend backend;
    if (!backend.start(backendProgram, words)) {
        std::fprintf(stderr, "bench_trainstart: the demo back end did not start or sign in\n");
        return false;
    }
    auto secrets = std::make_unique<test::MemorySecretStore>();
    for (auto it = backend.session.cbegin(); it != backend.session.cend(); ++it)
        test::run(secrets->write(it.key(), it.value()));
    // The session is handed in below, not read from the keyring.
    shell::ui::VESKApp::Options options = shell::ui::VESKApp::programOptions(nullptr);
    options.parts.apiBaseUrl = backend.baseUrl;
    options.parts.secrets = std::move(secrets);
    options.parts.startUpdater = false;
    options.useTray = false;
    shell::ui::VESKApp vesk(std::move(options));
    vesk.openWindow();
    QAbstractButton *start = nullptr;
    const bool home = waitFor([&] {
        QWidget *window = vesk.window();
        start = window ? window->findChild<QAbstractButton *>(QStringLiteral("startExercise")) : nullptr;
        return start && start->isVisible() && !vesk.words().isLoading() && !vesk.words().words().isEmpty();
    }, 60000);
    if (!home) {
        std::fprintf(stderr, "bench_trainstart: Home's Start exercise never showed\n");
        return false;
    }
    waitFor([] { return false; }, 1000); // the list's aftermath settles

    std::vector<Round> rounds;
    for (int i = 0; i < runs; ++i) {
        vesk.cardCache().clear();
        StepFrame frame(vesk.window());
        Round round;
        bench::GuiStalls stalls;
        const double cpu = bench::threadCpuMs();
        const qint64 clicked = bench::monotonicNanos();
        start->click();
        if (!waitFor([&] { return frame.nanos.has_value(); }, 30000)) {
            std::fprintf(stderr, "bench_trainstart: the first step never showed\n");
            return false;
        }
        round.cpuMs = bench::threadCpuMs() - cpu;
        round.ms = double(*frame.nanos - clicked) / 1e6;
        round.stall = stalls.longest();
        bench::GuiStalls after;
        waitFor([] { return false; }, 3000);
        round.stallAfter = after.longest();
        auto *training = vesk.window()->findChild<training::ui::TrainingView *>();
        if (!training) {
            std::fprintf(stderr, "bench_trainstart: no training screen\n");
            return false;
        }
        QTest::keyClick(training, Qt::Key_Escape);
        waitFor([&] { return !vesk.window()->findChild<training::ui::TrainingView *>(); }, 10000);
        waitFor([] { return false; }, 500);
        rounds.push_back(round);
    }
    std::vector<double> ms, cpu, stall, after;
    for (const Round &r : rounds) {
        ms.push_back(r.ms);
        cpu.push_back(r.cpuMs);
        stall.push_back(double(r.stall));
        after.push_back(double(r.stallAfter));
    }
    const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
    std::printf("  %-24s %8.1f ms (%.1f-%.1f) %9.1f ms %9.0f ms %9.0f ms\n",
                words > 0 ? qPrintable(QStringLiteral("%1 generated words").arg(words)) : "the demo's own words",
                median(ms), *low, *high, median(cpu), *std::max_element(stall.begin(), stall.end()),
                *std::max_element(after.begin(), after.end()));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's settings and session stay in a folder of this run.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    // The program's informational log lines would drown the table; its warnings still show.
    qputenv("QT_LOGGING_RULES", "vesk.*.debug=false;vesk.*.info=false");
    const bench::PrivateSessionBus bus("bench_trainstart");
    platform::Program<QApplication> app(argc, argv);
    vesk::ui::Theme::instance().followSystem();
    vesk::ui::installAppStyle(app);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Rounds per list."), QStringLiteral("N"),
                                        QStringLiteral("5"));
    const QCommandLineOption wordsOption(QStringLiteral("words"), QStringLiteral("Words in the generated list."),
                                         QStringLiteral("N"), QStringLiteral("10000"));
    parser.addOptions({runsOption, wordsOption});
    parser.addHelpOption();
    parser.process(app);
    bench::xConnection(); // an X display, or the run stops here
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString backendProgram
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tests/support/fake-backend"));
    std::printf("click on Start exercise to the first step's frame; median (lowest-highest) of %d rounds,\n"
                "GUI thread CPU (median), longest GUI stall until the frame and in the 3 s after (goal <= 100 ms)\n",
                runs);
    const bool ok = measure(backendProgram, std::max(1, parser.value(wordsOption).toInt()), runs)
                    && measure(backendProgram, 0, runs);
    return ok ? 0 : 1;
}
