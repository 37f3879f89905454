#pragma once

#include <QColor>
#include <QRect>

#include <initializer_list>

class QWidget;

namespace vesk::ui {

// A widget that paints its own background in paintEvent (rather than through
// autoFillBackground) says what it paints, so that a child that paints opaque over it (the fox)
// can match it exactly.
class PaintedBackground
{
public:
    // The one colour this widget paints under `area` (in its own coordinates); invalid when
    // there is no single colour there (a gradient, an image, an edge of a card).
    virtual QColor paintedBackground(const QRect &area) const = 0;

protected:
    ~PaintedBackground() = default;
};

// The colour painted beneath `widget`: what the nearest ancestor that paints its background
// paints under it (a PaintedBackground, or one that fills its background from its palette),
// else the window background. Invalid when it is not one known colour.
QColor colourBeneath(const QWidget *widget);

// The opaque colour `layers` give when painted one over the other, bottom first.
QColor layered(std::initializer_list<QColor> layers);

} // namespace vesk::ui
