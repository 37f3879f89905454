#pragma once

#include "ui/Theme.h"

#include <QWidget>

class QAbstractScrollArea;

namespace vesk::ui {

// The end of a scroll area whose content goes on past it: a band that fades the content into
// the colour of the area's background (a token), so a list that runs on beneath a bar of
// buttons dissolves there rather than being cut. It lies over the area's bottom edge, lets clicks
// through, and shows only while more lies below; scrolled to the end it is gone.
class ScrollEdgeFade : public QWidget
{
    Q_OBJECT
public:
    static constexpr int depth = 32;

    ScrollEdgeFade(QAbstractScrollArea *area, ColorToken background = ColorToken::Background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void place();

    QAbstractScrollArea *m_area;
    ColorToken m_background;
};

} // namespace vesk::ui
