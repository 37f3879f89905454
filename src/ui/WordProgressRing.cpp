/*
 * Draws a percentage ring, or a pause symbol for a postponed word, through a static paint() that
 * needs no widget; paintEvent() just passes it the stored state. The setters keep the number as
 * given, refresh the accessible name and ask for a repaint. Clamping to 0…100 happens later, where
 * colour, label and arc are worked out.
 */
#include "ui/WordProgressRing.h"

#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/ThemedWidget.h"
#include "ui/Theme.h"

#include <QPainter>

namespace vesk::ui {

namespace {

struct RingStyle
{
    static constexpr qreal lineWidth = 3;
    static constexpr qreal labelSize = 11;
    static constexpr qreal pauseScale = 0.475;
};

} // namespace

WordProgressRing::WordProgressRing(int progress, bool postponed, qreal size, QWidget *parent)
    : QWidget(parent), m_progress(progress), m_postponed(postponed), m_size(size)
{
    setFixedSize(sizeHint());
    repaintOnThemeChange(this);
    updateAccessible();
}

ColorToken WordProgressRing::colorFor(int progress)
{
    const int p = clamped(progress);
    if (p <= 33)
        return ColorToken::Accent;
    if (p <= 66)
        return ColorToken::Warning;
    return ColorToken::Success;
}

QSize WordProgressRing::sizeHint() const
{
    // Rounded up so that a fractional size is not cut off: 36.5 gives a widget 37 across.
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void WordProgressRing::setProgress(int progress)
{
    m_progress = progress;
    updateAccessible();
    update();
}

void WordProgressRing::setPostponed(bool postponed)
{
    m_postponed = postponed;
    updateAccessible();
    update();
}

void WordProgressRing::updateAccessible()
{
    setAccessibleName(m_postponed ? QStringLiteral("postponed") : label());
}

void WordProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), m_progress, m_postponed);
}

void WordProgressRing::paint(QPainter &p, const QRectF &frame, int progress, bool postponed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (postponed) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::fill());
        p.drawEllipse(frame);
        const qreal icon = frame.width() * RingStyle::pauseScale * 1.15;
        icons::paint(p, QRectF(frame.center().x() - icon / 2, frame.center().y() - icon / 2, icon, icon),
                     QStringLiteral("pause.circle"), Theme::textSecondary());
        p.restore();
        return;
    }
    const int value = clamped(progress);
    const QColor color = Theme::color(colorFor(value));
    const qreal half = RingStyle::lineWidth / 2;
    // A pen is centred on its path, so the path moves in by half the line: in a frame of 36 the
    // ellipse is 33 across and the stroke's outer edge meets the frame.
    const QRectF ring = frame.adjusted(half, half, -half, -half);
    QPen track(Theme::border(), RingStyle::lineWidth);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    // Qt measures arcs in sixteenths of a degree, and a negative span runs clockwise: 25 % is 90
    // degrees, a span of -1440.
    if (value > 0) {
        QPen arc(color, RingStyle::lineWidth);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // From the top, clockwise.
        p.drawArc(ring, 90 * 16, -int(std::lround(value * 3.6 * 16)));
    }
    p.setPen(color);
    p.setFont(systemFont(RingStyle::labelSize, QFont::Bold));
    p.drawText(frame, Qt::AlignCenter, QString::number(value) + QLatin1Char('%'));
    p.restore();
}

} // namespace vesk::ui
