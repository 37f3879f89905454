#include "core/time/Clock.h"
#include "ui/Toasts.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::ui;

class TstToasts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aLaterToastStaysItsFullThreeSeconds()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        ToastCenter center;
        QVERIFY(!center.current());
        center.show(QStringLiteral("A"), false);
        clock.advance(1000ms);
        center.show(QStringLiteral("B"), true);
        QCOMPARE(center.current()->text, QStringLiteral("B"));
        clock.advance(2000ms); // A's timer runs out and finds B
        QVERIFY(center.current());
        QCOMPARE(center.current()->text, QStringLiteral("B"));
        clock.advance(999ms);
        QVERIFY(center.current());
        clock.advance(1ms); // 3 s after B appeared
        QVERIFY(!center.current());
    }

    void theSameTextTwiceIsTwoToasts()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        ToastCenter center;
        QSignalSpy changes(&center, &ToastCenter::currentChanged);
        center.show(QStringLiteral("Saved"), false);
        const QUuid first = center.current()->id;
        clock.advance(1000ms);
        center.show(QStringLiteral("Saved"), false);
        QVERIFY(center.current()->id != first);
        QCOMPARE(changes.size(), 2);
        clock.advance(2000ms); // the first call's timer must not take the second toast away
        QVERIFY(center.current());
        clock.advance(1000ms);
        QVERIFY(!center.current());
        QCOMPARE(changes.size(), 3);
    }

    void overlayShowsTheToastAsPlainText()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        ToastCenter center;
        QWidget window;
        window.resize(800, 500);
        auto *overlay = new ToastOverlay(&center, &window);
        window.show();
        QVERIFY(!overlay->isToastVisible());
        const QString serverText = QStringLiteral("Bad <b>word</b> & <i>more</i>");
        center.show(serverText, true);
        QVERIFY(overlay->isToastVisible());
        QVERIFY(overlay->isShowingError());
        QCOMPARE(overlay->shownText(), serverText);
        auto *label = overlay->findChild<QLabel *>(QStringLiteral("toastText"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Centred at the top, 8 px below the edge.
        QCOMPARE(overlay->capsuleRect().top(), 8);
        QVERIFY(qAbs(overlay->capsuleRect().center().x() - 400) <= 1);
        center.show(QStringLiteral("Saved"), false);
        QVERIFY(!overlay->isShowingError());
        clock.advance(3000ms);
        QVERIFY(!overlay->isToastVisible());
        QVERIFY(overlay->isHidden());
    }
};

QTEST_MAIN(TstToasts)
#include "tst_toasts.moc"
