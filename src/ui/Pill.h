#pragma once

#include "ui/ThemeColor.h"

#include <QWidget>
#include <QPainter>

namespace vesk::ui {

// A small coloured capsule label: the text in the colour over the colour at 14 %.
class Pill : public QWidget
{
    Q_OBJECT
public:
    explicit Pill(const QString &text, ThemeColor color, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(ThemeColor color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The natural size of a pill for `text`, and a pill painted into `rect` (painted lists).
    static QSize sizeFor(const QString &text);
    static void paint(QPainter &p, const QRectF &rect, const QString &text, const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    ThemeColor m_color;
};

} // namespace vesk::ui
