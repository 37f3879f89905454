/*
 * Works in the visible area's coordinates and answers with a content offset, never a relative
 * step.
 */
#include "reader/ScrollReveal.h"

#include <algorithm>

namespace vesk::reader {

std::optional<double> revealOffset(const ScrollMetrics &m, double textTop, const QRectF &sentence)
{
    if (m.viewportHeight <= 0)
        return std::nullopt;
    constexpr double kComfort = 24;
    const double y = textTop + sentence.top();
    const double h = sentence.height();
    if (y >= m.insetTop + kComfort && y + h <= m.viewportHeight - m.insetBottom - kComfort)
        return std::nullopt;
    // The share applies below 700 px: a 500 px viewport gives a margin of 100.
    const double margin = std::min(m.viewportHeight * 0.2, 140.0);
    return m.offset + y - m.insetTop - margin;
}

} // namespace vesk::reader
