// The memory the composed application holds (RSS and PSS of /proc/self/smaps_rollup): on the
// sign-in form, and on the Words tab once a generated list of each size shows and the store's
// duplicate index is built, then again after an idle period. Each figure is the median of
// several runs, each a fresh process, with the lowest and highest beside it. Starts the demo
// back end for each list, signs in once and hands the tokens to the runs (kept in memory, so no
// keyring is needed). Run by hand on an X display (Xvfb will do):
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-rel/bench/words/bench_wordsmemory
//       [--words 10000,50000] [--runs 3] [--idle 60]
#include "LocalPorts.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "shell/ui/VESKApp.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"
#include "words/WordsStore.h"
#include "words/ui/WordsView.h"
#include "platform/ProgramStart.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

// RSS and PSS of this process in MiB.
QString residentMiB()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    double rss = -1, pss = -1;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "Rss:")
                rss = parts[1].toDouble() / 1024;
            else if (parts.size() >= 2 && parts[0] == "Pss:")
                pss = parts[1].toDouble() / 1024;
        }
    }
    return QStringLiteral("%1 %2").arg(rss, 0, 'f', 1).arg(pss, 0, 'f', 1);
}

void report(const char *what)
{
    std::printf("%s %s\n", what, qPrintable(residentMiB()));
    std::fflush(stdout);
}

// Runs `then` `ms` from now, the application going on as it does meanwhile.
void after(int ms, std::function<void()> then)
{
    QTimer::singleShot(ms, qApp, std::move(then));
}

// ---- one run of the application ----

int runApplication(int argc, char **argv, const QUrl &baseUrl, int words, int idleSeconds)
{
    // The session comes in the environment, not on the command line.
    const QString token = qEnvironmentVariable("VESK_BENCH_TOKEN");
    const QString refresh = qEnvironmentVariable("VESK_BENCH_REFRESH_TOKEN");
    platform::Program<QApplication> app(argc, argv);
    vesk::ui::Theme::instance().followSystem();
    vesk::ui::installAppStyle(app);
    QTemporaryDir dir;
    // The session is handed in below, not read from the keyring.
    shell::ui::VESKApp::Options options = shell::ui::VESKApp::programOptions(nullptr);
    options.parts.apiBaseUrl = baseUrl;
    options.parts.defaultsPath = dir.filePath(QStringLiteral("defaults.json"));
    QFile defaults(options.parts.defaultsPath);
    if (!defaults.open(QIODevice::WriteOnly) || defaults.write(R"({"VESKStartTab": "words"})") < 0)
        return 1;
    defaults.close();
    options.parts.secrets = std::make_unique<test::MemorySecretStore>();
    options.parts.startUpdater = false;
    options.useTray = false;
    options.autostartDirectory = dir.filePath(QStringLiteral("autostart"));
    shell::ui::VESKApp vesk(std::move(options));
    if (!token.isEmpty() && !test::run(vesk.client().vault().save(TokenPair{token, refresh})).ok()) {
        std::fprintf(stderr, "bench_wordsmemory: could not store the tokens\n");
        return 1;
    }
    vesk.openWindow();
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "bench_wordsmemory: the run never got there\n");
        QCoreApplication::exit(1);
    });

    if (token.isEmpty()) {
        // The sign-in form: measured once the window has been up for a while.
        after(3000, [] {
            report("signin");
            QCoreApplication::quit();
        });
        return app.exec();
    }

    // The Words tab with every word in its list and the duplicate index built.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *view = vesk.window()->findChild<words::ui::WordsView *>();
        if (!view || view->list()->model()->rowCount() < words || !view->model().store().containsIndexReady()
            || !view->list()->viewport()->isVisible())
            return;
        poll.stop();
        after(3000, [idleSeconds] {
            report("loaded");
            after(idleSeconds * 1000, [] {
                report("idle");
                QCoreApplication::quit();
            });
        });
    });
    poll.start(50);
    return app.exec();
}

// ---- the driver ----

struct Figures
{
    QList<double> rss, pss;
};

// Runs the child and adds what it reports to `figures` by name ("loaded", "idle", "signin").
bool runChild(const QStringList &arguments, QMap<QString, Figures> &figures,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_wordsmemory: a run failed\n");
        return false;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        Figures &f = figures[QString::fromUtf8(parts[0])];
        f.rss << parts[1].toDouble();
        f.pss << parts[2].toDouble();
    }
    return true;
}

QString spread(QList<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1 MiB (%2-%3)").arg(v.at(v.size() / 2), 6, 'f', 1).arg(v.first(), 0, 'f', 1).arg(v.last(), 0, 'f', 1);
}

void print(const QString &what, const Figures &f)
{
    std::printf("%-34s RSS %-24s PSS %s\n", qPrintable(what), qPrintable(spread(f.rss)), qPrintable(spread(f.pss)));
}

int runDriver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wordsOption(QStringLiteral("words"), QStringLiteral("List sizes, comma-separated."),
                                         QStringLiteral("N,M"), QStringLiteral("10000,50000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each."), QStringLiteral("N"),
                                        QStringLiteral("3"));
    const QCommandLineOption idleOption(QStringLiteral("idle"), QStringLiteral("Idle seconds before the last figure."),
                                        QStringLiteral("S"), QStringLiteral("60"));
    parser.addOptions({wordsOption, runsOption, idleOption});
    parser.addHelpOption();
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString backendProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tests/support/fake-backend"));

    QMap<QString, Figures> signIn;
    bool signInMeasured = false;
    for (const QString &count : parser.value(wordsOption).split(QLatin1Char(','))) {
        const int port = test::freePort();
        QProcess backend;
        backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        backend.start(backendProgram, {QStringLiteral("--port"), QString::number(port), QStringLiteral("--demo"),
                                       QStringLiteral("--words"), count});
        if (!backend.waitForStarted() || !test::waitForPort(port, backend)) {
            std::fprintf(stderr, "bench_wordsmemory: the demo back end did not start (%s)\n", qPrintable(backendProgram));
            return 1;
        }
        const QString baseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
        if (!signInMeasured) {
            for (int i = 0; i < runs; ++i)
                runChild({QStringLiteral("--child"), baseUrl}, signIn);
            print(QStringLiteral("sign-in form"), signIn.value(QStringLiteral("signin")));
            signInMeasured = true;
        }

        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/auth/signin")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = network.post(request, QJsonDocument(QJsonObject{{"email", "demo@vesk.app"},
                                                                               {"password", "demo1234"}}).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject tokens = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        if (tokens.value("token").toString().isEmpty()) {
            std::fprintf(stderr, "bench_wordsmemory: the demo sign-in failed\n");
            return 1;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VESK_BENCH_TOKEN"), tokens.value("token").toString());
        environment.insert(QStringLiteral("VESK_BENCH_REFRESH_TOKEN"), tokens.value("refresh_token").toString());
        QMap<QString, Figures> figures;
        for (int i = 0; i < runs; ++i)
            runChild({QStringLiteral("--child"), baseUrl, count, parser.value(idleOption)}, figures, environment);
        print(QStringLiteral("%1 words, list shown").arg(count), figures.value(QStringLiteral("loaded")));
        print(QStringLiteral("%1 words, after %2 s idle").arg(count, parser.value(idleOption)),
              figures.value(QStringLiteral("idle")));
        backend.terminate();
        backend.waitForFinished(3000);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // --child URL [WORDS IDLE]: one run of the application; without a session in its
    // environment, the sign-in form.
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        const QUrl url(QString::fromLocal8Bit(argv[2]));
        return runApplication(argc, argv, url, argc >= 5 ? QByteArray(argv[3]).toInt() : 0,
                              argc >= 5 ? QByteArray(argv[4]).toInt() : 0);
    }
    return runDriver(argc, argv);
}
