/*
 * Measures and paints a small label through two static functions that the widget uses as well, so
 * a pill drawn in a list looks the same as one in a layout.
 */
#include "ui/Pill.h"

#include "ui/Capsule.h"
#include "ui/SystemFont.h"
#include "ui/ThemedWidget.h"

#include <QFontMetrics>
#include <QPainter>

namespace vesk::ui {

namespace {

struct PillStyle
{
    static constexpr qreal fontSize = 10;
    static constexpr int padX = 8;
    static constexpr int padY = 3;
    static constexpr qreal fillOpacity = 0.14;
};

} // namespace

Pill::Pill(const QString &text, ThemeColor color, QWidget *parent) : QWidget(parent), m_text(text), m_color(color)
{
    setFont(systemFont(PillStyle::fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    repaintOnThemeChange(this);
}

void Pill::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed to the hint, which depends on the text, so the layout has to ask
    // again.
    updateGeometry();
    update();
}

void Pill::setColor(ThemeColor color)
{
    m_color = color;
    update();
}

QSize Pill::sizeHint() const
{
    return sizeFor(m_text);
}

QSize Pill::sizeFor(const QString &text)
{
    const QFontMetrics fm(systemFont(PillStyle::fontSize, QFont::DemiBold));
    // A text 30 wide and 12 high gives a pill of 46 by 18.
    return {fm.horizontalAdvance(text) + 2 * PillStyle::padX, fm.height() + 2 * PillStyle::padY};
}

void Pill::paint(QPainter &p, const QRectF &rect, const QString &text, const QColor &color)
{
    // The painter may belong to a caller with more to draw, so its pen, font and hints are put
    // back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    fillCapsule(p, rect, withAlpha(color, PillStyle::fillOpacity));
    p.setPen(color);
    p.setFont(systemFont(PillStyle::fontSize, QFont::DemiBold));
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_text, m_color.resolve());
}

} // namespace vesk::ui
