#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace vesk::ui {

namespace icons {
// The monochrome icon `name` (":/icons/<name>.svg") tinted with `color`, `size` logical pixels
// square at the given device pixel ratio. Cached; a missing icon gives a null pixmap.
QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
// Draws the icon centred in `rect` at the painter's device pixel ratio.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
bool exists(const QString &name);
// The application's badge in its own colours, fitted into `rect` (splash, sign-in screens).
void paintLogo(QPainter &painter, const QRectF &rect);
} // namespace icons

} // namespace vesk::ui
