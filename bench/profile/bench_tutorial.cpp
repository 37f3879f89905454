// Run by hand, on an X display (Xvfb will do), from a Release tree:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-release/bench/profile/bench_tutorial [--runs 2] [--cold]
//
// The first tutorial demonstration as the learner opens it: the process started as main()
// starts it (platform::Program), the application composed as the program composes it (its
// platform parts; the back end a fake one on a thread of its own, the session in memory), its
// window on screen, the tutorials sheet opened from the tabs and the first tutorial with a
// demonstration clicked in it, until its page has loaded. What a window manager sees
// meanwhile: the longest wait for the window's answer to a _NET_WM_PING sent every 10 ms from
// a connection of its own, and the stalls over 50 ms (WindowPings.h); then how long until the
// page had loaded and the process's resident memory before and after. The first run starts
// the web engine; later runs (the sheet closed and opened again) find it started.
// VESK_BENCH_STALLS=1 lists every stall.
#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"
#include "TestModules.h"
#include "WindowPings.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"
#include "platform/ProgramStart.h"
#include "profile/DemoWebModule.h"
#include "profile/ui/DemoWebView.h"
#include "profile/ui/TutorialsSheet.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "ui/AppStyle.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace vesk;

namespace {

double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.simplified().split(' ').value(1).toDouble() / 1024;
    return -1;
}

// The files the first demonstration reads that this process has not mapped yet.
QStringList engineFiles(const QString &module)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QString mapped = maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
    QStringList files{module};
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {module});
    ldd.waitForFinished();
    static const QRegularExpression line(QStringLiteral("=> (/\\S+)"));
    for (auto it = line.globalMatch(QString::fromLocal8Bit(ldd.readAllStandardOutput())); it.hasNext();) {
        const QString file = QFileInfo(it.next().captured(1)).canonicalFilePath();
        if (!file.isEmpty() && !mapped.contains(file))
            files.append(file);
    }
    files.append(QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess")));
    for (const QString &folder : {QDir(QLibraryInfo::path(QLibraryInfo::DataPath)).filePath(QStringLiteral("resources")),
                                  QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtwebengine_locales"))})
        for (const QFileInfo &pak : QDir(folder).entryInfoList({QStringLiteral("*.pak")}, QDir::Files))
            files.append(pak.absoluteFilePath());
    return files;
}

// Drops `files` from the page cache (pages some process has mapped stay).
void dropFromPageCache(const QStringList &files)
{
    for (const QString &file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Turns the event loop until `done` or `timeoutMs`; false on the time-out.
bool turnUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void settle(int ms)
{
    turnUntil([] { return false; }, ms);
}

} // namespace

int main(int argc, char **argv)
{
    platform::Program<QApplication> app(argc, argv);
    vesk::ui::Theme::instance().followSystem();
    vesk::ui::installAppStyle(app);
    int runs = 2;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    const bool cold = args.contains(QStringLiteral("--cold"));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_tutorial: needs an X display (the xcb platform)\n");
        return 2;
    }

    // The back end on a thread of its own, so its work is not counted against the window.
    QThread serverThread;
    serverThread.start();
    test::FakeBackend *fake = nullptr;
    QObject context;
    context.moveToThread(&serverThread);
    QMetaObject::invokeMethod(&context, [&fake] {
        fake = new test::FakeBackend;
        fake->listen();
        fake->on("GET", "/events", test::Response::events());
        fake->on("GET", "/auth/me", test::Response::json(QJsonObject{
                                        {"user", QJsonObject{{"id", "u1"}, {"email", "ana@example.com"}, {"name", "Ana"},
                                                             {"onboarding_completed", true}}}}));
    }, Qt::BlockingQueuedConnection);

    QTemporaryDir folder;
    // The session is handed in below, not read from the keyring.
    shell::ui::VESKApp::Options options = shell::ui::VESKApp::programOptions(nullptr);
    options.parts.apiBaseUrl = fake->baseUrl();
    options.parts.defaultsPath = folder.filePath(QStringLiteral("defaults.json"));
    options.parts.secrets = std::make_unique<test::MemorySecretStore>();
    options.parts.modules = test::builtModules(); // the program finds them beside itself
    options.parts.startUpdater = false;
    options.useTray = false;
    options.autostartDirectory = folder.filePath(QStringLiteral("autostart"));
    auto vesk = std::make_unique<shell::ui::VESKApp>(std::move(options));
    if (!test::run(vesk->client().vault().save(TokenPair{QStringLiteral("a1"), QStringLiteral("r1")})).ok()) {
        std::fprintf(stderr, "bench_tutorial: could not store the session\n");
        return 1;
    }
    vesk->openWindow();
    const auto tabs = [&] { return vesk->windowContent() ? vesk->windowContent()->rootView()->tabs() : nullptr; };
    if (!turnUntil([&] { return vesk->windowContent() && vesk->windowContent()->startUpFinished() && tabs()
                                && vesk->window()->isVisible(); },
                   20000)
        || !QTest::qWaitForWindowExposed(vesk->window())) {
        std::fprintf(stderr, "bench_tutorial: the window never showed its tabs\n");
        return 1;
    }
    settle(1000);

    const QList<profile::Tutorial> tutorials = profile::Tutorial::allTutorials();
    const auto withDemo = std::find_if(tutorials.begin(), tutorials.end(), [](const profile::Tutorial &t) { return bool(t.demo); });
    const int row = int(withDemo - tutorials.begin());
    if (cold)
        dropFromPageCache(engineFiles(test::builtModules().find(profile::kDemoWebModule)));
    for (int run = 1; run <= runs; ++run) {
        const double rssBefore = rssMb();
        bench::WindowPings pings(quint32(vesk->window()->winId()));
        tabs()->showTutorials();
        settle(300);
        auto *sheet = qobject_cast<profile::ui::TutorialsSheet *>(tabs()->tutorialsSheet()->content());
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(sheet->rows().at(row), Qt::LeftButton);
        profile::ui::DemoWebView *web = nullptr;
        const bool loaded = turnUntil([&] {
            web = sheet->findChild<profile::ui::DemoWebView *>();
            return web && (web->hasLoaded() || web->unavailableNotice());
        }, 30000);
        const qint64 shownMs = took.elapsed();
        settle(500);
        const bench::WindowPings::Result result = pings.stop();
        const QByteArray what = "demonstration opened, run " + QByteArray::number(run);
        bench::printPings(what.constData(), result);
        std::printf("  %s after %.2f s; RSS %.0f MB before, %.0f MB after\n",
                    !loaded ? "never loaded" : web->hasLoaded() ? "page loaded" : "no web view module",
                    shownMs / 1000.0, rssBefore, rssMb());
        std::fflush(stdout);
        tabs()->tutorialsSheet()->close();
        settle(500);
    }

    vesk.reset();
    QMetaObject::invokeMethod(&context, [fake] { delete fake; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
