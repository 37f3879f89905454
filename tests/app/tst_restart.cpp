// The built `vesk` program, started as a separate process against the demo back end, under a
// private gnome-keyring (with-keyring.sh) and a virtual X screen of its own. The sign-in is typed
// with synthetic X input (xdotool); the program tells which page and tab it shows through its
// "vesk.shell" log lines, and the back end records the requests.
#include "FakeBackend.h"
#include "ProcessWaits.h"
#include "demo/DemoBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace vesk::test;

namespace {

// A bound for each step, wide enough for a sanitized program on a busy machine.
constexpr int kStepMs = kProcessWaitMs;

// One run of the program, with its log lines collected as they arrive.
class Program
{
public:
    Program(const QString &display, const QUrl &baseUrl)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("VESK_API_BASE_URL"), baseUrl.toString());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vesk.shell.info=true;qt.qpa.*=false"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        m_process.start(QString::fromLocal8Bit(qgetenv("VESK_PROGRAM")), {});
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    bool started() { return m_process.waitForStarted(kStepMs); }
    const QStringList &lines() const { return m_lines; }
    int count(const QString &line) const { return int(m_lines.count(line)); }
    // Spins the event loop until `line` was logged. False when the wait ran out or the program
    // ended without logging it.
    bool waitFor(const QString &line)
    {
        const bool settled = QTest::qWaitFor(
            [&] { return m_lines.contains(line) || m_process.state() == QProcess::NotRunning; }, kStepMs);
        if (settled && m_lines.contains(line))
            return true;
        // What the program said, and how it ended, is what tells why.
        qWarning().noquote() << "waited for" << line << (m_process.state() == QProcess::NotRunning
            ? QStringLiteral("; the program ended (%1, status %2)").arg(m_process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited").arg(m_process.exitCode())
            : QStringLiteral("; the program still runs")) << "after:\n" + m_lines.join('\n');
        return false;
    }
    // Quits the way a session ending does (SIGTERM) and waits for a clean exit.
    bool quit()
    {
        m_process.terminate();
        if (!QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, kStepMs))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

bool xdotool(const QString &display, const QStringList &arguments, QString *out = nullptr)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kStepMs) || tool.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

class TstRestart : public QObject
{
    Q_OBJECT

    QByteArray mode;
    QProcess xvfb;
    QString display;
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<DemoBackend> demo;

    // Types the demo account into the sign-in screen of the program's window and presses Return.
    bool typeSignIn()
    {
        QString window;
        if (!xdotool(display, {"search", "--sync", "--onlyvisible", "--name", "^VESK$"}, &window))
            return false;
        window = window.section(QLatin1Char('\n'), 0, 0);
        return xdotool(display, {"windowfocus", "--sync", window})
               && xdotool(display, {"type", "--delay", "15", DemoBackend::kEmail})
               && xdotool(display, {"key", "Tab"})
               && xdotool(display, {"type", "--delay", "15", DemoBackend::kPassword})
               && xdotool(display, {"key", "Return"});
    }

    // The bearer of the first request to `path`, once it came; "" when none came in time.
    QString bearerOf(const QByteArray &method, const QString &path)
    {
        if (!QTest::qWaitFor([&] { return fake->count(method, path) > 0; }, kStepMs))
            return {};
        return fake->requests(method, path).constFirst().bearer();
    }

private Q_SLOTS:
    void initTestCase()
    {
        mode = qgetenv("VESK_KEYRING");
        if (mode == "missing")
            QSKIP("gnome-keyring-daemon is not installed");
        if (QStandardPaths::findExecutable("xdotool").isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("xdotool or Xvfb is not installed");
        QVERIFY2(mode == "unlocked" || mode == "locked", "run through tests/platform/with-keyring.sh");
        QVERIFY2(QFile::exists(QString::fromLocal8Bit(qgetenv("VESK_PROGRAM"))), "VESK_PROGRAM names the built vesk");

        // A screen of our own: nothing else types into it or takes its focus. It stays up between
        // the two runs: an X server resets when its last client leaves, and a program that
        // connects meanwhile finds no screen ("no Qt platform plugin could be initialized").
        xvfb.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted(kStepMs));
        QElapsedTimer waited;
        waited.start();
        QVERIFY2(waitForLine(xvfb), qPrintable(QStringLiteral("Xvfb named no display in %1 ms: %2")
                                                   .arg(waited.elapsed())
                                                   .arg(QString::fromLocal8Bit(xvfb.readAllStandardError()))));
        display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();

        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        demo = std::make_unique<DemoBackend>(*fake);

        // The program's defaults (HOME is with-keyring.sh's fresh folder): start on Words.
        const QString folder = QDir::homePath() + "/.config/app.vesk.Vesk";
        QVERIFY(QDir().mkpath(folder));
        QFile defaults(folder + "/defaults.json");
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"VESKStartTab": "words"})");
    }
    void cleanupTestCase()
    {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }

    void aSignInSurvivesARestart()
    {
        if (mode != "unlocked")
            QSKIP("needs the unlocked keyring");
        QString token;
        {
            Program first(display, fake->baseUrl());
            QVERIFY(first.started());
            QVERIFY(first.waitFor("vesk.shell: root page: AuthFlow"));
            QVERIFY(typeSignIn());
            QVERIFY2(first.waitFor("vesk.shell: root page: Tabs"), qPrintable(first.lines().join('\n')));
            token = bearerOf("GET", "/words");
            QVERIFY(!token.isEmpty());
            QVERIFY(first.quit());
        }
        fake->clearRequests();

        Program second(display, fake->baseUrl());
        QVERIFY(second.started());
        QVERIFY2(second.waitFor("vesk.shell: root page: Tabs"), qPrintable(second.lines().join('\n')));
        // The splash is gone for good, not left under the tab page for the life of the process.
        QVERIFY(second.waitFor("vesk.shell: root page gone: Splash"));
        QCOMPARE(second.count("vesk.shell: tab: Words"), 1);
        QCOMPARE(second.count("vesk.shell: root page: AuthFlow"), 0);
        // The stored bearer restored the session; nobody signed in again.
        QCOMPARE(bearerOf("GET", "/auth/me"), token);
        QCOMPARE(fake->count("POST", "/auth/signin"), 0);
        QCOMPARE(bearerOf("GET", "/words"), token);
        QCOMPARE(second.count("vesk.shell: notice: the sign-in won't be remembered after quitting"), 0);
        // What bench_start reads of the program: the list's load and its rows on screen.
        QVERIFY(second.waitFor("vesk.shell: word list load: out"));
        QVERIFY(second.waitFor("vesk.shell: word list load: ended"));
        QVERIFY2(QTest::qWaitFor([&] { return !second.lines().filter(QRegularExpression("^vesk.shell: word rows shown: [1-9]")).isEmpty(); },
                                 kStepMs),
                 qPrintable(second.lines().join('\n')));
        QVERIFY(second.quit());
    }

    void aLockedKeyringKeepsTheSessionForThisRunOnly()
    {
        if (mode != "locked")
            QSKIP("needs the locked keyring");
        const QString notice = "vesk.shell: notice: the sign-in won't be remembered after quitting";
        {
            Program first(display, fake->baseUrl());
            QVERIFY(first.started());
            QVERIFY(first.waitFor("vesk.shell: root page: AuthFlow"));
            // A signed-out start: the splash goes as soon as the sign-in shows.
            QVERIFY(first.waitFor("vesk.shell: root page gone: Splash"));
            QVERIFY(typeSignIn());
            QVERIFY2(first.waitFor("vesk.shell: root page: Tabs"), qPrintable(first.lines().join('\n')));
            QVERIFY(first.waitFor("vesk.shell: root page gone: AuthFlow"));
            QVERIFY(first.waitFor(notice));
            // The session works for this run: the word list comes with the new bearer.
            QVERIFY(!bearerOf("GET", "/words").isEmpty());
            QTest::qWait(300); // a real subprocess: a second notice would be logged in its own time
            QCOMPARE(first.count(notice), 1);
            QVERIFY(first.quit());
        }
        fake->clearRequests();

        // Nothing was kept: the next run asks for a sign-in.
        Program second(display, fake->baseUrl());
        QVERIFY(second.started());
        QVERIFY(second.waitFor("vesk.shell: root page: AuthFlow"));
        QCOMPARE(fake->count("GET", "/auth/me"), 0);
        QVERIFY(second.quit());
    }
};

QTEST_GUILESS_MAIN(TstRestart)
#include "tst_restart.moc"
