#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QList>
#include <QMargins>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <optional>

class QPainter;

// The rounded surface that groups content: a layout-holding widget, and the same shape for
// widgets that draw a card inside their own paintEvent.
namespace vesk::ui {

struct CardStyle
{
    qreal radius = 16;
    // No fill: an outline only.
    std::optional<ThemeColor> fill = ThemeColor(ColorToken::Surface);
    qreal fillOpacity = 1.0;
    // No border: the fill alone. The outline runs inside the bounds.
    std::optional<ThemeColor> border;
    qreal borderWidth = 1;
    // The border's dash pattern, in border widths; empty: a solid line.
    QList<qreal> borderDashes;
    // How far the shape sits inside its bounds; unset: half the border's width (none without one).
    std::optional<qreal> inset;
    // The card widget's contents margins, around its layout.
    QMargins padding;

    qreal shapeInset() const { return inset.value_or(border ? borderWidth / 2 : 0.0); }
};

// The card's outline inside `bounds`.
QPainterPath cardOutline(const QRectF &bounds, const CardStyle &style);
// Paints a card into `bounds` (antialiased), leaving the painter's pen and brush as they were.
void paintCard(QPainter &painter, const QRectF &bounds, const CardStyle &style);

// The region of a rounded rectangle, for a mask: what lies outside it is not drawn at all.
QRegion roundedRegion(const QRect &rect, int radius);
// Cuts a window (a popup, a menu of its own) to a rounded rectangle of `radius`, as it is now and
// after every resize: its corners stay clear on a desktop without a compositor too, where a
// translucent background comes out black. The menus of the style are cut the same way.
void roundWindowCorners(QWidget *window, int radius);

// A card as a widget: put a layout on it; its padding is the widget's contents margins.
// Repaints when the appearance changes.
class Card : public QWidget
{
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);
    explicit Card(const CardStyle &style, QWidget *parent = nullptr);
    void setCardStyle(const CardStyle &style);
    const CardStyle &cardStyle() const { return m_style; }
    // The outline in the widget's coordinates (children clip their highlights to it).
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CardStyle m_style;
};

} // namespace vesk::ui
