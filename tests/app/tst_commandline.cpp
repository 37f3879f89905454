// The built `vesk` program started from a terminal with no display: what needs no window is
// answered, and the rest says there is no display, each with its status and never an abort.
#include "support/ProcessWaits.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each row starts a fresh process, so rows share nothing but the runtime folder and can run in any
// order or alone.
class TstCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime;

private Q_SLOTS:
    void initTestCase() { QVERIFY(runtime.isValid()); }

    // An empty "output" or "error" means that stream must stay silent; other text only has to
    // occur somewhere in it.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display"); // DISPLAY, or none when empty
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        const QString noDisplay = QStringLiteral("vesk: no display to open a window on: DISPLAY is not set\n");
        QTest::addRow("help") << QStringList{"--help"} << "" << 0 << "/vesk [options]\n" << "";
        QTest::addRow("version") << QStringList{"--version"} << "" << 0 << "VESK " VESK_VERSION "\n" << "";
        // No display is set here either, yet the complaint is about the argument: arguments are
        // judged before the display is looked for.
        QTest::addRow("a bare word") << QStringList{"word"} << "" << 1 << "" << "vesk: unexpected argument \"word\"";
        // 122880 characters stay below the 128 KiB that Linux allows for one argument, so the
        // process can still start. The expected text stops after three letters and leaves open
        // where the name is cut.
        QTest::addRow("a huge bare word") << QStringList{QString(120 * 1024, QLatin1Char('w'))} << "" << 1 << ""
                                          << "vesk: unexpected argument \"www";
        QTest::addRow("the window") << QStringList{} << "" << 1 << "" << noDisplay;
        QTest::addRow("a word to add") << QStringList{"--add-word", "x"} << "" << 1 << "" << noDisplay;
        QTest::addRow("Qt's own options") << QStringList{"-reverse", "--add-selection"} << "" << 1 << "" << noDisplay;
        // A display that nobody serves (no X server takes display number 7531 on a test machine).
        QTest::addRow("a display nobody serves") << QStringList{} << ":7531" << 1 << ""
                                                 << "vesk: no display to open a window on: the X display \":7531\" does not answer\n";
        // "-display" takes the place of DISPLAY, and the name is cut to 60 characters plus an
        // ellipsis in the message.
        QTest::addRow("a huge display name") << QStringList{"-display", QString(130000, QLatin1Char('d'))} << "" << 1 << ""
                                             << "the X display \"" + QString(60, QLatin1Char('d')) + QChar(0x2026) + "\" does not answer\n";
        // Qt ends the process when no platform it is told to load exists.
        const QString noPlatform = QStringLiteral("vesk: no display to open a window on: there is no platform ");
        // The expected text ends before the list of platforms, which depends on the Qt
        // installation.
        QTest::addRow("a platform that does not exist") << QStringList{"-platform", "bogus"} << "" << 1 << ""
                                                        << noPlatform + "\"bogus\"; the platforms are ";
        QTest::addRow("an empty platform") << QStringList{"-platform", ""} << "" << 1 << ""
                                           << "vesk: no display to open a window on: no platform is named; the platforms are ";
        // Platforms are tried in the order given, and each failure adds its own reason to the one
        // message.
        QTest::addRow("X11, then one that does not exist") << QStringList{"-platform", "xcb;bogus"} << "" << 1 << ""
                                                           << "DISPLAY is not set; there is no platform \"bogus\"; ";
        QTest::addRow("a huge platform name") << QStringList{"-platform", QString(100000, QLatin1Char('p'))} << "" << 1 << ""
                                              << noPlatform + "\"" + QString(60, QLatin1Char('p')) + QChar(0x2026) + "\"";
        // Ending in the DISPLAY message shows that the name matched xcb regardless of case, with
        // ":nograb" split off as a parameter.
        QTest::addRow("a platform in capitals") << QStringList{"-platform", "XCB:nograb"} << "" << 1 << "" << noDisplay;
        // "-xyz" is three options: a long run of letters is one unknown option, named once.
        QTest::addRow("a huge run of letters") << QStringList{"-" + QString(100000, QLatin1Char('x'))} << "" << 1 << ""
                                               << "vesk: unknown option \"x\"\n";
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The desktop or test runner that starts this test may set these, and the program would
        // inherit them and find a display or another platform.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        // An empty column leaves DISPLAY unset, which is not the same as setting it to an empty
        // string.
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()); // no Wayland socket in it
        QProcess program;
        program.setProcessEnvironment(env);
        // The arguments go to the process as a list without a shell, so "xcb;bogus" and the empty
        // string arrive as they are.
        program.start(QString::fromLocal8Bit(qgetenv("VESK_PROGRAM")), arguments);
        QVERIFY(program.waitForFinished(vesk::test::kProcessWaitMs));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Checked before the status, because an exit code means nothing after a crash or an abort.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == status, qPrintable(err.left(500)));
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.contains(output), qPrintable(out));
        QVERIFY2(error.isEmpty() ? err.isEmpty() : err.contains(error), qPrintable(err.left(500)));
        // Keeps huge arguments from being echoed whole: a 130000-character display name must still
        // give a short message.
        QVERIFY(err.size() < 2048);
    }
};

// The test itself needs no display either, so it runs on a core application.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
