#pragma once

#include <QRectF>

#include <optional>

// Keeping the active sentence in view: where to scroll so that a sentence that is not
// comfortably visible comes to rest a margin below the top.
namespace vesk::reader {

struct ScrollMetrics
{
    double offset = 0;         // vertical content offset, 0 at the top
    double insetTop = 0;
    double insetBottom = 0;
    double viewportHeight = 0; // of the visible area

    bool operator==(const ScrollMetrics &) const = default;
};

// The delay between a report of the active sentence and the reveal, in milliseconds.
inline constexpr int kRevealDelayMs = 320;

// `textTop`: the text's top edge in the visible area's coordinates (falls as the text scrolls
// up); `sentence`: the sentence's rectangle in the text's coordinates. The offset to scroll to,
// or none when the viewport has no size yet or the sentence lies 24 px or more inside both
// edges. The sentence's top then rests min(viewport × 0.2, 140) below the top inset.
std::optional<double> revealOffset(const ScrollMetrics &metrics, double textTop, const QRectF &sentence);

} // namespace vesk::reader
