#include "ui/WindowWarmup.h"

#include "ui/WidgetRender.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

namespace vesk::ui {

namespace {

// The window warmUpHiddenWindow() paints now, if any (GUI thread only).
const QWidget *warming = nullptr;

enum class Step { Surface, Layout, Paint };

void warmUp(QPointer<QWidget> window, Step step, std::function<bool()> keepGoing, std::function<void()> ended)
{
    // Told however the steps end: painted, cut short, or with nothing to paint.
    auto end = qScopeGuard([&ended] {
        if (ended)
            ended();
    });
    if (!window || window->isVisible() || window->size().isEmpty() || (keepGoing && !keepGoing()))
        return;
    const QRegion area(window->rect());
    const QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren;
    QBackingStore *store = window->backingStore();
    switch (step) {
    case Step::Surface:
        window->winId();
        store = window->backingStore();
        // The pointer's shape over it, as show() sets it: the first load of the cursor theme
        // asks the X server a few questions and waits for each answer.
        if (QWindow *native = window->windowHandle())
            native->setCursor(window->cursor());
        if (store) {
            // At the size the window shows at: the first frame finds the store made.
            store->resize(window->size());
            store->beginPaint(area);
            QPainter(store->paintDevice()).fillRect(window->rect(), window->palette().window());
            store->endPaint();
        }
        break;
    case Step::Layout: {
        // Rendering a pixel lays the whole window out (polish, layouts, the moves and resizes
        // its widgets wait to be told of) and paints next to nothing. A widget made meanwhile
        // (tiles for a grid's new width) paints once the window shows (see ui::render()).
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        render(window, &pixel, QPoint(), QRegion(0, 0, 1, 1), flags);
        break;
    }
    case Step::Paint: {
        // A window whose paint is held (holdPaint) paints nothing on screen until it is let go;
        // this paint reaches no screen, and the hold stays as it was.
        const bool held = !window->updatesEnabled();
        if (held)
            window->setUpdatesEnabled(true);
        warming = window;
        const auto done = qScopeGuard([window, held] {
            warming = nullptr;
            if (held)
                window->setUpdatesEnabled(false);
        });
        if (store && store->size() == window->size()) {
            store->beginPaint(area);
            render(window, store->paintDevice(), QPoint(), area, flags);
            store->endPaint();
        } else {
            QImage scratch(window->size() * window->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            scratch.setDevicePixelRatio(window->devicePixelRatio());
            render(window, &scratch, QPoint(), area, flags);
        }
        return;
    }
    }
    const Step next = step == Step::Surface ? Step::Layout : Step::Paint;
    end.dismiss();
    QTimer::singleShot(0, window, [window, next, keepGoing = std::move(keepGoing), ended = std::move(ended)]() mutable {
        warmUp(window, next, std::move(keepGoing), std::move(ended));
    });
}

} // namespace

bool isWarmUpPaint(const QWidget *widget)
{
    return warming && widget && widget->window() == warming;
}

void paintWhileMapping(QWidget *window)
{
    if (!window || !window->isWindow() || !window->isVisible() || !window->updatesEnabled()
        || window->testAttribute(Qt::WA_Mapped))
        return;
    QWindow *native = window->windowHandle();
    if (!native || native->isExposed() || !window->backingStore())
        return;
    // show() asked for the window and each of its widgets to be painted on a later turn: they
    // are painted now instead. Until the window is mapped, what is painted reaches the store, and
    // the frame flushed with it reaches no screen; the server's word that the window is visible
    // then puts the store on screen, with nothing left to paint.
    QCoreApplication::removePostedEvents(window, QEvent::UpdateLater);
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->window() == window)
            QCoreApplication::removePostedEvents(widget, QEvent::UpdateLater);
    }
    window->setAttribute(Qt::WA_Mapped);
    window->repaint();
    if (!native->isExposed())
        window->setAttribute(Qt::WA_Mapped, false);
}

void warmUpHiddenWindow(QWidget *window, std::function<bool()> keepGoing, std::function<void()> ended)
{
    if (!window || !window->isWindow()) {
        if (ended)
            ended();
        return;
    }
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window), keepGoing = std::move(keepGoing), ended = std::move(ended)]() mutable {
        warmUp(window, Step::Surface, std::move(keepGoing), std::move(ended));
    });
}

} // namespace vesk::ui
