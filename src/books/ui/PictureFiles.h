#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;

// Pictures the learner picks from files, drops or pastes: only regular local files of at most
// 40 MB are read (a FIFO, a device or a huge file would hang or swamp the program), and no
// picture of more than 40 MB is taken in any form.
namespace vesk::books::ui {

inline constexpr qint64 kMaxPictureFileBytes = 40 * 1024 * 1024;
// Call off the GUI thread.
std::optional<QByteArray> readPictureFile(const QString &path, qint64 limit = kMaxPictureFileBytes);

// Whether a drag offers a picture, by its formats alone: a hovering drag fetches and converts
// nothing (another program may be asked for a picture of many megabytes).
bool offersPicture(const QMimeData *data);

// The picture a drop or a paste holds, as work to run off the GUI thread: the bytes of its first
// image format, else its image (one without a file format, from within the program) encoded as
// PNG, else its first local file read as above; remote addresses are not fetched. Empty when the
// data holds none of these; the work gives nothing for a picture over the limit or a file that
// cannot be read.
using PictureFetch = std::function<std::optional<QByteArray>()>;
PictureFetch pictureFetch(const QMimeData *data, qint64 limit = kMaxPictureFileBytes);

} // namespace vesk::books::ui
