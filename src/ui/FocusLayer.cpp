#include "ui/FocusLayer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace vesk::ui {
namespace {

const char *const kLayerProperty = "veskFocusLayer";

// Every object's events pass through the filter below, Qt Quick's internal scene items too, whose
// types the undefined-behaviour checker can't see: whether a QObject is a widget is a plain flag.
__attribute__((no_sanitize("vptr"))) QWidget *asWidget(QObject *object)
{
    return object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
}

bool holds(const QWidget *layer, const QWidget *widget)
{
    return widget && (widget == layer || layer->isAncestorOf(widget));
}

bool isTabKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isBacktab(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
}

void focusStop(QWidget *layer, QWidget *stop, Qt::FocusReason reason)
{
    stop->setFocus(reason);
    // A control below the fold of a scroll area comes into sight, as Tab inside the area does.
    for (QWidget *w = stop->parentWidget(); w && w != layer; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(stop))
            area->ensureWidgetVisible(stop);
    }
}

// The shown layers, in the order they came.
QList<QPointer<QWidget>> &layers()
{
    static QList<QPointer<QWidget>> all;
    return all;
}

// Holds the keyboard inside the top layer of each window: a focus that lands beneath it is handed
// on into it, and a key or shortcut meant for something it covers goes nowhere.
class LayerKeyboard : public QObject
{
public:
    static void ensureInstalled()
    {
        static LayerKeyboard *keyboard = nullptr;
        if (!keyboard && qApp) {
            keyboard = new LayerKeyboard();
            qApp->installEventFilter(keyboard);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: return holdFocus(watched, static_cast<QFocusEvent *>(event)->reason());
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: return holdKey(watched, static_cast<QKeyEvent *>(event));
        case QEvent::Shortcut: {
            // A shortcut of a covered screen (a widget's own, or a shortcut or action that a
            // widget holds) does not fire through the layer over it.
            QWidget *owner = asWidget(watched);
            if (!owner && watched->parent())
                owner = asWidget(watched->parent());
            return owner && !layersOver(owner).isEmpty();
        }
        default: return false;
        }
    }

private:
    static bool holdFocus(QObject *watched, Qt::FocusReason reason)
    {
        QWidget *widget = asWidget(watched);
        if (!widget || widget->isWindow() || reason == Qt::PopupFocusReason)
            return false;
        QWidget *top = topLayer(widget->window());
        if (!top || holds(top, widget))
            return false;
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            // Tab went past the layer's last control (or Shift+Tab past its first): round again.
            const QList<QWidget *> stops = layerStops(top);
            if (!stops.isEmpty()) {
                focusStop(top, reason == Qt::TabFocusReason ? stops.first() : stops.last(), reason);
                return true;
            }
        }
        focusLayer(top);
        return true;
    }

    static bool holdKey(QObject *watched, QKeyEvent *key)
    {
        QWidget *receiver = asWidget(watched);
        if (!receiver)
            return false;
        QWidget *top = topLayer(receiver->window());
        if (!top || holds(top, receiver))
            return false;
        // A key going up from a control of the layer to what holds the layer goes on; one that
        // reaches the window with no focus, or with the focus beneath the layer, is the layer's.
        QWidget *focus = QApplication::focusWidget();
        if (receiver->isAncestorOf(top) && (!receiver->isWindow() || holds(top, focus)))
            return false;
        if (key->type() == QEvent::ShortcutOverride) {
            key->accept(); // no shortcut fires for a key that goes nowhere
            return true;
        }
        if (isTabKey(key)) {
            const QList<QWidget *> stops = layerStops(top);
            if (!stops.isEmpty())
                focusStop(top, isBacktab(key) ? stops.last() : stops.first(),
                          isBacktab(key) ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            else
                focusLayer(top);
            return true;
        }
        focusLayer(top);
        if (key->key() == Qt::Key_Escape) {
            // Escape is the layer's own: it closes the top layer, and only that.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QWidget *into = QApplication::focusWidget();
            QCoreApplication::sendEvent(holds(top, into) ? into : top, &copy);
        }
        return true;
    }
};

} // namespace

void markFocusLayer(QWidget *layer)
{
    LayerKeyboard::ensureInstalled();
    layer->setProperty(kLayerProperty, true);
    if (layer->focusPolicy() == Qt::NoFocus)
        layer->setFocusPolicy(Qt::ClickFocus);
    QList<QPointer<QWidget>> &all = layers();
    all.removeAll(nullptr);
    if (!all.contains(layer))
        all.append(layer);
}

void unmarkFocusLayer(QWidget *layer)
{
    layer->setProperty(kLayerProperty, false);
    layers().removeAll(layer);
}

bool isFocusLayer(const QWidget *widget)
{
    return widget && widget->property(kLayerProperty).toBool();
}

QList<QWidget *> layersOver(const QWidget *widget)
{
    QList<QWidget *> over;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QObjectList &siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            QWidget *sibling = asWidget(siblings.at(i));
            if (sibling && isFocusLayer(sibling) && sibling->isVisible())
                over.append(sibling);
        }
    }
    return over;
}

QWidget *topLayer(const QWidget *window)
{
    if (!window)
        return nullptr;
    QList<QWidget *> uncovered;
    for (const QPointer<QWidget> &layer : std::as_const(layers())) {
        if (layer && layer->isVisible() && layer->window() == window && layersOver(layer).isEmpty())
            uncovered.append(layer);
    }
    // A layer inside another one (a pause screen inside a session's sheet) is the nearer one.
    uncovered.erase(std::remove_if(uncovered.begin(), uncovered.end(),
                                   [&uncovered](QWidget *layer) {
                                       return std::any_of(uncovered.begin(), uncovered.end(), [layer](QWidget *other) {
                                           return other != layer && layer->isAncestorOf(other);
                                       });
                                   }),
                    uncovered.end());
    if (uncovered.isEmpty())
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *layer : std::as_const(uncovered)) {
        if (holds(layer, focus))
            return layer;
    }
    return uncovered.last();
}

QList<QWidget *> layerStops(QWidget *layer)
{
    QList<QWidget *> stops;
    if (!layer)
        return stops;
    const auto isStop = [layer](QWidget *w) {
        if (!layer->isAncestorOf(w) || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()
            || !w->isEnabled() || !w->isVisibleTo(layer))
            return false;
        // Not under a layer of its own inside this one.
        const QList<QWidget *> over = layersOver(w);
        return std::none_of(over.begin(), over.end(), [layer](QWidget *l) { return layer->isAncestorOf(l); });
    };
    for (QWidget *w = layer->nextInFocusChain(); w && w != layer; w = w->nextInFocusChain()) {
        if (isStop(w))
            stops.append(w);
    }
    return stops;
}

bool focusNextInLayer(QWidget *layer, bool next)
{
    const QList<QWidget *> stops = layerStops(layer);
    if (stops.isEmpty())
        return false;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget *focus = QApplication::focusWidget();
    if (const qsizetype at = stops.indexOf(focus); at >= 0) {
        focusStop(layer, stops.at((at + (next ? 1 : stops.size() - 1)) % stops.size()), reason);
        return true;
    }
    if (holds(layer, focus)) {
        // From the layer itself, or a control that is no stop (gone, or closed): the nearest stop
        // in the focus order that way.
        for (QWidget *w = next ? focus->nextInFocusChain() : focus->previousInFocusChain(); w && w != focus;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (stops.contains(w)) {
                focusStop(layer, w, reason);
                return true;
            }
        }
    }
    focusStop(layer, next ? stops.first() : stops.last(), reason);
    return true;
}

void focusLayer(QWidget *layer)
{
    QWidget *last = layer->focusWidget();
    if (last && last != layer && layer->isAncestorOf(last) && last->isEnabled() && last->isVisibleTo(layer)) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget *> stops = layerStops(layer);
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::OtherFocusReason);
    else
        layer->setFocus(Qt::OtherFocusReason);
}

bool scrollByKey(QWidget *scope, const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Space:
        action = mods == Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd;
        break;
    default: return false;
    }
    if (mods != Qt::NoModifier && !(event->key() == Qt::Key_Space && mods == Qt::ShiftModifier))
        return false;
    const auto scrolls = [](const QAbstractScrollArea *area) {
        return area->isVisible() && area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum();
    };
    QAbstractScrollArea *target = nullptr;
    for (QWidget *w = QApplication::focusWidget(); w && w != scope && !target; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && scope->isAncestorOf(area) && scrolls(area))
            target = area;
    }
    if (!target) {
        int largest = 0;
        const auto areas = scope->findChildren<QAbstractScrollArea *>();
        for (QAbstractScrollArea *area : areas) {
            const int size = area->width() * area->height();
            if (scrolls(area) && size > largest) {
                largest = size;
                target = area;
            }
        }
    }
    if (!target)
        return false;
    target->verticalScrollBar()->triggerAction(action);
    return true;
}

} // namespace vesk::ui
