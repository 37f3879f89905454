/*
 * Fills a strip one pixel high with the border colour, read from the theme at each paint.
 */
#include "ui/Divider.h"

#include "ui/ThemeFollow.h"
#include "ui/Theme.h"

#include <QPainter>

namespace vesk::ui {

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    followTheme(this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::border());
}

} // namespace vesk::ui
