/*
 * Builds the bar's style sheet from the theme's current colours, written in as fixed names, so the
 * whole sheet is built again whenever the appearance changes.
 */
#include "ui/ScrollBarStyle.h"

#include "ui/Keyboard.h"
#include "ui/Theme.h"

#include <QScrollBar>

namespace vesk::ui {

void styleScrollBar(QScrollBar *bar)
{
    auto apply = [bar] {
        bar->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
            "QScrollBar::handle:vertical:hover { background: %2; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                               .arg(Theme::border().name(), Theme::textSecondary().name()));
    };
    apply();
    // The bar is the connection's context, so the connection ends with it and the captured pointer
    // is not used afterwards.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, bar, apply);
}

} // namespace vesk::ui
