#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

// An on/off switch: a capsule in the accent colour when on and Theme.fill when off, with a
// white knob at the end of its state. Checkable; Space toggles it like a click.
namespace vesk::ui {

class ToggleSwitch : public HoverButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(bool on = false, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 26}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vesk::ui
