/*
 * Paints a themed icon centred on an optional disc. Colours are kept as tokens and looked up at
 * each paint, so a theme change needs no more than a repaint.
 */
#include "ui/RoundIconButton.h"

#include "ui/Icons.h"
#include "ui/ThemeFollow.h"

#include <QPainter>
#include <QPixmap>

namespace vesk::ui {

RoundIconButton::RoundIconButton(const QString &iconName, int diameter, int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(iconName)
    , m_diameter(diameter)
    , m_iconSize(iconSize)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    followTheme(this, [this] { update(); });
}

void RoundIconButton::setColors(std::optional<ColorToken> fill, std::optional<ColorToken> tint)
{
    m_fill = fill;
    m_tint = tint;
    update();
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_fill) {
        QColor fill = Theme::color(*m_fill);
        // A filled button shows the press on its disc; a bare one shows it on the icon, below.
        if (isDown())
            fill = fill.darker(115);
        p.setBrush(fill);
        p.drawEllipse(rect());
    }
    QColor tint = m_tint ? Theme::color(*m_tint) : Theme::color(ColorToken::TextOnColor);
    if (!m_fill && isDown())
        tint = Theme::textPrimary();
    // Rendered at the screen's pixel ratio to stay sharp.
    const QPixmap pm = icons::pixmap(m_icon, tint, m_iconSize, devicePixelRatioF());
    // A 40 px button with an 18 px icon places it at 11, 11.
    const QPointF at((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0);
    p.drawPixmap(at, pm);
}

} // namespace vesk::ui
