// Renders the fox for review by eye:
//   fox-gallery OUTDIR            every mood at three sizes, light and dark (fox-moods.png)
//   fox-gallery OUTDIR --frames   every mood at a row of instants, large (fox-frames.png)
//   fox-gallery OUTDIR --zoom MOOD T   one fox at 512 points at T seconds (fox-zoom.png)
// Run with QT_QPA_PLATFORM=offscreen on a machine without a display.
#include "ui/Theme.h"
#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxLayers.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace vesk;
using namespace vesk::ui;

namespace {

// Makes a new driver for each call, so nothing carries over from one cell of a sheet to the next.
// The pose is whatever setDriverMood returns for the instant t.
FoxPose poseAt(FoxMood mood, double t)
{
    FoxDriver driver(0);
    return driver.setDriverMood(mood, t);
}

QImage moodSheet()
{
    const int sizes[] = {56, 120, 200};
    const int cell = 220, label = 90;
    // Six columns are three sizes in each of two looks, which gives 90 + 220 * 6 = 1410 pixels
    // across. Another size or look needs the 6 changed too.
    QImage image(label + cell * 6, cell * int(allFoxMoods.size()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the cells below don't cover the label column, so
    // the whole sheet is filled first.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    int row = 0;
    for (FoxMood mood : allFoxMoods) {
        p.setPen(Qt::black);
        p.drawText(QRect(4, row * cell, label, cell), Qt::AlignVCenter, foxMoodName(mood));
        int col = 0;
        for (Appearance look : {Appearance::Light, Appearance::Dark}) {
            for (int side : sizes) {
                // col runs on through both looks, so the dark half starts at column 3, where x =
                // 90 + 3 * 220 = 750.
                const QRect box(label + col * cell, row * cell, cell, cell);
                p.fillRect(box, Theme::color(ColorToken::Background, look));
                // QRect::center() rounds down to whole pixels: in the first cell it is (199, 109),
                // so a fox of 120 starts at (139, 49).
                const QRectF square(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side);
                paintFox(p, square, poseAt(mood, 0.5), FoxArt::shared());
                ++col;
            }
        }
        ++row;
    }
    return image;
}

QImage frameSheet()
{
    const double instants[] = {0.0, 0.1, 0.25, 0.5, 0.8, 1.2, 1.6, 2.0};
    const int cell = 260, label = 90;
    // The 8 is the number of instants above and must change with it.
    QImage image(label + cell * 8, cell * int(allFoxMoods.size()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(ColorToken::Background, Appearance::Light));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    int row = 0;
    for (FoxMood mood : allFoxMoods) {
        p.setPen(Qt::black);
        p.drawText(QRect(4, row * cell, label, cell), Qt::AlignVCenter, foxMoodName(mood));
        int col = 0;
        for (double t : instants) {
            // Leaves 5 pixels free on each side, so a cell of 260 holds a fox of 250.
            const QRectF square(label + col * cell + 5, row * cell + 5, cell - 10, cell - 10);
            paintFox(p, square, poseAt(mood, t), FoxArt::shared());
            p.drawText(QRectF(square.left(), square.top(), 60, 16), QString::number(t) + QStringLiteral(" s"));
            ++col;
        }
        ++row;
    }
    return image;
}

QImage zoom(FoxMood mood, double t)
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(ColorToken::Background, Appearance::Light));
    QPainter p(&image);
    paintFox(p, QRectF(0, 0, 512, 512), poseAt(mood, t), FoxArt::shared());
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString out = args.size() > 1 ? args.at(1) : QStringLiteral(".");
    QDir().mkpath(out);
    const bool frames = args.contains(QStringLiteral("--frames"));
    const qsizetype zoomAt = args.indexOf(QStringLiteral("--zoom"));
    QString path = out + (frames ? QStringLiteral("/fox-frames.png") : QStringLiteral("/fox-moods.png"));
    QImage image;
    // indexOf gives -1 when --zoom is absent. Both values must follow it: OUTDIR --zoom MOOD makes
    // 4 arguments, 2 + 2 < 4 fails, and a sheet is drawn instead.
    if (zoomAt > 0 && zoomAt + 2 < args.size()) {
        const auto mood = foxMoodFromName(args.at(zoomAt + 1));
        if (!mood) {
            std::fprintf(stderr, "no such mood\n");
            return 1;
        }
        // Replaces the sheet's path, so --zoom wins when --frames is given as well.
        path = out + QStringLiteral("/fox-zoom.png");
        image = zoom(*mood, args.at(zoomAt + 2).toDouble());
    } else {
        image = frames ? frameSheet() : moodSheet();
    }
    // The .png ending picks the format. A folder that mkpath could not create shows up here as a
    // failed save.
    if (!image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
