/*
 * Paints a checkable button as a sliding switch. The track colour and the knob's side are read
 * from the checked state at paint time, so a toggle needs a repaint and nothing else.
 */
#include "ui/ToggleSwitch.h"

#include "ui/Capsule.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPainter>

namespace vesk::ui {

ToggleSwitch::ToggleSwitch(bool on, QWidget *parent)
    : HoverButton(parent)
{
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? Theme::accent() : Theme::border();
    if (!isEnabled())
        fill = withAlpha(fill, 0.5);
    fillCapsule(p, track, fill);
    const qreal knob = track.height() - 4;
    // At 44 by 26 the track runs from x 1 to 43 and is 24 high, so the knob is 20 wide and starts
    // at 3 when off, 21 when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Theme::color(ColorToken::Scrim), 40 / 255.0));
    p.drawEllipse(QRectF(x, track.top() + 2.6, knob, knob));
    p.setBrush(Theme::color(ColorToken::TextOnColor));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(Theme::accent(), 0.5), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}

} // namespace vesk::ui
