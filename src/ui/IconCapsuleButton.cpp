/*
 * Draws a capsule whose parts run from left to right: an optional leading widget, the icon, then
 * the text. sizeHint() adds up the same paddings, gaps and widths that paintEvent() steps through,
 * so a change to one must be made in the other. The leading widget is a real child that paints
 * itself; resizeEvent() places it, and the button paints only the rest.
 */
#include "ui/IconCapsuleButton.h"

#include "ui/Capsule.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vesk::ui {

IconCapsuleButton::IconCapsuleButton(const QString &iconName, const QString &text, IconCapsuleStyle style,
                                     QWidget *parent)
    : HoverButton(parent)
    , m_icon(iconName)
    , m_style(std::move(style))
{
    setText(text);
    setAccessibleName(text);
    setFont(m_style.font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFocusShape(this, FocusShape::Capsule);
}

void IconCapsuleButton::setIconName(const QString &iconName)
{
    m_icon = iconName;
    updateGeometry();
    update();
}

void IconCapsuleButton::setButtonText(const QString &text)
{
    setText(text);
    updateGeometry();
    update();
}

void IconCapsuleButton::setLeadingWidget(QWidget *widget, int leadingPad)
{
    m_leading = widget;
    m_leadingPad = leadingPad;
    // The button becomes the widget's parent and so its owner. setParent() hides a widget, hence
    // the show() below, and mouse transparency lets clicks on the picture reach the button.
    widget->setParent(this);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->show();
    updateGeometry();
    // The button's size may not change, so the widget is placed at once. The handler ignores its
    // argument, which makes null acceptable.
    resizeEvent(nullptr);
}

QSize IconCapsuleButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    qreal width = fm.horizontalAdvance(text());
    int parts = text().isEmpty() ? 0 : 1;
    if (!m_icon.isEmpty()) {
        width += m_style.iconSize;
        ++parts;
    }
    qreal lead = m_style.padX;
    if (m_leading) {
        width += m_leading->sizeHint().width();
        ++parts;
        lead = m_leadingPad;
    }
    // Gaps lie only between parts. A picture 28 wide with a pad of 4, an icon of 14 and a text of
    // 50 make 92, plus two gaps of 6 and the paddings 4 and 12: 120.
    width += std::max(0, parts - 1) * m_style.spacing;
    return {int(std::ceil(width + lead + m_style.padX)), m_style.height};
}

void IconCapsuleButton::resizeEvent(QResizeEvent *)
{
    if (!m_leading)
        return;
    const QSize s = m_leading->sizeHint();
    m_leading->setGeometry(m_leadingPad, (height() - s.height()) / 2, s.width(), s.height());
}

void IconCapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(!isEnabled() ? m_style.disabledOpacity : (isDown() ? 0.8 : 1.0));
    QColor fill = m_style.background.resolve();
    // Light fills darken and dark ones lighten, so the hover shows on either.
    if (isHovered() && isEnabled() && !isDown())
        fill = fill.lightnessF() > 0.5 ? fill.darker(104) : fill.lighter(115);
    fillCapsule(p, rect(), fill);

    const QColor fg = m_style.foreground.resolve();
    const QFontMetricsF fm(font());
    // In the 120-wide example the icon starts at 4 + 28 + 6 = 38 and the text at 58, which leaves
    // it 120 - 58 - 12 = 50.
    qreal x = m_leading ? m_leadingPad + m_leading->width() + m_style.spacing : m_style.padX;
    if (!m_icon.isEmpty()) {
        const QRectF iconRect(x, (height() - m_style.iconSize) / 2, m_style.iconSize, m_style.iconSize);
        icons::paint(p, iconRect, m_icon, fg);
        x += m_style.iconSize + m_style.spacing;
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(fg);
        const QRectF textRect(x, 0, width() - x - m_style.padX, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, textRect.width() + 1));
    }
}

} // namespace vesk::ui
