#pragma once

#include <QPixmap>
#include <QWidget>

namespace vesk::ui {

// QWidget::render() and grab(), for any widget, shown or not, that leave every widget of its
// window able to paint.
//
// Before it paints, Qt's render sends the moves and resizes still waiting in the widget's window
// (for a hidden window, once it has laid it out as if shown), and turns off each receiver's
// updates while it does. A widget made in answer to one of them (a grid making the tiles its new
// width holds) takes that state from its parent, and nothing turns it on again: the widget never
// paints, on screen or in a grab. These give such widgets their updates back: each whose updates
// are off although its parent's are on and nobody turned them off (setUpdatesEnabled(false)).
void render(QWidget *widget, QPaintDevice *target, const QPoint &targetOffset, const QRegion &sourceRegion,
            QWidget::RenderFlags flags);
QPixmap grab(QWidget *widget);

} // namespace vesk::ui
