#pragma once

#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxLayers.h"

#include <QPointF>
#include <QRect>
#include <QList>

#include <array>
#include <optional>

namespace vesk::ui {

// What a fox shows, layer by layer, in device pixels of its square: enough to tell whether a
// new pose would change the picture visibly, and where. A layer changes visibly when it
// appears or goes, when any point of its ink moves by three quarters of a device pixel or more
// (still less than a pixel: the motion stays smooth), or when its opacity changes by a level of
// colour or more; anything less is left as it is on screen.
class FoxFrame
{
public:
    static constexpr double kVisibleMove = 0.75;         // device pixels
    static constexpr double kVisibleOpacity = 1.0 / 255; // one level of colour
    // Once a frame is drawn anyway, layers that moved this far along come with it, so that the
    // layers in motion keep in step and the next frame comes later.
    static constexpr double kCatchUp = kVisibleMove / 2;

    FoxFrame() = default; // nothing shown
    // The placements drawn into a square `pixelSide` device pixels wide.
    FoxFrame(const FoxPlacements &placements, int pixelSide, FoxArt &art);

    bool isEmpty() const { return m_empty; }
    int pixelSide() const { return m_pixelSide; }
    const FoxPlacements &placements() const { return m_placements; }
    // Device pixels the layer's image covers (empty when it is not drawn).
    QRectF layerBounds(FoxLayer layer) const;

    // Whether showing `next` (for a square of the same size) would change the picture visibly.
    bool differsVisiblyFrom(const FoxPlacements &next, FoxArt &art) const;
    // The same, counting only moves of `distance` device pixels or more.
    bool differsFrom(const FoxPlacements &next, FoxArt &art, double distance) const;
    // When `next` differs visibly, takes over its layers that moved visibly or nearly so and
    // returns the device pixels they covered and now cover (whole pixels, with a pixel to
    // spare); otherwise returns an empty rectangle and keeps what is shown. An empty frame, or
    // one of another size, takes over everything.
    QRect advanceTo(const FoxFrame &next);

private:
    // A plain list: Qt 6.4's QVarLengthArray leaks the heap block it holds when another is moved onto it.
    using Points = QList<QPointF>;
    struct Layer
    {
        bool drawn = false;
        Points ink; // the corners of the ink's hull, in device pixels
        QRectF bounds;
    };
    static Layer place(const FoxPlacement &placement, int pixelSide, FoxArt &art);
    static bool moved(const Layer &a, double opacityA, const Layer &b, double opacityB, double distance);

    FoxPlacements m_placements;
    std::array<Layer, foxLayerCount> m_layers;
    int m_pixelSide = 0;
    bool m_empty = true;
};

// When a fox of `mood` that shows `shown` next needs a frame: the first instant `time + k / rate`
// (k = 1 ... lookAhead) whose picture differs visibly from it, or the last one looked at.
// The idle pose's slow motions (its breathing, the sway of its tail) are drawn no more than
// `kIdleSlowRate` times a second after the frame drawn at `drawnAt`, each frame taking them a
// little further; a quick motion (a blink, whose lid moves a hundredth of the fox's side or
// more from one instant to the next) keeps every frame of `rate`.
inline constexpr int kIdleSlowRate = 8;
double nextFoxFrame(const FoxDriver &driver, FoxMood mood, const FoxFrame &shown, FoxArt &art, double time, int rate,
                    int lookAhead, std::optional<double> drawnAt);

} // namespace vesk::ui
