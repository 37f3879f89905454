#pragma once

#include "ui/fox/FoxPose.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <array>
#include <memory>
#include <optional>

class QPainter;
class QSvgRenderer;

// The fox's 41 image layers and how a pose moves them. Every layer is drawn on the same
// 512 x 512 artboard; each is rasterised once per pixel size, cropped to what it covers, and
// kept, so painting a frame only draws cached pixmaps under transforms.
namespace vesk::ui {

enum class FoxLayer {
    Shadow, ThoughtDot1, ThoughtDot2, ThoughtDot3, Tail, TailTip, Body, ArmLeft, ArmRight, HandRight,
    Scarf, Laptop, PawTypeLeft, PawTypeRight, PawChin, EarLeft, EarRight, Head, CheekLeft, CheekRight,
    EyeLeft, PupilLeft, EyelidLeft, EyeRight, PupilRight, EyelidRight, BrowLeft, BrowRight, MouthClosed,
    MouthHmm, MouthOpen, Tongue, Nose, Magnifier, Sparkle1, Sparkle2, Sparkle3, TypeMark1, TypeMark2,
    TypeMark3, TypeMark4,
};
inline constexpr int foxLayerCount = int(FoxLayer::TypeMark4) + 1;
inline constexpr double foxArtboard = 512.0;

// "fox-body" and so on: the image's name without its extension.
QString foxLayerName(FoxLayer layer);

class FoxArt
{
public:
    // The program's artwork, from the compiled-in resources: one for the process, a picture
    // cache like QPixmapCache. VESKApp makes it at start-up; elsewhere (tests, tools) it is made
    // at its first use.
    static FoxArt &shared();
    // Layers are read from `<directory>/<name>.svg`.
    explicit FoxArt(QString directory);
    ~FoxArt();

    struct Sprite
    {
        QPixmap pixmap;
        QPoint pixelOrigin; // the pixmap's top-left within the whole rendered artboard
        QRectF artRect;     // where the pixmap lies on the artboard
    };
    // The layer rendered for a fox `pixelSide` device pixels wide, or nullptr when the image is
    // missing, broken or empty.
    const Sprite *sprite(FoxLayer layer, int pixelSide);
    bool hasLayer(FoxLayer layer);
    // How many times a layer was rasterised while painting (a cache check for tests and
    // benchmarks); layers rendered ahead by prepare() do not count.
    int rasterisations() const { return m_rasterisations; }

    // Renders every layer for a fox `pixelSide` device pixels wide on a worker thread and keeps
    // them, so that the first frame of a fox of that size draws cached pixmaps instead of
    // rasterising 41 images on the GUI thread. Returns at once; does nothing for a size that is
    // cached or on its way. A paint before the layers arrive rasterises what it needs as before.
    void prepare(int pixelSide);
    // Whether every layer of that size is cached.
    bool isPrepared(int pixelSide) const;

private:
    QSvgRenderer *renderer(FoxLayer layer);
    void keep(quint64 key, std::optional<Sprite> sprite);

    QString m_directory;
    std::array<std::unique_ptr<QSvgRenderer>, foxLayerCount> m_renderers;
    std::array<bool, foxLayerCount> m_loaded{};
    QHash<quint64, std::optional<Sprite>> m_sprites;
    QList<int> m_sizes; // pixel sizes cached, oldest first
    int m_rasterisations = 0;
    QList<int> m_preparing;            // pixel sizes being rendered ahead
    std::unique_ptr<QObject> m_alive;  // ends the delivery of renders ahead with this object
};

// Where a pose puts one layer: its motion on the artboard and how opaque it is (a layer at
// opacity 0 is left out).
struct FoxPlacement
{
    FoxLayer layer = FoxLayer::Shadow;
    QTransform transform;
    double opacity = 0;
    bool drawn() const { return opacity >= 0.002; }
};
// Every layer, back to front.
using FoxPlacements = std::array<FoxPlacement, foxLayerCount>;
FoxPlacements foxPlacements(const FoxPose &pose);

// Draws the pose into `square` (its width is the fox's side), back to front.
void paintFox(QPainter &painter, const QRectF &square, const FoxPose &pose, FoxArt &art);
// The same from placements; layers wholly outside `area` (the painter's logical coordinates),
// when it is given, are not drawn.
void paintFox(QPainter &painter, const QRectF &square, const FoxPlacements &placements, FoxArt &art,
              const QRectF &area = QRectF());

} // namespace vesk::ui
