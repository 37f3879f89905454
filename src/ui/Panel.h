#pragma once

#include "ui/Theme.h"

#include <QFrame>

namespace vesk::ui {

// A rounded panel filled with a token (cards, bubbles, banners).
class Panel : public QFrame
{
    Q_OBJECT
public:
    Panel(ColorToken fill, int radius, QWidget *parent = nullptr);
    void setFill(ColorToken fill, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorToken m_fill;
    qreal m_opacity = 1.0;
    int m_radius;
};

} // namespace vesk::ui
