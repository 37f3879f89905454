#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPainter>
#include <QWidget>

// The indeterminate progress spinner: an arc that turns with the shared animation clock (a still
// arc while motion is reduced).
namespace vesk::ui {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr, int diameter = 20);
    void setColor(ThemeColor color);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

    // Paints the spinner into `rect` at the clock's current time (buttons draw it this way).
    static void paintSpinner(QPainter &p, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_diameter;
    ThemeColor m_color = ColorToken::TextSecondary;
};

} // namespace vesk::ui
