/*
 * Decides whether a new pose is worth drawing and which device pixels it touches. Each layer is
 * reduced to the convex hull of its ink and the transform that places it, and two states are
 * compared by mapping the same hull corners through both transforms. nextFoxFrame() uses that
 * comparison to look ahead for the next instant to draw, and advanceTo() uses it to merge a new
 * frame into the shown one. Hulls live in a process-wide store, so frames can be copied and
 * compared through plain pointers.
 */
#include "ui/fox/FoxFrame.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vesk::ui {

namespace {

// Twice the signed area of the triangle o, a, b: the sign gives the direction of the turn, and
// zero means the three points lie in line or coincide.
double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The convex hull of a sprite's ink, on the artboard. Under an affine map no point of the
// layer moves further than the farthest corner of its hull.
QList<QPointF> inkHull(const FoxArt::Sprite &sprite, int pixelSide)
{
    const QImage image = sprite.pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<QPointF> points;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        // The outer corners of the row's first and last inked pixels are enough for a hull. Ink
        // from x = 3 to 7 in row 5 gives (3,5), (3,6), (8,5) and (8,6).
        if (left >= 0)
            points << QPointF(left, y) << QPointF(left, y + 1) << QPointF(right + 1, y) << QPointF(right + 1, y + 1);
    }
    // Andrew's monotone chain.
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    QList<QPointF> hull;
    if (points.size() >= 3) {
        // Room for both chains before any point is dropped. Popping on a cross product of zero
        // also removes the corners that neighbouring rows share.
        hull.resize(2 * points.size());
        qsizetype k = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;
            hull[k++] = points[i];
        }
        // The second chain runs back from the last point; the bound `lower` keeps it from popping
        // points of the finished first chain.
        for (qsizetype i = points.size() - 2, lower = k + 1; i >= 0; --i) {
            while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;
            hull[k++] = points[i];
        }
        // The second chain ends on the point the first began with, so that repeat is cut off.
        hull.resize(k - 1);
    } else {
        // An inked row adds four points, so this branch is reached just with an empty list.
        hull = points;
    }
    const double unit = foxArtboard / pixelSide;
    for (QPointF &p : hull)
        p = (p + sprite.pixelOrigin) * unit;
    return hull;
}

// Hulls by image: a pixmap's cache key is never reused for other pixels. Kept for the process,
// each where it was first put (frames point at them).
const QList<QPointF> &hullOf(const FoxArt::Sprite &sprite, int pixelSide)
{
    // References into an unordered_map survive a rehash, which keeps the pointers in Layer valid.
    // There is no lock, so calls must come from one thread.
    static std::unordered_map<qint64, QList<QPointF>> hulls;
    const qint64 key = sprite.pixmap.cacheKey();
    auto it = hulls.find(key);
    if (it == hulls.end())
        it = hulls.emplace(key, inkHull(sprite, pixelSide)).first;
    return it->second;
}

QTransform toDevice(const FoxPlacement &placement, int pixelSide)
{
    return placement.transform * QTransform::fromScale(pixelSide / foxArtboard, pixelSide / foxArtboard);
}

} // namespace

FoxFrame::Layer FoxFrame::place(const FoxPlacement &placement, int pixelSide, FoxArt &art)
{
    Layer layer;
    if (!placement.drawn())
        return layer;
    const FoxArt::Sprite *sprite = art.sprite(placement.layer, pixelSide);
    if (!sprite)
        return layer; // a missing image draws nothing
    layer.drawn = true;
    // Only the hull's address and a copy of artRect are kept, not the sprite, so a frame outlives
    // the sprite's removal from the art cache.
    layer.hull = &hullOf(*sprite, pixelSide);
    layer.map = toDevice(placement, pixelSide);
    layer.artRect = sprite->artRect;
    return layer;
}

// Runs the cheap tests first and maps corners last. Hulls are compared by address: another address
// means another image, which counts as moved. Distances are compared squared: a corner shifted by
// (0.5, 0.6) gives 0.61, which reaches 0.75 squared, 0.5625.
bool FoxFrame::moved(const Layer &a, double opacityA, const Layer &b, double opacityB, double distance,
                     double opacity)
{
    if (a.drawn != b.drawn)
        return true;
    if (!a.drawn)
        return false;
    if (std::abs(opacityA - opacityB) >= opacity)
        return true;
    if (a.hull != b.hull)
        return true;
    for (const QPointF &corner : *a.hull) {
        const QPointF d = b.map.map(corner) - a.map.map(corner);
        if (d.x() * d.x() + d.y() * d.y() >= distance * distance)
            return true;
    }
    return false;
}

FoxFrame::FoxFrame(const FoxPlacements &placements, int pixelSide, FoxArt &art)
    : m_placements(placements), m_pixelSide(pixelSide), m_empty(false)
{
    for (int i = 0; i < foxLayerCount; ++i)
        m_layers[i] = place(placements[i], pixelSide, art);
}

QRectF FoxFrame::layerBounds(FoxLayer layer) const
{
    // Placements stand in paint order, not in FoxLayer's numbering (the thought dots come last),
    // so the layer has to be searched for.
    for (int i = 0; i < foxLayerCount; ++i) {
        if (m_placements[i].layer == layer)
            return m_layers[i].drawn ? m_layers[i].bounds() : QRectF();
    }
    return {};
}

bool FoxFrame::differsVisiblyFrom(const FoxPlacements &next, FoxArt &art) const
{
    return differsFrom(next, art, kVisibleMove, kVisibleOpacity);
}

bool FoxFrame::differsFrom(const FoxPlacements &next, FoxArt &art, double distance, double opacity) const
{
    if (m_empty)
        return true;
    for (int i = 0; i < foxLayerCount; ++i) {
        // Placed one at a time, so the first layer that differs spares the work for the rest.
        const Layer layer = place(next[i], m_pixelSide, art);
        if (moved(m_layers[i], m_placements[i].opacity, layer, next[i].opacity, distance, opacity))
            return true;
    }
    return false;
}

int foxRestingRate(FoxMood mood)
{
    switch (mood) {
    case FoxMood::Idle:
    case FoxMood::Thinking:
    case FoxMood::Sad:
        return 8;
    case FoxMood::Wave:
    case FoxMood::Happy:
    case FoxMood::Talking:
    case FoxMood::Searching:
    case FoxMood::Typing:
        return 0;
    }
    return 0;
}

double nextFoxFrame(const FoxDriver &driver, FoxMood mood, const FoxFrame &shown, FoxArt &art, double time, int rate,
                    int lookAhead, std::optional<double> drawnAt)
{
    const double step = 1.0 / rate;
    const int resting = foxRestingRate(mood);
    // A little early still counts: the instants are on the clock's grid of ticks.
    const double earliest = resting > 0 && drawnAt && *drawnAt <= time ? *drawnAt + 1.0 / resting - step / 4 : -qInf();
    // Quick: a hundredth of the fox's side, or a tenth of a layer's opacity, in a thirtieth of a second.
    constexpr double quickSpan = 1.0 / 30;
    constexpr double quickFade = 0.1;
    // On a square of 120 pixels this is 1.2 pixels; up to 75 pixels the visible move of 0.75 is
    // the larger and applies.
    const double quick = std::max(FoxFrame::kVisibleMove, shown.pixelSide() / 100.0);
    // An empty captured pose means there is nothing to blend from, so no instant counts as part of
    // a blend.
    const double blendEnds = driver.from().isEmpty() ? -qInf() : driver.start() + FoxDriver::blendTime;
    double due = time;
    for (int k = 1; k <= lookAhead; ++k) {
        due = time + k * step;
        const FoxPlacements next = foxPlacements(driver.foxPose(mood, due));
        if (!shown.differsVisiblyFrom(next, art))
            continue;
        // At a rate of 60 and a resting rate of 8, with a frame just drawn, earliest lies about
        // 0.121 s ahead: the 7th step (0.117 s) is too soon and the 8th (0.133 s) passes. Without
        // a limit earliest is minus infinity and the first visible change ends the search.
        if (due >= earliest || due - step < blendEnds)
            break;
        // Speed is measured against the pose a thirtieth of a second earlier, not against the
        // shown frame, whose difference may have built up slowly.
        const FoxFrame before(foxPlacements(driver.foxPose(mood, due - quickSpan)), shown.pixelSide(), art);
        if (before.differsFrom(next, art, quick, quickFade))
            break;
    }
    return due;
}

QRect FoxFrame::advanceTo(const FoxFrame &next)
{
    if (next.m_empty)
        return {};
    if (m_empty || m_pixelSide != next.m_pixelSide) {
        *this = next;
        return QRect(0, 0, m_pixelSide, m_pixelSide);
    }
    const auto movedBy = [&](int i, double distance) {
        return moved(m_layers[i], m_placements[i].opacity, next.m_layers[i], next.m_placements[i].opacity, distance);
    };
    bool visible = false;
    for (int i = 0; i < foxLayerCount && !visible; ++i)
        visible = movedBy(i, kVisibleMove);
    if (!visible)
        return {};
    // A layer below the catch-up distance keeps its old placement, so its drift goes on adding up
    // from where it was last drawn. Both the old and the new bounds count, since the old image has
    // to be erased too.
    QRectF changed;
    for (int i = 0; i < foxLayerCount; ++i) {
        if (!movedBy(i, kCatchUp))
            continue;
        if (m_layers[i].drawn)
            changed |= m_layers[i].bounds();
        if (next.m_layers[i].drawn)
            changed |= next.m_layers[i].bounds();
        m_layers[i] = next.m_layers[i];
        m_placements[i] = next.m_placements[i];
    }
    // Whole pixels, and one more on each side for the smoothing of a turned layer's edge.
    const QRect whole(QPoint(int(std::floor(changed.left())) - 1, int(std::floor(changed.top())) - 1),
                      QPoint(int(std::ceil(changed.right())), int(std::ceil(changed.bottom()))));
    // QRect's second corner is inclusive, so rounding up already adds the spare pixel: edges at
    // 10.4 and 20.3 give columns 9 to 21.
    return whole.intersected(QRect(0, 0, m_pixelSide, m_pixelSide));
}

} // namespace vesk::ui
