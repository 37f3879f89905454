#include "ui/Picker.h"

#include "ui/Card.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QPainter>

namespace vesk::ui {

Picker::Picker(QWidget *parent) : QComboBox(parent)
{
    setFont(systemFont(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRing(this, true);
    setFocusShape(this, FocusShape::Rounded, Style::radius);
    repaintOnThemeChange(this);
}

QSize Picker::sizeHint() const
{
    // As wide as the longest choice, or as the contents length asked for.
    const QFontMetrics metrics(font());
    int text = metrics.horizontalAdvance(currentText());
    if (sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon && minimumContentsLength() > 0) {
        text = metrics.averageCharWidth() * minimumContentsLength();
    } else {
        for (int i = 0; i < count(); ++i)
            text = std::max(text, metrics.horizontalAdvance(itemText(i)));
    }
    return {2 * Style::padX + text + Style::gap + Style::chevron, std::max(Style::height, metrics.height() + 12)};
}

QSize Picker::minimumSizeHint() const
{
    return {2 * Style::padX + Style::gap + Style::chevron + 40, sizeHint().height()};
}

void Picker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF bounds(rect());
    paintCard(p, bounds, {.radius = Style::radius, .fill = ColorToken::Fill});
    if (m_hovered && isEnabled())
        paintCard(p, bounds, {.radius = Style::radius, .fill = ColorToken::Border, .fillOpacity = 0.5});

    // The chevron of the set points right: turned a quarter, it points down.
    const QRectF chevron(width() - Style::padX - Style::chevron, (height() - Style::chevron) / 2.0, Style::chevron,
                         Style::chevron);
    p.save();
    p.translate(chevron.center());
    p.rotate(90);
    icons::paint(p, QRectF(-Style::chevron / 2.0, -Style::chevron / 2.0, Style::chevron, Style::chevron),
                 QStringLiteral("chevron.right"), Theme::textSecondary());
    p.restore();

    const QRect text = rect().adjusted(Style::padX, 0, -(Style::padX + Style::chevron + Style::gap), 0);
    p.setFont(font());
    p.setPen(Theme::textPrimary());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, text.width()));
}

void Picker::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QComboBox::enterEvent(event);
}

void Picker::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QComboBox::leaveEvent(event);
}

} // namespace vesk::ui
