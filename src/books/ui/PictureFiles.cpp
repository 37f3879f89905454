/*
 * Turns a drop, a paste or a local path into raw picture bytes in two stages. pictureFetch looks
 * at the mime data at once and copies what it needs into a function; that function does the size
 * check, the encoding or the reading when it is run. It holds no pointer to the mime data, so it
 * may outlive the drag or the clipboard contents it came from.
 */
#include "books/ui/PictureFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace vesk::books::ui {
namespace {

bool isImageFormat(const QString &format)
{
    return format.startsWith(QLatin1String("image/"));
}

// The raw bytes of the first image format the data offers.
std::optional<QByteArray> formatBytes(const QMimeData *data)
{
    for (const QString &format : data->formats()) {
        if (isImageFormat(format)) {
            QByteArray bytes = data->data(format);
            // A format that is listed but delivers no bytes does not end the search; the next
            // image format is tried.
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    return std::nullopt;
}

// The image of data that has no file format yet (a picture from within the program).
std::optional<QImage> bareImage(const QMimeData *data)
{
    if (!data->hasImage())
        return std::nullopt;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    return image;
}

// A large picture takes seconds to encode: call off the GUI thread.
std::optional<QByteArray> pngBytes(const QImage &image, qint64 limit)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The limit counts the encoded PNG, not the pixels in memory.
    if (!image.save(&buffer, "PNG") || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

std::optional<QString> firstLocalFile(const QMimeData *data)
{
    if (!data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return std::nullopt; // remote addresses are not fetched
    return url.toLocalFile();
}

} // namespace

std::optional<QByteArray> readPictureFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte beyond the limit catches a file that has grown since the size check:
    // with a limit of 10, 11 bytes read means too large.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

bool offersPicture(const QMimeData *data)
{
    if (!data)
        return false;
    const QStringList formats = data->formats();
    return std::any_of(formats.cbegin(), formats.cend(), isImageFormat) || data->hasImage()
           || firstLocalFile(data).has_value();
}

PictureFetch pictureFetch(const QMimeData *data, qint64 limit)
{
    if (!data)
        return {};
    if (std::optional<QByteArray> bytes = formatBytes(data)) {
        // The bytes are moved out when the function runs, so it is good for one run only; mutable
        // is what permits the move.
        return [bytes = std::move(*bytes), limit]() mutable -> std::optional<QByteArray> {
            if (bytes.size() > limit)
                return std::nullopt;
            return std::move(bytes);
        };
    }
    if (std::optional<QImage> image = bareImage(data))
        return [image = std::move(*image), limit] { return pngBytes(image, limit); };
    if (std::optional<QString> path = firstLocalFile(data))
        return [path = *path, limit] { return readPictureFile(path, limit); };
    return {};
}

} // namespace vesk::books::ui
