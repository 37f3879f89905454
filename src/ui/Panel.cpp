/*
 * Paints a rounded rectangle whose token is looked up at each paint, so a plain repaint picks up a
 * theme change.
 */
#include "ui/Panel.h"

#include "ui/ThemeFollow.h"

#include <QPainter>

namespace vesk::ui {

Panel::Panel(ColorToken fill, int radius, QWidget *parent)
    : QFrame(parent)
    , m_fill(fill)
    , m_radius(radius)
{
    followTheme(this, [this] { update(); });
}

void Panel::setFill(ColorToken fill, qreal opacity)
{
    m_fill = fill;
    m_opacity = opacity;
    update();
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor c = Theme::color(m_fill);
    // Scales the token's own alpha: 0.5 over an alpha of 0.8 gives 0.4.
    c.setAlphaF(c.alphaF() * m_opacity);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace vesk::ui
