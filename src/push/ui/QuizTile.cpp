/*
 * Paints a quiz tile by hand and tells the layout how much room its text needs. Wrapping tiles
 * measure and paint with the same fitted font, so the height reported for a width matches the
 * lines drawn at that width. Colour and opacity setters only store values and schedule a repaint;
 * the size follows from the text, font and style.
 */
#include "push/ui/QuizTile.h"

#include "ui/Card.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk::push::ui {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

QuizTile::QuizTile(const QString &text, QuizTileStyle style, QWidget *parent)
    : HoverButton(parent)
    , m_style(style)
    , m_border(ColorToken::Border)
    , m_text(ColorToken::TextPrimary)
{
    setText(text);
    setFont(vesk::ui::systemFont(style.fontSize, QFont::Bold));
    setAccessibleName(text);
    // Tab reaches the tile, but a mouse click doesn't move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    if (style.wraps)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void QuizTile::setColors(ThemeColor border, ThemeColor textColor, std::optional<ThemeColor> fill)
{
    m_border = border;
    m_text = textColor;
    m_fill = fill;
    update();
}

// Changes only the painting; a dimmed tile still takes clicks.
void QuizTile::setDimmed(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QSize QuizTile::sizeHint() const
{
    const QFontMetrics fm(font());
    const int w = std::max(m_style.minWidth, fm.horizontalAdvance(text()) + 2 * m_style.padding);
    return {w, std::max(m_style.minHeight, fm.height() + 16)};
}

QSize QuizTile::minimumSizeHint() const
{
    // A wrapping tile may be squeezed below its one-line width, since its text can break and
    // shrink.
    if (m_style.wraps)
        return {m_style.minWidth, m_style.minHeight};
    return sizeHint();
}

int QuizTile::heightForWidth(int width) const
{
    // The height of 10000 leaves room for any number of lines; only the width constrains the text.
    // With padding 14, a width of 200 leaves 172.
    const QRect area(0, 0, std::max(1, width - 2 * m_style.padding), 10000);
    const QFontMetrics fm(fittedFont(area));
    const QRect needed = fm.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text());
    return std::max(m_style.minHeight, needed.height() + 16);
}

QFont QuizTile::fittedFont(const QRect &area) const
{
    QFont f = font();
    if (!m_style.wraps)
        return f;
    // Shrinks until the longest word fits the width, down to 0.6 of the size.
    for (qreal scale = 1.0; scale >= 0.6; scale -= 0.05) {
        // The cast drops fractions: size 15 at scale 0.95 is 14.25, set as 14.
        f.setPixelSize(int(m_style.fontSize * scale));
        const QFontMetrics fm(f);
        bool fits = true;
        // Wrapping breaks only between words, so each must fit alone. If none of the scales fits,
        // the smallest one tried is returned.
        for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            fits = fits && fm.horizontalAdvance(word) <= area.width();
        if (fits)
            break;
    }
    return f;
}

void QuizTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so card, text and focus ring fade together.
    p.setOpacity(m_opacity);
    const qreal inset = m_style.borderWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    vesk::ui::paintCard(p, QRectF(rect()),
                        {.radius = m_style.radius, .fill = m_fill, .border = m_border, .borderWidth = m_style.borderWidth});
    const QRect area = rect().adjusted(m_style.padding, 4, -m_style.padding, -4);
    p.setFont(fittedFont(area));
    p.setPen(m_text.resolve());
    p.drawText(area, Qt::AlignCenter | (m_style.wraps ? Qt::TextWordWrap : 0), text());
    if (hasFocus()) {
        p.setPen(QPen(vesk::ui::Theme::accent(), 2));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), m_style.radius - 2, m_style.radius - 2);
    }
}

} // namespace vesk::push::ui
