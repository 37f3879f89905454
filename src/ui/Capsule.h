#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace vesk::ui {

// A capsule (fully rounded ends) filling `rect`.
void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &color);

} // namespace vesk::ui
