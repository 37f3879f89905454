#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace vesk::ui {

// The base of the painted buttons: a pointing-hand cursor, a hover flag that follows the pointer
// over the whole widget, and a repaint when the appearance changes.
class HoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    bool isHovered() const { return m_hovered; }

protected:
    explicit HoverButton(QWidget *parent = nullptr);
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_hovered = false;
};

} // namespace vesk::ui
