#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

// How well text reads on its fill: the contrast ratio of two colours as the accessibility
// guidelines define it (1 for the same colour, 21 for black on white; 4.5 for body text).
namespace vesk::test {

inline qreal relativeLuminance(const QColor &c)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of any pixel of `area` in `shot` against `fill`: the text's, where the
// area holds text on that fill.
inline qreal strongestContrast(const QImage &shot, const QRect &area, const QColor &fill)
{
    qreal best = 1;
    const QRect inside = area.intersected(shot.rect());
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            best = std::max(best, contrastRatio(shot.pixelColor(x, y), fill));
    return best;
}

} // namespace vesk::test
