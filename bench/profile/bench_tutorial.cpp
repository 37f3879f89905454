// Run by hand, on an X display (Xvfb will do), from a Release tree:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-release/bench/profile/bench_tutorial [--runs 2] [--cold]
//                                                                          [--user NAME | --as-root]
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
//
// A learner runs the program as a user who is not root, and the engine then starts with its
// sandbox, whose zygote processes it starts first; as root it starts with neither. Started as
// root, the benchmark therefore runs its program as the user "learner" (--user another), with
// that user's ids and home, a runtime folder of its own and a copy of the X server's cookie;
// --as-root keeps root's (the engine without its sandbox). It says which, with the host's cores
// and load average.
#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"
#include "TestModules.h"
#include "WindowPings.h"
#include "support/PrivateSessionBus.h"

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
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

bool hasArgument(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

const char *argumentAfter(int argc, char **argv, const char *name, const char *fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

// Copies `from` to `to`, for `uid` alone to read; false if it could not.
bool copyForUser(const char *from, const std::string &to, uid_t uid, gid_t gid)
{
    std::error_code error;
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error))
        return false;
    return ::chown(to.c_str(), uid, gid) == 0 && ::chmod(to.c_str(), 0600) == 0;
}

// Runs this benchmark again, with the same arguments, in a child process as `userName`, and
// returns its exit status: that user's ids, groups and home, a runtime folder of its own
// (removed after) and, when the X server asks for a cookie, a copy of it the user may read. The
// session bus and the folders of the user who started it are left out.
int runAsUser(const char *userName, char **argv)
{
    const passwd *user = ::getpwnam(userName);
    if (!user || user->pw_uid == 0) {
        std::fprintf(stderr, "bench_tutorial: no user \"%s\" who is not root (--user NAME, or --as-root)\n", userName);
        return 2;
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    const std::string home = user->pw_dir;
    char folder[] = "/tmp/bench-tutorial-XXXXXX";
    if (!::mkdtemp(folder) || ::chown(folder, uid, gid) != 0 || ::chmod(folder, 0700) != 0) {
        std::fprintf(stderr, "bench_tutorial: could not make a runtime folder for %s\n", userName);
        return 1;
    }
    const std::string cookie = std::string(folder) + "/Xauthority";
    const char *xauthority = std::getenv("XAUTHORITY");
    const bool cookieCopied = xauthority && copyForUser(xauthority, cookie, uid, gid);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("USER", userName, 1);
        ::setenv("LOGNAME", userName, 1);
        ::setenv("XDG_RUNTIME_DIR", folder, 1);
        if (cookieCopied)
            ::setenv("XAUTHORITY", cookie.c_str(), 1);
        else
            ::unsetenv("XAUTHORITY");
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            ::unsetenv(name);
        if (::initgroups(userName, gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0) {
            std::fprintf(stderr, "bench_tutorial: could not become %s\n", userName);
            ::_exit(1);
        }
        ::execv("/proc/self/exe", argv);
        std::fprintf(stderr, "bench_tutorial: could not start again as %s\n", userName);
        ::_exit(1);
    }
    int status = 1;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        status = 1 << 8;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The engine's zygote processes this process started (none without the sandbox).
int zygoteProcesses()
{
    int count = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ")".
        const QByteArray line = stat.readAll();
        const QByteArray parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1);
        if (parent == self.toLatin1() && cmdline.readAll().contains("--type=zygote"))
            ++count;
    }
    return count;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

int usableCores()
{
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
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
    if (::geteuid() == 0 && !hasArgument(argc, argv, "--as-root"))
        return runAsUser(argumentAfter(argc, argv, "--user", "learner"), argv);
    const bench::PrivateSessionBus bus("bench_tutorial"); // the learner runs without a session bus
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
    const passwd *user = ::getpwuid(::geteuid());
    const bool sandbox = ::geteuid() != 0 && qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 0;
    std::printf("run as %s (uid %u), the engine's sandbox %s; %d of %u cores, load average %s\n",
                user ? user->pw_name : "?", unsigned(::geteuid()), sandbox ? "on" : "off", usableCores(),
                std::thread::hardware_concurrency(), qPrintable(loadAverage()));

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
        std::printf("  %s after %.2f s; RSS %.0f MB before, %.0f MB after; %d zygote processes\n",
                    !loaded ? "never loaded" : web->hasLoaded() ? "page loaded" : "no web view module",
                    shownMs / 1000.0, rssBefore, rssMb(), zygoteProcesses());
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
