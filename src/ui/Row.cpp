/*
 * Builds card rows whose content comes either from widgets in a layout or from a paint callback.
 * Both kinds share one paint pass: highlight first, then the chevron if there is one, then the
 * callback's content.
 */
#include "ui/Row.h"

#include "ui/Buttons.h"
#include "ui/CardSection.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {

Row::Row(QWidget *parent) : HoverButton(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(RowStyle::padX, RowStyle::padY, RowStyle::padX, RowStyle::padY);
    m_layout->setSpacing(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusShape(this, FocusShape::Rounded, 12);
}

Row::Row(int height, Painter paint, QWidget *parent) : Row(parent)
{
    m_height = height;
    m_paint = std::move(paint);
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

Row *Row::withText(const QString &title, const QString &detail, bool chevron)
{
    // Created without a parent, so the caller must put it in a layout or otherwise own it.
    auto *row = new Row();
    row->setAccessibleName(title);
    row->contentLayout()->addWidget(themedLabel(title, 15, QFont::Normal, ColorToken::TextPrimary, row), 1);
    if (!detail.isEmpty())
        row->contentLayout()->addWidget(themedLabel(detail, 14, QFont::Normal, ColorToken::TextSecondary, row));
    if (chevron) {
        // An empty placeholder that reserves the space; paintEvent finds it by its object name and
        // draws the arrow there.
        auto *icon = new QWidget(row);
        icon->setFixedSize(14, 14);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->contentLayout()->addWidget(icon);
        icon->setObjectName(QStringLiteral("chevron"));
    }
    return row;
}

QSize Row::sizeHint() const
{
    // A painted row has nothing in its layout to measure, so its size comes from the given height.
    return m_paint ? QSize(200, m_height) : m_layout->sizeHint();
}

QSize Row::minimumSizeHint() const
{
    return m_paint ? QSize(0, m_height) : m_layout->minimumSize();
}

void Row::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (const auto token = RowStyle::background(isDown(), isHovered())) {
        // Limits the highlight to the card's shape; an empty path means no limit.
        const QPainterPath clip = cardClipPath(this);
        if (!clip.isEmpty())
            p.setClipPath(clip);
        p.fillRect(rect(), Theme::color(*token));
        // Lifted again so that the content is not clipped.
        p.setClipping(false);
    }
    if (QWidget *chevron = findChild<QWidget *>(QStringLiteral("chevron"), Qt::FindDirectChildrenOnly))
        icons::paint(p, QRectF(chevron->geometry()), QStringLiteral("chevron.right"), Theme::textSecondary());
    // Padded at the sides only: a 300 x 44 row leaves 268 x 44 to draw in.
    if (m_paint)
        m_paint(p, rect().adjusted(RowStyle::padX, 0, -RowStyle::padX, 0));
}

} // namespace vesk::ui
