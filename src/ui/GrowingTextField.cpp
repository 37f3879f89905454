/*
 * Sets the field's fixed height from the height of its document, held between the least and the
 * greatest number of lines. fit() runs when the document's size changes and after each resize,
 * since a new width can wrap the text differently.
 */
#include "ui/GrowingTextField.h"

#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/ThemeFollow.h"
#include "ui/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>

namespace vesk::ui {

GrowingTextField::GrowingTextField(int maxLines, QWidget *parent, qreal pixelSize)
    : QTextEdit(parent)
    , m_maxLines(maxLines)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(systemFont(pixelSize));
    tabLeavesEditor(this);
    // Without a margin the document's height is that of its lines alone, which fit() compares with
    // multiples of the line spacing.
    document()->setDocumentMargin(0);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Text, Theme::textPrimary());
        p.setColor(QPalette::PlaceholderText, Theme::textSecondary());
        setPalette(p);
    });
    fit();
}

void GrowingTextField::setMinLines(int lines)
{
    // Must not exceed m_maxLines, because std::clamp needs its bounds in order.
    m_minLines = std::max(1, lines);
    fit();
}

void GrowingTextField::fit()
{
    const int line = QFontMetrics(font()).lineSpacing();
    const int content = int(std::ceil(document()->size().height()));
    // With lines of 18 and at most 5, a content of 54 gives 54, while 108 stops at 90 and lets the
    // scroll bar appear.
    setFixedHeight(std::clamp(content, line * m_minLines, line * m_maxLines));
    setVerticalScrollBarPolicy(content > line * m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GrowingTextField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fit();
}

} // namespace vesk::ui
