/*
 * Draws a small text capsule in a filled or an outlined look, chosen once at construction, and
 * repaints it when the theme changes.
 */
#include "ui/CapsuleChip.h"

#include "ui/SystemFont.h"
#include "ui/ThemeFollow.h"
#include "ui/Theme.h"

#include <QPainter>

namespace vesk::ui {

CapsuleChip::CapsuleChip(const QString &title, bool filled, QWidget *parent)
    : QAbstractButton(parent)
    , m_filled(filled)
{
    setText(title);
    setFont(systemFont(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    followTheme(this, [this] { update(); });
}

QSize CapsuleChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // Leaves 12 px on each side of the centred text and 7 above and below.
    return {fm.horizontalAdvance(text()) + 24, fm.height() + 14};
}

void CapsuleChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    // Half a pixel in, so the 1 px rim, centred on its path, stays inside the widget: a 30 px high
    // chip gets a 29 px shape with radius 14.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor accent = Theme::accent();
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? accent.darker(110) : accent);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(Theme::color(ColorToken::TextOnColor));
    } else {
        QColor rim = accent;
        rim.setAlphaF(0.25);
        p.setPen(QPen(rim, 1));
        p.setBrush(isDown() ? Theme::accentSoft() : QColor(Qt::transparent));
        p.drawRoundedRect(r, radius, radius);
        p.setPen(accent);
    }
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vesk::ui
