#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace vesk::shell {

// A monochrome icon of resources/icons (":/icons/<name>.svg") rendered at `size` logical pixels
// and tinted with `color`; an empty pixmap when the icon is missing.
QPixmap tintedIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio);

} // namespace vesk::shell
