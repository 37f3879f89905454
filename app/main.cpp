#include "platform/Desktop.h"
#include "platform/ProgramStart.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "shell/LaunchCommands.h"
#include "shell/ui/VESKApp.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <QApplication>

#include <cstdio>

using vesk::platform::InstanceCommand;
using vesk::platform::SingleInstance;

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    // The help, the version and a mistake in the arguments are answered before the windowing
    // platform is loaded: they need no display.
    const vesk::shell::LaunchReading launch = vesk::shell::readLaunch(argumentsOf(argc, argv));
    std::fputs(launch.output.toLocal8Bit().constData(), stdout);
    std::fputs(launch.error.toLocal8Bit().constData(), stderr);
    if (launch.exitStatus)
        return *launch.exitStatus;
    // Without a display Qt would end the process with an abort.
    if (QString problem;
        !vesk::platform::hasDisplay(launch.qt.platform, launch.qt.display, launch.qt.platformPluginPath, &problem)) {
        std::fprintf(stderr, "vesk: no display to open a window on: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }

    // The stored session is read from the keyring while the rest of the program starts.
    std::shared_ptr<vesk::platform::SecretReadAhead> sessionReadAhead = vesk::shell::ui::readSessionAhead();
    vesk::platform::Program<QApplication> app(argc, argv);

    const QList<InstanceCommand> &commands = launch.commands;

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
