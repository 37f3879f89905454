/*
 * Drives a toast queue and the overlay that draws it through virtual time, checking how long a
 * toast stays, what replaces it and what the window shows. Each test puts its own VirtualClock in
 * place through a ScopedClock before it posts to a ToastCenter, then steps time by hand, so limits
 * are checked to the millisecond without real waiting. Some tests look only at the center; the
 * others use ToastWindow, where a post to the center must come out in the overlay.
 */
#include "core/time/Clock.h"
#include "ui/Toasts.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::ui;

namespace {

// A window with a toast overlay over it (not shown yet), on a clock of the test's own.
struct ToastWindow
{
    // The order of these members matters: the clock must exist before it is scoped and before the
    // center is built. Destruction runs the other way, so the window goes while the center and the
    // clock are still alive.
    VirtualClock clock;
    ScopedClock scoped{clock};
    ToastCenter center;
    QWidget window;
    ToastOverlay *overlay = nullptr;

    ToastWindow()
    {
        window.resize(800, 500);
        overlay = new ToastOverlay(&center, &window);
    }
};

} // namespace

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
        // A is posted at 0 ms and B at 1000 ms, so A's time ends at 3000 ms and B's at 4000 ms.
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
        // Two posts make two changes, even though the text is equal. The expiry at 4000 ms makes
        // the third, so the first toast's timer at 3000 ms must signal nothing.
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
        // Only a range is checked here: still up at 9 s, gone by 12 s.
        QTest::addRow("thirty words") << "Your settings couldn't be saved, so the changes you made here will be lost when VESK "
                                         "quits. Free some disk space or check the permissions of the settings folder, then try again."
                                      << 9000 << 12000;
        // With no spaces this counts as one word, as "Saved" does, yet it must last 12 s instead
        // of 3, so word count alone can't set the time.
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
        ToastWindow t;
        const QString notice = QStringLiteral("Your settings file was damaged, so VESK started with its defaults.");
        t.center.show(notice, true);
        t.clock.advance(700ms); // the window is still being built
        t.window.show();
        QVERIFY(t.overlay->isToastVisible());
        // Time counts from the window's showing, not from the post. Counted from the post, the
        // toast would have gone 700 ms before this point.
        t.clock.advance(Millis(ToastCenter::visibleMsFor(notice) - 1));
        QCOMPARE(t.overlay->shownText(), notice);
        t.clock.advance(1ms);
        QVERIFY(!t.overlay->isToastVisible());
    }

    // A language switch while a toast shows: the program's own text is said again in the new
    // language, in place and for the rest of its time; a text that came from elsewhere stays.
    void aToastOnScreenIsSaidAgainAfterALanguageSwitch()
    {
        ToastWindow t;
        t.window.show();
        bool russian = false;
        // The lambda holds the flag by reference, so saying the phrase again after the flag flips
        // gives the other language.
        t.center.show(Phrase::of([&russian] { return russian ? QStringLiteral("Сохранено") : QStringLiteral("Saved"); }), false);
        QCOMPARE(t.overlay->shownText(), "Saved");
        t.clock.advance(2000ms);
        russian = true;
        t.center.sayAgain();
        QCOMPARE(t.center.current()->text, "Сохранено");
        QCOMPARE(t.overlay->shownText(), "Сохранено");
        t.clock.advance(999ms);
        QVERIFY(t.center.current());
        t.clock.advance(1ms); // 3 s after it was first shown
        QVERIFY(!t.center.current());

        // A plain string carries no way to be said anew, so sayAgain() must leave it as it is.
        t.center.show(QStringLiteral("Tutor is busy"), true);
        russian = false;
        t.center.sayAgain();
        QCOMPARE(t.center.current()->text, "Tutor is busy");
        QCOMPARE(t.overlay->shownText(), "Tutor is busy");
    }

    void overlayShowsTheToastAsPlainText()
    {
        ToastWindow t;
        t.window.show();
        QVERIFY(!t.overlay->isToastVisible());
        const QString serverText = QStringLiteral("Bad <b>word</b> & <i>more</i>");
        t.center.show(serverText, true);
        QVERIFY(t.overlay->isToastVisible());
        QVERIFY(t.overlay->isShowingError());
        QCOMPARE(t.overlay->shownText(), serverText);
        auto *label = t.overlay->findChild<QLabel *>(QStringLiteral("toastText"));
        // Equal text alone would not prove this, since a rich text label keeps the same string but
        // draws the tags as formatting.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Centred at the top, 8 px below the edge.
        QCOMPARE(t.overlay->capsuleRect().top(), 8);
        // Half of the window's 800 px width, with one pixel allowed for integer rounding.
        QVERIFY(qAbs(t.overlay->capsuleRect().center().x() - 400) <= 1);
        // Replaces the error while it is still up, so the error look must follow the current
        // toast.
        t.center.show(QStringLiteral("Saved"), false);
        QVERIFY(!t.overlay->isShowingError());
        t.clock.advance(3000ms);
        QVERIFY(!t.overlay->isToastVisible());
        QVERIFY(t.overlay->isHidden());
    }
};

QTEST_MAIN(TstToasts)
#include "tst_toasts.moc"
