/*
 * Wraps text into a limited number of lines in two stages: textForLines() first cuts the string to
 * a length bounded by the label's area, then lines() lays out what is left. Height calculation and
 * painting both go through lines(), so the space asked for matches what is drawn at the same
 * width. Nothing is cached, so a new text or width needs no invalidation beyond the usual geometry
 * update and repaint.
 */
#include "ui/ClampedLabel.h"

#include "ui/ThemedWidget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace vesk::ui {

QString textForLines(const QString &text, qreal width, int lines)
{
    // Counts UTF-16 units, one per pixel, plus one: a width of 100 and one line give 101. Width
    // and line count are raised to at least 1.
    const qsizetype room = qsizetype(std::ceil(std::max<qreal>(width, 1))) * std::max(1, lines) + 1;
    if (text.size() <= room)
        return text;
    // A finder reads its whole string: it gets only the stretch around the cut.
    const QString head = text.left(room + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(room);
    qsizetype cut = room;
    // If the cut falls inside a cluster, it moves back to the cluster's start: with room 101 and a
    // flag emoji in units 100 to 103, the cut is 100. When that start is 0 or there is none, the
    // cut stays at room, so some text remains.
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        cut = previous > 0 ? previous : room;
    }
    return text.left(cut) + QChar(0x2026);
}

// ---- ClampedLabel ----

ClampedLabel::ClampedLabel(const QFont &font, ColorToken color, int maxLines, qreal lineSpacing, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
    , m_lineSpacing(lineSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

void ClampedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(accessibleText(text));
    // The hints depend on the text, so the layout must ask again; update() covers the case where
    // the size stays the same.
    updateGeometry();
    update();
}

QStringList ClampedLabel::lines(int width) const
{
    QStringList out;
    if (m_text.isEmpty() || width <= 0)
        return out;
    QString text = textForLines(m_text, width, m_maxLines);
    // QTextLayout breaks at a line separator but not at '\n'. The swap is one unit for one, so
    // line offsets still fit `text`.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetricsF fm(m_font);
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < m_maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == m_maxLines - 1) {
            // The last line takes the rest, cut with an ellipsis when it doesn't fit.
            QString rest = text.mid(line.textStart());
            // Later paragraphs are joined into the last line: "a\nb\nc" over two lines becomes "a"
            // and "b c".
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            out.append(fm.elidedText(rest.trimmed(), Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

int ClampedLabel::heightForWidth(int width) const
{
    // An empty text still takes one line. Spacing counts only between lines: three lines of height
    // 18 with spacing 2 need 54 + 4 = 58.
    const int n = std::max<int>(1, int(lines(width).size()));
    const QFontMetricsF fm(m_font);
    return int(std::ceil(n * fm.height() + (n - 1) * m_lineSpacing));
}

QSize ClampedLabel::sizeHint() const
{
    constexpr int widest = 600;
    const QFontMetricsF fm(m_font);
    // Measures the text as a single line and caps it at 600; anything longer gets its height from
    // wrapping at that width.
    const int w = std::min(int(std::ceil(fm.horizontalAdvance(textForLines(m_text, widest, 1)))), widest);
    return {w, heightForWidth(std::max(w, 1))};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {40, std::max(10, int(std::ceil(QFontMetricsF(m_font).height())))};
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(Theme::color(m_color));
    const QFontMetricsF fm(m_font);
    qreal y = 0;
    for (const QString &line : lines(width())) {
        p.drawText(QRectF(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.height() + m_lineSpacing;
    }
}

} // namespace vesk::ui
