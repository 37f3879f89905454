#include "ui/GlassButton.h"

#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk::ui {

GlassButton::GlassButton(const QString &iconName, const QString &text, GlassKind kind, QWidget *parent,
                         GlassStyle style)
    : HoverButton(parent), m_icon(iconName), m_kind(kind), m_style(std::move(style))
{
    setText(text);
    setAccessibleName(text);
    setFont(m_style.font);
    setSizePolicy(m_style.spansWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFocusShape(this, text.isEmpty() ? FocusShape::Circle : FocusShape::Capsule);
    if (kind == GlassKind::Prominent)
        setFocusRingGap(this, true);
    m_spinner = new Spinner(this, 18);
    m_spinner->hide();
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setColor(kind == GlassKind::Prominent ? ThemeColor(ColorToken::TextOnColor) : ThemeColor(ColorToken::TextPrimary));
}

void GlassButton::setIconName(const QString &iconName)
{
    m_icon = iconName;
    updateGeometry();
    update();
}

void GlassButton::setButtonText(const QString &text)
{
    const bool nameFollowsText = accessibleName() == this->text();
    setText(text);
    if (nameFollowsText)
        setAccessibleName(text);
    updateGeometry();
    update();
}

void GlassButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    update();
}

void GlassButton::resizeEvent(QResizeEvent *)
{
    const QSize s = m_spinner->sizeHint();
    m_spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

QSize GlassButton::sizeHint() const
{
    if (text().isEmpty())
        return {m_style.minHeight, m_style.minHeight};
    const QFontMetricsF fm(font());
    qreal width = fm.horizontalAdvance(text()) + 2 * m_style.padX;
    if (!m_icon.isEmpty())
        width += m_style.iconSize + m_style.spacing;
    return {int(std::ceil(width)), m_style.minHeight};
}

QSize GlassButton::minimumSizeHint() const
{
    return sizeHint();
}

QColor GlassButton::fillColor(GlassKind kind, bool hovered)
{
    if (kind == GlassKind::Prominent) {
        const QColor accent = Theme::accent();
        return hovered ? accent.lighter(108) : accent;
    }
    // Frosted: a milky white over light pages, a faint white veil over dark ones.
    if (Theme::instance().isDark())
        return withAlpha(Theme::color(ColorToken::TextOnColor), (hovered ? 40 : 28) / 255.0);
    return withAlpha(Theme::color(ColorToken::TextOnColor), (hovered ? 235 : 200) / 255.0);
}

QColor GlassButton::rimColor(GlassKind kind)
{
    if (kind == GlassKind::Prominent)
        return withAlpha(Theme::color(ColorToken::TextOnColor), 60 / 255.0);
    return Theme::instance().isDark() ? withAlpha(Theme::color(ColorToken::TextOnColor), 36 / 255.0) : withAlpha(Theme::color(ColorToken::Scrim), 22 / 255.0);
}

QColor GlassButton::labelColor(GlassKind kind)
{
    return kind == GlassKind::Prominent ? Theme::color(ColorToken::TextOnColor) : Theme::textPrimary();
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(!isEnabled() && !m_busy ? GlassStyle::disabledOpacity
                                         : (isDown() ? GlassStyle::pressedOpacity : 1.0));

    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, fillColor(m_kind, isHovered() && isEnabled() && !isDown()));
    // The sheen: light from above, fading out by the middle.
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0.0, withAlpha(Theme::color(ColorToken::TextOnColor), (m_kind == GlassKind::Prominent ? 46 : 34) / 255.0));
    sheen.setColorAt(0.55, withAlpha(Theme::color(ColorToken::TextOnColor), 0 / 255.0));
    p.fillPath(shape, sheen);
    p.setPen(QPen(rimColor(m_kind), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const QColor fg = labelColor(m_kind);
    if (m_busy)
        return; // the spinner stands in for the label
    const QFontMetricsF fm(font());
    const bool hasText = !text().isEmpty();
    const qreal textWidth = hasText ? fm.horizontalAdvance(text()) : 0;
    const qreal iconWidth = m_icon.isEmpty() ? 0 : m_style.iconSize;
    const qreal gap = hasText && iconWidth > 0 ? m_style.spacing : 0;
    const qreal available = width() - 2 * (hasText ? m_style.padX : 0);
    const qreal content = std::min(available, iconWidth + gap + textWidth);
    qreal x = (width() - content) / 2;
    if (iconWidth > 0) {
        icons::paint(p, QRectF(x, (height() - iconWidth) / 2, iconWidth, iconWidth), m_icon, fg);
        x += iconWidth + gap;
    }
    if (hasText) {
        p.setFont(font());
        p.setPen(fg);
        const QRectF textRect(x, 0, std::max<qreal>(0, content - iconWidth - gap), height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, textRect.width() + 1));
    }
}

} // namespace vesk::ui
