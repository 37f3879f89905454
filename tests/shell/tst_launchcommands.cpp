/*
 * Checks how the arguments of a launch become commands, messages and an exit status. The first
 * tests go through the parser themselves: addLaunchOptions declares the options, the parser reads
 * the row's arguments, and launchCommands turns the result into commands, refusals or an error.
 * The later ones give the whole list to readLaunch, which also decides whether the launch ends by
 * itself and what it keeps of Qt's options. Tests are driven by rows from their `_data` slots, and
 * put "vesk" in front of a row's arguments because the first entry is taken as the program's name.
 */
#include "shell/LaunchCommands.h"

#include <QCommandLineParser>
#include <QTest>

using namespace vesk::shell;
using vesk::platform::InstanceCommand;

// What `vesk …` hands the running VESK, from its arguments.
class TstLaunchCommands : public QObject
{
    Q_OBJECT

    static QStringList described(const QList<InstanceCommand> &commands)
    {
        // Flattens commands to strings so that a row can state them as plain text and a failure
        // prints readably; only AddWord carries its text along. The switch has no default: a kind
        // without a case adds nothing, so a new kind needs its own line here or the compared list
        // comes out short.
        QStringList out;
        for (const InstanceCommand &c : commands) {
            switch (c.kind) {
            case InstanceCommand::Kind::Activate: out << QStringLiteral("activate"); break;
            case InstanceCommand::Kind::AddSelection: out << QStringLiteral("selection"); break;
            case InstanceCommand::Kind::AddWord: out << QStringLiteral("word ") + c.text; break;
            }
        }
        return out;
    }

private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("commands");
        // The number of texts turned away, not a flag: each one is expected to leave its own
        // message in the refusals.
        QTest::addColumn<int>("refused");
        // With no arguments the launch still has one command, to activate the running program.
        QTest::addRow("nothing") << QStringList{} << QStringList{"activate"} << 0;
        QTest::addRow("one word") << QStringList{"--add-word", "look up"} << QStringList{"word look up"} << 0;
        // Both spellings of the option, with the value apart and after "=", add to the same list
        // in the order typed.
        QTest::addRow("two words, in order") << QStringList{"--add-word", "take", "--add-word=off"}
                                             << QStringList{"word take", "word off"} << 0;
        QTest::addRow("the selection") << QStringList{"--add-selection"} << QStringList{"selection"} << 0;
        // The selection is typed first but expected last: typed order counts among the words, not
        // between the words and the selection.
        QTest::addRow("words, then the selection") << QStringList{"--add-selection", "--add-word", "go"}
                                                   << QStringList{"word go", "selection"} << 0;
        // From here to "spaces" the text has nothing visible in it. Such a launch gives one
        // refusal and an empty list, not even the "activate" of a launch without arguments.
        QTest::addRow("control characters") << QStringList{"--add-word", "\x01\x02"} << QStringList{} << 1;
        QTest::addRow("zero-width spaces") << QStringList{"--add-word", "\u200B\u200B"} << QStringList{} << 1;
        QTest::addRow("a lone surrogate") << QStringList{"--add-word", QString(QChar(0xD800))} << QStringList{} << 1;
        QTest::addRow("a bidi override") << QStringList{"--add-word", "\u202E"} << QStringList{} << 1;
        QTest::addRow("spaces") << QStringList{"--add-word", "  "} << QStringList{} << 1;
        // A refused text does not take the others with it: the zero-width space counts as one
        // refusal and "word" still goes through.
        QTest::addRow("one of two empty") << QStringList{"--add-word", "\u200B", "--add-word", "word"}
                                          << QStringList{"word word"} << 1;
    }
    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, commands);
        QFETCH(int, refused);
        QCommandLineParser parser;
        // The options must be declared before parse, which would otherwise report --add-word as
        // unknown.
        addLaunchOptions(parser);
        QVERIFY2(parser.parse(QStringList{"vesk"} + arguments), qPrintable(parser.errorText()));
        const LaunchCommands launch = launchCommands(parser);
        QCOMPARE(described(launch.commands), commands);
        // Builds a list of `refused` copies of the message: 0 gives an empty list, 1 a list with
        // one entry. The comparison therefore checks the count and the wording together.
        QCOMPARE(launch.refusals, QStringList(refused, QStringLiteral("No text selected")));
        QVERIFY(launch.error.isEmpty());
    }

    // A bare argument is not a command: nothing is handed over, and the error names it and the
    // option that adds a word.
    void aBareArgumentIsAnError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("a word") << QStringList{"word"};
        // "take" is the option's value and "word" is left over. The stray argument cancels the
        // valid word too, so the command list must be empty.
        QTest::addRow("beside an option") << QStringList{"--add-word", "take", "word"};
    }
    void aBareArgumentIsAnError()
    {
        QFETCH(QStringList, arguments);
        QCommandLineParser parser;
        addLaunchOptions(parser);
        // Parsing succeeds here, since QCommandLineParser accepts positional arguments; the error
        // comes from launchCommands.
        QVERIFY(parser.parse(QStringList{"vesk"} + arguments));
        const LaunchCommands launch = launchCommands(parser);
        QVERIFY(launch.commands.isEmpty());
        QVERIFY2(launch.error.contains("\"word\"") && launch.error.contains("--add-word"), qPrintable(launch.error));
    }

    // What a launch answers by itself, before any window: the help and the version on standard
    // output with status 0, a mistake on standard error with status 1, quoting at most a short
    // piece of what was typed.
    void answersBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        const QString huge(128 * 1024, QLatin1Char('x'));
        // What a message may show of the huge argument: its first kShownArgumentLength letters,
        // then an ellipsis. The rows below put the closing quote right after it, so a longer piece
        // would not match.
        const QString quoted = QString(kShownArgumentLength, QLatin1Char('x')) + QChar(0x2026);
        QTest::addRow("help") << QStringList{"--help"} << 0 << "Keep and practise your English words." << "";
        QTest::addRow("help with Qt's options") << QStringList{"--help-all"} << 0 << "--add-word <TEXT>" << "";
        // Help wins over a valid command beside it: the text is printed and "go" is not handed
        // over.
        QTest::addRow("help among other options") << QStringList{"--add-word", "go", "-h"} << 0 << "--add-selection" << "";
        QTest::addRow("version") << QStringList{"--version"} << 0 << "VESK " VESK_VERSION "\n" << "";
        QTest::addRow("a bare word") << QStringList{"word"} << 1 << "" << "vesk: unexpected argument \"word\"";
        QTest::addRow("a huge bare argument") << QStringList{huge} << 1 << ""
                                              << "vesk: unexpected argument \"" + quoted + "\"; to add a word";
        QTest::addRow("a huge unknown option") << QStringList{"--" + huge} << 1 << ""
                                               << "vesk: unknown option \"" + quoted + "\"\n";
        // After a single dash each letter is read as an option of its own, so this is 131072 times
        // the option x. The message names it once.
        QTest::addRow("one letter many times") << QStringList{"-" + huge} << 1 << "" << "vesk: unknown option \"x\"\n";
        // The first argument gives eight unknown letters, a to g and i, and the second one long
        // name, nine in all. Five are shown, which leaves "4 more". The letter h is skipped
        // because -h is a known option and asks for help.
        QTest::addRow("many unknown options") << QStringList{"-abcdefgi", "--" + huge} << 1 << ""
                                              << "vesk: unknown option \"a\", \"b\", \"c\", \"d\", \"e\" and 4 more\n";
        // The escape character is shown as "?", so a quoted argument cannot send control sequences
        // to the terminal that prints the error.
        QTest::addRow("control characters quoted") << QStringList{"say\x1b[2Jhi"} << 1 << ""
                                                   << "argument \"say?[2Jhi\"";
        // A missing value and a blank one, in the next row, end with the same message. With
        // nothing left to hand over, the refusal becomes the launch's error and its status is 1.
        QTest::addRow("no text after --add-word") << QStringList{"--add-word"} << 1 << "" << "vesk: No text selected\n";
        QTest::addRow("only empty texts") << QStringList{"--add-word", " "} << 1 << "" << "vesk: No text selected\n";
    }
    void answersBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        const LaunchReading reading = readLaunch(QStringList{"vesk"} + arguments);
        QCOMPARE(reading.exitStatus, std::optional<int>(status));
        QVERIFY(reading.commands.isEmpty());
        // An empty expectation is strict: that stream must have nothing in it. Otherwise the
        // expected text only has to occur somewhere, so the rows need not repeat the whole help.
        QVERIFY2(output.isEmpty() ? reading.output.isEmpty() : reading.output.contains(output), qPrintable(reading.output));
        QVERIFY2(error.isEmpty() ? reading.error.isEmpty() : reading.error.contains(error),
                 qPrintable(reading.error.left(500)));
        QVERIFY(reading.error.size() < 2048); // the help it may add, and no more
    }

    // Qt's own options are its application object's: the launch reads past them, and keeps the
    // platform and display they choose for the display check.
    void qtOptionsAreLeftToQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("platform"); // "(not given)" when not given
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("pluginPath");
        const QString none = QStringLiteral("(not given)");
        QTest::addRow("platform") << QStringList{"-platform", "offscreen", "--add-word", "go"}
                                  << QStringList{"word go"} << "offscreen" << "" << "";
        QTest::addRow("two dashes") << QStringList{"--platform", "xcb", "--display", ":3"}
                                    << QStringList{"activate"} << "xcb" << ":3" << "";
        // An empty platform is not the same as none: the option was given, so the value is "" and
        // not "(not given)". The display and the plugin folder make no such difference and are
        // empty when absent.
        QTest::addRow("an empty platform") << QStringList{"-platform", ""} << QStringList{"activate"} << "" << "" << "";
        QTest::addRow("a plugin folder") << QStringList{"-platformpluginpath", "/opt/p", "-platform", "mine"}
                                         << QStringList{"activate"} << "mine" << "" << "/opt/p";
        // -reverse and -sync stand alone, and -style carries its value after "=". None of them may
        // swallow the next argument, or --add-selection would be lost.
        QTest::addRow("flags and = forms") << QStringList{"-reverse", "-style=Fusion", "--add-selection", "-sync"}
                                           << QStringList{"selection"} << none << "" << "";
        // -title takes the next argument whatever it looks like. Read as an option, --version
        // would print the version and set an exit status, which the test rules out.
        QTest::addRow("a value that looks like one of ours") << QStringList{"-title", "--version"}
                                                             << QStringList{"activate"} << none << "" << "";
    }
    void qtOptionsAreLeftToQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, commands);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, pluginPath);
        const LaunchReading reading = readLaunch(QStringList{"vesk"} + arguments);
        // No exit status means that the launch has not answered by itself and the program goes on
        // with the commands.
        QVERIFY2(!reading.exitStatus, qPrintable(reading.error.left(500)));
        QCOMPARE(described(reading.commands), commands);
        QCOMPARE(reading.qt.platform.value_or(QStringLiteral("(not given)")), platform);
        QCOMPARE(reading.qt.display, display);
        QCOMPARE(reading.qt.platformPluginPath, pluginPath);
    }
};

// No window system is needed: the Qt options in the rows are plain strings, and only a
// QCoreApplication is created.
QTEST_GUILESS_MAIN(TstLaunchCommands)
#include "tst_launchcommands.moc"
