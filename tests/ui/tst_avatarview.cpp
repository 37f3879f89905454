/*
 * Checks how avatar names are resolved and how their round pictures are cached and painted. A name
 * is first resolved to one of the built-in ones, then drawn as a circle of a given size and pixel
 * ratio; the widget and the static paint function show that circle. The tests read single pixels
 * or compare whole images, so they notice resampling and stray edges as well as a wrong picture.
 * The cache is shared by the whole program, and the test that depends on it clears it first.
 */
#include "ui/AvatarView.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace vesk::ui;

// Lets a data column hold an optional name, so that no name and an empty name can be separate
// rows.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Converts to one fixed format, so alpha values and whole images can be compared whatever format
// the pixmap uses.
QImage drawn(const QString &name, int size = 64)
{
    return AvatarView::circle(name, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The avatar names only ever resolve inside the program's own set; everything else draws the
// default, and the drawn circles come from a cache.
class TstAvatarView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names()
    {
        const QStringList all = AvatarView::allNames();
        QCOMPARE(all.size(), 30);
        QCOMPARE(all.first(), "rand-01");
        QCOMPARE(all.last(), "rand-30");
        // Putting the names in a set drops repeats, so 30 entries here mean that all names differ.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 30);
    }

    void resolves_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<QString>("shown");
        QTest::addRow("none") << std::optional<QString>() << "rand-01";
        QTest::addRow("empty") << std::optional<QString>("") << "rand-01";
        // The set ends at rand-30, so this is the first number outside it.
        QTest::addRow("past the set") << std::optional<QString>("rand-31") << "rand-01";
        QTest::addRow("relative path") << std::optional<QString>("../../etc/passwd") << "rand-01";
        QTest::addRow("absolute path") << std::optional<QString>("/home/x.png") << "rand-01";
        // Even the path of a picture from the set is refused: only the bare name counts.
        QTest::addRow("resource path") << std::optional<QString>(":/images/avatars/rand-07") << "rand-01";
        QTest::addRow("other resource name") << std::optional<QString>("app") << "rand-01";
        // In many pattern languages a closing $ also matches before a final newline. This row
        // makes sure the whole string has to match.
        QTest::addRow("trailing newline") << std::optional<QString>("rand-07\n") << "rand-01";
        QTest::addRow("seventh") << std::optional<QString>("rand-07") << "rand-07";
        QTest::addRow("last") << std::optional<QString>("rand-30") << "rand-30";
    }
    void resolves()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(QString, shown);
        QCOMPARE(AvatarView::resolvedName(id), shown);
        // The widget must come to the same name as the static function, so neither way in skips
        // the check.
        AvatarView view(id, 40);
        QCOMPARE(view.imageName(), shown);
    }

    // Every picture draws, as a circle: opaque in the middle, clear in the corners; each one
    // differs from the default.
    void everyPictureDrawsAsACircle()
    {
        const QImage first = drawn("rand-01");
        for (const QString &name : AvatarView::allNames()) {
            const QImage image = drawn(name);
            QCOMPARE(image.size(), QSize(64, 64));
            QCOMPARE(qAlpha(image.pixel(32, 32)), 255);
            // Pixel (1, 1) lies about 43 pixels from the centre of a circle with radius 32, well
            // outside it, and (62, 62) lies just as far on the other side.
            QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
            QCOMPARE(qAlpha(image.pixel(62, 62)), 0);
            if (name != QLatin1String("rand-01"))
                QVERIFY2(image != first, qPrintable(name));
        }
    }

    void sizesAndCache()
    {
        // Starts from an empty cache, so the first call has to draw and the second has to find its
        // result.
        AvatarView::clearCache();
        const QPixmap a = AvatarView::circle("rand-05", 100);
        const QPixmap b = AvatarView::circle("rand-05", 100);
        QCOMPARE(a.size(), QSize(100, 100));
        // Equal cache keys mean that both pixmaps share the same data, not merely that they look
        // alike.
        QCOMPARE(a.cacheKey(), b.cacheKey());
        QCOMPARE(AvatarView::circle("rand-05", 64).size(), QSize(64, 64));
        // At a pixel ratio of 2 the circle has twice the pixels and the same logical size.
        const QPixmap hi = AvatarView::circle("rand-05", 64, 2.0);
        QCOMPARE(hi.size(), QSize(128, 128));
        QCOMPARE(hi.deviceIndependentSize(), QSizeF(64, 64));
        // An unknown name draws the very pixels of the default.
        QCOMPARE(drawn("nope"), drawn("rand-01"));
    }

    // A paint copies the cached circle of exactly the device pixels it covers to a whole pixel,
    // centred in the rectangle: nothing is resampled, whatever the ratio or the fraction.
    void paintsTheCirclePixelForPixel_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<int>("pixels");
        // The origin is the rectangle's corner times the ratio, and pixels is 64 times the ratio:
        // at 1.5, the corner (2, 2) gives (3, 3) and 64 gives 96.
        QTest::addRow("ratio 1") << 1.0 << QRectF(3, 3, 64, 64) << QPoint(3, 3) << 64;
        QTest::addRow("ratio 2") << 2.0 << QRectF(3, 3, 64, 64) << QPoint(6, 6) << 128;
        QTest::addRow("ratio 2, half points") << 2.0 << QRectF(3.5, 10.5, 64, 64) << QPoint(7, 21) << 128;
        QTest::addRow("ratio 1.5") << 1.5 << QRectF(2, 2, 64, 64) << QPoint(3, 3) << 96;
        // The shorter side sets the diameter. Of the 100 points of width 36 are spare, 18 on each
        // side, which makes 36 pixels at ratio 2.
        QTest::addRow("wide rectangle") << 2.0 << QRectF(0, 0, 100, 64) << QPoint(36, 0) << 128;
    }
    void paintsTheCirclePixelForPixel()
    {
        QFETCH(qreal, ratio);
        QFETCH(QRectF, rect);
        QFETCH(QPoint, origin);
        QFETCH(int, pixels);
        QImage target(300, 300, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::transparent);
        {
            QPainter p(&target);
            // With smoothing on, any scaling or placing between pixels would blend neighbours and
            // break the exact comparison below.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            AvatarView::paint(p, rect, QStringLiteral("rand-07"));
        }
        QImage circle = AvatarView::circle(QStringLiteral("rand-07"), 64, ratio).toImage();
        QCOMPARE(circle.size(), QSize(pixels, pixels));
        // The ratio is set to 1 on both images, so they are compared as plain pixels.
        circle.setDevicePixelRatio(1);
        QImage painted = target.copy(QRect(origin, circle.size()));
        painted.setDevicePixelRatio(1);
        QCOMPARE(painted, circle.convertToFormat(painted.format()));
        // Nothing beside the square.
        const int middle = origin.y() + pixels / 2;
        // At x = 0 there is no pixel to the left to read.
        if (origin.x() > 0)
            QCOMPARE(qAlpha(target.pixel(origin.x() - 1, middle)), 0);
        QCOMPARE(qAlpha(target.pixel(origin.x() + pixels, middle)), 0);
    }

    // A turned painter still gets the whole picture, turned.
    void paintsThroughATurnedPainter()
    {
        QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        {
            QPainter p(&target);
            p.translate(100, 100);
            p.rotate(45);
            AvatarView::paint(p, QRectF(-32, -32, 64, 64), QStringLiteral("rand-07"));
        }
        QCOMPARE(qAlpha(target.pixel(100, 100)), 255);
        QCOMPARE(qAlpha(target.pixel(100, 70)), 255);
        // The circle's radius is 32, so 30 above the centre is inside and 40 is outside. The
        // turned square's corner would reach about 45, so a clear pixel here shows that its
        // corners are not painted.
        QCOMPARE(qAlpha(target.pixel(100, 60)), 0);
    }

    void widgetFollowsItsName()
    {
        AvatarView view(std::nullopt, 48);
        QCOMPARE(view.sizeHint(), QSize(48, 48));
        view.setAvatarId(QStringLiteral("rand-12"));
        QCOMPARE(view.imageName(), "rand-12");
        // Grabbing draws the widget without showing it, at the size its diameter gives.
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.size(), QSize(48, 48));
        view.setDiameter(96);
        // A new diameter resizes the widget at once, with no layout or event loop involved.
        QCOMPARE(view.size(), QSize(96, 96));
    }
};

QTEST_MAIN(TstAvatarView)
#include "tst_avatarview.moc"
