#pragma once

#include "ui/Theme.h"

#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// The frame of the profile's pages: a vertical scroll area on Theme.background with the
// scroll bar always shown, holding `content` at the area's width.
namespace vesk::profile::ui {

QScrollArea *scrollPage(QWidget *content);
// Fills `page` with a scroll page and returns the column of its content: inset 20 left and
// right, `top` above and 20 below, `spacing` apart. The content widget is the layout's parent.
QVBoxLayout *scrollColumn(QWidget *page, int spacing, int top = 4);
// Lets a button that holds wrapping text take the width it is given and the height its text
// needs for that width (a button's own policy keeps it at least as wide as its text's one line).
void wrapToWidth(QWidget *button);

// A symbol centred on a rounded tile: the tile in `fill`, else in the tint at 10 %; a bare
// tile draws the symbol alone.
class IconTile : public QWidget
{
public:
    enum class Backdrop { SoftTint, Token, None, Solid }; // Solid: the tint, the symbol in white
    IconTile(QString icon, vesk::ui::ColorToken tint, int side, int iconSize, qreal radius,
             Backdrop backdrop = Backdrop::SoftTint, vesk::ui::ColorToken fill = vesk::ui::ColorToken::Fill, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    vesk::ui::ColorToken m_tint;
    int m_iconSize;
    qreal m_radius;
    Backdrop m_backdrop;
    vesk::ui::ColorToken m_fill;
};

} // namespace vesk::profile::ui
