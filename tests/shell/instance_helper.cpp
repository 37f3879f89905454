// Test helper: behaves like a `vesk` launch as far as the single instance goes.
//   instance-helper NAME [--add-word TEXT | --add-selection]
// The first launch claims NAME, prints "primary dbus" or "primary local", then one line per
// command it receives, and quits after `--serve-for` ms (default 15000). A later launch forwards
// its command, prints "forwarded" and exits 0 (2 when the forward failed).
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using vesk::platform::InstanceCommand;
using vesk::platform::SingleInstance;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 64;
    InstanceCommand command;
    if (args.size() >= 4 && args.at(2) == QLatin1String("--add-word"))
        command = {InstanceCommand::Kind::AddWord, args.at(3)};
    else if (args.size() >= 3 && args.at(2) == QLatin1String("--add-selection"))
        command = {InstanceCommand::Kind::AddSelection, {}};

    SingleInstance instance(args.at(1));
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary:
        if (!instance.forward(command))
            return 2;
        std::printf("forwarded\n");
        return 0;
    case SingleInstance::Role::Failed:
        std::printf("failed\n");
        return 3;
    case SingleInstance::Role::Primary:
        break;
    }
    std::printf("primary %s\n", instance.transport() == SingleInstance::Transport::DBus ? "dbus" : "local");
    std::fflush(stdout);
    QObject::connect(&instance, &SingleInstance::commandReceived, [](const InstanceCommand &c) {
        switch (c.kind) {
        case InstanceCommand::Kind::Activate: std::printf("activate\n"); break;
        case InstanceCommand::Kind::AddWord: std::printf("addWord %s\n", c.text.toUtf8().constData()); break;
        case InstanceCommand::Kind::AddSelection: std::printf("addSelection\n"); break;
        }
        std::fflush(stdout);
    });
    QTimer::singleShot(qEnvironmentVariableIntValue("VESK_HELPER_SERVE_MS") > 0
                           ? qEnvironmentVariableIntValue("VESK_HELPER_SERVE_MS")
                           : 15000,
                       &app, &QCoreApplication::quit);
    return app.exec();
}
