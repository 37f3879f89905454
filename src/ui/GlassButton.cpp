/*
 * Measures, lays out and paints a capsule button by hand, with a spinner as its only child widget.
 * The size functions and the painting share textRoom() and wrappedText(), so the height asked of
 * the layout matches the lines that are drawn. Changes of text or icon call updateGeometry()
 * before update(), because they alter the size hint as well as the picture. The busy flag ties
 * setBusy() to paintEvent(), which then leaves out the label and skips the disabled dimming.
 */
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

#include <algorithm>
#include <cmath>

namespace vesk::ui {

GlassButton::GlassButton(const QString &iconName, const QString &text, GlassKind kind, QWidget *parent,
                         GlassStyle style)
    : HoverButton(parent), m_icon(iconName), m_kind(kind), m_style(std::move(style))
{
    setText(text);
    // Name and text start out equal, which is how setButtonText() later tells that no separate
    // name was given.
    setAccessibleName(text);
    setFont(m_style.font);
    // A button that wraps takes the height its lines need for its width (a fixed height would
    // hold it at one line).
    setSizePolicy(m_style.spansWidth ? QSizePolicy::Expanding : (m_style.wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed),
                  m_style.wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFocusShape(this, text.isEmpty() ? FocusShape::Circle : FocusShape::Capsule);
    if (kind == GlassKind::Prominent)
        setFocusRingGap(this, true);
    m_spinner = new Spinner(this, 18);
    m_spinner->hide();
    // The spinner lies over the middle of the button, so it must let the mouse through to it.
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
    // Compared before setText(), while the old text is still there. With the text "Save", a name
    // "Save" follows the change, but a name "Save the file" is kept.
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
    // Being disabled is what stops clicks while busy; paintEvent() checks m_busy so that this does
    // not also dim the button.
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    update();
}

void GlassButton::resizeEvent(QResizeEvent *)
{
    // No layout manages the spinner, so it is centred again at each resize.
    const QSize s = m_spinner->sizeHint();
    m_spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

QSize GlassButton::sizeHint() const
{
    // A square of minHeight: the corner radius is half the height, so an icon alone gets a circle.
    if (text().isEmpty())
        return {m_style.minHeight, m_style.minHeight};
    const QFontMetricsF fm(font());
    // Rounded up so that the label is not cut by a fraction of a pixel. With the default style, an
    // icon and a text 50.2 wide: 50.2 + 32 + 15 + 6 = 103.2, so 104.
    qreal width = fm.horizontalAdvance(text()) + 2 * m_style.padX;
    if (!m_icon.isEmpty())
        width += m_style.iconSize + m_style.spacing;
    return {int(std::ceil(width)), m_style.minHeight};
}

QSize GlassButton::minimumSizeHint() const
{
    if (!m_style.wraps || text().isEmpty())
        return sizeHint();
    // As narrow as the longest word allows.
    const QFontMetricsF fm(font());
    // Lines break between words, so the widest single word sets the limit; the icon and the
    // padding are added as in sizeHint().
    qreal word = 0;
    for (const QString &part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fm.horizontalAdvance(part));
    qreal width = word + 2 * m_style.padX;
    if (!m_icon.isEmpty())
        width += m_style.iconSize + m_style.spacing;
    return {int(std::ceil(width)), m_style.minHeight};
}

bool GlassButton::hasHeightForWidth() const
{
    return m_style.wraps && !text().isEmpty();
}

int GlassButton::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return m_style.minHeight;
    const QFontMetricsF fm(font());
    const qreal room = textRoom(width);
    if (fm.horizontalAdvance(text()) <= room)
        return m_style.minHeight;
    // One line sits in minHeight; each further line adds its height.
    return std::max(m_style.minHeight, int(std::ceil(wrappedText(room).height() + m_style.minHeight - fm.height())));
}

bool GlassButton::cutsText() const
{
    if (text().isEmpty())
        return false;
    // The extra pixel matches the tolerance paintEvent() gives when it elides, so rounding alone
    // does not count as a cut.
    const qreal room = textRoom(width());
    if (QFontMetricsF(font()).horizontalAdvance(text()) <= room + 1)
        return false;
    if (!m_style.wraps)
        return true;
    // A wrapped label loses text in two ways: one word is wider than the room, or the lines need
    // more height than the button has.
    return wrappedText(room).width() > room + 1 || heightForWidth(width()) > height();
}

qreal GlassButton::textRoom(int width) const
{
    qreal room = width - 2 * m_style.padX;
    if (!m_icon.isEmpty())
        room -= m_style.iconSize + m_style.spacing;
    // A very narrow button would give a negative room: 40 wide with an icon is 40 - 32 - 21 = -13,
    // held at 0.
    return std::max<qreal>(room, 0);
}

QRectF GlassButton::wrappedText(qreal room) const
{
    // The height of 1e6 stands for no limit, so the box is as tall as the lines need. Keep the
    // wrap flag and font in step with paintEvent(), or the measured lines and the drawn ones
    // differ.
    return QFontMetricsF(font()).boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, text());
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
    // Busy is exempt from the disabled opacity, although setBusy() disables the button.
    p.setOpacity(!isEnabled() && !m_busy ? GlassStyle::disabledOpacity
                                         : (isDown() ? GlassStyle::pressedOpacity : 1.0));

    // Inset by half the pen's width, so that the one-pixel rim falls inside the widget and is not
    // clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, fillColor(m_kind, isHovered() && isEnabled() && !isDown()));
    // The sheen: light from above, fading out by the middle.
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0.0, withAlpha(Theme::color(ColorToken::TextOnColor), (m_kind == GlassKind::Prominent ? 46 : 34) / 255.0));
    // The last stop carries on to the bottom edge, so the lower 45 % has no sheen.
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
    // An icon alone ignores the padding. In a 40-pixel circle it would leave 40 - 32 = 8 for a
    // 15-pixel icon and start it at 16 instead of the centred 12.5.
    const qreal available = width() - 2 * (hasText ? m_style.padX : 0);
    const qreal room = textRoom(width());
    const bool wrapped = hasText && m_style.wraps && textWidth > room + 1;
    const QRectF block = wrapped ? wrappedText(room) : QRectF();
    // Icon, gap and text are centred as one block, capped so that a long text starts at the
    // padding. In a button 200 wide, an icon and a text of 100 make 121: the icon starts at 39.5
    // and the text at 60.5.
    const qreal content = std::min(available, iconWidth + gap + (wrapped ? block.width() : textWidth));
    qreal x = (width() - content) / 2;
    if (iconWidth > 0) {
        icons::paint(p, QRectF(x, (height() - iconWidth) / 2, iconWidth, iconWidth), m_icon, fg);
        x += iconWidth + gap;
    }
    if (wrapped) {
        // The lines centred on the block beside the icon.
        p.setFont(font());
        p.setPen(fg);
        // The drawing rectangle is as wide as the room, not the block, so that the text breaks
        // where wrappedText() broke it; it is only shifted to centre on the block.
        const qreal middle = x + std::min(block.width(), room) / 2;
        p.drawText(QRectF(middle - room / 2, (height() - block.height()) / 2, room, block.height()),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    } else if (hasText) {
        p.setFont(font());
        p.setPen(fg);
        const QRectF textRect(x, 0, std::max<qreal>(0, content - iconWidth - gap), height());
        // One pixel of slack keeps a text that just fits from getting an ellipsis through
        // rounding.
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, textRect.width() + 1));
    }
}

} // namespace vesk::ui
