#pragma once

#include "platform/SingleInstance.h"

#include <QList>
#include <QString>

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

} // namespace vesk::shell
