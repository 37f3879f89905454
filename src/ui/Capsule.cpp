/*
 * Fills a rounded rectangle whose corner radius is half its height, which makes round ends.
 */
#include "ui/Capsule.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {

void fillCapsule(QPainter &p, const QRectF &r, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, color);
}

} // namespace vesk::ui
