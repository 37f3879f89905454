#include "ui/Card.h"

#include "ui/ThemedWidget.h"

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
        if (!style.borderDashes.isEmpty())
            pen.setDashPattern(style.borderDashes);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    p.restore();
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
