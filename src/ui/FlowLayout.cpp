/*
 * Breaks a row of children into lines and sizes the layout from the result. The free function
 * arrangeFlow() works on plain sizes, while the class feeds it the items that are not empty. Size
 * hint, height for width and placement all go through arrange(), so the reported size and the real
 * positions come from the same pass. The items are held as raw pointers that the layout deletes at
 * the end unless takeAt() has given them away.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace vesk::ui {

FlowArrangement arrangeFlow(const QList<QSize> &sizes, std::optional<int> width, int spacing)
{
    FlowArrangement out;
    out.positions.reserve(sizes.size());
    // 64-bit sums: a pathological child cannot overflow the running position.
    qint64 x = 0;
    // x is where the next child would start, gap included, and y is the top of the current line.
    qint64 y = 0;
    qint64 lineHeight = 0;
    qint64 usedWidth = 0;
    for (const QSize &child : sizes) {
        const qint64 w = std::max(0, child.width());
        const qint64 h = std::max(0, child.height());
        // With width 100, spacing 10 and children 40, 50 and 30 wide, the second ends at 10 + 40 +
        // 50 = 100 and stays. The third would end at 110 + 30 = 140, so it starts a new line. The
        // x > 0 test keeps an overwide first child from leaving an empty line above it.
        if (width && x > 0 && x + w > *width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        out.positions.append(QPoint(int(x), int(y)));
        x += w + spacing;
        lineHeight = std::max(lineHeight, h);
        // x already includes the gap after this child, which must not count towards the width.
        usedWidth = std::max(usedWidth, x - spacing);
    }
    out.size = QSize(int(usedWidth), int(y + lineHeight));
    return out;
}

FlowLayout::FlowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setFlowSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The item leaves the list here, so the caller must delete it or hand it on.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> FlowLayout::visibleItems() const
{
    QList<QLayoutItem *> out;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            out.append(item);
    }
    return out;
}

QSize FlowLayout::itemSize(QLayoutItem *item, std::optional<int> lineWidth)
{
    QSize size = item->sizeHint();
    // A child wider than a whole line is given the line (never less than its minimum).
    if (lineWidth && size.width() > *lineWidth)
        size.setWidth(std::max(*lineWidth, item->minimumSize().width()));
    return size;
}

FlowArrangement FlowLayout::arrange(std::optional<int> width) const
{
    const QMargins m = contentsMargins();
    // Margins come off before wrapping and go back on below, so callers deal in outer sizes only.
    if (width)
        width = std::max(0, *width - m.left() - m.right());
    QList<QSize> sizes;
    for (QLayoutItem *item : visibleItems())
        sizes.append(itemSize(item, width));
    FlowArrangement out = arrangeFlow(sizes, width, m_spacing);
    out.size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return out;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(width).size.height();
}

QSize FlowLayout::sizeHint() const
{
    return arrange(std::nullopt).size;
}

QSize FlowLayout::minimumSize() const
{
    // Never narrower than the widest child's minimum (a child of a fixed width is not
    // squeezed, one that may shrink can be given less than its ideal width); the height that a
    // width needs comes from heightForWidth().
    int widest = 0;
    int tallest = 0;
    for (QLayoutItem *item : visibleItems()) {
        // itemSize() never goes above the hint, so a minimum larger than the hint must not widen
        // the layout.
        widest = std::max(widest, std::min(item->sizeHint().width(), item->minimumSize().width()));
        tallest = std::max(tallest, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {widest + m.left() + m.right(), tallest + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem *> items = visibleItems();
    const FlowArrangement flow = arrange(rect.width());
    const QMargins m = contentsMargins();
    // This must match the inner width arrange() works out, or the sizes given here would not fit
    // the positions.
    const int line = std::max(0, rect.width() - m.left() - m.right());
    const QPoint origin = rect.topLeft() + QPoint(m.left(), m.top());
    // Both lists come from visibleItems() in the same order, so one index serves both.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(QRect(origin + flow.positions.at(i), itemSize(items.at(i), line)));
}

} // namespace vesk::ui
