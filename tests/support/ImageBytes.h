#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// An image as the bytes of a file: what pickers, drops and uploads carry.
namespace vesk::test {

inline QByteArray encodeImage(const QImage &image, const char *format = "JPEG", int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace vesk::test
