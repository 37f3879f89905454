// A signed-in start with a big word list: from process start until the Words tab's list shows
// its first frame, beside a bare Qt Widgets window's first frame, each the median of several
// runs. Two starts are timed: one whose start tab is Words (the "VESKStartTab" user default),
// so the list is the first screen, and one that opens on Home and has the Words tab chosen as
// soon as the tab shell is there. Starts the demo back end with a generated list, signs in once,
// and hands the tokens to each run (kept in memory, so no keyring is needed). Without a session
// bus (a bare X server) the runs get one of their own, as a desktop session has. Run by hand on
// an X display (Xvfb will do):
//   xvfb-run -a build-release/bench/start/bench_start [--words 10000] [--runs 9]
#include "FirstFrame.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "shell/MainTabView.h"
#include "shell/VESKApp.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"
#include "words/ui/WordsView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

// ---- one run of the application ----

// Reports the first frame of the word list that shows rows. Every paint of the application is
// watched, so the list's first frame is caught whenever it comes.
class ListWatcher : public QObject
{
public:
    ListWatcher(QWidget *window, bool chooseWordsTab) : m_window(window)
    {
        qApp->installEventFilter(this);
        if (chooseWordsTab) {
            connect(&m_poll, &QTimer::timeout, this, &ListWatcher::chooseWordsTab);
            m_poll.start(1);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_done || !watched->parent())
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
        if (!view || view->viewport() != watched || !view->model() || view->model()->rowCount() == 0)
            return false;
        for (QObject *o = view->parent(); o; o = o->parent()) {
            if (qobject_cast<words::ui::WordsView *>(o)) {
                m_done = true;
                // The frame reaches the window once this paint is flushed.
                QTimer::singleShot(0, [] {
                    bench::reportFrame();
                    QCoreApplication::quit();
                });
                break;
            }
        }
        return false;
    }

private:
    // The learner's first step from Home: the Words tab, as soon as the tab shell is there.
    void chooseWordsTab()
    {
        if (auto *tabs = m_window->findChild<shell::MainTabView *>()) {
            m_poll.stop();
            if (tabs->tab() != shell::MainTab::Words)
                tabs->setTab(shell::MainTab::Words);
        }
    }

    QWidget *m_window;
    QTimer m_poll;
    bool m_done = false;
};

int runApplication(int argc, char **argv, const QUrl &baseUrl, bool startOnWords, const QString &token,
                   const QString &refresh)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESK"));
    ui::Theme::instance().followSystem();
    ui::installAppStyle(app);
    QTemporaryDir dir;
    shell::VESKApp::Options options = shell::VESKApp::programOptions();
    options.parts.apiBaseUrl = baseUrl;
    options.parts.defaultsPath = dir.filePath(QStringLiteral("defaults.json"));
    if (startOnWords) {
        QFile defaults(options.parts.defaultsPath);
        if (!defaults.open(QIODevice::WriteOnly) || defaults.write(R"({"VESKStartTab": "words"})") < 0) {
            std::fprintf(stderr, "bench_start: could not write the start tab\n");
            return 1;
        }
    }
    options.parts.secrets = std::make_unique<test::MemorySecretStore>();
    options.parts.startUpdater = false;
    options.useTray = false;
    options.autostartDirectory = dir.filePath(QStringLiteral("autostart"));
    shell::VESKApp vesk(std::move(options));
    // The stored session the start restores (a memory store answers at once).
    if (!test::run(vesk.client().vault().save(TokenPair{token, refresh})).ok()) {
        std::fprintf(stderr, "bench_start: could not store the tokens\n");
        return 1;
    }
    vesk.openWindow();
    ListWatcher watcher(vesk.window(), !startOnWords);
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "bench_start: the word list never showed\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}

// ---- the driver ----

// Starts `program` and returns the milliseconds until it reported its first frame.
double timeToFrame(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = bench::monotonicNanos();
    process.start(program, arguments);
    if (!process.waitForFinished(90000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_start: %s failed\n", qPrintable(program));
        process.kill();
        return -1;
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("frame "))
            return (line.mid(6).toLongLong() - started) / 1e6;
    }
    return -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool waitForPort(int port)
{
    for (int i = 0; i < 200; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

int runDriver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wordsOption(QStringLiteral("words"), QStringLiteral("Words in the list."),
                                         QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    parser.addOptions({wordsOption, runsOption});
    parser.addHelpOption();
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    const QDir here(QCoreApplication::applicationDirPath());
    const QString backendProgram = here.filePath(QStringLiteral("../../tests/support/fake-backend"));
    const int port = freePort();
    QProcess backend;
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.start(backendProgram, {QStringLiteral("--port"), QString::number(port), QStringLiteral("--demo"),
                                   QStringLiteral("--words"), parser.value(wordsOption)});
    if (!backend.waitForStarted() || !waitForPort(port)) {
        std::fprintf(stderr, "bench_start: the demo back end did not start (%s)\n", qPrintable(backendProgram));
        return 1;
    }
    const QUrl baseUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port));

    // One sign-in; every run restores that session.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl.toString() + QStringLiteral("/auth/signin")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.post(request, QJsonDocument(QJsonObject{{"email", "demo@vesk.app"},
                                                                           {"password", "demo1234"}}).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject tokens = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    const QString token = tokens.value("token").toString();
    const QString refresh = tokens.value("refresh_token").toString();
    if (token.isEmpty()) {
        std::fprintf(stderr, "bench_start: the demo sign-in failed\n");
        return 1;
    }

    const QString bare = here.filePath(QStringLiteral("bench_bare_window"));
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList onWords{QStringLiteral("--child"), baseUrl.toString(), QStringLiteral("words")};
    const QStringList onHome{QStringLiteral("--child"), baseUrl.toString(), QStringLiteral("home")};
    // The session goes to the runs in their environment, not on their command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_BENCH_TOKEN"), token);
    environment.insert(QStringLiteral("VESK_BENCH_REFRESH_TOKEN"), refresh);
    // A desktop session has a session bus; without one, each run would have the D-Bus library
    // launch a bus of its own, which no learner's start pays.
    QProcess bus;
    if (environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty()) {
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        if (!bus.waitForStarted() || !bus.waitForReadyRead(5000)) {
            std::fprintf(stderr, "bench_start: could not start a session bus\n");
            return 1;
        }
        const QString address = QString::fromLocal8Bit(bus.readLine()).trimmed();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }
    const auto endBus = qScopeGuard([&bus] {
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished(3000);
        }
    });
    // One run of each first, so all find the libraries in the file cache.
    timeToFrame(bare, {}, environment);
    timeToFrame(self, onWords, environment);
    timeToFrame(self, onHome, environment);
    QList<double> bareTimes, wordsTimes, homeTimes;
    for (int i = 0; i < runs; ++i) {
        bareTimes << timeToFrame(bare, {}, environment);
        wordsTimes << timeToFrame(self, onWords, environment);
        homeTimes << timeToFrame(self, onHome, environment);
    }
    backend.terminate();
    backend.waitForFinished(3000);
    if (bareTimes.contains(-1) || wordsTimes.contains(-1) || homeTimes.contains(-1))
        return 1;

    const double bareMs = median(bareTimes);
    const double wordsMs = median(wordsTimes);
    const double homeMs = median(homeTimes);
    const QByteArray words = parser.value(wordsOption).toLocal8Bit();
    std::printf("process start to first frame, median of %d runs\n", runs);
    std::printf("  bare Qt Widgets window                              %8.1f ms\n", bareMs);
    std::printf("  signed in, %s words, Words as the start tab   %8.1f ms   %.2fx the bare window (goal <= 3x)\n",
                words.constData(), wordsMs, wordsMs / bareMs);
    std::printf("  signed in, %s words, Home, then the Words tab %8.1f ms   %.2fx the bare window\n",
                words.constData(), homeMs, homeMs / bareMs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        const QUrl baseUrl(QString::fromLocal8Bit(argv[2]));
        const bool startOnWords = qstrcmp(argv[3], "words") == 0;
        const QString token = qEnvironmentVariable("VESK_BENCH_TOKEN");
        const QString refresh = qEnvironmentVariable("VESK_BENCH_REFRESH_TOKEN");
        int childArgc = 1;
        return runApplication(childArgc, argv, baseUrl, startOnWords, token, refresh);
    }
    return runDriver(argc, argv);
}
