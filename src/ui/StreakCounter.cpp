/*
 * Keeps the streak number and the capsule's text in step, and picks the capsule's two colours from
 * whether the streak has reached 1. The colours are worked out on each call, so setStreak() only
 * has to store the number, set the text and repaint.
 */
#include "ui/StreakCounter.h"
#include "ui/Theme.h"

namespace vesk::ui {

StreakCounter::StreakCounter(int streak, QWidget *parent) : CountCapsule(QStringLiteral("flame.fill"), parent)
{
    setObjectName(QStringLiteral("StreakCounter"));
    setStreak(streak);
}

void StreakCounter::setStreak(int streak)
{
    m_streak = streak;
    setText(QString::number(streak) + QStringLiteral(" streak"));
    update();
}

ThemeColor StreakCounter::foreground() const
{
    return isActive() ? ThemeColor(ColorToken::TextOnColor) : ThemeColor(ColorToken::TextSecondary);
}

ThemeColor StreakCounter::background() const
{
    return isActive() ? ColorToken::Accent : ColorToken::Border;
}

} // namespace vesk::ui
