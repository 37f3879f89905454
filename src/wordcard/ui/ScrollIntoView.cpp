/*
 * Scrolls the nearest enclosing scroll area just far enough to show a widget with a margin. The
 * work is queued to the event loop, where pending layouts are settled before the widget's place is
 * measured; a widget outside such an area, or already in view, changes nothing.
 */
#include "wordcard/ui/ScrollIntoView.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vesk::wordcard::ui {

namespace {

constexpr int kMargin = 12;

QScrollArea *enclosingScrollArea(QWidget *widget)
{
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            return area;
    return nullptr;
}

} // namespace

void scrollIntoView(QWidget *widget)
{
    if (!widget)
        return;
    // The queued call is dropped if the widget is destroyed first; the QPointer covers its
    // destruction while the layout events below are handled.
    QPointer<QWidget> target(widget);
    QMetaObject::invokeMethod(
        widget,
        [target] {
            QScrollArea *area = target ? enclosingScrollArea(target) : nullptr;
            if (!area || !area->widget() || !area->widget()->isAncestorOf(target))
                return;
            // A row added a moment ago may still wait for its layouts (each settled one can ask
            // its parent to follow), and the scroll range follows the content's new height.
            for (int round = 0; round < 4; ++round)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (QLayout *layout = area->widget()->layout())
                layout->activate();
            if (!target)
                return;
            const QRect r(target->mapTo(area->widget(), QPoint(0, 0)), target->size());
            QScrollBar *bar = area->verticalScrollBar();
            const int top = bar->value();
            const int height = area->viewport()->height();
            // With the bar at 0 and a viewport of 400, a widget from 500 to 599 scrolls to 211,
            // its lower margin at the edge; one from 500 to 1099 is too tall, so min() picks 488
            // and shows its top.
            if (r.bottom() + kMargin > top + height)
                bar->setValue(std::min(r.top() - kMargin, r.bottom() + kMargin - height));
            else if (r.top() - kMargin < top)
                bar->setValue(r.top() - kMargin);
        },
        Qt::QueuedConnection);
}

} // namespace vesk::wordcard::ui
