/*
 * Draws an emoji and a label as one centred group on a capsule, each in its own font. sizeHint()
 * and paintEvent() measure the parts separately with the same fonts and gap, so a change to one
 * measurement has to be made in both. The selected state only picks colours and never alters the
 * size.
 */
#include "ui/EmojiChip.h"

#include "ui/Capsule.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace vesk::ui {

namespace {

// Room on each side of the content, so the width grows by 28 and the height by 20.
constexpr int kEmojiChipPadX = 14;
constexpr int kEmojiChipPadY = 10;

// The colour emoji font for the emoji alone: left to the text font's fallback, emoji that the
// text fonts also cover come out as monochrome outlines.
QFont emojiFont(qreal pixelSize)
{
    QFont font = systemFont(pixelSize);
    font.setFamilies({QStringLiteral("Noto Color Emoji")});
    return font;
}
} // namespace

EmojiChip::EmojiChip(const QString &emoji, const QString &label, const QString &value, QWidget *parent)
    : HoverButton(parent)
    , m_value(value)
    , m_emoji(emoji)
    , m_label(label)
{
    // The button's text holds both parts, but painting uses m_emoji and m_label; the accessible
    // name leaves the emoji out.
    setText(emoji + QLatin1Char(' ') + label);
    setAccessibleName(label);
    setFont(systemFont(15, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EmojiChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize EmojiChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // The emoji is two pixels larger than the label. This relies on a font sized in pixels, since
    // pixelSize() is -1 for one sized in points.
    const QFontMetrics em(emojiFont(font().pixelSize() + 2));
    const int emojiWidth = m_emoji.isEmpty() ? 0 : em.horizontalAdvance(m_emoji) + fm.horizontalAdvance(QLatin1Char(' '));
    const int height = std::max(fm.height(), m_emoji.isEmpty() ? 0 : em.height());
    // A 22 px emoji, a 4 px space and a 60 px label give 26 + 60 + 28 + 2 = 116 px. The taller of
    // the two fonts sets the height.
    return {emojiWidth + fm.horizontalAdvance(m_label) + 2 * kEmojiChipPadX + 2, height + 2 * kEmojiChipPadY};
}

void EmojiChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown())
        p.setOpacity(0.85);
    QColor fill = m_selected ? Theme::accent() : Theme::surface();
    if (!m_selected && isHovered())
        fill = Theme::fill();
    fillCapsule(p, QRectF(rect()), fill);

    const QFontMetrics fm(font());
    const QFont emoji = emojiFont(font().pixelSize() + 2);
    const QFontMetrics em(emoji);
    const int emojiWidth = m_emoji.isEmpty() ? 0 : em.horizontalAdvance(m_emoji);
    const int gap = m_emoji.isEmpty() ? 0 : fm.horizontalAdvance(QLatin1Char(' '));
    const int total = emojiWidth + gap + fm.horizontalAdvance(m_label);
    // In that 116 px chip the group takes 86 px, so the emoji starts at 15 and the label at 41.
    // Without an emoji the gap is dropped too, which keeps the label centred.
    int x = (width() - total) / 2;
    if (!m_emoji.isEmpty()) {
        p.setFont(emoji);
        p.setPen(Theme::textPrimary());
        p.drawText(QRect(x, 0, emojiWidth, height()), Qt::AlignCenter | Qt::TextSingleLine, m_emoji);
        x += emojiWidth + gap;
    }
    p.setFont(font());
    p.setPen(m_selected ? Theme::color(ColorToken::TextOnColor) : Theme::textPrimary());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
}

} // namespace vesk::ui
