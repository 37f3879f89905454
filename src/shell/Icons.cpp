/*
 * Loads an SVG from the resources and paints it in one colour at the screen's pixel density, so
 * callers get a sharp pixmap of the logical size they asked for.
 */
#include "shell/Icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vesk::shell {

QPixmap tintedIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    // Rounded up, so a size of 21 at ratio 1.25 gives 27 pixels, not 26.25.
    const int pixels = qCeil(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // SourceIn keeps the drawn alpha and replaces only the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace vesk::shell
