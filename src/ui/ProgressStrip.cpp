/*
 * Draws a share of a whole as a coloured bar on a track, and builds labels that show a position in
 * a run. A new share is clamped and stored as the target, and an animation then carries the drawn
 * share towards it, repainting at each step. The label code keeps its numbers as properties on the
 * label itself, so a theme change can rebuild the coloured text from them.
 */
#include "ui/ProgressStrip.h"

#include "ui/AnimationClock.h"
#include "ui/Spring.h"

#include "ui/Capsule.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vesk::ui {

// The drawn share starts equal to the target, so a new strip appears at its value without
// animating.
ProgressStrip::ProgressStrip(double fraction, ThemeColor color, QWidget *parent)
    : QWidget(parent), m_fraction(clamped(fraction)), m_shown(m_fraction), m_color(std::move(color))
{
    setObjectName(QStringLiteral("ProgressStrip"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
}

double ProgressStrip::clamped(double fraction)
{
    // NaN needs its own test: both comparisons are false for it, so it would pass through
    // unchanged. For the rest, -0.2 gives 0 and 1.4 gives 1.
    if (std::isnan(fraction) || fraction <= 0)
        return 0;
    return fraction > 1 ? 1 : fraction;
}

bool ProgressStrip::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void ProgressStrip::setFraction(double fraction)
{
    const double target = clamped(fraction);
    // Compared with the target, not the drawn share, so repeating a value during a run does not
    // restart the animation.
    if (target == m_fraction)
        return;
    m_fraction = target;
    if (m_animation)
        m_animation->stop();
    if (AnimationClock::instance().reduceMotion()) {
        m_shown = target;
        update();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    // Starts from what is drawn now: a run from 0.2 to 0.8 interrupted at 0.5 continues from 0.5
    // without a jump.
    animation->setStartValue(m_shown);
    animation->setEndValue(target);
    animation->setDuration(int(Spring::standard().duration() * 1000));
    animation->setEasingCurve(Spring::standardEasing());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toDouble();
        update();
    });
    m_animation = animation;
    // The animation deletes itself once stopped, which is why m_animation is a QPointer.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProgressStrip::setColor(ThemeColor color)
{
    m_color = std::move(color);
    update();
}

void ProgressStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    fillCapsule(p, track, Theme::fill());
    // An easing curve may pass its end value, so the drawn share is limited here too.
    const double shown = std::clamp(m_shown, 0.0, 1.0);
    if (shown > 0) {
        QRectF bar = track;
        bar.setWidth(std::max(track.width() * shown, 0.0));
        fillCapsule(p, bar, m_color.resolve());
    }
}

QLabel *positionLabel(QWidget *parent, qreal pixelSize, const QString &prefix)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("position"));
    label->setTextFormat(Qt::RichText);
    label->setFont(systemFont(pixelSize));
    label->setProperty("prefix", prefix);
    followTheme(label, [label] {
        // The count property is missing until setPosition has run; before that there is no text to
        // recolour.
        if (label->property("count").isValid())
            setPosition(label, label->property("position").toInt(), label->property("count").toInt(),
                        label->property("prefix").toString());
    });
    return label;
}

void setPosition(QLabel *label, int position, int count, const QString &prefix)
{
    const QString secondary = Theme::textSecondary().name();
    const QString primary = Theme::textPrimary().name();
    QString html;
    // Both markers are filled in one call, so a "%1" inside the prefix stays plain text.
    if (!prefix.isEmpty())
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(secondary, prefix.toHtmlEscaped());
    html += QStringLiteral("<b style=\"color:%1\">%2</b><span style=\"color:%3\"> / %4</span>")
                .arg(primary)
                .arg(position)
                .arg(secondary)
                .arg(count);
    label->setText(html);
    label->setAccessibleName(prefix + QString::number(position) + QStringLiteral(" / ") + QString::number(count));
    label->setProperty("plainText", label->accessibleName());
    label->setProperty("position", position);
    label->setProperty("count", count);
    // Replaces the stored prefix: a call that leaves the prefix out removes the earlier one.
    label->setProperty("prefix", prefix);
}

} // namespace vesk::ui
