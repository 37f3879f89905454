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
        QTest::addColumn<int>("refused");
        QTest::addRow("nothing") << QStringList{} << QStringList{"activate"} << 0;
        QTest::addRow("one word") << QStringList{"--add-word", "look up"} << QStringList{"word look up"} << 0;
        QTest::addRow("two words, in order") << QStringList{"--add-word", "take", "--add-word=off"}
                                             << QStringList{"word take", "word off"} << 0;
        QTest::addRow("the selection") << QStringList{"--add-selection"} << QStringList{"selection"} << 0;
        QTest::addRow("words, then the selection") << QStringList{"--add-selection", "--add-word", "go"}
                                                   << QStringList{"word go", "selection"} << 0;
        QTest::addRow("control characters") << QStringList{"--add-word", "\x01\x02"} << QStringList{} << 1;
        QTest::addRow("zero-width spaces") << QStringList{"--add-word", "\u200B\u200B"} << QStringList{} << 1;
        QTest::addRow("a lone surrogate") << QStringList{"--add-word", QString(QChar(0xD800))} << QStringList{} << 1;
        QTest::addRow("a bidi override") << QStringList{"--add-word", "\u202E"} << QStringList{} << 1;
        QTest::addRow("spaces") << QStringList{"--add-word", "  "} << QStringList{} << 1;
        QTest::addRow("one of two empty") << QStringList{"--add-word", "\u200B", "--add-word", "word"}
                                          << QStringList{"word word"} << 1;
    }
    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, commands);
        QFETCH(int, refused);
        QCommandLineParser parser;
        addLaunchOptions(parser);
        QVERIFY2(parser.parse(QStringList{"vesk"} + arguments), qPrintable(parser.errorText()));
        const LaunchCommands launch = launchCommands(parser);
        QCOMPARE(described(launch.commands), commands);
        QCOMPARE(launch.refusals, QStringList(refused, QStringLiteral("No text selected")));
        QVERIFY(launch.error.isEmpty());
    }

    // A bare argument is not a command: nothing is handed over, and the error names it and the
    // option that adds a word.
    void aBareArgumentIsAnError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("a word") << QStringList{"word"};
        QTest::addRow("beside an option") << QStringList{"--add-word", "take", "word"};
    }
    void aBareArgumentIsAnError()
    {
        QFETCH(QStringList, arguments);
        QCommandLineParser parser;
        addLaunchOptions(parser);
        QVERIFY(parser.parse(QStringList{"vesk"} + arguments));
        const LaunchCommands launch = launchCommands(parser);
        QVERIFY(launch.commands.isEmpty());
        QVERIFY2(launch.error.contains("\"word\"") && launch.error.contains("--add-word"), qPrintable(launch.error));
    }
};

QTEST_GUILESS_MAIN(TstLaunchCommands)
#include "tst_launchcommands.moc"
