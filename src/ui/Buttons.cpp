/*
 * Sizes and paints the capsule and text buttons. CapsuleButton sets the font, size policy and
 * width rules that the two capsule buttons share, and each of them paints itself. The busy state
 * of PrimaryButton ties it to the shared AnimationClock: setBusy and the show and hide events keep
 * it subscribed only while it is both busy and visible, and each tick then repaints the spinner.
 */
#include "ui/Buttons.h"

#include "ui/AnimationClock.h"
#include "ui/Capsule.h"
#include "ui/Keyboard.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {
CapsuleButton::CapsuleButton(const QString &text, QWidget *parent) : HoverButton(parent)
{
    setText(text);
    setFont(systemFont(ButtonStyle::fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFocusShape(this, FocusShape::Capsule);
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * ButtonStyle::idealInset, ButtonStyle::minHeight};
}

QSize CapsuleButton::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    // The floor for layouts is the whole label plus 16 px a side, and never less than the height:
    // a 10 px label needs 42 and gets 50.
    const int label = fm.horizontalAdvance(text()) + 2 * ButtonStyle::textInset;
    return {std::max(label, ButtonStyle::minHeight), ButtonStyle::minHeight};
}

PrimaryButton::PrimaryButton(const QString &text, QWidget *parent, ThemeColor tint)
    : CapsuleButton(text, parent), m_tint(tint)
{
    setFocusRingGap(this, true);
    // Connected for the button's whole life; the busy check keeps ticks meant for other widgets
    // from repainting an idle button.
    connect(&AnimationClock::instance(), &AnimationClock::tick, this, [this] {
        if (m_busy)
            update();
    });
}

void PrimaryButton::setTint(ThemeColor tint)
{
    m_tint = tint;
    update();
}

void PrimaryButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Ending the busy state enables the button whatever it was before, so a caller that wants it
    // disabled must do that afterwards.
    setEnabled(!busy);
    // A hidden button does not subscribe yet; showEvent does it if the button is still busy by
    // then.
    if (busy && isVisible())
        AnimationClock::instance().subscribe(this);
    else
        AnimationClock::instance().unsubscribe(this);
    setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    update();
}

void PrimaryButton::showEvent(QShowEvent *)
{
    if (m_busy)
        AnimationClock::instance().subscribe(this);
}

void PrimaryButton::hideEvent(QHideEvent *)
{
    // m_busy stays set, so the spinner resumes on the next show.
    AnimationClock::instance().unsubscribe(this);
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    p.setOpacity(opacity(pressed));
    const QPointF c = QRectF(rect()).center();
    // Scaling alone would shrink towards the top left corner; moving the centre to the origin and
    // back keeps the button centred.
    p.translate(c);
    p.scale(scale(pressed), scale(pressed));
    p.translate(-c);

    // On the dark ground a dimmed tint with a white label would pass for an enabled button:
    // there a disabled one is grey, its label too.
    const bool greyed = !isEnabled() && !m_busy && Theme::instance().isDark();
    QColor fill = greyed ? Theme::fill() : m_tint.resolve();
    if (isHovered() && isEnabled() && !pressed)
        fill = fill.lighter(108);
    // A busy button is disabled too, but keeps the full tint behind its spinner. Grey keeps the
    // alpha of Theme::fill.
    if (!greyed)
        fill.setAlphaF(fillOpacity(isEnabled() || m_busy));
    fillCapsule(p, QRectF(rect()), fill);

    if (m_busy) {
        const QRectF spin(c.x() - 10, c.y() - 10, 20, 20);
        Spinner::paintSpinner(p, spin, Theme::color(ColorToken::TextOnColor));
        return;
    }
    p.setPen(greyed ? Theme::textSecondary() : Theme::color(ColorToken::TextOnColor));
    p.setFont(font());
    p.drawText(rect().adjusted(ButtonStyle::textInset, 0, -ButtonStyle::textInset, 0), Qt::AlignCenter, text());
}

SecondaryButton::SecondaryButton(const QString &text, QWidget *parent) : CapsuleButton(text, parent) {}

void SecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isDown() ? ButtonStyle::secondaryPressedOpacity : 1.0);
    QColor fill = Theme::fill();
    if (isHovered() && !isDown())
        fill = Theme::instance().isDark() ? fill.lighter(118) : fill.darker(104);
    fillCapsule(p, QRectF(rect()), fill);
    p.setPen(Theme::textPrimary());
    p.setFont(font());
    p.drawText(rect().adjusted(ButtonStyle::textInset, 0, -ButtonStyle::textInset, 0), Qt::AlignCenter, text());
}

// ---- LinkButton ----

LinkButton::LinkButton(const QString &title, QFont f, QWidget *parent) : HoverButton(parent)
{
    setText(title);
    setFont(f);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setProminent(bool prominent)
{
    m_prominent = prominent;
    // The size hint depends on the flag, so the layout must ask for it again.
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // A text height of 16 gives 26, raised to 28; a height of 20 gives 30.
    if (m_prominent)
        return {fm.horizontalAdvance(text()) + 24, std::max(28, fm.height() + 10)};
    return {fm.horizontalAdvance(text()) + 4, fm.height() + 6};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.7);
    else if (isHovered() && isEnabled())
        p.setOpacity(0.85);
    p.setFont(font());
    if (m_prominent) {
        fillCapsule(p, QRectF(rect()), isEnabled() ? Theme::accent() : withAlpha(Theme::accent(), 0.4));
        p.setPen(Theme::color(ColorToken::TextOnColor));
    } else {
        p.setPen(isEnabled() ? Theme::accent() : Theme::textSecondary());
    }
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vesk::ui
