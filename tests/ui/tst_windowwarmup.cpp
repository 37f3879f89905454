#include "ui/WindowWarmup.h"
#include "ui/WidgetRender.h"

#include <QBackingStore>
#include <QPointer>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using vesk::ui::isWarmUpPaint;
using vesk::ui::paintWhileMapping;
using vesk::ui::warmUpHiddenWindow;

namespace {

// Notes its paints, and whether each was the warm-up's.
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;
    int warmUpPaints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        warmUpPaints += isWarmUpPaint(this) ? 1 : 0;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

// A hidden window of a probe in a layout, at a size of its own.
struct Window
{
    QWidget window;
    Probe *probe = new Probe;
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(probe);
        window.resize(300, 200);
    }
};

// Makes a tile the first time it is resized, as a grid makes the tiles its width holds.
class Grid : public QWidget
{
public:
    using QWidget::QWidget;
    QPointer<Probe> tile;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (tile)
            return;
        tile = new Probe;
        tile->setParent(this);
        tile->setGeometry(0, 0, 40, 40);
        tile->show();
    }
};

// A hidden window with a grid inside a panel, the grid not yet resized.
struct GridWindow
{
    QWidget window;
    QWidget *panel = new QWidget;
    Grid *grid = new Grid;
    GridWindow()
    {
        (new QVBoxLayout(&window))->addWidget(panel);
        (new QVBoxLayout(panel))->addWidget(grid);
        window.resize(300, 200);
    }
    QColor onScreen(QPoint at) const
    {
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(grid->mapTo(&window, at));
    }
};

} // namespace

// A window painted ahead, while it is hidden, for its first frame to find its caches warm.
class TstWindowWarmup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintsTheHiddenWindowOutOfSight()
    {
        Window w;
        int ended = 0;
        int paintsWhenEnded = -1;
        warmUpHiddenWindow(&w.window, [] { return true; }, [&] { ++ended; paintsWhenEnded = w.probe->warmUpPaints; });
        QTRY_COMPARE(w.probe->warmUpPaints, 1);
        QCOMPARE(w.probe->paints, 1);
        QVERIFY(!w.window.isVisible());
        // Told it ended once, after its paint.
        QCOMPARE(ended, 1);
        QCOMPARE(paintsWhenEnded, 1);
        // Laid out as it will show, its backing store made at its size.
        QCOMPARE(w.probe->geometry(), w.window.rect().marginsRemoved(w.window.layout()->contentsMargins()));
        QVERIFY(w.window.backingStore());
        QCOMPARE(w.window.backingStore()->size(), w.window.size());
        QVERIFY(!isWarmUpPaint(w.probe));
        // Shown, it paints again, for the screen.
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QTRY_COMPARE(w.probe->paints, 2);
        QCOMPARE(w.probe->warmUpPaints, 1);
    }

    // A window whose paint is held paints ahead all the same, and stays held.
    void aHeldWindowStaysHeld()
    {
        Window w;
        w.window.setUpdatesEnabled(false);
        warmUpHiddenWindow(&w.window, [] { return true; });
        QTRY_COMPARE(w.probe->warmUpPaints, 1);
        QVERIFY(!w.window.updatesEnabled());
        QVERIFY(!w.probe->updatesEnabled());
    }

    // A widget made while the window is rendered (the tiles a grid makes for the width the render
    // lays it out at) paints once the window shows, however it was rendered.
    void aWidgetMadeDuringTheRenderPaints_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("warm-up of the hidden window") << "warm-up";
        QTest::addRow("warm-up of a held window") << "held";
        QTest::addRow("grab of a shown window, the grid hidden") << "grab";
    }
    void aWidgetMadeDuringTheRenderPaints()
    {
        QFETCH(QString, how);
        GridWindow w;
        if (how == "grab") {
            w.grid->hide();
            w.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w.window));
            w.grid->setGeometry(0, 0, 200, 100); // hidden: told of it at the next show or render
            vesk::ui::grab(&w.window);
            QVERIFY(w.grid->tile);
            w.grid->show();
        } else {
            if (how == "held")
                w.window.setUpdatesEnabled(false);
            bool ended = false;
            warmUpHiddenWindow(&w.window, [] { return true; }, [&ended] { ended = true; });
            QTRY_VERIFY(ended);
            QVERIFY(w.grid->tile);
            QCOMPARE(w.grid->tile->warmUpPaints, 1);
            if (how == "held")
                w.window.setUpdatesEnabled(true);
            w.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        }
        QVERIFY(w.grid->tile->updatesEnabled());
        QTRY_VERIFY(w.grid->tile->paints > w.grid->tile->warmUpPaints);
        QTRY_COMPARE(w.onScreen(QPoint(20, 20)), QColor(Qt::darkCyan));
        // And so does a later change.
        const int paints = w.grid->tile->paints;
        w.grid->tile->update();
        QTRY_COMPARE(w.grid->tile->paints, paints + 1);
    }

    void stopsWhenToldOrShown_data()
    {
        QTest::addColumn<bool>("told");
        QTest::addRow("told to stop") << true;
        QTest::addRow("shown meanwhile") << false;
    }
    void stopsWhenToldOrShown()
    {
        QFETCH(bool, told);
        Window w;
        bool keepGoing = true;
        int ended = 0;
        warmUpHiddenWindow(&w.window, [&keepGoing] { return keepGoing; }, [&ended] { ++ended; });
        if (told)
            keepGoing = false;
        else
            w.window.show();
        // Cut short, it is told it ended all the same (whoever waits for it waits no longer),
        // and told last: by then it would have painted.
        QTRY_COMPARE(ended, 1);
        QCOMPARE(w.probe->warmUpPaints, 0);
    }

    // A window just shown is painted at once, before the screen says it is visible; that word
    // then puts the paint on screen and paints nothing again, and later changes paint as ever.
    void paintsTheShownWindowWhileItIsMapped()
    {
        Window w;
        w.window.show();
        QVERIFY(!w.window.windowHandle()->isExposed());
        paintWhileMapping(&w.window);
        QCOMPARE(w.probe->paints, 1);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QPoint middle = w.probe->geometry().center();
        const auto onScreen = [&w, middle] {
            return w.window.screen()->grabWindow(w.window.winId()).toImage().pixelColor(middle);
        };
        QCOMPARE(onScreen(), QColor(Qt::darkCyan));
        // A paint that show() left asked for would be among the posted events (and the one it
        // asks for in turn): delivered, none paints.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(w.probe->paints, 1);
        w.probe->update();
        QTRY_COMPARE(w.probe->paints, 2);
    }

    // Nothing is painted for a window that is not being mapped: hidden, held, or on screen.
    void leavesAWindowNotBeingMapped_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addRow("hidden") << "hidden";
        QTest::addRow("held") << "held";
        QTest::addRow("on screen") << "on screen";
    }
    void leavesAWindowNotBeingMapped()
    {
        QFETCH(QString, state);
        Window w;
        int paintsBefore = 0;
        if (state == "held") {
            w.window.setUpdatesEnabled(false);
            w.window.show();
        } else if (state == "on screen") {
            w.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w.window));
            QTRY_COMPARE(w.probe->paints, 1);
            paintsBefore = 1;
        }
        paintWhileMapping(&w.window);
        QCOMPARE(w.probe->paints, paintsBefore);
        QVERIFY(!w.window.isVisible() || w.window.testAttribute(Qt::WA_Mapped) == w.window.windowHandle()->isExposed());
    }
};

QTEST_MAIN(TstWindowWarmup)
#include "tst_windowwarmup.moc"
