/*
 * Draws a label, with or without a leading symbol, in the danger colour over an optional tinted
 * capsule. The three factories only fill in a DestructiveStyle; sizeHint() and paintEvent() read
 * it, so a new look needs values there and no new painting code. The style is copied at
 * construction and stays fixed afterwards.
 */
#include "ui/DestructiveButton.h"

#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPainter>

namespace vesk::ui {

DestructiveStyle DestructiveStyle::text()
{
    DestructiveStyle style;
    style.hoveredOpacity = 0.8;
    style.pressedOpacity = 0.6;
    return style;
}

DestructiveStyle DestructiveStyle::capsuleOnHover()
{
    DestructiveStyle style;
    style.padX = 32;
    style.padY = 16;
    style.capsule = true;
    return style;
}

DestructiveStyle DestructiveStyle::withIcon(const QString &icon)
{
    DestructiveStyle style;
    style.fontSize = 14;
    style.padX = 4;
    style.height = 30;
    style.icon = icon;
    style.textLeft = 22;
    style.hoveredOpacity = 0.85;
    style.pressedOpacity = 0.7;
    style.disabledOpacity = 0.4;
    return style;
}

DestructiveButton::DestructiveButton(const QString &text, const DestructiveStyle &style, QWidget *parent)
    : HoverButton(parent)
    , m_style(style)
{
    setText(text);
    setAccessibleName(text);
    setFont(systemFont(style.fontSize, style.weight));
}

QSize DestructiveButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int lead = m_style.icon.isEmpty() ? 0 : m_style.textLeft;
    // For a 50 px label, withIcon() gives 22 + 50 + 4 = 76 px by the fixed 30 px, and text() gives
    // 50 + 16 = 66 px by the line height plus 12.
    return {lead + fm.horizontalAdvance(text()) + m_style.padX, m_style.height > 0 ? m_style.height : fm.height() + m_style.padY};
}

void DestructiveButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled wins over pressed, and pressed over hovered. The opacity applies to everything
    // painted below, the capsule included, so a style that fades as well would thin the tint
    // further.
    p.setOpacity(!isEnabled() ? m_style.disabledOpacity
                 : isDown()   ? m_style.pressedOpacity
                 : isHovered() ? m_style.hoveredOpacity
                              : 1.0);
    const QColor danger = Theme::danger();
    if (m_style.capsule && (isHovered() || isDown())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(danger, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    p.setPen(danger);
    p.setFont(font());
    if (m_style.icon.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    icons::paint(p, QRectF(0, (height() - m_style.iconSize) / 2.0, m_style.iconSize, m_style.iconSize), m_style.icon, danger);
    p.setPen(danger);
    // The label starts at textLeft, not after the measured symbol: in withIcon() the 16 px symbol
    // and a start at 22 leave a 6 px gap. A style with an icon and textLeft at 0 would draw one
    // over the other.
    p.drawText(rect().adjusted(m_style.textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vesk::ui
