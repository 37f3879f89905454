#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

namespace vesk::ui {

// A selectable capsule. Clicking emits clicked() and changes nothing: the owner sets `selected`.
class FilterChip : public HoverButton
{
    Q_OBJECT
public:
    explicit FilterChip(const QString &title, bool selected = false, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_selected;
};

} // namespace vesk::ui
