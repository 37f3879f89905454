#include "ui/WidgetRender.h"

namespace vesk::ui {

namespace {

void giveBackUpdates(QWidget *window)
{
    // Parents come before their children, and turning a parent's updates on turns on those of
    // its children that lost theirs with it.
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->isWindow() || widget->updatesEnabled() || widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
            continue;
        if (const QWidget *parent = widget->parentWidget(); parent && parent->updatesEnabled())
            widget->setUpdatesEnabled(true);
    }
}

} // namespace

void render(QWidget *widget, QPaintDevice *target, const QPoint &targetOffset, const QRegion &sourceRegion,
            QWidget::RenderFlags flags)
{
    if (!widget)
        return;
    widget->render(target, targetOffset, sourceRegion, flags);
    giveBackUpdates(widget->window());
}

QPixmap grab(QWidget *widget)
{
    if (!widget)
        return {};
    QPixmap pixmap = widget->grab();
    giveBackUpdates(widget->window());
    return pixmap;
}

} // namespace vesk::ui
