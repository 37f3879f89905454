#include "ui/fox/FoxMascot.h"

#include "core/time/Clock.h"
#include "ui/AnimationClock.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/fox/FoxLayers.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QWindow>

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
    connect(&clock, &AnimationClock::reduceMotionChanged, this, [this] { update(); });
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
    update();
}

void FoxMascot::setArt(FoxArt *art)
{
    m_art = art;
    update();
}

void FoxMascot::setBackdrop(const QColor &color)
{
    m_backdrop = color;
    update();
}

QColor FoxMascot::backdrop() const
{
    if (m_backdrop.isValid())
        return m_backdrop;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
    }
    return Theme::background();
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

void FoxMascot::onTick(double time)
{
    if (!m_animating)
        return;
    // The idle pose keeps to its own rate while something else runs the clock faster (a tick
    // a little early still counts; time running backwards starts afresh).
    if (shownMood() == FoxMood::Idle && m_lastFrame && time >= *m_lastFrame
        && time - *m_lastFrame < 0.75 / kIdleRate)
        return;
    if (isOnScreen()) {
        m_lastFrame = time;
        update();
    }
}

void FoxMascot::updateRate()
{
    if (m_animating)
        AnimationClock::instance().subscribe(this, shownMood() == FoxMood::Idle ? kIdleRate : AnimationClock::kFullRate);
}

FoxPose FoxMascot::currentPose()
{
    auto &clock = AnimationClock::instance();
    if (clock.reduceMotion()) {
        // Still: the first pose of the shown mood, never a half-finished blend.
        m_driver = FoxDriver(m_driver.start());
        return m_driver.setDriverMood(shownMood(), m_driver.start());
    }
    return m_driver.setDriverMood(shownMood(), clock.time());
}

void FoxMascot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backdrop());
    const FoxPose pose = currentPose();
    paintFox(painter, QRectF(rect()), pose, m_art ? *m_art : FoxArt::shared());
}

void FoxMascot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    (m_art ? *m_art : FoxArt::shared()).prepare(pixelSide(devicePixelRatioF()));
    if (!m_animating) {
        m_animating = true;
        updateRate();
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
        AnimationClock::instance().unsubscribe(this);
    }
    stopGreeting();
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
    update();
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
        update();
    }
}

void FoxMascot::greetingEnded(quint64 generation)
{
    if (generation != m_greetingGeneration)
        return; // a later greeting (or a hide) took over
    m_greetingStop.reset();
    m_greeting = false;
    updateRate();
    update();
}

} // namespace vesk::ui
