#include "ui/PaintHold.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace vesk::ui {

namespace {
constexpr char kHeld[] = "vesk_paintHeld";
}

std::function<void()> holdPaint(QWidget *window, std::chrono::milliseconds bound)
{
    if (!window || isPaintHeld(window) || !window->updatesEnabled())
        return {};
    window->setUpdatesEnabled(false);
    window->setProperty(kHeld, true);
    auto holding = std::make_shared<bool>(true);
    std::function<void()> release = [window = QPointer<QWidget>(window), holding] {
        if (!*holding)
            return;
        *holding = false;
        if (!window)
            return;
        window->setProperty(kHeld, false);
        window->setUpdatesEnabled(true);
    };
    QTimer::singleShot(bound, window, release);
    return release;
}

bool isPaintHeld(const QWidget *window)
{
    return window && window->property(kHeld).toBool();
}

} // namespace vesk::ui
