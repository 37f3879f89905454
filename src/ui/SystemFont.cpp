/*
 * Copies the application's font with the given weight and a whole pixel size of at least 1.
 */
#include "ui/SystemFont.h"

#include <QApplication>

#include <cmath>

namespace vesk::ui {

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

} // namespace vesk::ui
