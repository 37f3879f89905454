/*
 * Checks the flow layout in two stages: first the arithmetic that turns child sizes, an optional
 * width and a gap into positions and a total size, then the layout that applies it to real
 * widgets. The table rows pass plain sizes to arrangeFlow, so the wrapping rule is tested without
 * a window. The widget tests add what sizes alone can't show: margins, hidden children, items
 * taken out, and shrinking. The gap is 10 throughout, between neighbours and between lines, and
 * the expected numbers depend on it.
 */
#include "ui/FlowLayout.h"

#include <QTest>
#include <QWidget>

using namespace vesk::ui;

using Sizes = QList<QSize>;

namespace {
// A child that would like 300 px.
struct Wide : QWidget
{
    using QWidget::QWidget;
    // Only a wish: with the Maximum policy set on it below, 300 is the upper limit and the layout
    // may give less.
    QSize sizeHint() const override { return {300, 20}; }
};
} // namespace

using Points = QList<QPoint>;

class TstFlowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrangement_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<int>("width"); // -1: no width offered
        QTest::addColumn<Points>("positions");
        QTest::addColumn<QSize>("size");

        QTest::newRow("no children") << Sizes{} << 100 << Points{} << QSize(0, 0);
        // Each x is the previous x plus that child's width plus the gap, so the third stands at 40
        // + 40 + 10 = 90. No gap follows the last child: 150 + 400 = 550.
        QTest::newRow("unlimited width keeps one line")
            << Sizes{{30, 20}, {40, 10}, {50, 30}, {400, 5}} << -1
            << Points{{0, 0}, {40, 0}, {90, 0}, {150, 0}} << QSize(550, 30);
        QTest::newRow("first child wider than the width sits alone")
            << Sizes{{150, 20}, {30, 20}, {30, 20}} << 100
            << Points{{0, 0}, {0, 30}, {40, 30}} << QSize(150, 50);
        QTest::newRow("exact fit stays on the line")
            << Sizes{{40, 20}, {50, 20}} << 100 << Points{{0, 0}, {50, 0}} << QSize(100, 20);
        QTest::newRow("one pixel more wraps")
            << Sizes{{40, 20}, {51, 20}} << 100 << Points{{0, 0}, {0, 30}} << QSize(51, 50);
        // A third child would need 140 of the 95, so it wraps to y = 30 + 10 = 40. The fourth
        // starts at 40 too, though the child above it is only 10 high.
        QTest::newRow("next line starts below the tallest")
            << Sizes{{40, 30}, {40, 10}, {40, 20}, {10, 5}} << 95
            << Points{{0, 0}, {50, 0}, {0, 40}, {50, 40}} << QSize(90, 60);
        QTest::newRow("a wide child in the middle takes its own line")
            << Sizes{{20, 10}, {120, 10}, {20, 10}} << 100
            << Points{{0, 0}, {0, 20}, {0, 40}} << QSize(120, 50);
    }

    void arrangement()
    {
        QFETCH(Sizes, sizes);
        QFETCH(int, width);
        QFETCH(Points, positions);
        QFETCH(QSize, size);
        // A negative width has to become nullopt, the form in which arrangeFlow is told there is
        // no limit.
        const FlowArrangement flow = arrangeFlow(sizes, width < 0 ? std::nullopt : std::optional<int>(width), 10);
        QCOMPARE(flow.positions, positions);
        QCOMPARE(flow.size, size);
    }

    // The layout places real widgets by the same rule, reports its height for a width, skips
    // hidden children and honours its margins.
    void layoutPlacesWidgets()
    {
        QWidget box;
        auto *flow = new FlowLayout(10, &box);
        flow->setContentsMargins(5, 5, 5, 5);
        QList<QWidget *> children;
        for (const QSize &s : {QSize(40, 30), QSize(40, 10), QSize(70, 70), QSize(40, 20)}) {
            auto *child = new QWidget(&box);
            child->setFixedSize(s);
            flow->addWidget(child);
            children.append(child);
        }
        // The box isn't shown yet, so no child is visible; only this explicit hide takes one out
        // of the sums below.
        children[2]->hide();
        QVERIFY(flow->hasHeightForWidth());
        QCOMPARE(flow->heightForWidth(105), 70);  // 95 inside: two lines, 30 + 10 + 20, margins 10
        QCOMPARE(flow->heightForWidth(1000), 40); // one line
        // 40 + 10 + 40 + 10 + 40 = 140, plus 10 of margins: the hidden child adds neither its 70
        // nor a gap.
        QCOMPARE(flow->sizeHint(), QSize(150, 40));
        QCOMPARE(flow->minimumSize().width(), 50);

        box.resize(105, 70);
        box.show();
        flow->activate();
        flow->setGeometry(box.rect());
        QCOMPARE(children[0]->geometry(), QRect(5, 5, 40, 30));
        QCOMPARE(children[1]->geometry(), QRect(55, 5, 40, 10));
        QCOMPARE(children[3]->geometry(), QRect(5, 45, 40, 20));

        QCOMPARE(flow->count(), 4);
        // takeAt hands the item to the caller, hence the delete; the widget itself still belongs
        // to box. The hidden child stays in the count.
        delete flow->takeAt(1);
        QCOMPARE(flow->count(), 3);
        QCOMPARE(flow->heightForWidth(105), 40); // the rest fits on one line, margins included
        QCOMPARE(flow->itemAt(5), nullptr);
        QCOMPARE(flow->takeAt(-1), nullptr);
    }

    // A child wider than a whole line is given the line when it may shrink (down to its
    // minimum), and keeps its width when fixed; either way the others keep theirs.
    void aChildWiderThanTheLine()
    {
        QWidget box;
        auto *flow = new FlowLayout(10, &box);
        auto *wide = new Wide(&box);
        wide->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        wide->setMinimumSize(30, 20);
        auto *fixed = new QWidget(&box);
        fixed->setFixedSize(150, 20);
        auto *small = new QWidget(&box);
        small->setFixedSize(40, 20);
        for (QWidget *w : {static_cast<QWidget *>(wide), fixed, small})
            flow->addWidget(w);
        QCOMPARE(flow->minimumSize().width(), 150);
        // The wide child is squeezed to 200 on its own line, then 150 + 10 + 40 = 200 just fits
        // the second: 20 + 10 + 20 = 50.
        QCOMPARE(flow->heightForWidth(200), 50);
        box.resize(200, 100);
        box.show();
        flow->setGeometry(QRect(0, 0, 200, 100));
        QCOMPARE(wide->geometry(), QRect(0, 0, 200, 20));
        QCOMPARE(fixed->geometry(), QRect(0, 30, 150, 20));
        QCOMPARE(small->geometry(), QRect(160, 30, 40, 20));
    }
};

QTEST_MAIN(TstFlowLayout)
#include "tst_flowlayout.moc"
