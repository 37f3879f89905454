#pragma once

#include <QFont>

namespace vesk::ui {

// The system font at a size in logical pixels (fractional sizes round to the nearest pixel).
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace vesk::ui
