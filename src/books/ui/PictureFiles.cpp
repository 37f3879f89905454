#include "books/ui/PictureFiles.h"

#include <QFile>
#include <QFileInfo>

namespace vesk::books::ui {

std::optional<QByteArray> readPictureFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace vesk::books::ui
