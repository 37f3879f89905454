/*
 * Turns a pose into an ordered list of layer placements and paints them from cached sprites.
 * foxPlacements() chains each layer's own motion with that of the part it hangs on, in artboard
 * units. paintFox() works out the size in device pixels, and LayerPainter draws each sprite with
 * the cheapest method its transform allows. FoxArt supplies the sprites, rasterising an SVG on
 * first use or ahead of time on a worker pool, and both ways store their results under the same
 * key of size and layer.
 */
#include "ui/fox/FoxLayers.h"

#include "core/threads/WorkerPool.h"
#include "ui/fox/FoxDriver.h"

#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace vesk::ui {

namespace {

// Indexed by the value of FoxLayer, so the order must follow that enum. The names are also the
// file names of the images.
constexpr const char *layerNames[foxLayerCount] = {
    "fox-shadow", "fox-thought-dot-1", "fox-thought-dot-2", "fox-thought-dot-3", "fox-tail", "fox-tail-tip",
    "fox-body", "fox-arm-left", "fox-arm-right", "fox-hand-right", "fox-scarf", "fox-laptop",
    "fox-paw-type-left", "fox-paw-type-right", "fox-paw-chin", "fox-ear-left", "fox-ear-right", "fox-head",
    "fox-cheek-left", "fox-cheek-right", "fox-eye-left", "fox-pupil-left", "fox-eyelid-left", "fox-eye-right",
    "fox-pupil-right", "fox-eyelid-right", "fox-brow-left", "fox-brow-right", "fox-mouth-closed",
    "fox-mouth-hmm", "fox-mouth-open", "fox-tongue", "fox-nose", "fox-magnifier", "fox-sparkle-1",
    "fox-sparkle-2", "fox-sparkle-3", "fox-type-mark-1", "fox-type-mark-2", "fox-type-mark-3",
    "fox-type-mark-4",
};

// A handful of sizes on screen at once is normal; more than this and the oldest is dropped.
constexpr int maxCachedSizes = 8;
constexpr double bandRows = 80;

// Smallest rectangle holding each pixel with some alpha, both corners inclusive. Rows are read as
// QRgb, so the image must have 32 bits a pixel.
QRect opaqueBounds(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QString layerPath(const QString &directory, FoxLayer layer)
{
    return directory + u'/' + foxLayerName(layer) + QStringLiteral(".svg");
}

// One layer rasterised at `pixelSide` and cropped to what it covers (with a transparent margin
// that lets the sprite's edges filter smoothly when it turns, so the painter needs no costly
// antialiasing of the pixmap's own outline); a null image when it covers nothing. Safe on any
// thread: it paints into a QImage only.
struct Raster
{
    QImage image;
    QPoint origin;
};
Raster rasterise(QSvgRenderer &svg, int pixelSide)
{
    QImage image(pixelSide, pixelSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, pixelSide, pixelSide));
    }
    // Ink in columns 10 to 19 is cropped to columns 8 to 21; at the image's edge the margin is cut
    // short.
    const QRect bounds = opaqueBounds(image).adjusted(-2, -2, 2, 2).intersected(image.rect());
    if (bounds.isEmpty())
        return {};
    return {image.copy(bounds), bounds.topLeft()};
}

// Every layer of `directory` at `pixelSide`, each read afresh (a renderer belongs to one thread).
QList<std::optional<Raster>> rasteriseAll(const QString &directory, int pixelSide)
{
    // One entry per layer, in FoxLayer order; a file that is missing or does not parse leaves an
    // empty entry, so the indices still match.
    QList<std::optional<Raster>> out;
    out.reserve(foxLayerCount);
    for (int i = 0; i < foxLayerCount; ++i) {
        const QString path = layerPath(directory, FoxLayer(i));
        std::optional<Raster> raster;
        if (QFile::exists(path)) {
            QSvgRenderer svg(path);
            if (svg.isValid())
                raster = rasterise(svg, pixelSide);
        }
        out.append(std::move(raster));
    }
    return out;
}

std::optional<FoxArt::Sprite> toSprite(Raster raster, int pixelSide)
{
    if (raster.image.isNull())
        return std::nullopt;
    // The artboard rectangle is worked out first because the image is moved into the pixmap below.
    // This step stays out of rasteriseAll() since a QPixmap belongs to the GUI thread.
    const double unit = foxArtboard / pixelSide;
    const QRectF art(raster.origin.x() * unit, raster.origin.y() * unit, raster.image.width() * unit,
                     raster.image.height() * unit);
    return FoxArt::Sprite{QPixmap::fromImage(std::move(raster.image)), raster.origin, art};
}

// The layer takes the low 8 bits and the size the rest, so keep() gets the size back with a shift:
// size 120 and layer 5 give 30725.
quint64 spriteKey(FoxLayer layer, int pixelSide)
{
    return (quint64(pixelSide) << 8) | quint64(layer);
}

// Transforms in artboard units; composed in the order they apply (row vectors: p * A * B).
QTransform scaleAbout(double a, double b, double x, double y)
{
    // The point (x, y) stays fixed. With b = 0.5 and y = 470, a point at height 370 is 100 above
    // the pivot and lands 50 above it, at 420.
    return QTransform::fromTranslate(-x, -y) * QTransform::fromScale(a, b) * QTransform::fromTranslate(x, y);
}
QTransform rotateAbout(double degrees, double x, double y)
{
    // Positive angles turn clockwise on screen, as y points down.
    QTransform r;
    r.rotate(degrees);
    return QTransform::fromTranslate(-x, -y) * r * QTransform::fromTranslate(x, y);
}
QTransform offset(double a, double b)
{
    return QTransform::fromTranslate(a, b);
}

// Draws one layer after another with the painter's state set anew for each. `base` already
// contains the caller's world transform, because setTransform() replaces it rather than adding to
// it.
struct LayerPainter
{
    QPainter &painter;
    FoxArt &art;
    int pixelSide;
    QTransform base;      // artboard units -> the painter's logical coordinates
    QTransform hidpi;     // logical -> device pixels
    QTransform hidpiInv;
    double baseOpacity;

    void draw(FoxLayer layer, const QTransform &transform, double opacity = 1.0)
    {
        opacity = std::clamp(opacity, 0.0, 1.0);
        // Less than about half a level of an 8-bit channel, so nothing would show.
        if (opacity < 0.002)
            return;
        const FoxArt::Sprite *sprite = art.sprite(layer, pixelSide);
        if (!sprite)
            return; // a missing layer leaves a gap, nothing worse
        // Sprite pixels -> artboard -> the layer's motion -> the widget.
        const double unit = foxArtboard / pixelSide;
        const QTransform world = QTransform::fromTranslate(sprite->pixelOrigin.x(), sprite->pixelOrigin.y())
            * QTransform::fromScale(unit, unit) * transform * base;
        // Qt applies `hidpi` after whatever setTransform() is given, so the true pixel mapping has
        // to include it.
        const QTransform device = world * hidpi;
        if (device.type() <= QTransform::TxTranslate) {
            // Unrotated, unscaled: a plain blit at the nearest device pixel, the fast path.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // Rounding has to happen in device pixels; the inverse then cancels the step Qt adds.
            // An offset of 10.4 becomes 10, and sprite pixels fall exactly on screen pixels.
            painter.setTransform(QTransform::fromTranslate(std::round(device.dx()), std::round(device.dy())) * hidpiInv);
            painter.setOpacity(baseOpacity * opacity);
            painter.drawPixmap(QPointF(0, 0), sprite->pixmap);
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setOpacity(baseOpacity * opacity);
        // Qt's raster engine hands fills taller than about a hundred rows to its thread pool,
        // which costs far more than it saves for a sprite this size; bands of fewer rows stay
        // on this thread.
        const QRectF area = device.mapRect(QRectF(sprite->pixmap.rect()));
        if (area.height() <= bandRows) {
            painter.setTransform(world);
            painter.drawPixmap(QPointF(0, 0), sprite->pixmap);
            return;
        }
        // Bands begin on whole device rows so that they meet without a gap or a row blended twice.
        // An area 200 rows high from row 0 is drawn in three bands, at 0, 80 and 160.
        for (double top = std::floor(area.top()); top < area.bottom(); top += bandRows) {
            painter.save();
            // The clip is given in device pixels and stays put when the transform changes to
            // `world` below. The extra column makes up for rounding the left edge down: 10.9 plus
            // 20 ends at 30.9, past 10 + 20. Restoring drops the band's clip but keeps the
            // caller's.
            painter.setTransform(hidpiInv);
            painter.setClipRect(QRectF(std::floor(area.left()), top, std::ceil(area.width()) + 1, bandRows),
                                Qt::IntersectClip);
            painter.setTransform(world);
            painter.drawPixmap(QPointF(0, 0), sprite->pixmap);
            painter.restore();
        }
    }
};

} // namespace

QString foxLayerName(FoxLayer layer)
{
    return QString::fromLatin1(layerNames[int(layer)]);
}

FoxArt &FoxArt::shared()
{
    // Created on first use and never deleted, so its pixmaps are not torn down during static
    // destruction, after the application object has gone.
    static FoxArt *art = new FoxArt(QStringLiteral(":/images/fox"));
    return *art;
}

// m_alive is the parent of the watchers and the context of their callbacks: once it is destroyed
// with this object, a job that finishes late calls nothing here.
FoxArt::FoxArt(QString directory) : m_directory(std::move(directory)), m_alive(std::make_unique<QObject>()) {}

FoxArt::~FoxArt() = default;

QSvgRenderer *FoxArt::renderer(FoxLayer layer)
{
    const int i = int(layer);
    if (!m_loaded[i]) {
        // Set before the file is tried, so a missing or broken image is looked up once and later
        // calls return null straight away.
        m_loaded[i] = true;
        const QString path = layerPath(m_directory, layer);
        if (!QFile::exists(path))
            return nullptr; // a missing image leaves its layer out
        auto svg = std::make_unique<QSvgRenderer>(path);
        if (svg->isValid())
            m_renderers[i] = std::move(svg);
    }
    return m_renderers[i].get();
}

bool FoxArt::hasLayer(FoxLayer layer)
{
    return renderer(layer) != nullptr;
}

// An empty optional in the cache records a layer known to have no sprite, which is different from
// a key not yet tried. The returned pointer leads into the cache, so use it before another call
// can add or drop entries.
const FoxArt::Sprite *FoxArt::sprite(FoxLayer layer, int pixelSide)
{
    if (pixelSide <= 0)
        return nullptr;
    const quint64 key = spriteKey(layer, pixelSide);
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return it->has_value() ? &**it : nullptr;

    std::optional<Sprite> made;
    if (QSvgRenderer *svg = renderer(layer)) {
        made = toSprite(rasterise(*svg, pixelSide), pixelSide);
        ++m_rasterisations;
    }
    // The cache may be rearranged by this, so the iterator from the first lookup is no longer
    // usable.
    keep(key, std::move(made));
    it = m_sprites.find(key);
    return it->has_value() ? &**it : nullptr;
}

// m_sizes lists sizes in the order they were first stored, and using a size does not move it back.
// A ninth size therefore drops the first one stored, with the sprites of all its layers, however
// recently it was painted.
void FoxArt::keep(quint64 key, std::optional<Sprite> sprite)
{
    const int pixelSide = int(key >> 8);
    if (!m_sizes.contains(pixelSide)) {
        if (m_sizes.size() >= maxCachedSizes) {
            const int oldest = m_sizes.takeFirst();
            for (auto s = m_sprites.begin(); s != m_sprites.end();)
                s = (s.key() >> 8) == quint64(oldest) ? m_sprites.erase(s) : std::next(s);
        }
        m_sizes.append(pixelSide);
    }
    m_sprites.insert(key, std::move(sprite));
}

bool FoxArt::isPrepared(int pixelSide) const
{
    // Empty entries count too, so a layer without an image does not make a size look unfinished
    // for ever.
    for (int i = 0; i < foxLayerCount; ++i)
        if (!m_sprites.contains(spriteKey(FoxLayer(i), pixelSide)))
            return false;
    return true;
}

// Returns at once; sprites appear in the cache when the job's result arrives. Until then sprite()
// still rasterises what a paint asks for.
void FoxArt::prepare(int pixelSide)
{
    if (pixelSide <= 0 || m_preparing.contains(pixelSide) || isPrepared(pixelSide))
        return;
    m_preparing.append(pixelSide);
    // On Qt's own pool: a large fill painted there stays on that thread.
    auto *watcher = new QFutureWatcher<QList<std::optional<Raster>>>(m_alive.get());
    // Connected before the future is set so that a quick job's signal is not missed. The callback
    // runs on m_alive's thread, where the pixmaps may be made.
    QObject::connect(watcher, &QFutureWatcherBase::finished, m_alive.get(), [this, watcher, pixelSide] {
        watcher->deleteLater();
        m_preparing.removeOne(pixelSide);
        QList<std::optional<Raster>> rasters = watcher->result();
        for (int i = 0; i < foxLayerCount && i < rasters.size(); ++i) {
            const quint64 key = spriteKey(FoxLayer(i), pixelSide);
            // Keeping the existing sprite also keeps its pixmap's cache key, so shown frames do
            // not see a new image and redraw.
            if (!m_sprites.contains(key)) // else a paint got there first
                keep(key, rasters[i] ? toSprite(std::move(*rasters[i]), pixelSide) : std::nullopt);
        }
    });
    // The job gets its own copies of the directory and the size and touches no member of FoxArt.
    watcher->setFuture(QtConcurrent::run(&workerPool(), rasteriseAll, m_directory, pixelSide));
}

// Places the layers from back to front. Transforms read from left to right, a part's own motion
// first and its parent's after, so pivots are given where they lie in the unposed drawing. Every
// layer is placed for every pose, at opacity 0 when hidden, because FoxFrame compares two lists
// index by index.
FoxPlacements foxPlacements(const FoxPose &pose)
{
    using P = FoxParam;
    using L = FoxLayer;
    FoxPlacements out;
    int n = 0;
    const auto place = [&](L layer, const QTransform &transform, double opacity = 1.0) {
        out[n++] = FoxPlacement{layer, transform, std::clamp(opacity, 0.0, 1.0)};
    };
    const auto v = [&pose](P p) { return pose.value(p); };

    // The ground shadow stays put while the character hops.
    place(L::Shadow, scaleAbout(v(P::shadowScale), v(P::shadowScale), 256, 482), v(P::shadowOpacity));

    // Squashes towards the line y = 470 and then lifts. With charScaleY 0.9 and charY -20, a point
    // at y = 370 goes to 380 and then to 360.
    const QTransform character = scaleAbout(1, v(P::charScaleY), 256, 470) * offset(0, v(P::charY));

    const QTransform tail = rotateAbout(v(P::tailRot), 326, 432) * character;
    place(L::Tail, tail);
    // The tip turns about its joint and then follows the tail's own turn.
    place(L::TailTip, rotateAbout(v(P::tailTipRot), 446, 340) * tail);

    // Scaled before it is turned, so the body stretches along its own axis. The arms hang on
    // `character`, so this stretch does not move them.
    place(L::Body, scaleAbout(1, v(P::bodyScaleY), 256, 468) * rotateAbout(v(P::bodyRot), 256, 468) * character);
    place(L::ArmLeft, rotateAbout(v(P::armLRot), 190, 350) * character, v(P::armLOpacity));

    const QTransform armRight = rotateAbout(v(P::armRRot), 324, 350) * character;
    place(L::ArmRight, armRight, v(P::armROpacity));
    place(L::HandRight, rotateAbout(v(P::handRRot), 382, 290) * armRight, v(P::armROpacity));

    place(L::Scarf, rotateAbout(v(P::scarfRot), 256, 330) * offset(0, v(P::scarfY)) * character);

    const double laptop = v(P::laptopOpacity);
    place(L::Laptop, character, laptop);
    place(L::PawTypeLeft, offset(0, v(P::pawTypeLY)) * character, laptop);
    place(L::PawTypeRight, offset(0, v(P::pawTypeRY)) * character, laptop);

    place(L::PawChin, offset(0, v(P::pawY)) * character, v(P::pawOpacity));

    // Ears, face and nose all hang on this, so a turn or shift of the head carries them along.
    const QTransform head = rotateAbout(v(P::headRot), 256, 316) * offset(v(P::headX), v(P::headY)) * character;
    const double earScale = v(P::earScale);
    place(L::EarLeft, scaleAbout(1, earScale, 172, 135) * rotateAbout(v(P::earLRot), 172, 135) * head);
    place(L::EarRight, scaleAbout(1, earScale, 340, 135) * rotateAbout(v(P::earRRot), 340, 135) * head);
    place(L::Head, head);
    place(L::CheekLeft, head);
    place(L::CheekRight, head);
    const double eye = v(P::eyeScale);
    const QTransform pupils = offset(v(P::pupilX), v(P::pupilY));
    // A scale of 0 would flatten the lid to nothing, so an open eye hides the layer; any positive
    // scale shows it fully. The lid grows from y = 166: at 0.5 a point at 206 lies at 186.
    const double lid = v(P::lidScale) > 0.0 ? 1.0 : 0.0;
    place(L::EyeLeft, scaleAbout(eye, eye, 204, 204) * head);
    // The pupil is scaled about its own centre before the shift, so a larger eye does not lengthen
    // the glance.
    place(L::PupilLeft, scaleAbout(eye, eye, 209, 208) * pupils * head);
    place(L::EyelidLeft, scaleAbout(1, v(P::lidScale), 204, 166) * head, lid);
    place(L::EyeRight, scaleAbout(eye, eye, 316, 204) * head);
    place(L::PupilRight, scaleAbout(eye, eye, 321, 208) * pupils * head);
    place(L::EyelidRight, scaleAbout(1, v(P::lidScale), 316, 166) * head, lid);
    place(L::BrowLeft, rotateAbout(v(P::browLRot), 199, 152) * offset(0, v(P::browLY)) * head);
    place(L::BrowRight, rotateAbout(v(P::browRRot), 313, 152) * offset(0, v(P::browRY)) * head);
    place(L::MouthClosed, scaleAbout(1, v(P::mouthClosedScaleY), 262, 268) * offset(0, v(P::mouthClosedY)) * head,
          v(P::mouthClosedOpacity));
    place(L::MouthHmm, scaleAbout(v(P::mouthHmmScaleX), 1, 268, 266) * head, v(P::mouthHmmOpacity));
    place(L::MouthOpen, scaleAbout(v(P::mouthOpenScaleX), v(P::mouthOpenScaleY), 262, 262) * head,
          v(P::mouthOpenOpacity));
    // Shares the open mouth's vertical scale and pivot, which keeps the two together as the mouth
    // opens.
    place(L::Tongue, scaleAbout(1, v(P::mouthOpenScaleY), 262, 262) * head, v(P::tongueOpacity));
    place(L::Nose, scaleAbout(v(P::noseScale), v(P::noseScale), 262, 236) * head);

    const double magnifier = v(P::magOpacity);
    const QTransform mag = rotateAbout(v(P::magRot), 326, 356) * offset(0, v(P::magY)) * character;
    place(L::Magnifier, mag, magnifier);
    // Sparkles and thought dots: each grows about its own centre and fades.
    struct Popping { L layer; P scale; P opacity; double x, y; };
    const auto placePopping = [&](const Popping (&items)[3], const QTransform &parent, double opacity) {
        // The parent's opacity multiplies the item's own: 0.8 on a magnifier at 0.5 gives 0.4. A
        // scale of 0 leaves nothing to draw, so the item is hidden.
        for (const Popping &item : items) {
            const double k = v(item.scale);
            place(item.layer, scaleAbout(k, k, item.x, item.y) * parent, k != 0.0 ? v(item.opacity) * opacity : 0.0);
        }
    };
    static constexpr Popping sparkles[] = {
        {L::Sparkle1, P::sparkleScale1, P::sparkleOpacity1, 306, 196},
        {L::Sparkle2, P::sparkleScale2, P::sparkleOpacity2, 352, 180},
        {L::Sparkle3, P::sparkleScale3, P::sparkleOpacity3, 300, 232},
    };
    placePopping(sparkles, mag, magnifier);

    struct Mark { L layer; P life; double x, y, dx, dy; };
    static constexpr Mark marks[] = {
        {L::TypeMark1, P::markLife1, 222, 342, -44, -62},
        {L::TypeMark2, P::markLife2, 250, 340, -12, -80},
        {L::TypeMark3, P::markLife3, 284, 342, 44, -66},
        {L::TypeMark4, P::markLife4, 306, 340, 22, -84},
    };
    for (const Mark &m : marks) {
        const FoxMarkLook look = foxMarkLook(v(m.life));
        // Scaled about its starting point first, so its size does not change the length of the
        // flight. At progress 0.5 the first mark has gone from (222, 342) to (200, 311).
        place(m.layer, scaleAbout(look.size, look.size, m.x, m.y) * offset(m.dx * look.progress, m.dy * look.progress)
                  * character, look.opacity);
    }

    // The thought dots stay put while the character hops.
    static constexpr Popping dots[] = {
        {L::ThoughtDot1, P::dotScale1, P::dotOpacity1, 62, 168},
        {L::ThoughtDot2, P::dotScale2, P::dotOpacity2, 40, 128},
        {L::ThoughtDot3, P::dotScale3, P::dotOpacity3, 30, 80},
    };
    placePopping(dots, QTransform(), 1.0);
    Q_ASSERT(n == foxLayerCount);
    return out;
}

void paintFox(QPainter &painter, const QRectF &square, const FoxPose &pose, FoxArt &art)
{
    paintFox(painter, square, foxPlacements(pose), art);
}

void paintFox(QPainter &painter, const QRectF &square, const FoxPlacements &placements, FoxArt &art,
              const QRectF &area)
{
    const double side = std::min(square.width(), square.height());
    if (side <= 0)
        return;
    // What is left of the device transform once the caller's world transform is taken out, such as
    // the screen's pixel ratio.
    const QTransform hidpi = painter.worldTransform().inverted() * painter.deviceTransform();
    // The root of the determinant is the scale whether or not the painter is turned: a side of 120
    // at a ratio of 2 has determinant 4 and gives 240 pixels.
    const int pixelSide = int(std::lround(side * std::sqrt(std::abs(painter.deviceTransform().determinant()))));
    const QPointF origin = square.center() - QPointF(side / 2, side / 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QTransform place = QTransform::fromScale(side / foxArtboard, side / foxArtboard)
        * QTransform::fromTranslate(origin.x(), origin.y());
    const QTransform base = place * painter.worldTransform();
    // Takes the caller's opacity along, as setOpacity() in draw() would otherwise overwrite it.
    LayerPainter d{painter, art, pixelSide, base, hidpi, hidpi.inverted(), painter.opacity()};
    for (const FoxPlacement &p : placements) {
        if (!p.drawn())
            continue;
        // `area` is in the same logical coordinates as `square`, hence `place` without the world
        // transform. A null area paints every drawn layer.
        if (!area.isNull()) {
            const FoxArt::Sprite *sprite = art.sprite(p.layer, pixelSide);
            if (sprite && !(p.transform * place).mapRect(sprite->artRect).intersects(area))
                continue;
        }
        d.draw(p.layer, p.transform, p.opacity);
    }
    painter.restore();
}

} // namespace vesk::ui
