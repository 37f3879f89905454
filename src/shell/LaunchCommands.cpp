/*
 * Turns a command line into commands for the running program, or into text and an exit status.
 * readLaunch drives the rest: it registers the options with addLaunchOptions, has withoutQtOptions
 * take out what belongs to Qt, parses what is left and lets launchCommands translate the result.
 * The stripping has to come before the parse, because the parser knows only the program's own
 * options and would report Qt's as unknown. Nothing here prints or exits; the caller acts on the
 * LaunchReading it gets back.
 */
#include "shell/LaunchCommands.h"

#include "addword/AddWordRules.h"

#include <QCommandLineParser>

#include <algorithm>
#include <array>

namespace vesk::shell {

using platform::InstanceCommand;

namespace {
const QString kAddWord = QStringLiteral("add-word");
const QString kAddSelection = QStringLiteral("add-selection");

// Qt's own options, as its application object (and the X11 platform) reads them: those followed
// by a value, and those that stand alone.
constexpr std::array kQtOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qwindowgeometry", "geometry", "qwindowtitle", "title",
                                         "qwindowicon", "icon", "session", "smkey", "style",
                                         "stylesheet", "display", "name", "visual"};
constexpr std::array kQtFlags{"reverse", "testability", "widgetcount", "qdevel", "sync", "nograb", "dograb"};
// Those also written "-name=value".
constexpr std::array kQtOptionsWithEquals{"style", "stylesheet", "qmljsdebugger"};
// The unknown options an error names, at most.
constexpr qsizetype kNamedUnknownOptions = 5;

// The parser's help, which names the program as it was started.
QString helpOf(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Before the application object exists, the parser has no name for the program.
    return parser.helpText().replace(QLatin1String("<executable_name>"),
                                     arguments.isEmpty() ? QStringLiteral("vesk") : arguments.first());
}

// Compares whole names, so "platformx" does not match "platform"; N is deduced, which lets tables
// of different lengths share this.
template <std::size_t N>
bool isOneOf(QStringView name, const std::array<const char *, N> &names)
{
    return std::any_of(names.begin(), names.end(), [name](const char *n) { return name == QLatin1String(n); });
}
} // namespace

void addLaunchOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Keep and practise your English words."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({kAddWord, QStringLiteral("Add TEXT to your words in the running VESK (may be given more than once)."),
                      QStringLiteral("TEXT")});
    parser.addOption({kAddSelection, QStringLiteral("Add the selected text to your words.")});
}

LaunchCommands launchCommands(const QCommandLineParser &parser)
{
    LaunchCommands launch;
    // A bare argument ends the reading here, so options given beside it yield no commands either.
    if (const QStringList bare = parser.positionalArguments(); !bare.isEmpty()) {
        launch.error = QStringLiteral("unexpected argument \"%1\"; to add a word, use --add-word TEXT")
                           .arg(shownArgument(bare.first()));
        return launch;
    }
    const QStringList texts = parser.values(kAddWord);
    for (const QString &text : texts) {
        // The cleaned text only decides whether anything is left to add; the command carries the
        // text as it was typed.
        if (addword::clean(text).isEmpty())
            launch.refusals.append(QStringLiteral("No text selected"));
        else
            launch.commands.append({InstanceCommand::Kind::AddWord, text});
    }
    if (parser.isSet(kAddSelection))
        launch.commands.append({InstanceCommand::Kind::AddSelection, {}});
    // Looks at the texts as well as the commands: with a single --add-word " " the command list is
    // empty too, but that launch was a refused request and must not become Activate.
    if (texts.isEmpty() && launch.commands.isEmpty())
        launch.commands.append({InstanceCommand::Kind::Activate, {}});
    return launch;
}

QStringList withoutQtOptions(const QStringList &arguments, QtDisplayOptions *given)
{
    *given = {};
    QStringList kept;
    kept.reserve(arguments.size());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program's path stays even if it starts with a dash, and so do plain values such as
        // the TEXT after --add-word.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) { // all that follows is the program's
            // The "--" itself is kept, so that the parser also takes what follows as bare
            // arguments.
            kept += arguments.mid(i);
            break;
        }
        const QStringView name = QStringView(argument).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        // When the value is missing because the option comes last, the option falls through and is
        // kept, and the parser then reports it.
        if (isOneOf(name, kQtOptionsWithValue) && i + 1 < arguments.size()) {
            if (name == QLatin1String("platform"))
                given->platform = arguments.at(i + 1);
            else if (name == QLatin1String("display"))
                given->display = arguments.at(i + 1);
            else if (name == QLatin1String("platformpluginpath"))
                given->platformPluginPath = arguments.at(i + 1);
            // Steps over the value as well; otherwise the "xcb" of "-platform xcb" would be left
            // behind as a bare argument.
            ++i;
            continue;
        }
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // For "-style=fusion" the equals sign is at 5 and the first 5 characters, "style", are
        // looked up. Without an equals sign the index is -1, which must not reach first().
        if (isOneOf(name, kQtFlags) || (equals > 0 && isOneOf(name.first(equals), kQtOptionsWithEquals)))
            continue;
        kept.append(argument);
    }
    return kept;
}

LaunchReading readLaunch(const QStringList &arguments)
{
    LaunchReading reading;
    QCommandLineParser parser;
    addLaunchOptions(parser);
    // Fills reading.qt before anything can fail, so every result below carries the display
    // options.
    const QStringList own = withoutQtOptions(arguments, &reading.qt);
    const auto fail = [&reading](const QString &message) {
        reading.exitStatus = 1;
        reading.error = QStringLiteral("vesk: %1\n").arg(message);
        return reading;
    };
    // parse() returns false on a mistake, where process() would print the message and end the
    // program itself.
    if (!parser.parse(own)) {
        // "--add-word" with nothing after it: the caller had no text to hand over.
        if (own.size() > 1 && own.last() == QLatin1String("--add-word"))
            return fail(QStringLiteral("No text selected"));
        QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return fail(parser.errorText());
        // "-xyz" is three options: each is named once, and only the first few of many.
        unknown.removeDuplicates();
        QStringList named;
        for (const QString &name : unknown.first(std::min(unknown.size(), kNamedUnknownOptions)))
            named.append(QStringLiteral("\"%1\"").arg(shownArgument(name)));
        QString message = QStringLiteral("unknown option %1").arg(named.join(QStringLiteral(", ")));
        // With seven distinct unknown options, five are named and the message ends in "and 2
        // more".
        if (unknown.size() > kNamedUnknownOptions)
            message += QStringLiteral(" and %1 more").arg(unknown.size() - kNamedUnknownOptions);
        return fail(message);
    }
    // parse() leaves help and version to the caller. Help is looked at first, so it wins when both
    // are given.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        reading.exitStatus = 0;
        reading.output = helpOf(parser, own);
        return reading;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        reading.exitStatus = 0;
        reading.output = QStringLiteral("VESK %1\n").arg(QStringLiteral(VESK_VERSION));
        return reading;
    }
    const LaunchCommands launch = launchCommands(parser);
    if (!launch.error.isEmpty()) {
        reading.exitStatus = 1;
        reading.error = QStringLiteral("vesk: %1\n\n%2").arg(launch.error, helpOf(parser, own));
        return reading;
    }
    for (const QString &refusal : launch.refusals)
        reading.error += QStringLiteral("vesk: %1\n").arg(refusal);
    // A refusal alone does not fail the launch: --add-word " " --add-word fox gives one error
    // line, one command and no exit status. Status 1 is for when no command is left.
    if (launch.commands.isEmpty())
        reading.exitStatus = 1;
    reading.commands = launch.commands;
    return reading;
}

} // namespace vesk::shell
