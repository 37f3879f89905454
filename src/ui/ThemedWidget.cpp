/*
 * Connects widgets to the theme's change signal, either through the overridable themeChanged() or,
 * for other widgets, through a plain repaint.
 */
#include "ui/ThemedWidget.h"

#include "ui/Keyboard.h"
#include "ui/Theme.h"

namespace vesk::ui {

ThemedWidget::ThemedWidget(QWidget *parent) : QWidget(parent)
{
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { themeChanged(); });
}

void repaintOnThemeChange(QWidget *widget)
{
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, widget, [widget] { widget->update(); });
}

} // namespace vesk::ui
