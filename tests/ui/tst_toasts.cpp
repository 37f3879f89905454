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

    void aLongNoticeStaysLongEnoughToRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stillUpAtMs");
        QTest::addColumn<int>("goneByMs");
        QTest::addRow("short") << "Saved" << 2999 << 3000;
        QTest::addRow("thirty words") << "Your settings couldn't be saved, so the changes you made here will be lost when VESK "
                                         "quits. Free some disk space or check the permissions of the settings folder, then try again."
                                      << 9000 << 12000;
        QTest::addRow("runaway text") << QString(5000, QLatin1Char('x')) << 11999 << 12000;
    }
    void aLongNoticeStaysLongEnoughToRead()
    {
        QFETCH(QString, text);
        QFETCH(int, stillUpAtMs);
        QFETCH(int, goneByMs);
        VirtualClock clock;
        ScopedClock scoped(clock);
        ToastCenter center;
        center.show(text, true);
        clock.advance(Millis(stillUpAtMs));
        QVERIFY(center.current());
        clock.advance(Millis(goneByMs - stillUpAtMs));
        QVERIFY(!center.current());
    }

    void aNoticePostedAsTheWindowOpensStaysItsFullTime()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        ToastCenter center;
        QWidget window;
        window.resize(800, 500);
        auto *overlay = new ToastOverlay(&center, &window);
        const QString notice = QStringLiteral("Your settings file was damaged, so VESK started with its defaults.");
        center.show(notice, true);
        clock.advance(700ms); // the window is still being built
        window.show();
        QVERIFY(overlay->isToastVisible());
        clock.advance(Millis(ToastCenter::visibleMsFor(notice) - 1));
        QCOMPARE(overlay->shownText(), notice);
        clock.advance(1ms);
        QVERIFY(!overlay->isToastVisible());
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
