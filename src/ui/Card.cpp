/*
 * Paints rounded cards from a CardStyle and, separately, cuts a window to rounded corners. Fill,
 * border and Card::outline all use the one path from cardOutline, so they agree. Window corners
 * come from a mask instead, which an event filter rebuilds at each resize.
 */
#include "ui/Card.h"

#include "ui/ThemedWidget.h"

#include <QEvent>
#include <QPainter>

namespace vesk::ui {

QPainterPath cardOutline(const QRectF &bounds, const CardStyle &style)
{
    const qreal inset = style.shapeInset();
    QPainterPath path;
    path.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), style.radius, style.radius);
    return path;
}

void paintCard(QPainter &p, const QRectF &bounds, const CardStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = cardOutline(bounds, style);
    if (style.fill)
        p.fillPath(shape, withAlpha(style.fill->resolve(), style.fillOpacity));
    if (style.border) {
        QPen pen(style.border->resolve(), style.borderWidth);
        // Qt counts dashes in pen widths, so a dash of 4 on a 2 px border is 8 px long.
        if (!style.borderDashes.isEmpty())
            pen.setDashPattern(style.borderDashes);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    p.restore();
}

QRegion roundedRegion(const QRect &r, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    // A region holds whole pixels, so these corners are not antialiased.
    return QRegion(path.toFillPolygon().toPolygon());
}

namespace {
class RoundedMask : public QObject
{
public:
    // The window is the parent and deletes this object with itself.
    RoundedMask(QWidget *window, int radius) : QObject(window), m_radius(radius)
    {
        window->installEventFilter(this);
        window->setMask(roundedRegion(window->rect(), radius));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget already has its new size when this event arrives; a mask left at the old size
        // would cut off the part that grew.
        if (event->type() == QEvent::Resize) {
            auto *window = static_cast<QWidget *>(watched);
            window->setMask(roundedRegion(window->rect(), m_radius));
        }
        // Passes the event on, so the window still handles its own resize.
        return false;
    }

private:
    int m_radius;
};
} // namespace

void roundWindowCorners(QWidget *window, int radius)
{
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    new RoundedMask(window, radius);
}

Card::Card(QWidget *parent) : Card(CardStyle{}, parent) {}

Card::Card(const CardStyle &style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setContentsMargins(style.padding);
    repaintOnThemeChange(this);
}

void Card::setCardStyle(const CardStyle &style)
{
    m_style = style;
    setContentsMargins(style.padding);
    update();
}

QPainterPath Card::outline() const
{
    return cardOutline(QRectF(rect()), m_style);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCard(p, QRectF(rect()), m_style);
}

} // namespace vesk::ui
