/*
 * Counts the running holds in a dynamic property on the window itself, so separate callers share
 * one count and the last to end turns updates back on.
 */
#include "ui/PaintHold.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace vesk::ui {

namespace {
constexpr char kHolds[] = "vesk_paintHolds";

int holds(const QWidget *window)
{
    return window->property(kHolds).toInt();
}
} // namespace

std::function<void()> holdPaint(QWidget *window, std::chrono::milliseconds bound)
{
    if (!window || (holds(window) == 0 && !window->updatesEnabled()))
        return [] {};
    if (holds(window) == 0)
        window->setUpdatesEnabled(false);
    window->setProperty(kHolds, holds(window) + 1);
    // Shared by the returned call, its copies and the timer, so one hold lowers the count once
    // however it ends.
    auto holding = std::make_shared<bool>(true);
    std::function<void()> release = [window = QPointer<QWidget>(window), holding] {
        if (!*holding)
            return;
        *holding = false;
        if (!window)
            return;
        const int left = holds(window) - 1;
        window->setProperty(kHolds, left);
        if (left == 0)
            window->setUpdatesEnabled(true);
    };
    // With the window as context, the timer goes away with it.
    QTimer::singleShot(bound, window, release);
    return release;
}

bool isPaintHeld(const QWidget *window)
{
    return window && holds(window) > 0;
}

} // namespace vesk::ui
