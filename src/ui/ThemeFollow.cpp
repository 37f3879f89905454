/*
 * Runs a callback at once and again on each appearance change. The owner is the connection's
 * context object, so its destruction ends the calls and a callback may capture it.
 */
#include "ui/ThemeFollow.h"

#include <QWidget>

namespace vesk::ui {

void followTheme(QObject *owner, std::function<void()> apply)
{
    apply();
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, owner, [apply] { apply(); });
}

void fillBackground(QWidget *widget, ColorToken token)
{
    widget->setAutoFillBackground(true);
    followTheme(widget, [widget, token] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, Theme::color(token));
        widget->setPalette(p);
    });
}

} // namespace vesk::ui
