#pragma once

#include <QWidget>

namespace vesk::ui {

// A thin horizontal rule in the border colour.
class Divider : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vesk::ui
