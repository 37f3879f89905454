/*
 * Drives a ServiceHUD through show() and checks what comes out on one of two routes: a panel
 * window, or notices handed to a notifier. Each test builds its own hud and a RecordingNotifier,
 * so no state carries over between tests. The timed tests install a virtual clock before building
 * the hud, then move time only through clock.advance(), which makes the hide delay exact to the
 * millisecond.
 */
#include "addword/ui/ServiceHUD.h"
#include "core/time/Clock.h"
#include "platform/Notifier.h"

#include <QTextDocumentFragment>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace vesk;
using namespace vesk::addword;
using namespace vesk::addword::ui;

namespace {

// Keeps what was posted and removed, by identifier.
class RecordingNotifier : public platform::Notifier
{
public:
    // Kept in call order and never pruned, so a replaced notice stays in the list and replacement
    // shows only as an equal identifier.
    QList<platform::Notification> posted;
    QStringList removed;
    bool isAvailable() const override { return true; }
    void post(const platform::Notification &n) override { posted.append(n); }
    void remove(const QString &identifier) override { removed.append(identifier); }
};

} // namespace

// The status panel: when it hides, the one window it reuses, how it sits on the screen, and
// the notices that stand for it on Wayland.
class TstServiceHUD : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWorkingMessageStaysAfterADoneOne()
    {
        VirtualClock clock;
        // Declared after the clock and before the hud, so destruction runs in reverse: the hud
        // goes while its clock is still installed.
        ScopedClock scoped(clock);
        RecordingNotifier notifier;
        ServiceHUD hud(ServiceHUD::Presentation::Panel, notifier);
        hud.show(StatusKind::Done, "Added “hello”");
        QVERIFY(hud.hidePending());
        // Shorter than the 2800 ms hide delay, so the Done message is still up when the Working
        // one replaces it.
        clock.advance(2000ms);
        hud.show(StatusKind::Working, "Adding “world”…");
        // Showing Working must cancel the pending hide. One left over would fire at 2800 ms, which
        // is 800 ms into the next advance.
        QVERIFY(!hud.hidePending());
        clock.advance(8000ms);
        QVERIFY(hud.panel()->isVisible());
        QCOMPARE(hud.current(), (Status{StatusKind::Working, "Adding “world”…"}));
    }

    void twoWarningsHideAfterTheSecond()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        RecordingNotifier notifier;
        ServiceHUD hud(ServiceHUD::Presentation::Panel, notifier);
        hud.show(StatusKind::Warning, "Boom");
        StatusPanel *first = hud.panel();
        clock.advance(2000ms);
        hud.show(StatusKind::Warning, "Select a word first");
        QCOMPARE(hud.panel(), first); // one window, reused
        // The second warning restarts the delay: shown at 2000 ms, it is still up at 4799 and goes
        // at 4800. The first warning's delay alone would have ended at 2800.
        clock.advance(2799ms);
        QVERIFY(hud.panel()->isVisible());
        clock.advance(1ms);
        QCoreApplication::processEvents();
        QVERIFY(!hud.panel()->isVisible());
        QVERIFY(!hud.current());
        QVERIFY(notifier.posted.isEmpty());
    }

    void thePanelNeverTakesFocusAndNamesItsMessage()
    {
        RecordingNotifier notifier;
        ServiceHUD hud(ServiceHUD::Presentation::Panel, notifier);
        hud.show(StatusKind::Done, "Added “hello”");
        StatusPanel *panel = hud.panel();
        const Qt::WindowFlags flags = panel->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        // On X11 the window manager neither places nor manages such a window, so the panel has to
        // set its own position.
        QVERIFY(flags.testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(panel->windowTitle(), "Added “hello”");
        QCOMPARE(panel->accessibleName(), "Added “hello”");
        QCOMPARE(panel->shownText(), "Added “hello”");
        // A message that fits needs no tooltip; only a shortened one carries its full text there.
        QVERIFY(panel->toolTip().isEmpty());
        QVERIFY(!panel->isActiveWindow());
        // Centred, 16 px below the top of the available area.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(panel->y(), area.top() + 16);
        // Integer midpoints can differ by a pixel: in an 800 px area (centre 399) a 101 px panel
        // at x = 350 has its centre at 400.
        QVERIFY(qAbs(panel->geometry().center().x() - area.center().x()) <= 1);
        // A warning after it shows the warning, in the same window, re-centred.
        const int narrow = panel->width();
        hud.show(StatusKind::Warning, "Not English. Did you mean: apple, brave, candle?");
        QCOMPARE(hud.panel(), panel);
        // The width has to change for the next check to mean anything: a wider panel left at its
        // old x would be off centre.
        QVERIFY(panel->width() > narrow);
        QVERIFY(qAbs(panel->geometry().center().x() - area.center().x()) <= 1);
    }

    void aLongMessageStaysOnScreen()
    {
        RecordingNotifier notifier;
        ServiceHUD hud(ServiceHUD::Presentation::Panel, notifier);
        // 14 + 380 + 6 characters make the 400 checked below.
        const QString message = QString("Server error: ") + QString("x").repeated(380) + " (end)";
        QCOMPARE(message.size(), 400);
        hud.show(StatusKind::Warning, message);
        StatusPanel *panel = hud.panel();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Leaves 16 px on either side of a centred panel.
        QVERIFY(panel->width() <= screen.width() - 32);
        QVERIFY(screen.contains(panel->geometry()));
        QVERIFY(panel->shownText().startsWith("Server error: "));
        QVERIFY(panel->shownText().endsWith(" (end)"));
        // The cut falls in the middle, so both the start and the end of the message stay readable
        // around the ellipsis.
        QVERIFY(panel->shownText().contains(QChar(0x2026)));
        // The tooltip is read as rich text and turned back to plain text, so markup and escapes do
        // not affect the comparison.
        QCOMPARE(QTextDocumentFragment::fromHtml(panel->toolTip()).toPlainText(), message);
        QCOMPARE(panel->windowTitle(), message);
    }

    void noticesReplaceEachOtherAndGo()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        RecordingNotifier notifier;
        ServiceHUD hud(ServiceHUD::Presentation::Notice, notifier);
        hud.show(StatusKind::Working, "Adding “hello”…");
        hud.show(StatusKind::Done, "Added “hello”");
        QVERIFY(!hud.panel());
        QCOMPARE(notifier.posted.size(), 2);
        // The shared identifier is what lets the second notice take the place of the first.
        QCOMPARE(notifier.posted.at(0).identifier, notifier.posted.at(1).identifier);
        QCOMPARE(notifier.posted.at(1).body, "Added “hello”");
        QVERIFY(!notifier.posted.at(1).sound);
        clock.advance(2799ms);
        QVERIFY(notifier.removed.isEmpty());
        clock.advance(1ms);
        // Exactly one removal, although two notices were posted: the Working notice schedules none
        // of its own.
        QCOMPARE(notifier.removed, QStringList{ServiceHUD::kNoticeIdentifier});
    }
};

QTEST_MAIN(TstServiceHUD)
#include "tst_servicehud.moc"
