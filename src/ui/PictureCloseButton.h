#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

namespace vesk::ui {

// The round close button over a picture (a photo viewer): a white "xmark" on a dark
// translucent disc with a light rim, which reads on a bright photo as on a dark one, in both
// appearances. Its tool tip says that Escape closes too.
class PictureCloseButton : public HoverButton
{
    Q_OBJECT
public:
    static constexpr int diameter = 40;
    explicit PictureCloseButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vesk::ui
