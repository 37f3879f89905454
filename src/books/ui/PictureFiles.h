#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Pictures the learner picks from files: only regular local files of at most 40 MB are read
// (a FIFO, a device or a huge file would hang or swamp the program). Call off the GUI thread.
namespace vesk::books::ui {

inline constexpr qint64 kMaxPictureFileBytes = 40 * 1024 * 1024;
std::optional<QByteArray> readPictureFile(const QString &path, qint64 limit = kMaxPictureFileBytes);

} // namespace vesk::books::ui
