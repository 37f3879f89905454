#include "platform/VideoDevices.h"

#include <QDir>

namespace vesk::platform {

bool hasVideoDevice(const QString &deviceClass)
{
    // video0, video1…; radio, vbi and sub-device nodes are no cameras.
    return !QDir(deviceClass).entryList({QStringLiteral("video*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace vesk::platform
