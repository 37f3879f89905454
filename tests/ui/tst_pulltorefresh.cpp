/*
 * Sends made-up wheel events and key clicks to two scroll areas that share a window, each with a
 * PullToRefresh of a 60 px threshold, and counts how often each callback runs. A new window and
 * zeroed counters are set up before each test. The wheel tests put a VirtualClock in scope before
 * their first event, so time passes only as a test advances it. The second area is there to show
 * that a pull or a key acts on its own area alone.
 */
#include "core/time/Clock.h"
#include "ui/PullToRefresh.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace vesk;
using namespace vesk::ui;

namespace {

// The content is 2000 px tall in a window of 300, so the vertical bar has a range to move through.
// setWidget makes the area its owner.
QScrollArea *makeArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    auto *content = new QWidget();
    content->setFixedSize(200, 2000);
    area->setWidget(content);
    return area;
}

// A touchpad scroll of `dy` px (positive: the content moves down, towards its top).
void wheel(QAbstractScrollArea *area, int dy, Qt::ScrollPhase phase = Qt::ScrollUpdate)
{
    const QPointF at(50, 50);
    // sendEvent delivers before it returns, so a test can check the counters on its next line.
    QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(0, dy), QPoint(0, dy * 3), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(area->viewport(), &event);
}

} // namespace

class TstPullToRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(m_window.get());
        m_first = makeArea(m_window.get());
        m_second = makeArea(m_window.get());
        row->addWidget(m_first);
        row->addWidget(m_second);
        m_window->resize(500, 300);
        m_window->show();
        m_firstCalls = m_secondCalls = 0;
        m_pullFirst = new PullToRefresh(m_first, 60, [this] { ++m_firstCalls; });
        m_pullSecond = new PullToRefresh(m_second, 60, [this] { ++m_secondCalls; });
    }
    void cleanup() { m_window.reset(); }

    void firesOncePastTheThresholdAndRearmsNearTheTop()
    {
        VirtualClock clock;
        // Declared after the clock, so it is destroyed before the clock it refers to.
        ScopedClock scoped(clock);
        wheel(m_first, 59);
        QCOMPARE(m_firstCalls, 0);
        wheel(m_first, 1); // exactly 60
        QCOMPARE(m_firstCalls, 1);
        wheel(m_first, 20); // held at 80, moved between 80 and 61
        wheel(m_first, -19);
        wheel(m_first, 10);
        QCOMPARE(m_firstCalls, 1);
        QCOMPARE(m_first->verticalScrollBar()->value(), 0); // the pull never scrolled the content
        // The pull stood at 60 + 20 - 19 + 10 = 71, so 66 back leaves 5. From there 55 more
        // reaches 60 without a call, while 4 + 56 = 60 does call.
        wheel(m_first, -66); // back to 5 px: not yet re-armed
        QVERIFY(!m_pullFirst->isArmed());
        wheel(m_first, 55);
        QCOMPARE(m_firstCalls, 1);
        wheel(m_first, -56); // back to 4 px: re-armed
        QVERIFY(m_pullFirst->isArmed());
        wheel(m_first, 56);
        QCOMPARE(m_firstCalls, 2);
        wheel(m_first, 0, Qt::ScrollEnd); // fingers lifted: springs back and re-arms
        QCOMPARE(m_pullFirst->pull(), 0.0);
        QVERIFY(m_pullFirst->isArmed());
        QCOMPARE(m_secondCalls, 0); // the other scroll area never fired
    }

    void aMouseWheelPullSpringsBackOnItsOwn()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        // An event without a phase has no ScrollEnd to follow it, so elapsed time has to let the
        // pull go.
        wheel(m_first, 70, Qt::NoScrollPhase);
        QCOMPARE(m_firstCalls, 1);
        clock.advance(Millis(PullToRefresh::releaseAfterMs));
        QCOMPARE(m_pullFirst->pull(), 0.0);
        QVERIFY(m_pullFirst->isArmed());
    }

    void scrollingInsideTheContentNeverFires()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        // The viewport is under 300 px high, so the bar's range exceeds 1700 and 500 is not
        // clamped.
        m_first->verticalScrollBar()->setValue(500);
        wheel(m_first, 120);
        wheel(m_first, 120);
        QCOMPARE(m_firstCalls, 0);
        QCOMPARE(m_pullFirst->pull(), 0.0);
        QVERIFY(m_pullFirst->isArmed());
        wheel(m_first, -120); // scrolling down keeps it armed
        QVERIFY(m_pullFirst->isArmed());
        QCOMPARE(m_firstCalls, 0);
    }

    void keyboardRefresh()
    {
        // A widget gets the keyboard focus only in an active window, so this wait comes first.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_second->widget()->setFocusPolicy(Qt::StrongFocus);
        m_second->widget()->setFocus();
        QTest::keyClick(m_second->widget(), Qt::Key_F5);
        QTest::keyClick(m_second->widget(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(m_secondCalls, 2);
        QCOMPARE(m_firstCalls, 0);
    }

private:
    std::unique_ptr<QWidget> m_window;
    QScrollArea *m_first = nullptr;
    QScrollArea *m_second = nullptr;
    PullToRefresh *m_pullFirst = nullptr;
    PullToRefresh *m_pullSecond = nullptr;
    int m_firstCalls = 0;
    int m_secondCalls = 0;
};

QTEST_MAIN(TstPullToRefresh)
#include "tst_pulltorefresh.moc"
