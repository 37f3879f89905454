/*
 * Draws the small pieces of a comparison result and fits a term into its width. The tiles and dots
 * paint themselves from the theme's colours at fixed sizes. A term label refits on each resize:
 * fit() tries smaller and smaller fonts, asking linesAt() how the whole term would wrap, and cuts
 * the text only when the smallest font fails. Every fit starts again from the unshortened text and
 * base font, so a label that grows wider regains its size.
 */
#include "compare/ui/ResultTiles.h"

#include "compare/ui/CompareLabels.h"
#include "ui/PlainToolTip.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vesk::compare::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

// ---- EmojiTile ----

EmojiTile::EmojiTile(QString emoji, ColorToken tint, QWidget *parent)
    : ThemedWidget(parent), m_emoji(std::move(emoji)), m_tint(tint)
{
    setFixedSize(48, 48);
    setAccessibleName(m_emoji);
}

void EmojiTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(vesk::ui::withAlpha(Theme::color(m_tint), 0.12));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setFont(vesk::ui::systemFont(24));
    p.setPen(Theme::textPrimary());
    p.drawText(rect(), Qt::AlignCenter, m_emoji);
}

// ---- Dot ----

Dot::Dot(QWidget *parent) : ThemedWidget(parent)
{
    setFixedSize(6, 6);
}

void Dot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accent());
    p.drawEllipse(QRectF(rect()));
}

// ---- TermLabel ----

TermLabel::TermLabel(QString text, QFont font, QWidget *parent)
    : QLabel(parent), m_full(std::move(text)), m_base(std::move(font))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(m_base);
    setText(m_full);
    // The width hint is ignored so a long term cannot widen the layout; fit() adapts to whatever
    // width it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    selectable(this);
}

void TermLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

int TermLabel::linesAt(const QString &text, const QFont &font, int width, bool *fits)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    *fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A single word wider than the line would be broken inside: that does not fit.
        const int end = line.textStart() + line.textLength();
        // A break with no space on either side counts as inside a word, so a break after a hyphen
        // fails too.
        if (end < text.size() && !text.at(end - 1).isSpace() && !text.at(end).isSpace())
            *fits = false;
        ++lines;
    }
    layout.endLayout();
    return lines;
}

void TermLabel::fit()
{
    const int width = contentsRect().width();
    // setFont() and setText() below can cause another resize; the flag stops fit() from entering
    // itself.
    if (width <= 0 || m_fitting)
        return;
    m_fitting = true;
    QFont font = m_base;
    QString shown = m_full;
    m_scale = 1.0;
    // Nine steps, 1.0 to 0.6; the small tolerance keeps rounding error from dropping the last. A
    // 20 px base tries 20, 19, 18 and so on to 12 px.
    for (qreal scale = 1.0; scale >= 0.6 - 1e-9; scale -= 0.05) {
        // The base font must be sized in pixels: one sized in points reports -1 here and would end
        // up at 1 px.
        font.setPixelSize(std::max(1, int(std::lround(m_base.pixelSize() * scale))));
        bool fits = true;
        if (linesAt(m_full, font, width, &fits) <= 2 && fits) {
            m_scale = scale;
            break;
        }
        m_scale = scale;
    }
    bool fits = true;
    if (linesAt(m_full, font, width, &fits) > 2 || !fits) {
        // Still too long at 60 %: the first line as it breaks, the rest cut on the second.
        QTextLayout layout(m_full, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width);
        layout.endLayout();
        const QString head = m_full.left(first.textLength());
        const QString rest = m_full.mid(first.textLength());
        // The explicit newline holds the first line's break in place, so only the remainder is
        // elided to the width.
        shown = head.trimmed() + QLatin1Char('\n') + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    }
    setFont(font);
    setText(shown);
    // A term that was merely shrunk is still readable in full and gets no tool tip.
    vesk::ui::setPlainToolTip(this, shown == m_full ? QString() : m_full);
    m_fitting = false;
}

} // namespace vesk::compare::ui
