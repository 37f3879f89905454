#pragma once

#include <QString>

namespace vesk::platform {

// Whether the kernel lists any video capture node (a camera, a capture card): a directory read,
// which loads nothing. Qt Multimedia finds its cameras among these nodes, but asking it starts
// its media back end, tens of milliseconds on the calling thread; where there is no node at all
// there is nothing for it to find.
bool hasVideoDevice(const QString &deviceClass = QStringLiteral("/sys/class/video4linux"));

} // namespace vesk::platform
