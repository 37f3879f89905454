#include "ui/WindowWarmup.h"

#include <QBackingStore>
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
