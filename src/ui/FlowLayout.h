#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

// The wrapping layout of chips, tags and short buttons: children sit left to right at their
// ideal size and a new line starts when the next child would pass the offered width. A child
// wider than a whole line gets the line's width when its size policy lets it shrink. The same
// gap separates neighbours on a line and the lines themselves. Lines are flush left and every
// child sits at the top of its line.
namespace vesk::ui {

// One arrangement pass: a top-left position per child (in the children's order) and the size
// the children need. The width is the widest line's content, not the offered width.
struct FlowArrangement
{
    QList<QPoint> positions;
    QSize size;

    bool operator==(const FlowArrangement &) const = default;
};

// Places children of the given ideal sizes. Without a width nothing wraps. The first child of a
// line always stays on it, however wide; a child that ends exactly at the width still fits.
FlowArrangement arrangeFlow(const QList<QSize> &sizes, std::optional<int> width, int spacing);

class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(int spacing = 10, QWidget *parent = nullptr);
    ~FlowLayout() override;

    int flowSpacing() const { return m_spacing; }
    void setFlowSpacing(int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // The arrangement of the visible children for an outer width (margins included), or on one
    // line without a width.
    FlowArrangement arrange(std::optional<int> width) const;

private:
    QList<QLayoutItem *> visibleItems() const;
    // A child's size on a line of `lineWidth`: its ideal size, narrowed to the line when wider.
    static QSize itemSize(QLayoutItem *item, std::optional<int> lineWidth);

    QList<QLayoutItem *> m_items;
    int m_spacing;
};

} // namespace vesk::ui
