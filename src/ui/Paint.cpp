/*
 * Gathers what widgets need to paint themselves: colours resolved for an appearance, fonts,
 * capsules, tinted icons, and bases that react to hover and theme changes. Theme's
 * appearanceChanged signal drives the repaints, while ThemeColor looks up the appearance at the
 * time of the call. Icons pass from paint through pixmap to renderer, with a static cache at the
 * last two stages.
 */
#include "ui/Paint.h"

#include "ui/Keyboard.h"

#include <QApplication>
#include <QCache>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>

namespace vesk::ui {

QColor ThemeColor::resolveFor(Appearance appearance) const
{
    if (const auto *token = std::get_if<ColorToken>(&m_value))
        return Theme::color(*token, appearance);
    if (const auto *fixed = std::get_if<QColor>(&m_value))
        return *fixed;
    // Neither a token nor a fixed colour, so the light and dark pair is what remains. fromRgb
    // ignores alpha bits, so the result is opaque.
    const auto &pair = std::get<Pair>(m_value);
    return QColor::fromRgb(appearance == Appearance::Dark ? pair.dark : pair.light);
}

QColor ThemeColor::resolve() const
{
    return resolveFor(Theme::instance().appearance());
}

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Qt wants a whole pixel size above zero: 12.5 becomes 13, and 0.3 is raised from 0 to 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor color, qreal opacity)
{
    // Multiplies the alpha the colour already has instead of replacing it: 0.5 at opacity 0.5
    // gives 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void fillCapsule(QPainter &p, const QRectF &r, const QColor &color)
{
    QPainterPath path;
    // Half the height as radius makes the ends semicircles: a 100 by 30 rect gets radius 15.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, color);
}

HoverButton::HoverButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    repaintOnThemeChange(this);
    FocusRing::ensureInstalled();
}

void HoverButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void HoverButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

ThemedWidget::ThemedWidget(QWidget *parent) : QWidget(parent)
{
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { themeChanged(); });
}

void repaintOnThemeChange(QWidget *widget)
{
    // Passing the widget as context ends the connection when it is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, widget, [widget] { widget->update(); });
}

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
    // A failed lookup is remembered as null, which keeps repaints from checking the file and
    // warning again.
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
    // Everything that changes the pixels is in the key, such as "name|#ff102030|24|2" for an
    // opaque tint at size 24 and ratio 2.
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|')
        + QString::number(size) + QLatin1Char('|') + QString::number(dpr);
    if (const QPixmap *hit = cache.object(key))
        return *hit;
    QSvgRenderer *r = renderer(name);
    if (!r)
        return {};
    const int px = int(std::ceil(size * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(0, 0, px, px));
        // Keep the icon's shape, take the tint's colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    // With the ratio set, a 48 pixel image at ratio 2 is drawn 24 logical pixels wide.
    result.setDevicePixelRatio(dpr);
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
    // Centres the square in the longer direction: a 40 by 24 rect gives size 24, starting 8 from
    // the left.
    const QPointF topLeft(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0);
    painter.drawPixmap(topLeft, pm);
}

void paintLogo(QPainter &painter, const QRectF &rect)
{
    static QSvgRenderer logo(QStringLiteral(":/icons/app.svg"));
    logo.setAspectRatioMode(Qt::KeepAspectRatio);
    // Keeps the antialiasing hint from leaking into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    logo.render(&painter, rect);
    painter.restore();
}

} // namespace icons
} // namespace vesk::ui
