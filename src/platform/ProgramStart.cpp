#include "platform/ProgramStart.h"

#include "core/image/ImagePreparation.h"
#include "core/threads/FreedMemory.h"

#include <QGuiApplication>
#include <QIcon>

namespace vesk::platform {

StartOptions programStartOptions()
{
    StartOptions options;
    options.bigHeapStepsWhileStarting = true;
    return options;
}

namespace {

bool allocatorDefaults(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--allocator-defaults") == 0)
            return true;
    }
    return false;
}

} // namespace

StartOptions programStartOptions(int argc, char **argv)
{
    StartOptions options = programStartOptions();
    if (allocatorDefaults(argc, argv)) {
        options.mapBigBlocksApart = false;
        options.bigHeapStepsWhileStarting = false;
    }
    return options;
}

StartOptions benchmarkStartOptions(int argc, char **argv)
{
    StartOptions options;
    options.mapBigBlocksApart = !allocatorDefaults(argc, argv);
    return options;
}

void prepareProcess(const StartOptions &options)
{
    if (options.mapBigBlocksApart)
        mapBigBlocksApart();
    if (options.bigHeapStepsWhileStarting)
        beginBigHeapSteps();
}

void prepareApplication()
{
    // Every picture decoded from here on (photos, pictures the back end links) stays bounded.
    image::installAllocationLimit();
    QCoreApplication::setApplicationName(QStringLiteral("VESK"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vesk.app"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESK_VERSION));
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setDesktopFileName(QStringLiteral("app.vesk.Vesk"));
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    }
}

} // namespace vesk::platform
