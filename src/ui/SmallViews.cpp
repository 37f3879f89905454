/*
 * Paints five small custom widgets: a percentage ring, a text pill, a selectable filter chip, a
 * copy button and an emoji chip. They share one pattern: a setter stores the new state and
 * schedules a repaint, and paintEvent draws from the stored state, asking the theme for its
 * colours on every paint. Size hints are computed from the same fonts and padding constants that
 * the painting uses, so the two have to change together. The ring and the pill keep their drawing
 * in a paint() that works from its arguments alone, with paintEvent only passing the members in.
 * The copy button also waits on the clock to return to its idle look.
 */
#include "ui/SmallViews.h"

#include "core/time/Clock.h"
#include "ui/Keyboard.h"
#include "core/i18n/Localization.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace vesk::ui {
namespace {

// The line width and label size are fixed pixel values that do not grow with the ring; only the
// pause icon scales, as a fraction of the ring's width.
struct RingStyle
{
    static constexpr qreal lineWidth = 3;
    static constexpr qreal labelSize = 11;
    static constexpr qreal pauseScale = 0.475;
};

struct PillStyle
{
    static constexpr qreal fontSize = 10;
    static constexpr int padX = 8;
    static constexpr int padY = 3;
    static constexpr qreal fillOpacity = 0.14;
};

struct FilterChipStyle
{
    static constexpr qreal fontSize = 13;
    static constexpr int padX = 14;
    static constexpr int padY = 8;
};

} // namespace

// ---- WordProgressRing ----

WordProgressRing::WordProgressRing(int progress, bool postponed, qreal size, QWidget *parent)
    : QWidget(parent), m_progress(progress), m_postponed(postponed), m_size(size)
{
    setFixedSize(sizeHint());
    repaintOnThemeChange(this);
    updateAccessible();
}

// The bounds are inclusive: 33 is still Accent, 34 to 66 are Warning, and 67 upwards is Success.
ColorToken WordProgressRing::colorFor(int progress)
{
    const int p = clamped(progress);
    if (p <= 33)
        return ColorToken::Accent;
    if (p <= 66)
        return ColorToken::Warning;
    return ColorToken::Success;
}

// Rounds a fractional size up so that the widget never cuts off the ring, which is painted at the
// exact m_size: 30.5 gives a 31 px square.
QSize WordProgressRing::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

// Stores the value as given; clamping happens where it is used, in colorFor() and paint().
void WordProgressRing::setProgress(int progress)
{
    m_progress = progress;
    updateAccessible();
    update();
}

void WordProgressRing::setPostponed(bool postponed)
{
    m_postponed = postponed;
    updateAccessible();
    update();
}

void WordProgressRing::updateAccessible()
{
    setAccessibleName(m_postponed ? QStringLiteral("postponed") : label());
}

void WordProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, m_size, m_size), m_progress, m_postponed);
}

// Draws either the postponed disc with its pause icon or the track, arc and percentage. The
// painter's state is saved first, and each of the two ways out has to restore it.
void WordProgressRing::paint(QPainter &p, const QRectF &frame, int progress, bool postponed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (postponed) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::fill());
        p.drawEllipse(frame);
        // For a frame 40 px wide the icon is 40 × 0.475 × 1.15 = 21.85 px, centred.
        const qreal icon = frame.width() * RingStyle::pauseScale * 1.15;
        icons::paint(p, QRectF(frame.center().x() - icon / 2, frame.center().y() - icon / 2, icon, icon),
                     QStringLiteral("pause.circle"), Theme::textSecondary());
        p.restore();
        return;
    }
    const int value = clamped(progress);
    const QColor color = Theme::color(colorFor(value));
    // A pen straddles its path, so the ring is inset by half the line width (1.5 px) to keep the
    // whole stroke inside the frame.
    const qreal half = RingStyle::lineWidth / 2;
    const QRectF ring = frame.adjusted(half, half, -half, -half);
    QPen track(Theme::border(), RingStyle::lineWidth);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    // At 0 the arc is skipped, leaving the bare track without a mark from the round cap.
    if (value > 0) {
        QPen arc(color, RingStyle::lineWidth);
        arc.setCapStyle(Qt::RoundCap);
        // Qt measures angles in sixteenths of a degree, with negative spans running clockwise. One
        // percent is 3.6 degrees, so 50 gives -2880, half the circle.
        p.setPen(arc);
        // From the top, clockwise.
        p.drawArc(ring, 90 * 16, -int(std::lround(value * 3.6 * 16)));
    }
    p.setPen(color);
    p.setFont(systemFont(RingStyle::labelSize, QFont::Bold));
    p.drawText(frame, Qt::AlignCenter, QString::number(value) + QLatin1Char('%'));
    p.restore();
}

// ---- Pill ----

Pill::Pill(const QString &text, ThemeColor color, QWidget *parent) : QWidget(parent), m_text(text), m_color(color)
{
    setFont(systemFont(PillStyle::fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    repaintOnThemeChange(this);
}

void Pill::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The size policy is Fixed, so the layout has to read the size hint again when the text
    // changes; a repaint alone would keep the old width.
    updateGeometry();
    update();
}

void Pill::setColor(ThemeColor color)
{
    m_color = color;
    update();
}

QSize Pill::sizeHint() const
{
    return sizeFor(m_text);
}

// Measures with the same font that paint() sets, not the widget's own, so the result also holds
// where a pill is painted without a widget. Text 30 px wide gives 30 + 2 × 8 = 46 px.
QSize Pill::sizeFor(const QString &text)
{
    const QFontMetrics fm(systemFont(PillStyle::fontSize, QFont::DemiBold));
    return {fm.horizontalAdvance(text) + 2 * PillStyle::padX, fm.height() + 2 * PillStyle::padY};
}

// One colour serves both parts: the text at full strength and the capsule behind it at 14 %
// opacity.
void Pill::paint(QPainter &p, const QRectF &rect, const QString &text, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    fillCapsule(p, rect, withAlpha(color, PillStyle::fillOpacity));
    p.setPen(color);
    p.setFont(systemFont(PillStyle::fontSize, QFont::DemiBold));
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_text, m_color.resolve());
}

// ---- FilterChip ----

FilterChip::FilterChip(const QString &title, bool selected, QWidget *parent) : HoverButton(parent), m_selected(selected)
{
    setText(title);
    setFont(systemFont(FilterChipStyle::fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    setFocusShape(this, FocusShape::Capsule);
}

void FilterChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// Text 40 px wide gives 40 + 2 × 14 + 2 = 70 px.
QSize FilterChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * FilterChipStyle::padX + 2, fm.height() + 2 * FilterChipStyle::padY};
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.8);
    // The half-pixel inset centres the 1 px outline on pixel rows and columns, which keeps it
    // sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? Theme::accent() : Theme::background();
    // Hovering changes only an unselected chip; a selected one keeps the accent fill.
    if (isHovered() && !m_selected)
        fill = Theme::surface();
    fillCapsule(p, r, fill);
    QPainterPath outline;
    outline.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(QPen(m_selected ? Theme::accent() : Theme::border(), 1));
    p.drawPath(outline);
    p.setPen(m_selected ? Theme::color(ColorToken::TextOnColor) : Theme::textPrimary());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ---- CopyButton ----

CopyButton::CopyButton(const QString &text, qreal size, QWidget *parent)
    : HoverButton(parent), m_copyText(text), m_size(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(localized(QStringLiteral("books.copy")));
    setToolTip(localized(QStringLiteral("books.copy")));
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

QSize CopyButton::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void CopyButton::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_copyText);
    setCopied(true);
    // Only the latest click's reset clears the check mark, so it stays 1.5 s after that click.
    const quint64 click = ++m_clicks;
    // The button may be deleted during the wait; the guarded pointer then turns null and the reset
    // is skipped.
    QPointer<CopyButton> self(this);
    // The lambda takes its values as parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<CopyButton> self, quint64 click) -> QCoro::Task<> {
        co_await Clock::instance().sleep(Millis(CopyButton::resetAfterMs));
        // With clicks at 0 s and 1 s, the first wait ends at 1.5 s, finds the count at 2 instead
        // of 1 and does nothing; the second resets the button at 2.5 s.
        if (self && self->m_clicks == click)
            self->setCopied(false);
    }(self, click);
}

// Does nothing when the state is unchanged, so clicking again while the check mark shows emits no
// second copiedChanged.
void CopyButton::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    const QString name = localized(copied ? QStringLiteral("books.copied") : QStringLiteral("books.copy"));
    setAccessibleName(name);
    setToolTip(name);
    update();
    Q_EMIT copiedChanged(copied);
}

void CopyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.75);
    const QRectF frame(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? Theme::border() : Theme::fill());
    p.drawEllipse(frame);
    const qreal icon = 14; // a 12 px bold symbol
    icons::paint(p, QRectF(frame.center().x() - icon / 2, frame.center().y() - icon / 2, icon, icon),
                 m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                 m_copied ? Theme::accent() : Theme::textSecondary());
}

// ---- EmojiChip ----

namespace {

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
    setText(emoji + QLatin1Char(' ') + label);
    // The accessible name leaves out the emoji that the button's text includes.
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

// The emoji is measured in its own font, 2 px larger than the label's, and the taller of the two
// fonts sets the height. Without an emoji, both its width and the space after it drop out.
QSize EmojiChip::sizeHint() const
{
    const QFontMetrics fm(font());
    const QFontMetrics em(emojiFont(font().pixelSize() + 2));
    const int emojiWidth = m_emoji.isEmpty() ? 0 : em.horizontalAdvance(m_emoji) + fm.horizontalAdvance(QLatin1Char(' '));
    const int height = std::max(fm.height(), m_emoji.isEmpty() ? 0 : em.height());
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
    // Centres emoji, gap and label as one group. With widths 20, 4 and 50 the hint is 74 + 28 + 2
    // = 104 px, so the emoji starts at 15 and the label at 39.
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
