#include "core/time/Clock.h"
#include "ui/AnimationClock.h"
#include "ui/PaintedBackground.h"
#include "ui/Sheets.h"
#include "ui/fox/FoxCoach.h"
#include "ui/fox/FoxEmptyState.h"
#include "ui/fox/FoxFrame.h"
#include "ui/fox/FoxLayers.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"

#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

#include <algorithm>
#include <cmath>

using namespace vesk;
using namespace vesk::ui;
using P = FoxParam;
using FoxParamChange = std::pair<int, double>;

namespace {

QRect inkBounds(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage render(const FoxPose &pose, int side, FoxArt &art)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintFox(p, QRectF(0, 0, side, side), pose, art);
    return image;
}

FoxPose stillPose(FoxMood mood)
{
    FoxDriver driver(0);
    return driver.setDriverMood(mood, 0);
}

// Lets the clock run (Reduce Motion off) for one test, then restores it.
struct MovingClock
{
    MovingClock()
    {
        AnimationClock::instance().setReduceMotion(false);
        AnimationClock::instance().pin(10.0);
    }
    ~MovingClock()
    {
        AnimationClock::instance().pin(std::nullopt);
        AnimationClock::instance().setReduceMotion(true);
    }
};

// Counts the paint events a widget receives.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// A screen that paints its own background: one colour, or a gradient (no single colour).
class PaintedScreen : public QWidget, public PaintedBackground
{
public:
    explicit PaintedScreen(bool gradient) : m_gradient(gradient) {}
    QColor paintedBackground(const QRect &) const override { return m_gradient ? QColor() : QColor(40, 60, 200); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!m_gradient) {
            p.fillRect(rect(), paintedBackground(rect()));
            return;
        }
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, QColor(200, 0, 0));
        fade.setColorAt(1, QColor(0, 0, 200));
        p.fillRect(rect(), fade);
    }

private:
    bool m_gradient;
};

class TstFoxMascot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(AnimationClock::instance().reduceMotion()); }

    void animatesOnlyWhileVisible()
    {
        QWidget window;
        auto *fox = new FoxMascot(FoxMood::Idle, 80, false, &window);
        QVERIFY(!fox->isAnimating());
        window.show();
        QVERIFY(fox->isAnimating());
        const int subscribers = AnimationClock::instance().subscribers();
        window.hide();
        QVERIFY(!fox->isAnimating());
        QCOMPARE(AnimationClock::instance().subscribers(), subscribers - 1);
        window.show();
        fox->hide();
        QVERIFY(!fox->isAnimating());
    }

    // A fox on a screen that paints its own background takes that colour, through any plain
    // widgets between them; on a gradient it lets the screen show through its square.
    void standsOnWhatItsScreenPaints()
    {
        for (const bool gradient : {false, true}) {
            PaintedScreen screen(gradient);
            screen.resize(300, 200);
            auto *column = new QVBoxLayout(new QWidget(&screen));
            column->parentWidget()->setGeometry(20, 20, 260, 160);
            auto *fox = new FoxMascot(FoxMood::Idle, 80, false);
            column->addWidget(fox);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            QCOMPARE(fox->testAttribute(Qt::WA_OpaquePaintEvent), !gradient);
            const QImage shot = screen.grab().toImage();
            const QPoint corner = fox->mapTo(&screen, QPoint(1, 1));
            // Straight above the corner: the gradient runs across, so the colour is the same.
            QCOMPARE(QColor(shot.pixel(corner)).name(), QColor(shot.pixel(corner - QPoint(0, 3))).name());
            if (!gradient)
                QCOMPARE(fox->backdrop(), QColor(40, 60, 200));
        }
    }

    void paintsOpaqueAndOnlyFramesSomeoneSees()
    {
        MovingClock moving;
        QWidget window;
        window.resize(300, 300);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(10, 200, 30));
        window.setPalette(palette);
        auto *fox = new FoxMascot(FoxMood::Idle, 80, false, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(fox->testAttribute(Qt::WA_OpaquePaintEvent));
        QVERIFY(!fox->testAttribute(Qt::WA_TranslucentBackground));

        // The corners, where no fox is drawn, show the colour the fox stands on.
        QCOMPARE(fox->backdrop(), QColor(10, 200, 30));
        const QImage shot = fox->grab().toImage();
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(10, 200, 30));
        fox->setBackdrop(QColor(250, 250, 250));
        QCOMPARE(QColor(fox->grab().toImage().pixel(0, 0)), QColor(250, 250, 250));

        PaintCounter counter;
        fox->installEventFilter(&counter);
        auto frames = [&](int ticks, double from, int rate = 60) {
            counter.paints = 0;
            for (int i = 0; i < ticks; ++i) {
                Q_EMIT AnimationClock::instance().tick(from + double(i) / rate);
                QCoreApplication::processEvents();
            }
            return counter.paints;
        };
        // A happy fox hops: every tick shows a new picture.
        fox->setMood(FoxMood::Happy);
        QCoreApplication::processEvents();
        const int happy = frames(60, 20.0);
        QVERIFY2(happy >= 50, qPrintable(QString::number(happy)));

        // Under a sheet nobody sees it: it leaves the clock and draws nothing until the sheet goes.
        auto &clock = AnimationClock::instance();
        auto *sheet = Sheet::present(&window, new QLabel(QStringLiteral("On top")));
        QCoreApplication::processEvents();
        QVERIFY(isCoveredBySheet(fox));
        QCOMPARE(frames(30, 21.0), 0);
        QVERIFY(fox->isParked());
        QCOMPARE(clock.subscribers(), 0);
        sheet->hide();
        QTRY_VERIFY(!fox->isParked());
        QCOMPARE(clock.subscribers(), 1);
        QVERIFY(frames(30, 22.0) >= 25);
        sheet->close();

        // Nor in a minimised window, which it notices without a tick.
        QCOMPARE(clock.subscribers(), 1);
        window.showMinimized();
        if (!window.isMinimized())
            QSKIP("this platform cannot minimise a window");
        QTRY_COMPARE(clock.subscribers(), 0);
        QVERIFY(!fox->isOnScreen());
        QCOMPARE(frames(30, 23.0), 0);
        window.showNormal();
        QTRY_COMPARE(clock.subscribers(), 1);
    }

    // A resting fox draws a frame only when its picture changes visibly, and then only where it
    // changed: what the window shows stays the whole, current picture.
    void restingFoxDrawsOnlyWhatVisiblyMoved_data()
    {
        QTest::addColumn<FoxMood>("mood");
        QTest::addRow("idle") << FoxMood::Idle;
        QTest::addRow("thinking") << FoxMood::Thinking;
    }
    void restingFoxDrawsOnlyWhatVisiblyMoved()
    {
        QFETCH(FoxMood, mood);
        MovingClock moving;
        QWidget window;
        window.resize(200, 200);
        auto *small = new FoxMascot(FoxMood::Idle, 24, false, &window);
        auto *fox = new FoxMascot(mood, 120, false, &window);
        fox->move(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        // A 24-point fox barely moves in a tenth of a second: no frame at all.
        Q_EMIT AnimationClock::instance().tick(11.0);
        QCoreApplication::processEvents();
        PaintCounter smallPaints;
        small->installEventFilter(&smallPaints);
        for (double t : {11.034, 11.067, 11.1}) {
            Q_EMIT AnimationClock::instance().tick(t);
            QCoreApplication::processEvents();
        }
        QCOMPARE(smallPaints.paints, 0);

        // The big one: replay each partial frame onto a copy of the screen, which must end up
        // as the full picture (a region too small leaves stale pixels behind).
        struct Regions : QObject
        {
            QList<QRegion> painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted << static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } regions;
        QImage screen = fox->grab().toImage();
        fox->installEventFilter(&regions);
        int partial = 0;
        for (int i = 0; i < 90; ++i) {
            Q_EMIT AnimationClock::instance().tick(11.0 + i / 30.0);
            QCoreApplication::processEvents();
            const QList<QRegion> painted = std::exchange(regions.painted, {});
            if (painted.isEmpty())
                continue;
            fox->removeEventFilter(&regions);
            const QImage now = fox->grab().toImage();
            fox->installEventFilter(&regions);
            for (const QRegion &region : painted) {
                partial += region.boundingRect() != fox->rect();
                QPainter painter(&screen);
                painter.setClipRegion(region);
                painter.drawImage(0, 0, now);
            }
        }
        QVERIFY2(partial > 10, qPrintable(QString::number(partial)));
        QCOMPARE(screen, fox->grab().toImage());
    }

    // However large the fox, the gentle motions of a mood a screen rests on are drawn a few
    // times a second (each frame takes them a little further), while the blend into the mood
    // and a blink keep every tick.
    void restingFoxMovesAtAGentlePaceAndBlinksAtEveryTick_data()
    {
        QTest::addColumn<FoxMood>("from"); // the mood it blends in from
        QTest::addColumn<FoxMood>("mood");
        QTest::addColumn<double>("blinkEvery"); // seconds; 0: it never blinks
        QTest::addColumn<double>("blinkFor");
        QTest::addColumn<int>("atLeast"); // frames a second: it still moves
        QTest::addRow("idle") << FoxMood::Thinking << FoxMood::Idle << 4.2 << 0.2 << 4;
        QTest::addRow("thinking") << FoxMood::Idle << FoxMood::Thinking << 4.6 << 0.55 << 4;
        QTest::addRow("sad") << FoxMood::Idle << FoxMood::Sad << 0.0 << 0.0 << 2; // a slow bob
    }
    void restingFoxMovesAtAGentlePaceAndBlinksAtEveryTick()
    {
        QFETCH(FoxMood, from);
        QFETCH(FoxMood, mood);
        QFETCH(double, blinkEvery);
        QFETCH(double, blinkFor);
        QFETCH(int, atLeast);
        MovingClock moving; // the fox's time starts at the clock's 10 s
        auto &clock = AnimationClock::instance();
        QWidget window;
        window.resize(220, 220);
        auto *fox = new FoxMascot(from, 200, false, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        fox->setMood(mood);
        PaintCounter counter;
        fox->installEventFilter(&counter);
        QList<double> drawn; // seconds into the mood
        const int rate = FoxMascot::rateFor(mood);
        const double blendEnds = 1.0 / rate + FoxDriver::blendTime;
        for (int i = 1; i <= 6 * rate; ++i) {
            const int before = counter.paints;
            const double t = double(i) / rate;
            Q_EMIT clock.tick(10.0 + t);
            QCoreApplication::processEvents();
            if (counter.paints > before)
                drawn << t;
        }
        const auto count = [&](double from, double to) {
            return std::count_if(drawn.cbegin(), drawn.cend(), [=](double t) { return t > from && t <= to; });
        };
        QVERIFY2(count(0, blendEnds) >= FoxDriver::blendTime * rate * 2 / 3, qPrintable(QString::number(count(0, blendEnds))));
        const auto blinking = [&](double t) {
            return blinkEvery > 0 && std::fmod(t - 1.0 / rate, blinkEvery) < blinkFor + 1.5 / rate;
        };
        if (blinkEvery > 0) // the mood's time starts at the first tick
            QVERIFY2(count(blinkEvery, blinkEvery + blinkFor) >= blinkFor * rate / 2,
                     qPrintable(QString::number(count(blinkEvery, blinkEvery + blinkFor))));
        for (qsizetype i = 1; i < drawn.size(); ++i) {
            if (!blinking(drawn[i]) && drawn[i] > blendEnds)
                QVERIFY2(drawn[i] - drawn[i - 1] > 1.0 / foxRestingRate(mood) - 0.5 / rate,
                         qPrintable(QStringLiteral("%1 after %2").arg(drawn[i]).arg(drawn[i - 1])));
        }
        QVERIFY2(drawn.size() >= 6 * atLeast, qPrintable(QString::number(drawn.size())));
    }

    // The fox asks the clock for 30 frames a second while it rests (idle, thinking), the full
    // rate otherwise.
    void asksTheClockForTheRateItsMoodNeeds()
    {
        auto &clock = AnimationClock::instance();
        clock.setReduceMotion(false);
        const auto restore = qScopeGuard([&] { clock.setReduceMotion(true); }); // also when a check fails
        QWidget window;
        auto *fox = new FoxMascot(FoxMood::Idle, 80, false, &window);
        window.show();
        // The fox rests until its window is exposed, which comes late on a busy machine.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(clock.subscribers(), 1);
        QCOMPARE(clock.framesPerSecond(), FoxMascot::kRestingRate);
        fox->setMood(FoxMood::Happy);
        QCOMPARE(clock.framesPerSecond(), AnimationClock::kFullRate);
        fox->setMood(FoxMood::Thinking);
        QCOMPARE(clock.framesPerSecond(), FoxMascot::kRestingRate);
        fox->setMood(FoxMood::Idle);
        QCOMPARE(clock.framesPerSecond(), FoxMascot::kRestingRate);
        // A greeting waves at the full rate, and hands back to the idle pace when it ends.
        auto *greeter = new FoxMascot(FoxMood::Idle, 80, true, &window);
        greeter->show();
        QTRY_VERIFY(greeter->isGreeting());
        QCOMPARE(clock.framesPerSecond(), AnimationClock::kFullRate);
        greeter->hide();
        QCOMPARE(clock.framesPerSecond(), FoxMascot::kRestingRate);
        window.hide();
        QCOMPARE(clock.framesPerSecond(), 0);
    }

    // Which layers a change of pose redraws, for a 120-pixel fox.
    void frameRedrawsTheLayersThatMoved_data()
    {
        QTest::addColumn<QList<FoxParamChange>>("changes"); // parameter, new value
        QTest::addColumn<QList<int>>("redrawn");                     // layers whose bounds it covers
        using L = FoxLayer;
        QTest::addRow("nothing") << QList<FoxParamChange>{} << QList<int>{};
        QTest::addRow("tail, a hair") << QList<FoxParamChange>{{int(P::tailRot), -4.9}} << QList<int>{};
        QTest::addRow("tail") << QList<FoxParamChange>{{int(P::tailRot), 3}}
                              << QList<int>{int(L::Tail), int(L::TailTip)};
        QTest::addRow("tail tip") << QList<FoxParamChange>{{int(P::tailTipRot), 4}}
                                  << QList<int>{int(L::TailTip)};
        QTest::addRow("eyes shut") << QList<FoxParamChange>{{int(P::lidScale), 1}}
                                   << QList<int>{int(L::EyelidLeft), int(L::EyelidRight)};
        QTest::addRow("mouth fades by less than a level")
            << QList<FoxParamChange>{{int(P::mouthClosedOpacity), 1 - 0.5 / 255}} << QList<int>{};
        QTest::addRow("mouth fades") << QList<FoxParamChange>{{int(P::mouthClosedOpacity), 0.9}}
                                     << QList<int>{int(L::MouthClosed)};
    }
    void frameRedrawsTheLayersThatMoved()
    {
        QFETCH(QList<FoxParamChange>, changes);
        QFETCH(QList<int>, redrawn);
        FoxArt &art = FoxArt::shared();
        FoxPose before = stillPose(FoxMood::Idle);
        before.set(P::tailRot, -5);
        before.set(P::tailTipRot, 0);
        FoxPose after = before;
        for (const auto &[param, value] : changes)
            after.set(FoxParam(param), value);
        FoxFrame shown(foxPlacements(before), 120, art);
        const FoxFrame next(foxPlacements(after), 120, art);
        const FoxFrame old = shown;
        QCOMPARE(shown.differsVisiblyFrom(next.placements(), art), !redrawn.isEmpty());
        const QRect rect = shown.advanceTo(next);

        QRectF expected;
        for (int layer : redrawn)
            expected |= old.layerBounds(FoxLayer(layer)) | next.layerBounds(FoxLayer(layer));
        QCOMPARE(rect.isEmpty(), redrawn.isEmpty());
        if (redrawn.isEmpty()) {
            QCOMPARE(shown.layerBounds(FoxLayer::Tail), old.layerBounds(FoxLayer::Tail)); // kept as shown
            return;
        }
        // The moved layers, and no more than a pixel beyond them.
        QVERIFY(rect.contains(expected.toAlignedRect()));
        QVERIFY(expected.toAlignedRect().adjusted(-1, -1, 1, 1).contains(rect));
        QCOMPARE(shown.layerBounds(FoxLayer(redrawn.constFirst())),
                 next.layerBounds(FoxLayer(redrawn.constFirst())));
        // Every pixel that differs lies inside it.
        const QImage a = render(before, 120, art);
        const QImage b = render(after, 120, art);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    QVERIFY2(rect.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void reduceMotionShowsTheFirstPoseOfTheMood()
    {
        FoxMascot fox(FoxMood::Happy, 100, true);
        fox.show();
        QCoreApplication::processEvents();
        QVERIFY(!fox.isGreeting()); // no wave with Reduce Motion
        const FoxPose pose = fox.currentPose();
        QCOMPARE(pose[P::mouthOpenOpacity], 1.0);
        QCOMPARE(pose[P::charY], 0.0);
        QCOMPARE(pose[P::lidScale], 0.12);
        // A new mood shows its own still pose at once, not a frozen blend.
        fox.setMood(FoxMood::Sad);
        QCOMPARE(fox.currentPose()[P::lidScale], 0.3);
        QCOMPARE(fox.currentPose()[P::mouthOpenOpacity], 0.0);
    }

    void greetingWavesThenBlendsIntoTheMood()
    {
        MovingClock moving;
        VirtualClock clock;
        ScopedClock scoped(clock);
        FoxMascot fox(FoxMood::Thinking, 100, true);
        fox.show();
        QCOMPARE(fox.shownMood(), FoxMood::Thinking); // the first frame shows the mood
        QCoreApplication::processEvents();
        QVERIFY(fox.isGreeting());
        QCOMPARE(fox.shownMood(), FoxMood::Wave);
        clock.advance(2399ms);
        QVERIFY(fox.isGreeting());
        clock.advance(1ms);
        QVERIFY(!fox.isGreeting());
        QCOMPARE(fox.shownMood(), FoxMood::Thinking);
    }

    void hidingEndsTheGreeting()
    {
        MovingClock moving;
        VirtualClock clock;
        ScopedClock scoped(clock);
        FoxMascot fox(FoxMood::Idle, 100, true);
        fox.show();
        QCoreApplication::processEvents();
        QVERIFY(fox.isGreeting());
        fox.hide();
        QVERIFY(!fox.isGreeting());
        QCoreApplication::processEvents();
        QCOMPARE(clock.sleepers(), 0);
    }

    void frameFollowsTheClockAndBlends()
    {
        MovingClock moving; // time pinned at 10 s
        FoxMascot fox(FoxMood::Idle, 100);
        QCOMPARE(fox.currentPose()[P::tailRot], -5.0);
        AnimationClock::instance().pin(11.3); // 1.3 s on: the tail at the top of its sway
        QCOMPARE(fox.currentPose()[P::tailRot], 6.0);
        fox.setMood(FoxMood::Happy);
        AnimationClock::instance().pin(11.3);
        const FoxPose atChange = fox.currentPose();
        QCOMPARE(atChange[P::mouthOpenOpacity], 0.0); // blends from what was on screen
        AnimationClock::instance().pin(11.75);
        QCOMPARE(fox.currentPose()[P::mouthOpenOpacity], 1.0);
    }

    void drawsToScale()
    {
        FoxArt &art = FoxArt::shared();
        const FoxPose pose = stillPose(FoxMood::Idle);
        const QRect small = inkBounds(render(pose, 100, art));
        const QRect large = inkBounds(render(pose, 200, art));
        QVERIFY(!small.isEmpty());
        QVERIFY(qAbs(large.width() - 2 * small.width()) <= 3);
        QVERIFY(qAbs(large.height() - 2 * small.height()) <= 3);

        // charY moves the character by side / 512 points per artboard unit.
        FoxPose hop = pose;
        hop.set(P::charY, -25.6);
        hop.set(P::shadowOpacity, 0);
        FoxPose ground = pose;
        ground.set(P::shadowOpacity, 0);
        QCOMPARE(inkBounds(render(hop, 200, art)).top(), inkBounds(render(ground, 200, art)).top() - 10);
    }

    void layersAreRasterisedOncePerSize()
    {
        FoxArt art(QStringLiteral(":/images/fox"));
        for (int i = 0; i < foxLayerCount; ++i)
            QVERIFY2(art.hasLayer(FoxLayer(i)), qPrintable(foxLayerName(FoxLayer(i))));
        render(stillPose(FoxMood::Typing), 120, art);
        const int first = art.rasterisations();
        QVERIFY(first > 0);
        render(stillPose(FoxMood::Typing), 120, art);
        render(stillPose(FoxMood::Happy), 120, art);
        render(stillPose(FoxMood::Searching), 120, art);
        QVERIFY(art.rasterisations() <= foxLayerCount);
        QVERIFY(art.rasterisations() >= first);

        // The view paints from the same cache: frames after the first rasterise nothing.
        FoxArt viewArt(QStringLiteral(":/images/fox"));
        FoxMascot fox(FoxMood::Idle, 120);
        fox.setArt(&viewArt);
        fox.grab();
        const int afterFirstFrame = viewArt.rasterisations();
        QVERIFY(afterFirstFrame > 0);
        fox.grab();
        fox.grab();
        QCOMPARE(viewArt.rasterisations(), afterFirstFrame);
    }

    // Rendered ahead on a worker, the artwork of a size paints without rasterising anything on
    // the GUI thread, and looks the same as when the paint rasterises it itself.
    void artworkIsRenderedAhead()
    {
        FoxArt ahead(QStringLiteral(":/images/fox"));
        ahead.prepare(120);
        ahead.prepare(120); // once per size
        QTRY_VERIFY(ahead.isPrepared(120));
        const FoxPose pose = stillPose(FoxMood::Searching);
        const QImage drawn = render(pose, 120, ahead);
        QCOMPARE(ahead.rasterisations(), 0);
        FoxArt inPaint(QStringLiteral(":/images/fox"));
        QCOMPARE(drawn, render(pose, 120, inPaint));
        QVERIFY(inPaint.rasterisations() > 0);

        // A new fox has the program's artwork for its size on the way before it is shown.
        FoxMascot fox(FoxMood::Searching, 97);
        QTRY_VERIFY(FoxArt::shared().isPrepared(int(std::lround(97 * qApp->devicePixelRatio()))));
    }

    void eyelidAtScaleOneClosesTheEye()
    {
        FoxArt art(QStringLiteral(":/images/fox"));
        FoxPose open = stillPose(FoxMood::Idle);
        open.set(P::lidScale, 0);
        FoxPose closed = open;
        closed.set(P::lidScale, 1);
        const QImage a = render(open, 512, art);
        const QImage b = render(closed, 512, art);
        // The pupil's centre is dark when open and fur-coloured when closed.
        QVERIFY(qGray(a.pixel(209, 208)) < 80);
        QVERIFY(qGray(b.pixel(209, 208)) > 100);
        QVERIFY(qGray(b.pixel(321, 208)) > 100);
        QVERIFY(qGray(b.pixel(204, 178)) < 220); // no white of the eye left at the top
    }

    void missingOrBrokenLayerIsSkipped()
    {
        QTemporaryDir dir;
        for (int i = 0; i < foxLayerCount; ++i) {
            const QString name = foxLayerName(FoxLayer(i)) + QStringLiteral(".svg");
            if (FoxLayer(i) != FoxLayer::Head)
                QVERIFY(QFile::copy(QStringLiteral(":/images/fox/") + name, dir.filePath(name)));
        }
        QFile broken(dir.filePath(QStringLiteral("fox-nose.svg")));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("<svg this is not");
        broken.close();

        FoxArt art(dir.path());
        QVERIFY(!art.hasLayer(FoxLayer::Head));
        QVERIFY(!art.hasLayer(FoxLayer::Nose));
        QVERIFY(art.hasLayer(FoxLayer::Body));
        const QImage image = render(stillPose(FoxMood::Idle), 128, art);
        QVERIFY(!inkBounds(image).isEmpty()); // the rest of the fox is there

        FoxArt nothing(dir.filePath(QStringLiteral("absent")));
        QVERIFY(inkBounds(render(stillPose(FoxMood::Idle), 64, nothing)).isEmpty());
    }

    void coachFollowsTheReaction()
    {
        FoxReaction reaction([](FoxMood) {});
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *coach = new FoxCoach(90, reaction, &window);
        layout->addWidget(coach);
        window.show();
        QCOMPARE(coach->mascot()->mood(), FoxMood::Idle);
        QCOMPARE(coach->mascot()->side(), 90);
        QVERIFY(!coach->mascot()->greets());
        reaction.setMood(FoxMood::Sad);
        QCOMPARE(coach->mascot()->mood(), FoxMood::Sad);
        reaction.setHidden(true);
        QVERIFY(!coach->isVisible());
        QVERIFY(!coach->mascot()->isAnimating());
        reaction.setHidden(false);
        QVERIFY(coach->isVisible());
        QCOMPARE(coach->mascot()->mood(), FoxMood::Sad);
        QCOMPARE(coach->sizeHint().height(), 94);
    }

    // Made without a parent and then put in a layout, as the screens make it: it opens no window
    // of its own, and shows with its screen unless the fox is hidden.
    void coachMadeWithoutAParent()
    {
        FoxReaction reaction([](FoxMood) {});
        for (const bool hidden : {false, true}) {
            reaction.setHidden(hidden);
            auto *coach = new FoxCoach(90, reaction);
            QVERIFY(!coach->isVisible());
            QVERIFY(!coach->testAttribute(Qt::WA_WState_Created));
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(coach);
            window.show();
            QCOMPARE(coach->isVisible(), !hidden);
            reaction.setHidden(!hidden);
            QCOMPARE(coach->isVisible(), hidden);
        }
    }

    void emptyState()
    {
        FoxEmptyState idle(FoxMood::Idle, QStringLiteral("<b>No words</b>"));
        QVERIFY(idle.mascot()->greets());
        QCOMPARE(idle.mascot()->side(), 120);
        QCOMPARE(idle.titleLabel()->text(), QStringLiteral("<b>No words</b>"));
        QCOMPARE(idle.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(idle.titleLabel()->font().pixelSize(), 18);
        QVERIFY(idle.titleLabel()->font().bold());
        QVERIFY(!idle.messageLabel());

        FoxEmptyState sad(FoxMood::Sad, QStringLiteral("Nothing found"), QStringLiteral("Try another word."));
        QVERIFY(!sad.mascot()->greets());
        QVERIFY(sad.messageLabel());
        QCOMPARE(sad.messageLabel()->font().pixelSize(), 14);
        QCOMPARE(sad.messageLabel()->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TstFoxMascot)
#include "tst_foxmascot.moc"
