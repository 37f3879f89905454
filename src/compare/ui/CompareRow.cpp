/*
 * Draws a list row by hand and reserves exactly the height that drawing needs. sizeHint() and
 * paintEvent() have to agree on the two fonts, the vertical padding and the gap of 2 between the
 * lines. Painting works on one shrinking rectangle: the icon takes room on the left, the check
 * mark on the right, and both texts are cut to the width that remains.
 */
#include "compare/ui/CompareRow.h"

#include "ui/Icons.h"
#include "ui/Row.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPainter>

namespace vesk::compare::ui {

using vesk::ui::Theme;

namespace {

struct RowStyle
{
    static constexpr int rowPadY = 10;
    static constexpr int rowSpacing = 12;
    static constexpr int iconSize = 18;
};

} // namespace

CompareRow::CompareRow(QString icon, QString title, QString subtitle, bool checked, QWidget *parent)
    : HoverButton(parent)
    , m_icon(std::move(icon))
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_checked(checked)
{
    // The title is painted and never set as the button's text, so screen readers need it as the
    // accessible name.
    setAccessibleName(m_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CompareRow::sizeHint() const
{
    const int title = QFontMetrics(vesk::ui::systemFont(16, QFont::DemiBold)).height();
    const int subtitle = m_subtitle.isEmpty() ? 0 : 2 + QFontMetrics(vesk::ui::systemFont(13.5)).height();
    return {200, 2 * RowStyle::rowPadY + title + subtitle};
}

void CompareRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressing wins over hovering: the fill is at full strength while the button is down and at
    // 0.6 under the pointer.
    if (isHovered() || isDown())
        p.fillRect(rect(), vesk::ui::withAlpha(Theme::fill(), isDown() ? 1.0 : 0.6));
    QRect area = rect().adjusted(0, RowStyle::rowPadY, 0, -RowStyle::rowPadY);
    if (!m_icon.isEmpty()) {
        vesk::ui::icons::paint(p, QRectF(area.left(), area.center().y() - RowStyle::iconSize / 2.0, RowStyle::iconSize, RowStyle::iconSize),
                         m_icon, Theme::accent());
        // Moves the text 18 + 12 = 30 to the right; without an icon it starts at the row's edge.
        area.setLeft(area.left() + RowStyle::iconSize + RowStyle::rowSpacing);
    }
    if (m_checked) {
        vesk::ui::icons::paint(p, QRectF(area.right() - RowStyle::iconSize, area.center().y() - RowStyle::iconSize / 2.0,
                                   RowStyle::iconSize, RowStyle::iconSize),
                         QStringLiteral("checkmark.circle.fill"), Theme::accent());
        // In a row 200 wide, right() is 199, so the mark starts at 181 and the text area's right
        // edge moves to 169.
        area.setRight(area.right() - RowStyle::iconSize - RowStyle::rowSpacing);
    }
    const QFont titleFont = vesk::ui::systemFont(16, QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(isEnabled() ? Theme::textPrimary() : Theme::textSecondary());
    p.drawText(QRect(area.left(), area.top(), area.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_title, Qt::ElideRight, area.width()));
    if (!m_subtitle.isEmpty()) {
        const QFont subFont = vesk::ui::systemFont(13.5);
        const QFontMetrics subMetrics(subFont);
        p.setFont(subFont);
        p.setPen(Theme::textSecondary());
        p.drawText(QRect(area.left(), area.top() + titleMetrics.height() + 2, area.width(), subMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(m_subtitle, Qt::ElideRight, area.width()));
    }
}

} // namespace vesk::compare::ui
