#include "shell/LaunchCommands.h"

#include "addword/AddWordRules.h"

#include <QCommandLineParser>

namespace vesk::shell {

using platform::InstanceCommand;

namespace {
const QString kAddWord = QStringLiteral("add-word");
const QString kAddSelection = QStringLiteral("add-selection");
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
    if (const QStringList bare = parser.positionalArguments(); !bare.isEmpty()) {
        launch.error = QStringLiteral("unexpected argument \"%1\"; to add a word, use --add-word TEXT").arg(bare.first());
        return launch;
    }
    const QStringList texts = parser.values(kAddWord);
    for (const QString &text : texts) {
        if (addword::clean(text).isEmpty())
            launch.refusals.append(QStringLiteral("No text selected"));
        else
            launch.commands.append({InstanceCommand::Kind::AddWord, text});
    }
    if (parser.isSet(kAddSelection))
        launch.commands.append({InstanceCommand::Kind::AddSelection, {}});
    if (texts.isEmpty() && launch.commands.isEmpty())
        launch.commands.append({InstanceCommand::Kind::Activate, {}});
    return launch;
}

} // namespace vesk::shell
