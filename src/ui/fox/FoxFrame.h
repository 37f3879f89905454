#pragma once

#include "ui/fox/FoxDriver.h"
#include "ui/fox/FoxLayers.h"

#include <QPointF>
#include <QRect>
#include <QTransform>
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
    // The same, counting only moves of `distance` device pixels or more and changes of opacity
    // by `opacity` or more.
    bool differsFrom(const FoxPlacements &next, FoxArt &art, double distance, double opacity) const;
    // When `next` differs visibly, takes over its layers that moved visibly or nearly so and
    // returns the device pixels they covered and now cover (whole pixels, with a pixel to
    // spare); otherwise returns an empty rectangle and keeps what is shown. An empty frame, or
    // one of another size, takes over everything.
    QRect advanceTo(const FoxFrame &next);

private:
    // A layer keeps where it maps its image rather than its ink's corners mapped: a frame looked
    // at ahead allocates nothing, and a corner is mapped only when it is compared.
    struct Layer
    {
        bool drawn = false;
        const QList<QPointF> *hull = nullptr; // the corners of the image's ink, on the artboard
        QTransform map;                       // the artboard to device pixels, as placed
        QRectF artRect;                       // where the image lies on the artboard
        QRectF bounds() const { return map.mapRect(artRect); }
    };
    static Layer place(const FoxPlacement &placement, int pixelSide, FoxArt &art);
    static bool moved(const Layer &a, double opacityA, const Layer &b, double opacityB, double distance,
                      double opacity = kVisibleOpacity);

    FoxPlacements m_placements;
    std::array<Layer, foxLayerCount> m_layers;
    int m_pixelSide = 0;
    bool m_empty = true;
};

// The most frames a second the gentle motions of a mood a screen rests on need to look smooth:
// the idle pose's breathing and sway, thinking's drift, glance and pulsing dots, sad's bob, each
// slow beside its period. 0 for a mood whose motion is quick and continuous (a wave, a hop,
// talking, typing, the sniffs and sparkles of a search): it keeps every frame that changes.
int foxRestingRate(FoxMood mood);

// When a fox of `mood` that shows `shown` next needs a frame: the first instant `time + k / rate`
// (k = 1 ... lookAhead) whose picture differs visibly from it, or the last one looked at.
// A resting mood's gentle motions are drawn no more than foxRestingRate() times a second after
// the frame drawn at `drawnAt`, each frame taking them a little further; a quick motion (a
// blink, whose lid moves a hundredth of the fox's side or more in a thirtieth of a second, or a
// layer fading by a tenth as fast) and the blend into a new mood keep every frame of `rate`.
double nextFoxFrame(const FoxDriver &driver, FoxMood mood, const FoxFrame &shown, FoxArt &art, double time, int rate,
                    int lookAhead, std::optional<double> drawnAt);

} // namespace vesk::ui
