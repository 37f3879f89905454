/*
 * Declares a layout that owns its items and whose height follows from its width.
 */
#pragma once

#include <QLayout>

// Sets its items left to right and breaks lines at the offered width.
namespace vesk::words::ui {

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of arrange: three items of 40 by 20 at width 100 and spacing 8 take two lines, 20
    // + 8 + 20 = 48.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // Covers only the largest item; the height of several lines comes from heightForWidth.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
};

} // namespace vesk::words::ui
