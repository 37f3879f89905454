#include "ui/fox/FoxMascot.h"

#include "core/time/Clock.h"
#include "ui/AnimationClock.h"
#include "ui/PaintedBackground.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/fox/FoxLayers.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <functional>

#include <cmath>

namespace vesk::ui {

namespace {

constexpr Millis greetingLength{2400};

QCoro::Task<> greetFor(QPointer<FoxMascot> fox, std::shared_ptr<std::stop_source> stop,
                       std::function<void()> ended)
{
    co_await Clock::instance().sleep(greetingLength, stop->get_token());
    if (fox)
        ended(); // also when the sleep was cut short: the greeting always ends
}

} // namespace

FoxMascot::FoxMascot(FoxMood mood, int size, bool greets, QWidget *parent)
    : QWidget(parent), m_mood(mood), m_side(qMax(1, size)), m_greets(greets),
      m_driver(AnimationClock::instance().time())
{
    setFixedSize(m_side, m_side);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString()); // decoration: nothing to announce
    auto &clock = AnimationClock::instance();
    connect(&clock, &AnimationClock::tick, this, &FoxMascot::onTick);
    connect(&clock, &AnimationClock::reduceMotionChanged, this, [this] { redrawAll(); });
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { update(); });
    // The artwork for this size is rendered off the GUI thread while the fox waits to be shown.
    FoxArt::shared().prepare(pixelSide(qApp->devicePixelRatio()));
}

int FoxMascot::pixelSide(qreal devicePixelRatio) const
{
    return int(std::lround(m_side * devicePixelRatio));
}

FoxMascot::~FoxMascot()
{
    if (m_greetingStop)
        m_greetingStop->request_stop();
    AnimationClock::instance().unsubscribe(this);
}

void FoxMascot::setMood(FoxMood mood)
{
    if (mood == m_mood)
        return;
    m_mood = mood;
    updateRate();
    if (!m_animating || AnimationClock::instance().reduceMotion())
        redrawAll(); // no frame follows: show the new mood now
}

void FoxMascot::setArt(FoxArt *art)
{
    m_art = art;
    redrawAll();
}

void FoxMascot::setBackdrop(const QColor &color)
{
    m_backdrop = color;
    followBackdrop();
    update();
}

QColor FoxMascot::backdrop() const
{
    return m_backdrop.isValid() ? m_backdrop : colourBeneath(this);
}

bool FoxMascot::followBackdrop()
{
    // On one known colour the fox paints its whole square and nothing beneath repaints with it;
    // on anything else (a gradient, an image) it lets what is beneath show through its square.
    const bool opaque = backdrop().isValid();
    if (opaque == testAttribute(Qt::WA_OpaquePaintEvent))
        return false;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    return true;
}

bool FoxMascot::isOnScreen() const
{
    if (!isVisible())
        return false;
    const QWidget *top = window();
    if (top->isMinimized())
        return false;
    if (const QWindow *handle = top->windowHandle(); handle && !handle->isExposed())
        return false;
    return !isCoveredBySheet(this);
}

int FoxMascot::rate() const
{
    return rateFor(shownMood());
}

int FoxMascot::pixelSide() const
{
    return pixelSide(devicePixelRatioF());
}

FoxArt &FoxMascot::art() const
{
    return m_art ? *m_art : FoxArt::shared();
}

void FoxMascot::onTick(double time)
{
    if (!m_animating || m_parked)
        return;
    // Nothing to look at before the next frame is due (a tick a little early still counts;
    // time running backwards starts afresh). The clock ticks faster when someone else asks.
    if (m_lastFrame && time >= *m_lastFrame && time < m_due - 0.25 / rate())
        return;
    if (!isOnScreen()) {
        park();
        return;
    }
    frame(time);
}

void FoxMascot::frame(double time)
{
    m_lastFrame = time;
    const int side = pixelSide();
    FoxArt &images = art();
    const QRect changed = m_shown.advanceTo(FoxFrame(foxPlacements(poseAt(time)), side, images));
    if (!changed.isEmpty()) {
        m_drawnAt = time;
        const double ratio = devicePixelRatioF();
        update(QRectF(changed.x() / ratio, changed.y() / ratio, changed.width() / ratio, changed.height() / ratio)
                   .toAlignedRect());
    }
    // The next frame that would differ visibly from what is on screen now; a second ahead at most.
    const double due = nextFoxFrame(m_driver, shownMood(), m_shown, images, time, rate(), kLookAhead, m_drawnAt);
    m_due = due;
    if (due > time + 1.5 / rate())
        AnimationClock::instance().skipUntil(this, due);
}

void FoxMascot::redrawAll()
{
    m_shown = FoxFrame();
    m_drawnAt.reset();
    update();
}

void FoxMascot::updateRate()
{
    m_due = 0;
    if (m_animating && !m_parked)
        AnimationClock::instance().subscribe(this, rate());
}

FoxPose FoxMascot::poseAt(double time)
{
    if (AnimationClock::instance().reduceMotion()) {
        // Still: the first pose of the shown mood, never a half-finished blend.
        m_driver = FoxDriver(m_driver.start());
        return m_driver.setDriverMood(shownMood(), m_driver.start());
    }
    return m_driver.setDriverMood(shownMood(), time);
}

FoxPose FoxMascot::currentPose()
{
    return poseAt(AnimationClock::instance().time());
}

void FoxMascot::paintEvent(QPaintEvent *event)
{
    if (followBackdrop()) {
        redrawAll(); // what is beneath paints again before the fox does
        return;
    }
    QPainter painter(this);
    if (const QColor colour = backdrop(); colour.isValid())
        painter.fillRect(event->rect(), colour);
    const bool whole = event->rect().contains(rect());
    if (m_shown.isEmpty() || m_shown.pixelSide() != pixelSide()) {
        m_shown = FoxFrame(foxPlacements(currentPose()), pixelSide(), art());
        if (!whole)
            update(); // the rest of the square still shows the old picture
    }
    paintFox(painter, QRectF(rect()), m_shown.placements(), art(), whole ? QRectF() : QRectF(event->rect()));
}

void FoxMascot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followBackdrop();
    art().prepare(pixelSide());
    if (!m_animating) {
        m_animating = true;
        m_parked = false;
        watchWindow(true);
        updateRate();
        redrawAll(); // the pose of now, not the one it left off with
    }
    // After the first frame, which shows the mood; the wave then blends in.
    QMetaObject::invokeMethod(this, [this] {
        if (isVisible())
            startGreeting();
    }, Qt::QueuedConnection);
}

void FoxMascot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_animating) {
        m_animating = false;
        m_parked = false;
        AnimationClock::instance().unsubscribe(this);
        watchWindow(false);
    }
    stopGreeting();
}

void FoxMascot::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        QMetaObject::invokeMethod(this, &FoxMascot::checkSeen, Qt::QueuedConnection);
}

bool FoxMascot::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_watchedWindow.data() || (m_watchedWindow && watched == m_watchedWindow->windowHandle())
            || m_watchedSheets.contains(qobject_cast<QWidget *>(watched)))
            QMetaObject::invokeMethod(this, &FoxMascot::checkSeen, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

void FoxMascot::park()
{
    m_parked = true;
    AnimationClock::instance().unsubscribe(this);
    // What may bring it back: the window restored or exposed (watched already), a sheet closed.
    const QList<QWidget *> sheets = sheetsOver(this);
    for (QWidget *sheet : sheets) {
        if (m_watchedSheets.contains(sheet))
            continue;
        sheet->installEventFilter(this);
        connect(sheet, &QObject::destroyed, this, &FoxMascot::checkSeen, Qt::QueuedConnection);
        m_watchedSheets.append(sheet);
    }
}

void FoxMascot::checkSeen()
{
    if (!m_animating)
        return;
    const bool seen = isOnScreen();
    if (!seen && !m_parked) {
        park();
    } else if (seen && m_parked) {
        m_parked = false;
        unwatchSheets();
        updateRate();
        redrawAll();
    }
}

void FoxMascot::unwatchSheets()
{
    for (const QPointer<QWidget> &sheet : std::as_const(m_watchedSheets)) {
        if (sheet) {
            sheet->removeEventFilter(this);
            disconnect(sheet, nullptr, this, nullptr);
        }
    }
    m_watchedSheets.clear();
}

void FoxMascot::watchWindow(bool on)
{
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        if (QWindow *handle = m_watchedWindow->windowHandle())
            handle->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
    unwatchSheets();
    if (!on)
        return;
    QWidget *top = window();
    m_watchedWindow = top;
    if (top != this)
        top->installEventFilter(this);
    if (QWindow *handle = top->windowHandle())
        handle->installEventFilter(this);
}

void FoxMascot::startGreeting()
{
    if (!m_greets || m_greeting || AnimationClock::instance().reduceMotion())
        return;
    m_greeting = true;
    updateRate();
    const quint64 generation = ++m_greetingGeneration;
    auto stop = std::make_shared<std::stop_source>();
    m_greetingStop = stop;
    QPointer<FoxMascot> self(this);
    std::function<void()> ended = [this, generation] { greetingEnded(generation); };
    greetFor(std::move(self), std::move(stop), std::move(ended));
}

void FoxMascot::stopGreeting()
{
    if (m_greetingStop)
        m_greetingStop->request_stop();
    m_greetingStop.reset();
    if (m_greeting) {
        m_greeting = false;
        ++m_greetingGeneration;
        updateRate();
    }
}

void FoxMascot::greetingEnded(quint64 generation)
{
    if (generation != m_greetingGeneration)
        return; // a later greeting (or a hide) took over
    m_greetingStop.reset();
    m_greeting = false;
    updateRate();
}

} // namespace vesk::ui
