#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Turns the bytes of a chosen photo into a small, upright JPEG before it leaves the machine:
// book covers (3 : 4, at most 900 × 1200) and photographed book pages (at most 1500 wide).
//
// Plain functions without shared state: safe on any thread. Every failure (bytes that are no
// image, a truncated file, a header that claims an absurd size, a failed encoding) gives the
// empty result; callers say what went wrong in their own words.
namespace vesk::image {

struct PreparedImage
{
    QByteArray jpeg;
    QString base64; // the same bytes, standard base64 without line breaks
    int width = 0;  // pixel size of the encoded image
    int height = 0;
};

// Decoding refuses any image whose decoded pixels would need more than this: a small file
// may declare a huge picture (a 62 KB PNG of 8000 × 8000 takes 244 MB once decoded).
constexpr int kAllocationLimitMB = 128;
// Sets the limit for every image the program decodes through Qt's readers (photos, remote
// pictures). The application calls it once at start; decodeUpright() also applies it.
void installAllocationLimit();

constexpr int kCoverMaxWidth = 900;
constexpr double kCoverAspect = 0.75; // width : height
constexpr double kCoverQuality = 0.8;
constexpr int kPageMaxWidth = 1500;
constexpr double kPageQuality = 0.85;

std::optional<QByteArray> prepareCoverImage(const QByteArray &bytes);
std::optional<PreparedImage> preparePagePhoto(const QByteArray &bytes);

// Building blocks.
// Decodes the first image, turned upright by its EXIF orientation (a missing or unreadable
// orientation leaves it as stored).
std::optional<QImage> decodeUpright(const QByteArray &bytes);
// Redraws `image` at width × height (truncated to whole pixels), opaque; transparent parts
// become white.
std::optional<QImage> renderImage(const QImage &image, double width, double height);
// JPEG bytes at a quality between 0 and 1.
std::optional<QByteArray> encodeJPEG(const QImage &image, double quality);
// False for a JPEG stream that ends before its end-of-image marker. Decoders fill the missing
// part with grey instead of failing, so truncation has to be caught by looking.
bool isCompleteJpeg(const QByteArray &bytes);

} // namespace vesk::image
