/*
 * Paints a fixed 40 px disc with an icon and repaints it when the active flag changes. Hover
 * changes the disc, pressing fades the icon.
 */
#include "ui/BarButton.h"

#include "ui/Buttons.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QPainter>

namespace vesk::ui {

BarButton::BarButton(const QString &systemImage, const QString &label, bool active, QWidget *parent)
    : HoverButton(parent), m_image(systemImage), m_active(active)
{
    setFixedSize(40, 40);
    setToolTip(label);
    setAccessibleName(label);
}

void BarButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? Theme::fill() : Theme::surface());
    p.drawEllipse(frame);
    // Set after the disc is drawn, so pressing fades the icon alone.
    p.setOpacity(isDown() ? 0.6 : 1.0);
    icons::paint(p, QRectF(11, 11, 18, 18), m_image, m_active ? Theme::accent() : Theme::textPrimary());
    if (m_active) {
        // Back to full, so the dot does not fade while pressed; it spans x 29 to 38 and y 2 to 11.
        p.setOpacity(1.0);
        p.setBrush(Theme::accent());
        p.drawEllipse(QRectF(40 - 9 - 2, 2, 9, 9));
    }
}

} // namespace vesk::ui
