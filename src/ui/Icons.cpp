/*
 * Turns monochrome SVG resources into tinted pixmaps and draws them. paint measures the target and
 * asks pixmap, which answers from its cache or gets the parsed SVG from renderer, rasterises it
 * and recolours it. Both caches are unlocked statics that outlive the call, so use them from the
 * GUI thread. paintLogo bypasses the tint and the pixmap cache.
 */
#include "ui/Icons.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace vesk::ui {

namespace icons {
namespace {

QString pathFor(const QString &name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QSvgRenderer *renderer(const QString &name)
{
    static QHash<QString, QSvgRenderer *> renderers;
    auto it = renderers.find(name);
    if (it != renderers.end())
        return it.value();
    QSvgRenderer *r = nullptr;
    if (QFile::exists(pathFor(name))) {
        r = new QSvgRenderer(pathFor(name));
        if (!r->isValid()) {
            delete r;
            r = nullptr;
        }
    }
    if (!r)
        qWarning("vesk: no icon named %s", qPrintable(name));
    // Null is stored as well, so a missing or invalid icon is looked up and warned about only
    // once.
    renderers.insert(name, r);
    return r;
}

} // namespace

bool exists(const QString &name)
{
    return QFile::exists(pathFor(name));
}

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal dpr)
{
    if (size <= 0)
        return {};
    static QCache<QString, QPixmap> cache(400);
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|')
        + QString::number(size) + QLatin1Char('|') + QString::number(dpr);
    if (const QPixmap *hit = cache.object(key))
        return *hit;
    QSvgRenderer *r = renderer(name);
    if (!r)
        return {};
    // Rounds up to whole device pixels: size 15 at ratio 1.25 is 18.75, giving 19.
    const int px = int(std::ceil(size * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(0, 0, px, px));
        // Keep the icon's shape, take the tint's colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn scales the tint by the alpha already in the image, so the SVG has to be
        // rendered first.
        p.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(dpr);
    // The cache owns this copy and may delete it on eviction, so the caller gets its own QPixmap.
    cache.insert(key, new QPixmap(result));
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const int size = int(std::lround(std::min(rect.width(), rect.height())));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(name, color, size, dpr);
    if (pm.isNull())
        return;
    const QPointF topLeft(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0);
    painter.drawPixmap(topLeft, pm);
}

void paintLogo(QPainter &painter, const QRectF &rect)
{
    static QSvgRenderer logo(QStringLiteral(":/icons/app.svg"));
    logo.setAspectRatioMode(Qt::KeepAspectRatio);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    logo.render(&painter, rect);
    painter.restore();
}

} // namespace icons

} // namespace vesk::ui
