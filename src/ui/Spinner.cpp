/*
 * Draws a turning arc over a faint full circle, taking the angle and length of the arc from the
 * shared AnimationClock. The widget holds no animation state: each tick asks for a repaint, and
 * paintSpinner() works everything out from the clock's time, so spinners painted at the same time
 * are in step. The widget subscribes to the clock when shown and unsubscribes when hidden.
 */
#include "ui/Spinner.h"

#include "ui/AnimationClock.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vesk::ui {

Spinner::Spinner(QWidget *parent, int diameter) : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&AnimationClock::instance(), &AnimationClock::tick, this, [this] { update(); });
}

void Spinner::setColor(ThemeColor color)
{
    m_color = color;
    update();
}

void Spinner::paintSpinner(QPainter &p, const QRectF &rect, const QColor &color)
{
    const double t = AnimationClock::instance().time();
    const qreal width = std::max<qreal>(2.0, rect.width() / 9.0);
    // The pen straddles its path, so the circle is inset by half the stroke to stay inside `rect`.
    const QRectF r = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(color, 0.22), width));
    p.drawEllipse(r);
    // One turn per 0.9 s; the arc breathes between a quarter and two thirds of the circle.
    const double start = 90.0 - std::fmod(t / 0.9, 1.0) * 360.0;
    const double span = 100.0 + 80.0 * std::sin(t * 2.4);
    QPen arc(color, width);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 90 is
    // the top and the negative span runs clockwise.
    p.drawArc(r, int(start * 16), int(-span * 16));
    p.restore();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSpinner(p, QRectF(rect()), m_color.resolve());
}

void Spinner::showEvent(QShowEvent *)
{
    AnimationClock::instance().subscribe(this);
}

void Spinner::hideEvent(QHideEvent *)
{
    AnimationClock::instance().unsubscribe(this);
}

} // namespace vesk::ui
