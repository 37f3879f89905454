/*
 * Paints rounded, token-coloured backgrounds behind a short text, with or without an icon. In the
 * icon chip two child labels show the glyph and the text, and paintEvent() fills only the shape
 * behind them. The chip keeps the full text apart from what its label shows: refresh() derives the
 * shown text from the current width, and sizeHint() measures the full one. Both subtract the same
 * paddings and icon width, so these sums must stay alike.
 */
#include "ui/IconChip.h"

#include "ui/Capsule.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {

// Text, icon and fill share one token; only the fill is made translucent, and all other values
// keep their defaults.
ChipStyle ChipStyle::tinted(ColorToken color, qreal textSize, QFont::Weight weight)
{
    ChipStyle s;
    s.textSize = textSize;
    s.weight = weight;
    s.color = color;
    s.fill = color;
    s.fillOpacity = 0.12;
    return s;
}

QIcon menuIcon(const QString &name, ColorToken color)
{
    // The colour is looked up at the time of the call, so an icon made before a theme change keeps
    // its old tint.
    return QIcon(icons::pixmap(name, Theme::color(color), 16, 2.0));
}

CircleText::CircleText(QString text, int diameter, const QFont &font, ColorToken fill, qreal fillOpacity,
                       std::optional<ColorToken> textColor, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_fill(fill), m_fillOpacity(fillOpacity), m_textColor(textColor)
{
    setFixedSize(diameter, diameter);
    setFont(font);
    setAccessibleName(m_text);
    repaintOnThemeChange(this);
}

void CircleText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Theme::color(m_fill), m_fillOpacity));
    p.drawEllipse(QRectF(rect()));
    // The fill's opacity does not touch the text, which is drawn in its token's own colour.
    p.setPen(m_textColor ? Theme::color(*m_textColor) : Theme::color(ColorToken::TextOnColor));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

IconChip::IconChip(QString iconName, QString text, ChipStyle style, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(iconName))
    , m_text(std::move(text))
    , m_style(style)
    , m_glyph(new QLabel(this))
    , m_label(themedLabel(QString(), style.textSize, style.weight, style.color, this))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_style.padding);
    row->setSpacing(m_style.spacing);
    // Keeps Qt from reading a text that looks like markup as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(m_style.maxLines > 1);
    m_label->setForegroundRole(QPalette::WindowText); // not the button's ButtonText
    for (QLabel *l : {m_glyph, m_label})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_glyph, 0, m_style.maxLines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    setMaximumWidth(m_style.maxWidth);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followTheme(this, [this] {
        // The tint is part of the pixmap, so a theme change needs a new one. The size int(iconSize
        // + 1), 12 for the default 11, is also what the width sums reserve.
        m_glyph->setPixmap(icons::pixmap(m_icon, Theme::color(m_style.color), int(m_style.iconSize + 1),
                                      devicePixelRatioF()));
        update();
    });
    refresh();
}

QString IconChip::shownText() const { return m_label->text(); }

void IconChip::refresh()
{
    const int iconW = int(m_style.iconSize + 1) + m_style.spacing;
    // With the default style the icon takes 12 + 4 = 16 and the paddings 16, so the text has at
    // most 240 - 32 = 208. A chip 100 wide leaves it 68.
    const int room = m_style.maxWidth - m_style.padding.left() - m_style.padding.right() - iconW;
    const QFontMetrics fm(m_label->font());
    if (m_style.maxLines <= 1) {
        const int avail = width() > 0 ? width() - m_style.padding.left() - m_style.padding.right() - iconW : room;
        m_label->setText(fm.elidedText(m_text, Qt::ElideRight, qMin(room, qMax(0, avail))));
        return;
    }
    // Wrapped, at most maxLines lines.
    m_label->setText(m_text);
    // The label wraps by itself; its height limit is what holds it to maxLines, and lines beyond
    // that are not shown.
    m_label->setMaximumHeight(fm.lineSpacing() * m_style.maxLines);
}

QSize IconChip::sizeHint() const
{
    const QFontMetrics fm(m_label->font());
    const int iconW = int(m_style.iconSize + 1) + m_style.spacing;
    const int pad = m_style.padding.left() + m_style.padding.right();
    const int room = m_style.maxWidth - pad - iconW;
    // Measured on the full text: the label's elided text would give a smaller hint, and a chip
    // once narrowed would not ask for its width back. The extra pixel guards against rounding.
    int textW = fm.horizontalAdvance(m_text) + 1;
    int textH = fm.height();
    if (m_style.maxLines > 1 && textW > room) {
        // A text 300 wide exceeds the default 208, so a wrapping chip takes the full 240 and the
        // height of its lines, up to maxLines.
        textW = room;
        textH = qMin(fm.lineSpacing() * m_style.maxLines,
                     fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, m_text).height());
    }
    // The height follows the taller of text and icon, so a small font does not clip the glyph.
    return {qMin(m_style.maxWidth, pad + iconW + textW),
            m_style.padding.top() + m_style.padding.bottom() + qMax(textH, int(m_style.iconSize + 1))};
}

void IconChip::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Only the elided text depends on the chip's width; a wrapping label lays out its lines again
    // by itself.
    if (m_style.maxLines <= 1)
        refresh();
}

void IconChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = withAlpha(Theme::color(m_style.fill), m_style.fillOpacity);
    const QRectF r = QRectF(rect());
    // Any negative radius means a capsule; 0 gives square corners.
    if (m_style.radius < 0) {
        fillCapsule(p, r, fill);
    } else {
        QPainterPath path;
        path.addRoundedRect(r, m_style.radius, m_style.radius);
        p.fillPath(path, fill);
    }
}

} // namespace vesk::ui
