/*
 * Keeps a gradient strip along the bottom of a scroll area's viewport. Scroll bar signals and
 * viewport events all lead to place(), which settles size, visibility and stacking together, so
 * painting only has to fill the strip.
 */
#include "ui/ScrollEdgeFade.h"

#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vesk::ui {

ScrollEdgeFade::ScrollEdgeFade(QAbstractScrollArea *area, ColorToken background)
    : QWidget(area->viewport()), m_area(area), m_background(background)
{
    setObjectName(QStringLiteral("scrollEdgeFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    repaintOnThemeChange(this);
    area->viewport()->installEventFilter(this);
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ScrollEdgeFade::place);
    // The end can move while the value stays, as when rows are added, so the range is followed
    // too.
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollEdgeFade::place);
    place();
}

bool ScrollEdgeFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport()) {
        // The viewport's content widget may be set or raised after the fade: it stays on top.
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Show)
            place();
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollEdgeFade::place()
{
    const QWidget *viewport = m_area->viewport();
    const QScrollBar *bar = m_area->verticalScrollBar();
    // At most a third of the viewport, so a low area stays readable: a height of 60 gives 20, and
    // from 96 up the band is the full 32.
    const int band = std::min(depth, viewport->height() / 3);
    setGeometry(0, viewport->height() - band, viewport->width(), band);
    // With nothing to scroll, value and maximum are equal and the fade hides.
    setVisible(bar->value() < bar->maximum());
    raise();
}

void ScrollEdgeFade::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor colour = Theme::color(m_background);
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, withAlpha(colour, 0));
    fade.setColorAt(1, colour);
    p.fillRect(rect(), fade);
}

} // namespace vesk::ui
