#pragma once

#include "core/text/Text.h"
#include "platform/SingleInstance.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace vesk::shell {

// The program's own options on `parser`: --add-word TEXT (any number of times) and
// --add-selection, beside the help and version options.
void addLaunchOptions(QCommandLineParser &parser);

// What a launch asks of the running VESK, from the options `parser` has read (see
// addLaunchOptions): one AddWord per --add-word, in the order given, then AddSelection for
// --add-selection; Activate when neither is there. A text with nothing left to add once cleaned
// (spaces, control characters, punctuation only) is not handed over: each such text is one
// "No text selected" in `refusals`, and when nothing else is left there is no command at all.
// The program takes no bare argument: one (`vesk word`) gives no command and says, in `error`,
// what it was and how a word is added.
struct LaunchCommands
{
    QList<platform::InstanceCommand> commands;
    QStringList refusals;
    QString error;
};
LaunchCommands launchCommands(const QCommandLineParser &parser);

using text::kShownArgumentLength;
using text::shownArgument;

// The options Qt's application object takes off the command line for itself (-platform NAME,
// -display NAME, -style NAME, -reverse, …, with one dash or two, or as -style=NAME), left out of
// `arguments`; `given` holds the values of those that choose the display (none or "" when not
// given; a -platform given as "" names no platform).
struct QtDisplayOptions
{
    std::optional<QString> platform;
    QString display;
    QString platformPluginPath;
};
QStringList withoutQtOptions(const QStringList &arguments, QtDisplayOptions *given);

// A launch read from its command line (`arguments`, the program's path first) before the
// application object exists, so that what needs no window is answered with no display at all:
// --help and --help-all (on standard output, status 0), --version (likewise), and a mistake in
// the arguments (on standard error, status 1, quoting an argument as shownArgument does).
// Otherwise `exitStatus` is none and `commands` is what the running VESK is handed
// (launchCommands), with a line for standard error in `error` for each text refused.
struct LaunchReading
{
    std::optional<int> exitStatus;
    QString output; // for standard output
    QString error; // for standard error
    QList<platform::InstanceCommand> commands;
    QtDisplayOptions qt; // the -platform and -display values given, if any
};
LaunchReading readLaunch(const QStringList &arguments);

} // namespace vesk::shell
