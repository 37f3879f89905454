/*
 * Shows text that arrives in pieces and keeps the widget's size hint and height matched to it.
 * setText() compares the new text with m_text and either appends the difference or replaces
 * everything, then measure() updates the width hint. Height goes another way: layout changes and
 * resizes both call fit(), which fixes the height to the document's.
 */
#include "ui/StreamingText.h"

#include "ui/SystemFont.h"
#include "ui/ThemeFollow.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QFrame>

namespace vesk::ui {

StreamingText::StreamingText(const QString &text, qreal pixelSize, ColorToken color, int maxWidth, QWidget *parent)
    : QTextEdit(parent)
    , m_maxWidth(maxWidth)
    , m_token(color)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A right click goes to the parent's menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The viewport is the widget under the pointer, so it needs the policy as well.
    viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(systemFont(pixelSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Text, m_color.value_or(Theme::color(m_token)));
        setPalette(p);
    });
    setText(text);
}

void StreamingText::setText(const QString &text)
{
    if (text == m_text)
        return;
    if (text.size() > m_text.size() && QStringView(text).startsWith(m_text)) {
        const qsizetype from = m_text.size();
        // A separate cursor does the insert, so a selection the reader has made is not replaced.
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(from));
        m_text = text;
        measure(from);
    } else {
        setPlainText(text);
        m_text = text;
        // Appending can only widen the text, but a replacement may be narrower, so the measured
        // maximum starts again from zero.
        m_naturalWidth = 0;
        measure(0);
    }
    updateGeometry();
}

void StreamingText::setTextColor(const QColor &color)
{
    // The theme callback set up in the constructor reads m_color first, so the override survives a
    // change of appearance.
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

// Measures the lines that changed from `from` on, until one is as wide as the widget may be:
// a long answer costs one line's measure, not a pass over the whole text at each piece.
void StreamingText::measure(qsizetype from)
{
    if (m_naturalWidth >= m_maxWidth)
        return;
    const QFontMetrics metrics(font());
    // Goes back to the start of the line being extended. With "ab\ncd" grown by "ef", `from` is 5,
    // the newline is found at 2, and measuring starts at 3 with "cdef".
    qsizetype start = m_text.lastIndexOf(QLatin1Char('\n'), std::max<qsizetype>(0, from - 1));
    start = start < 0 ? 0 : start + 1;
    while (start <= m_text.size() && m_naturalWidth < m_maxWidth) {
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = m_text.size();
        // A line longer than the widest a line may be is wide enough whatever its letters.
        const QStringView line = QStringView(m_text).sliced(start, std::min<qsizetype>(end - start, m_maxWidth));
        m_naturalWidth = std::min(m_maxWidth, std::max(m_naturalWidth, metrics.horizontalAdvance(line.toString()) + 2));
        start = end + 1;
    }
}

QSize StreamingText::sizeHint() const
{
    // The height is the one fit() has fixed, so the hint never asks for another.
    return QSize(m_naturalWidth, height());
}

void StreamingText::fit()
{
    const int content = int(std::ceil(document()->size().height()));
    // setFixedHeight() can come back here through resizeEvent(); once the height matches, nothing
    // more changes. The text's line spacing is the least height set.
    if (content != height())
        setFixedHeight(std::max(content, QFontMetrics(font()).lineSpacing()));
}

void StreamingText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fit();
}

} // namespace vesk::ui
