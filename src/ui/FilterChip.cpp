/*
 * Draws a label on an outlined capsule whose colours follow the selected, hovered and pressed
 * states. The size comes from the label and fixed padding alone, so selecting a chip never shifts
 * its neighbours. setSelected() stores the state and asks for a repaint without emitting a signal,
 * so an owner can call it from a clicked() handler.
 */
#include "ui/FilterChip.h"

#include "ui/Capsule.h"
#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {

namespace {

struct FilterChipStyle
{
    static constexpr qreal fontSize = 13;
    static constexpr int padX = 14;
    static constexpr int padY = 8;
};

} // namespace

FilterChip::FilterChip(const QString &title, bool selected, QWidget *parent) : HoverButton(parent), m_selected(selected)
{
    setText(title);
    setFont(systemFont(FilterChipStyle::fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    setFocusShape(this, FocusShape::Capsule);
}

void FilterChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize FilterChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // A 50 px label gives 50 + 28 + 2 = 80 px.
    return {fm.horizontalAdvance(text()) + 2 * FilterChipStyle::padX + 2, fm.height() + 2 * FilterChipStyle::padY};
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.8);
    // The 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // the widget; on the bare edge its outer half would be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? Theme::accent() : Theme::background();
    // Hovering changes only an unselected chip; a selected one keeps the accent fill.
    if (isHovered() && !m_selected)
        fill = Theme::surface();
    fillCapsule(p, r, fill);
    QPainterPath outline;
    outline.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // When selected, the outline takes the fill's colour and blends into it.
    p.setPen(QPen(m_selected ? Theme::accent() : Theme::border(), 1));
    p.drawPath(outline);
    p.setPen(m_selected ? Theme::color(ColorToken::TextOnColor) : Theme::textPrimary());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace vesk::ui
