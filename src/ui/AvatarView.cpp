#include "ui/AvatarView.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTransform>

#include <cmath>

namespace vesk::ui {

namespace {

// Cost is kilobytes of pixels: about 16 MB of circles at most.
constexpr int kCacheKilobytes = 16 * 1024;

QCache<QString, QPixmap> &cache()
{
    static QCache<QString, QPixmap> c(kCacheKilobytes);
    return c;
}

const QStringList &names()
{
    static const QStringList list = [] {
        QStringList l;
        for (int i = 1; i <= AvatarView::kCount; ++i)
            l << QStringLiteral("rand-%1").arg(i, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return list;
}

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/images/avatars/") + name + QStringLiteral(".svg");
}

// The picture scaled to fill a square of `pixels` (cut equally on both sides when it is not
// square); a null image when it cannot be drawn.
QImage filled(const QString &name, int pixels)
{
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return {};
    QSizeF box = renderer.viewBoxF().size();
    if (box.isEmpty())
        box = renderer.defaultSize();
    if (box.isEmpty())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    const qreal scale = std::max(pixels / box.width(), pixels / box.height());
    const QSizeF drawn = box * scale;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&p, QRectF(QPointF((pixels - drawn.width()) / 2, (pixels - drawn.height()) / 2), drawn));
    return image;
}

// The neutral circle shown when not even the default picture draws.
QImage placeholder(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::fill());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal inset = pixels * 0.22;
    icons::paint(p, QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset), QStringLiteral("person.fill"),
                 Theme::textSecondary());
    return image;
}

} // namespace

AvatarView::AvatarView(std::optional<QString> id, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_diameter(diameter)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Avatar"));
}

void AvatarView::setAvatarId(std::optional<QString> id)
{
    if (id == m_id)
        return;
    m_id = std::move(id);
    update();
}

void AvatarView::setDiameter(int diameter)
{
    if (diameter == m_diameter)
        return;
    m_diameter = diameter;
    setFixedSize(diameter, diameter);
    update();
}

QString AvatarView::defaultName()
{
    return names().constFirst();
}

QStringList AvatarView::allNames()
{
    return names();
}

QString AvatarView::resolvedName(const std::optional<QString> &id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!id || !plain.match(*id).hasMatch() || !names().contains(*id))
        return defaultName();
    return *id;
}

namespace {

// The circle of an already resolved name, `pixels` device pixels across and at a pixel ratio
// of 1: drawn once per name and size, then shared from the cache.
QPixmap circlePixels(const QString &resolved, int pixels)
{
    const QString key = resolved + QLatin1Char('/') + QString::number(pixels);
    if (const QPixmap *hit = cache().object(key))
        return *hit;
    QImage picture = filled(resolved, pixels);
    if (picture.isNull() && resolved != AvatarView::defaultName())
        picture = filled(AvatarView::defaultName(), pixels);
    if (picture.isNull())
        picture = placeholder(pixels);

    QImage round(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    {
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(picture));
        p.drawEllipse(QRectF(0, 0, pixels, pixels));
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(round));
    cache().insert(key, new QPixmap(pixmap), std::max(1, pixels * pixels * 4 / 1024));
    return pixmap;
}

} // namespace

QPixmap AvatarView::circle(const QString &name, int diameter, qreal devicePixelRatio)
{
    QPixmap pixmap = circlePixels(resolvedName(name), std::max(1, int(std::lround(diameter * devicePixelRatio))));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void AvatarView::paint(QPainter &painter, const QRectF &rect, const QString &name)
{
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && qFuzzyCompare(toDevice.m11(), toDevice.m22())) {
        // Upright and evenly scaled (every widget and grid): the circle is drawn at exactly the
        // device pixels it covers and copied 1:1 to a whole pixel, so a paint never resamples it.
        // Without smoothing the raster engine blends it in one pass instead of span by span.
        const QRectF target = toDevice.mapRect(square);
        const int pixels = std::max(1, int(std::lround(target.width())));
        const QPixmap pixmap = circlePixels(resolvedName(name), pixels);
        const QPoint origin(int(std::lround(target.center().x() - pixels / 2.0)),
                            int(std::lround(target.center().y() - pixels / 2.0)));
        painter.save();
        painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(origin, pixmap);
        painter.restore();
        return;
    }
    // Turned or sheared: the circle at the device's ratio, transformed by the painter.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = circle(name, int(std::lround(side)), dpr);
    painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
}

void AvatarView::clearCache()
{
    cache().clear();
}

void AvatarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p, QRectF(rect()), imageName());
}

} // namespace vesk::ui
