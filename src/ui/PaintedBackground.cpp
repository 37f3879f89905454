#include "ui/PaintedBackground.h"

#include "ui/Theme.h"

#include <QImage>
#include <QPainter>
#include <QRgba64>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace vesk::ui {

namespace {

// Blended the way the painter blends them on screen, to the last bit.
QColor paintedOnce(std::initializer_list<QColor> layers)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    {
        QPainter painter(&pixel);
        for (const QColor &layer : layers)
            painter.fillRect(pixel.rect(), layer);
    }
    return pixel.pixelColor(0, 0);
}

} // namespace

QColor colourBeneath(const QWidget *widget)
{
    QRect area(QPoint(0, 0), widget->size());
    for (const QWidget *w = widget; w->parentWidget(); w = w->parentWidget()) {
        area.translate(w->pos());
        const QWidget *parent = w->parentWidget();
        if (const auto *painted = dynamic_cast<const PaintedBackground *>(parent))
            return painted->paintedBackground(area);
        if (parent->autoFillBackground())
            return parent->palette().color(parent->backgroundRole());
        if (parent->isWindow())
            break;
    }
    return Theme::background();
}

QColor layered(std::initializer_list<QColor> layers)
{
    // Setting up a painter costs far more than the blend, and a fox asks for the colour beneath
    // it at every frame: the last few answers are kept, by the colours asked for.
    struct Blend
    {
        std::vector<QRgba64> layers;
        QColor colour;
    };
    thread_local std::array<Blend, 8> recent;
    thread_local std::size_t nextSlot = 0;
    for (const Blend &blend : recent) {
        if (blend.colour.isValid()
            && std::equal(layers.begin(), layers.end(), blend.layers.begin(), blend.layers.end(),
                          [](const QColor &asked, QRgba64 kept) { return asked.rgba64() == kept; }))
            return blend.colour;
    }
    Blend &blend = recent[nextSlot++ % recent.size()];
    blend.layers.clear();
    for (const QColor &layer : layers)
        blend.layers.push_back(layer.rgba64());
    blend.colour = paintedOnce(layers);
    return blend.colour;
}

} // namespace vesk::ui
