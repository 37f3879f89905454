// The avatar grid of the profile editor: drawing its thirty 64-point circles the first time
// (each picture rasterised from its SVG) and again from the cache, at device pixel ratio 1
// and 2. The repaint from the cache should stay under a millisecond.
// Run by hand: QT_QPA_PLATFORM=offscreen bench_profile
#include "ui/AvatarView.h"
#include "platform/ProgramStart.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace vesk::ui;

namespace {

constexpr int kCell = 70;
constexpr int kGap = 8;

// Paints the grid of four columns as the editor lays it out.
void paintGrid(QImage &target)
{
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QStringList names = AvatarView::allNames();
    for (int i = 0; i < names.size(); ++i) {
        const QRectF cell((i % 4) * (kCell + kGap) + 3, (i / 4) * (kCell + kGap) + 3, 64, 64);
        AvatarView::paint(p, cell, names.at(i));
    }
}

double millis(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    vesk::platform::Program<QGuiApplication> app(argc, argv);
    for (const qreal dpr : {1.0, 2.0}) {
        QImage target(int(4 * (kCell + kGap) * dpr), int(8 * (kCell + kGap) * dpr), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(dpr);
        target.fill(Qt::white);

        AvatarView::clearCache();
        QElapsedTimer first;
        first.start();
        paintGrid(target);
        const double firstMs = millis(first);

        constexpr int kRuns = 500;
        QElapsedTimer cached;
        cached.start();
        for (int i = 0; i < kRuns; ++i)
            paintGrid(target);
        const double cachedMs = millis(cached) / kRuns;

        std::printf("avatar grid, dpr %.0f: first drawing %.2f ms, repaint from cache %.3f ms%s\n", dpr, firstMs,
                    cachedMs, cachedMs < 1.0 ? "" : "  (over 1 ms)");
    }
    return 0;
}
