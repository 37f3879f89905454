/*
 * Photo bytes pass through a chain of decoding, redrawing on white and JPEG encoding, and the
 * first step that yields nothing ends it. Both entry points use this chain; they differ in that
 * covers are first cropped about their centre to a fixed shape, while page photos keep their
 * proportions. JPEG input is also walked marker by marker before its pixels are decoded. The only
 * state that outlasts a call is Qt's process-wide allocation limit, which each decode sets again
 * to the same value.
 */
#include "core/image/ImagePreparation.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace vesk::image {

namespace {
bool looksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}
} // namespace

// Hops from segment to segment by their stated lengths and succeeds at the first end-of-image
// marker, so bytes trailing after it don't matter.
bool isCompleteJpeg(const QByteArray &bytes)
{
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (!looksLikeJpeg(bytes))
        return false;
    // Skips the two-byte start marker; the third byte, already checked to be 0xFF, begins the
    // first segment.
    qsizetype i = 2;
    while (i < n) {
        if (d[i] != 0xFF)
            return false;
        while (i < n && d[i] == 0xFF) // fill bytes
            ++i;
        if (i >= n)
            return false;
        const uchar marker = d[i++];
        if (marker == 0xD9)
            return true; // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (i + 2 > n)
            return false;
        // The length is big-endian and counts its own two bytes: 00 10 moves on by 16, and a value
        // below 2 can't be valid.
        const qsizetype length = (qsizetype(d[i]) << 8) | d[i + 1];
        if (length < 2 || i + length > n)
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data after a start of scan: runs until a marker other than a stuffed
        // 0xFF00 or a restart marker.
        while (i < n) {
            if (d[i] == 0xFF && i + 1 < n) {
                const uchar next = d[i + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                    // After FF FF only one byte is skipped, because the second FF may itself begin
                    // a marker: in FF FF D9 the next round stops at FF D9.
                    i += next == 0xFF ? 1 : 2;
                    continue;
                }
                break; // the next marker
            }
            ++i;
        }
        if (i >= n - 1)
            return false;
    }
    return false;
}

void installAllocationLimit()
{
    QImageReader::setAllocationLimit(kAllocationLimitMB);
}

std::optional<QImage> decodeUpright(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // EXIF orientation
    installAllocationLimit();
    if (!reader.canRead())
        return std::nullopt;
    // Refuse an absurd size from the header before anything is decoded.
    const QSize size = reader.size();
    // Computed in double, since the product could overflow an int. At 4 bytes a pixel, 6000 × 5000
    // needs 120,000,000 bytes and passes the limit of 134,217,728. A format that gives no size up
    // front goes on to read(), where Qt's own limit applies.
    if (size.isValid() && double(size.width()) * size.height() * 4 > double(kAllocationLimitMB) * 1024 * 1024)
        return std::nullopt;
    if (reader.format() == "jpeg" && !isCompleteJpeg(bytes))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> renderImage(const QImage &image, double width, double height)
{
    const int w = int(width);
    const int h = int(height);
    if (image.isNull() || w <= 0 || h <= 0)
        return std::nullopt;
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised pixels, and this white is what shows through transparent
    // parts.
    out.fill(Qt::white);
    const QImage scaled = image.size() == QSize(w, h)
                              ? image
                              : image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return out;
}

std::optional<QByteArray> encodeJPEG(const QImage &image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Rounding matters because 0.29 * 100 comes out just under 29 and would truncate to 28.
    writer.setQuality(std::clamp(int(std::lround(quality * 100)), 0, 100));
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> prepareCoverImage(const QByteArray &bytes)
{
    const auto upright = decodeUpright(bytes);
    if (!upright)
        return std::nullopt;
    const double w = upright->width();
    const double h = upright->height();
    QRectF crop;
    // Too wide loses its sides, otherwise top and bottom go: 1600 × 1200 keeps a 900 wide strip
    // from x = 350.
    if (w / h > kCoverAspect) {
        const double cw = h * kCoverAspect;
        crop = QRectF((w - cw) * 0.5, 0, cw, h);
    } else {
        const double ch = w / kCoverAspect;
        crop = QRectF(0, (h - ch) * 0.5, w, ch);
    }
    // Whole pixels: a fractional edge is rounded, never widened, so 225.0 stays 225.
    const QRect pixels = QRect(qRound(crop.x()), qRound(crop.y()), qRound(crop.width()), qRound(crop.height()))
                             .intersected(upright->rect());
    const QImage cropped = upright->copy(pixels);
    if (cropped.isNull())
        return std::nullopt;
    // Small covers are never enlarged. A width of 500 gives a height of 666.67, which
    // renderImage() cuts to 666.
    const double targetWidth = std::min(cropped.width(), kCoverMaxWidth);
    const auto rendered = renderImage(cropped, targetWidth, targetWidth / kCoverAspect);
    if (!rendered)
        return std::nullopt;
    return encodeJPEG(*rendered, kCoverQuality);
}

std::optional<PreparedImage> preparePagePhoto(const QByteArray &bytes)
{
    const auto upright = decodeUpright(bytes);
    if (!upright)
        return std::nullopt;
    const int w = upright->width();
    const int h = upright->height();
    const int targetWidth = std::min(w, kPageMaxWidth);
    // 4000 × 3000 becomes 1500 × 1125. An extremely flat picture such as 4000 × 1 rounds to height
    // 0, which renderImage() refuses.
    const int targetHeight = int(std::lround(double(targetWidth) * h / w));
    const auto rendered = renderImage(*upright, targetWidth, targetHeight);
    if (!rendered)
        return std::nullopt;
    auto jpeg = encodeJPEG(*rendered, kPageQuality);
    if (!jpeg)
        return std::nullopt;
    PreparedImage out;
    // Has to come before the move below, which takes the bytes out of `jpeg`.
    out.base64 = QString::fromLatin1(jpeg->toBase64());
    out.jpeg = std::move(*jpeg);
    out.width = rendered->width();
    out.height = rendered->height();
    return out;
}

} // namespace vesk::image
