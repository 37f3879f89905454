#include "platform/ProgramStart.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "shell/LaunchCommands.h"
#include "shell/ui/VESKApp.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

using vesk::platform::InstanceCommand;
using vesk::platform::SingleInstance;

namespace {

// What this launch asks for: each --add-word TEXT, --add-selection, or just the window.
QList<InstanceCommand> commandsFromArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    vesk::shell::addLaunchOptions(parser);
    if (!parser.parse(arguments)) {
        // "--add-word" with nothing after it: the caller had no text to hand over.
        if (arguments.size() > 1 && arguments.last() == QLatin1String("--add-word")) {
            std::fprintf(stderr, "vesk: No text selected\n");
            std::exit(1);
        }
        std::fprintf(stderr, "vesk: %s\n", qPrintable(parser.errorText()));
        std::exit(1);
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const vesk::shell::LaunchCommands launch = vesk::shell::launchCommands(parser);
    if (!launch.error.isEmpty()) {
        std::fprintf(stderr, "vesk: %s\n\n%s", qPrintable(launch.error), qPrintable(parser.helpText()));
        std::exit(1);
    }
    for (const QString &refusal : launch.refusals)
        std::fprintf(stderr, "vesk: %s\n", qPrintable(refusal));
    if (launch.commands.isEmpty())
        std::exit(1);
    return launch.commands;
}

} // namespace

int main(int argc, char **argv)
{
    // The stored session is read from the keyring while the rest of the program starts.
    std::shared_ptr<vesk::platform::SecretReadAhead> sessionReadAhead = vesk::shell::ui::readSessionAhead();
    vesk::platform::Program<QApplication> app(argc, argv);

    const QList<InstanceCommand> commands = commandsFromArguments(QApplication::arguments());

    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary:
        for (const InstanceCommand &command : commands) {
            if (!instance.forward(command)) {
                std::fprintf(stderr, "vesk: the running VESK did not answer\n");
                return 1;
            }
        }
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "vesk: could not check for a running VESK; starting anyway\n");
        break;
    case SingleInstance::Role::Primary:
        break;
    }

    vesk::ui::Theme::instance().followSystem();
    vesk::ui::installAppStyle(app);
    // The one composition: every service with its real platform parts.
    vesk::shell::ui::VESKApp vesk(vesk::shell::ui::VESKApp::programOptions(std::move(sessionReadAhead)));
    QObject::connect(&instance, &SingleInstance::commandReceived, &vesk, &vesk::shell::ui::VESKApp::handle);
    vesk::platform::quitOnTerminationSignals();
    vesk.openWindow();
    for (const InstanceCommand &command : commands) {
        if (command.kind != InstanceCommand::Kind::Activate)
            vesk.handle(command);
    }

    const int status = app.exec();
    // A sign-in or sign-out just before quitting still reaches the keyring.
    vesk.finishPendingWrites(std::chrono::seconds(5));
    return status;
}
