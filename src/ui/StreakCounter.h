#pragma once

#include "ui/ScoreBadge.h"

// A run of right answers as a capsule: a flame and "N streak", 12 px bold. Below 1 it is muted
// (Theme.textSecondary on Theme.border), from 1 on white on the accent colour.
namespace vesk::ui {

class StreakCounter : public CountCapsule
{
    Q_OBJECT
public:
    explicit StreakCounter(int streak = 0, QWidget *parent = nullptr);
    void setStreak(int streak);
    int streak() const { return m_streak; }
    bool isActive() const { return m_streak >= 1; }

protected:
    ThemeColor foreground() const override;
    ThemeColor background() const override;

private:
    int m_streak = 0;
};

} // namespace vesk::ui
