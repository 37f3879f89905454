#include "platform/ProgramStart.h"

#include "core/image/ImagePreparation.h"

#include <QGuiApplication>
#include <QIcon>

namespace vesk::platform {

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
