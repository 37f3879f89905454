/*
 * Turns the pointer's enter and leave events into a flag and a repaint, so that a subclass can
 * read isHovered() while it paints its background.
 */
#include "ui/HoverButton.h"

#include "ui/Keyboard.h"
#include "ui/ThemedWidget.h"

namespace vesk::ui {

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

} // namespace vesk::ui
