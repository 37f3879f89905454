#pragma once

// Whether every visible fox in a widget tree stands on the colour it paints behind itself.
// The fox fills its square with its backdrop before drawing; where that colour differs from what
// is painted around it, the learner sees a square. Renders `top` (grab) and compares, at each
// corner of each fox, a pixel inside the square (where the fox has no ink) with the pixels just
// outside it.

#include "ui/fox/FoxMascot.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <optional>

namespace vesk::test {

inline bool sameColour(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The foxes of `top` that are visible there.
inline QList<vesk::ui::FoxMascot *> visibleFoxes(QWidget *top)
{
    QList<vesk::ui::FoxMascot *> shown;
    for (vesk::ui::FoxMascot *fox : top->findChildren<vesk::ui::FoxMascot *>()) {
        if (fox->isVisibleTo(top) && !fox->visibleRegion().isEmpty())
            shown.append(fox);
    }
    return shown;
}

// One line per fox corner that stands out from its surroundings; empty when every fox blends in.
inline QStringList foxBackdropFaults(QWidget *top)
{
    QStringList faults;
    const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    const auto pixel = [&](QPoint p) -> std::optional<QRgb> {
        const QPoint device = (QPointF(p) * ratio).toPoint();
        if (!image.rect().contains(device))
            return std::nullopt;
        return image.pixel(device);
    };
    for (vesk::ui::FoxMascot *fox : visibleFoxes(top)) {
        const QRect square(fox->mapTo(top, QPoint(0, 0)), fox->size());
        // Each corner: a pixel two in from it, and the pixels two out from it along both edges and
        // across the corner. One of them matching is enough: a neighbour may stand against one edge.
        const struct {
            QPoint inside;
            QPoint dir;
        } corners[] = {{square.topLeft() + QPoint(2, 2), {-1, -1}},
                       {square.topRight() + QPoint(-2, 2), {1, -1}},
                       {square.bottomLeft() + QPoint(2, -2), {-1, 1}},
                       {square.bottomRight() + QPoint(-2, -2), {1, 1}}};
        for (const auto &corner : corners) {
            const auto in = pixel(corner.inside);
            if (!in)
                continue;
            const QPoint edge = corner.inside + corner.dir * 2; // the corner pixel itself
            const QPoint outs[] = {edge + QPoint(corner.dir.x() * 3, 0), edge + QPoint(0, corner.dir.y() * 3),
                                   edge + corner.dir * 3};
            bool matched = false;
            bool seen = false;
            for (const QPoint &o : outs) {
                if (const auto out = pixel(o)) {
                    seen = true;
                    matched = matched || sameColour(*in, *out);
                }
            }
            if (seen && !matched) {
                faults.append(QStringLiteral("fox %1 in %2 at (%3,%4): %5 on %6")
                                  .arg(fox->side())
                                  .arg(QString::fromLatin1(fox->parentWidget()->metaObject()->className()))
                                  .arg(corner.inside.x())
                                  .arg(corner.inside.y())
                                  .arg(QColor(*in).name(), QColor(pixel(outs[2]).value_or(0)).name()));
            }
        }
    }
    return faults;
}

} // namespace vesk::test
