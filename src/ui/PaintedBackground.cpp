#include "ui/PaintedBackground.h"

#include "ui/Theme.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace vesk::ui {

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
    // Blended the way the painter blends them on screen, to the last bit.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    {
        QPainter painter(&pixel);
        for (const QColor &layer : layers)
            painter.fillRect(pixel.rect(), layer);
    }
    return pixel.pixelColor(0, 0);
}

} // namespace vesk::ui
