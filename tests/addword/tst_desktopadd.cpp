#include "FakeBackend.h"
#include "shell/TestParts.h"
#include "words/WordFixture.h"

#include "addword/AddWordService.h"
#include "addword/ui/ServiceHUD.h"
#include "platform/Desktop.h"
#include "platform/GlobalHotkey.h"
#include "platform/SelectionReader.h"
#include "shell/ui/TrayMenu.h"
#include "shell/ui/VESKApp.h"

#include "ProcessWaits.h"
#include "RoundTrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vesk;
using namespace vesk::test;

// The program as it ships, on an X display of its own, with another program beside it that
// owns the selections, holds the focus and may hold the hot key: Ctrl+Alt+Z pressed through
// XTest (xdotool) reads PRIMARY and adds it, and leaves the other program's focus and
// clipboard as they were.
class TstDesktopAdd : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<shell::ui::VESKApp> app;
    QProcess other;

    QByteArray ask(const QByteArray &command)
    {
        other.write(command + '\n');
        if (!waitForLine(other))
            return "<no answer>";
        return other.readLine().trimmed();
    }

    void xdotool(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        QVERIFY(p.waitForFinished(kProcessWaitMs));
        QCOMPARE(p.exitCode(), 0);
    }

    // `keyFree`: no other client holds the hot key, so the program's grab succeeds.
    void makeApp(bool keyFree = true)
    {
        shell::ui::VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        options.parts.selection = platform::SelectionSource::create();
        options.parts.hotkey = platform::HotkeyBackend::create();
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        app = std::make_unique<shell::ui::VESKApp>(std::move(options));
        // The key is grabbed a couple of turns of the event loop after the start.
        if (keyFree)
            QTRY_VERIFY(app->hotkey().isRegistered());
        else
            QTest::qWait(50); // a grab the X server refuses changes nothing to wait for: the turns of the loop pass
    }

    QStringList sentWords() const
    {
        QStringList words;
        for (const RecordedRequest &r : fake->requests("POST", "/words/quick"))
            words.append(r.json().value("word").toString());
        return words;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!platform::isX11())
            QSKIP("needs an X11 display (run through with-xvfb.sh)");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        QVERIFY(dir.isValid());
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QString::fromLocal8Bit(qgetenv("VESK_SELECTION_OWNER")), {});
        QVERIFY(other.waitForStarted(kProcessWaitMs));
        QVERIFY(waitForLine(other));
        QCOMPARE(other.readLine().trimmed(), "ready");
    }
    void cleanupTestCase()
    {
        if (other.state() == QProcess::Running) {
            other.closeWriteChannel();
            if (!other.waitForFinished(3000))
                other.kill();
        }
    }
    void init()
    {
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        fake->on("POST", "/words/quick",
                 Response::data(QJsonObject{{"status", "saved"}, {"word", wordJson("w1", {{"word", "serendipity"}})}}));
        QCOMPARE(ask("clear"), "ok");
        QCOMPARE(ask("window"), "ok");
        QTest::qWait(100); // a real X server: the helper's window maps in its own time
    }
    void cleanup()
    {
        app.reset();
        fake.reset();
    }

    void theHotKeyAddsThePrimarySelection()
    {
        QCOMPARE(ask("clipboard keep me"), "ok");
        QCOMPARE(ask("primary serendipity"), "ok");
        const QByteArray focus = ask("focus?");
        QCOMPARE(focus, "focus " + ask("window?").mid(7));
        makeApp();
        QVERIFY(app->hotkey().isRegistered());
        QCOMPARE(app->trayMenu()->addSelectedAction()->text(), "Add Selected Word  Ctrl+Alt+Z");
        // Registering again grabs nothing further.
        QVERIFY(app->hotkey().registerHotkey());

        xdotool({"key", "ctrl+alt+z"});
        QVERIFY(fake->waitForRequests(1));
        QCOMPARE(sentWords(), QStringList{"serendipity"});
        QTRY_COMPARE(app->statusPanel().current()->text, "Added “serendipity”");
        QVERIFY(app->statusPanel().panel()->isVisible());
        QCOMPARE(ask("focus?"), focus);
        QCOMPARE(ask("clipboard?"), "clipboard keep me");
        QCOMPARE(ask("primary?"), "primary serendipity");
    }

    void onlyCtrlAltZFires()
    {
        QCOMPARE(ask("primary serendipity"), "ok");
        makeApp();
        for (const char *keys : {"ctrl+z", "alt+z", "ctrl+alt+shift+z", "super+z"})
            xdotool({"key", keys});
        QTest::qWait(400); // a real X server: keys from xdotool come in their own time, with no later event to wait for
        QCOMPARE(fake->requests().size(), 0);
        // With NumLock on it still fires.
        xdotool({"key", "Num_Lock"});
        xdotool({"key", "ctrl+alt+z"});
        QVERIFY(fake->waitForRequests(1));
        xdotool({"key", "Num_Lock"});
        xdotool({"key", "Caps_Lock"});
        xdotool({"key", "ctrl+alt+z"});
        QVERIFY(fake->waitForRequests(2));
        xdotool({"key", "Caps_Lock"});
    }

    void aHeldKeyFiresOnce()
    {
        QCOMPARE(ask("primary serendipity"), "ok");
        makeApp();
        xdotool({"keydown", "ctrl+alt+z"});
        QTest::qWait(1500); // past the auto-repeat delay: repeats arrive
        xdotool({"keyup", "z"});
        xdotool({"keyup", "ctrl+alt"});
        QTest::qWait(300); // a real X server: keys from xdotool come in their own time, with no later event to wait for
        QCOMPARE(fake->count("POST", "/words/quick"), 1);
    }

    void theClipboardStandsInForAnEmptyPrimary()
    {
        QCOMPARE(ask("clipboard word"), "ok");
        makeApp();
        app->addSelectedWord();
        QVERIFY(fake->waitForRequests(1));
        QCOMPARE(sentWords(), QStringList{"word"});
    }

    void aSecretOnTheClipboardIsNoText()
    {
        QCOMPARE(ask("secret hunter2"), "ok");
        makeApp();
        app->addSelectedWord();
        QTRY_VERIFY(app->statusPanel().current());
        QCOMPARE(app->statusPanel().current()->text, "Select a word first");
        QVERIFY(roundTrip(*fake, app->client()));
        QCOMPARE(fake->requests().size(), 0);
    }

    void aSilentOwnerCostsASecondAndBlocksNothing()
    {
        QCOMPARE(ask("silent"), "ok");
        makeApp();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        QElapsedTimer elapsed;
        elapsed.start();
        app->addSelectedWord();
        QTRY_VERIFY_WITH_TIMEOUT(app->statusPanel().current(), 3000);
        const qint64 took = elapsed.elapsed();
        QCOMPARE(app->statusPanel().current()->text, "Select a word first");
        // It gives up after its one second (with room for a busy machine), and the loop kept
        // running meanwhile: a blocked loop would have let the timer fire barely once.
        QVERIFY2(took < 2500, qPrintable(QString::number(took)));
        QVERIFY2(ticks >= took / 100, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
        QCOMPARE(fake->requests().size(), 0);
    }

    void aTakenHotKeyLeavesTheTrayItem()
    {
        QCOMPARE(ask("grab"), "ok");
        QCOMPARE(ask("primary serendipity"), "ok");
        makeApp(false);
        QVERIFY(!app->hotkey().isRegistered());
        QCOMPARE(app->trayMenu()->addSelectedAction()->text(), "Add Selected Word");
        xdotool({"key", "ctrl+alt+z"});
        QTest::qWait(300); // a real X server: keys from xdotool come in their own time, with no later event to wait for
        QCOMPARE(fake->requests().size(), 0);
        // The tray item still reads the selection.
        app->trayMenu()->addSelectedAction()->trigger();
        QVERIFY(fake->waitForRequests(1));
        QCOMPARE(ask("ungrab"), "ok");
    }
};

QTEST_MAIN(TstDesktopAdd)
#include "tst_desktopadd.moc"
