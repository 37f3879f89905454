#include "core/image/ImagePreparation.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

using namespace vesk::image;

namespace {
// A photo whose top-left quarter is red, the rest blue, so a turn or a crop can be seen.
QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    return img;
}

QByteArray encode(const QImage &img, const char *format = "jpeg")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    if (!writer.write(img))
        qFatal("cannot write the test image");
    return bytes;
}

// An EXIF APP1 segment with one IFD0 entry, Orientation, inserted right after SOI.
QByteArray withOrientation(QByteArray jpeg, quint16 orientation)
{
    QByteArray tiff;
    tiff += QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8); // big-endian, IFD0 at offset 8
    tiff += QByteArray("\x00\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\x00\x00", 2);             // value padding
    tiff += QByteArray("\x00\x00\x00\x00", 4);     // no next IFD
    QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    jpeg.insert(2, segment);
    return jpeg;
}

// Rewrites the frame size of a baseline JPEG's SOF0 segment.
QByteArray withClaimedSize(QByteArray jpeg, int w, int h)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        qFatal("no SOF0 in the test image");
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

QImage decode(const QByteArray &jpeg)
{
    QImage img = QImage::fromData(jpeg, "jpeg");
    if (img.isNull())
        qFatal("the prepared image does not decode");
    return img;
}

bool reddish(QRgb c)
{
    return qRed(c) > 180 && qBlue(c) < 80;
}
bool bluish(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 80;
}
} // namespace

class TstImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coverSizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("cover");
        QTest::addRow("landscape 4000x3000") << QSize(4000, 3000) << QSize(900, 1200);
        QTest::addRow("portrait 3:4 already small") << QSize(600, 800) << QSize(600, 800);
        QTest::addRow("tall portrait") << QSize(1200, 3000) << QSize(900, 1200);
        QTest::addRow("small square") << QSize(300, 300) << QSize(225, 300);
    }

    void coverSizes()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, cover);
        const auto jpeg = prepareCoverImage(encode(photo(source.width(), source.height()), "png"));
        QVERIFY(jpeg);
        QVERIFY(jpeg->startsWith("\xFF\xD8"));
        QCOMPARE(decode(*jpeg).size(), cover);
    }

    void coverIsCutFromTheCentre()
    {
        // Left third red, middle blue, right third green: a 4000 x 3000 photo's central
        // 2250 columns (875..3125) hold only blue and the edges of the other two.
        QImage img(4000, 3000, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter p(&img);
        p.fillRect(0, 0, 900, 3000, Qt::red);
        p.fillRect(3100, 0, 900, 3000, Qt::green);
        p.end();
        const QImage cover = decode(*prepareCoverImage(encode(img, "png")));
        QCOMPARE(cover.size(), QSize(900, 1200));
        // 25 source columns of red at the left edge become ~10 cover pixels.
        QVERIFY(reddish(cover.pixel(2, 600)));
        QVERIFY(bluish(cover.pixel(450, 600)));
        QVERIFY(qGreen(cover.pixel(897, 600)) > 180);
    }

    void exifOrientationIsAppliedFirst()
    {
        // Stored sideways (4000 x 3000) with orientation 6: shown turned 90° clockwise, a
        // 3000 x 4000 portrait whose red quarter moves from top-left to top-right.
        const QByteArray jpeg = withOrientation(encode(photo(4000, 3000)), 6);
        QCOMPARE(QImage::fromData(jpeg).size(), QSize(4000, 3000)); // as stored, when read plainly
        const QImage cover = decode(*prepareCoverImage(jpeg));
        QCOMPARE(cover.size(), QSize(900, 1200));
        QVERIFY(reddish(cover.pixel(800, 100)));
        QVERIFY(bluish(cover.pixel(100, 100)));

        const auto page = preparePagePhoto(jpeg);
        QVERIFY(page);
        QCOMPARE(QSize(page->width, page->height), QSize(1500, 2000));

        // Orientation 1 and a nonsense value leave the image as stored.
        for (quint16 o : {quint16(1), quint16(77)}) {
            const auto same = preparePagePhoto(withOrientation(encode(photo(400, 300)), o));
            QVERIFY(same);
            QCOMPARE(QSize(same->width, same->height), QSize(400, 300));
        }
    }

    void pagePhotoSizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("page");
        QTest::addRow("3000x2000") << QSize(3000, 2000) << QSize(1500, 1000);
        QTest::addRow("1000x1333 kept") << QSize(1000, 1333) << QSize(1000, 1333);
        QTest::addRow("rounded height") << QSize(3001, 2001) << QSize(1500, 1000); // 1000.17
        QTest::addRow("half rounds up") << QSize(3000, 2001) << QSize(1500, 1001); // 1000.5
    }

    void pagePhotoSizes()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, page);
        const auto prepared = preparePagePhoto(encode(photo(source.width(), source.height())));
        QVERIFY(prepared);
        QCOMPARE(QSize(prepared->width, prepared->height), page);
        QCOMPARE(decode(prepared->jpeg).size(), page); // reported size is the encoded one
        QCOMPARE(QByteArray::fromBase64(prepared->base64.toLatin1()), prepared->jpeg);
        QVERIFY(!prepared->base64.contains(QLatin1Char('\n')));
    }

    void transparentPartsBecomeWhite()
    {
        QImage img(300, 400, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const QImage cover = decode(*prepareCoverImage(encode(img, "png")));
        QVERIFY(qRed(cover.pixel(150, 200)) > 240 && qBlue(cover.pixel(150, 200)) > 240);
    }

    void badBytesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = encode(photo(800, 600));
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("text") << QByteArray("Chapter one\nIt was a bright cold day in April.\n");
        QTest::addRow("truncated jpeg") << good.left(good.size() * 6 / 10);
        QTest::addRow("jpeg header only") << good.left(good.indexOf(QByteArray("\xFF\xDA", 2)) + 2);
        QTest::addRow("claims 30000x30000") << withClaimedSize(good, 30000, 30000);
        QTest::addRow("claims 8000x8000 (244 MB decoded)") << withClaimedSize(good, 8000, 8000);
        QTest::addRow("truncated png") << encode(photo(800, 600), "png").left(200);
    }

    void badBytesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(prepareCoverImage(bytes), std::nullopt);
        QVERIFY(!preparePagePhoto(bytes));
    }

    // Any picture decoded through Qt's readers (one the back end links, too) keeps the limit.
    void everyDecodedImageKeepsTheLimit()
    {
        installAllocationLimit();
        const QByteArray good = encode(photo(800, 600));
        QCOMPARE(QImage::fromData(good).size(), QSize(800, 600));
        QVERIFY(QImage::fromData(withClaimedSize(good, 8000, 8000)).isNull());
    }

    void jpegCompleteness()
    {
        const QByteArray good = withOrientation(encode(photo(64, 48)), 6);
        QVERIFY(isCompleteJpeg(good));
        QVERIFY(isCompleteJpeg(good + QByteArray("trailing junk")));
        QVERIFY(!isCompleteJpeg(good.chopped(2)));
        QVERIFY(!isCompleteJpeg(QByteArray("\xFF\xD8\xFF", 3)));
    }
};

QTEST_GUILESS_MAIN(TstImage)
#include "tst_image.moc"
