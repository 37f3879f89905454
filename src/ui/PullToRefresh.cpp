/*
 * Turns wheel input at the top of a scroll area into a pull distance and runs an action when that
 * distance reaches the threshold. An event filter on the viewport decides whether an event moves
 * the pull or scrolls the content. Changes to the distance go through one function, which fires,
 * re-arms and updates the indicator, and a timed release returns the pull to zero when input
 * stops.
 */
#include "ui/PullToRefresh.h"

#include "core/i18n/Localization.h"
#include "core/time/Clock.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace vesk::ui {
namespace {

// The round arrow that grows at the top of the scroll area while the content is pulled.
class PullIndicator : public QWidget
{
public:
    PullIndicator(QWidget *parent, const PullToRefresh *owner) : QWidget(parent), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(36, 36);
        hide();
    }
    void sync()
    {
        // Progress stops at 1 however far the pull goes. With a threshold of 60, a pull of 30
        // gives 0.5 and puts the indicator 16 px from the top.
        const qreal progress = std::clamp(m_owner->pull() / m_owner->threshold(), 0.0, 1.0);
        setVisible(m_owner->pull() > 0);
        move((parentWidget()->width() - width()) / 2, int(8 + 16 * progress));
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal progress = std::clamp(m_owner->pull() / m_owner->threshold(), 0.0, 1.0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.35 + 0.65 * progress);
        p.setPen(QPen(Theme::border(), 1));
        p.setBrush(Theme::surface());
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The origin moves to the centre first, so the arrow turns about its own middle.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(progress * 270);
        icons::paint(p, QRectF(-9, -9, 18, 18), QStringLiteral("arrow.clockwise"),
                     progress >= 1.0 ? Theme::accent() : Theme::textSecondary());
    }

private:
    const PullToRefresh *m_owner;
};

} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, qreal threshold, std::function<void()> action)
    : QObject(area), m_area(area), m_viewport(area->viewport()), m_threshold(threshold), m_action(std::move(action))
{
    m_viewport->installEventFilter(this);
    m_indicator = new PullIndicator(area, this);
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(keys, area);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The keys run the action directly, without touching the pull or the armed state.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_action)
                m_action();
        });
    }
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && m_viewport && watched == m_viewport && m_area)
        return onWheel(static_cast<QWheelEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool PullToRefresh::onWheel(QWheelEvent *event)
{
    if (event->phase() == Qt::ScrollEnd) {
        setPull(0); // the finger left the touchpad: the content springs back
        return false;
    }
    qreal dy = event->pixelDelta().y();
    if (dy == 0)
        dy = event->angleDelta().y() / 3.0; // a mouse notch (120) pulls 40 px
    QScrollBar *bar = m_area->verticalScrollBar();
    // Content too short to scroll has its value at the minimum, so it counts as being at the top.
    const bool atTop = bar->value() <= bar->minimum();
    // Scrolling back stops at 0: a pull of 30 with a delta of -40 ends at 0, and the event is
    // still consumed.
    if (m_pull > 0) {
        // While pulled, the wheel moves the pull, not the content.
        setPull(std::max<qreal>(0, m_pull + dy));
        scheduleRelease();
        return true;
    }
    // Momentum cannot start a pull, so a fling that reaches the top just stops there.
    if (atTop && dy > 0 && event->phase() != Qt::ScrollMomentum) {
        setPull(dy);
        scheduleRelease();
        return true;
    }
    return false; // ordinary scrolling inside the content
}

void PullToRefresh::setPull(qreal pull)
{
    m_pull = pull;
    const qreal offset = -pull;
    // With a threshold of 60, pulls of 60 and then 80 fire once; a pull of 20 changes nothing, and
    // 4 or less re-arms. The flag is cleared before the action runs, so a pull change made from
    // inside the action cannot fire it again.
    if (offset <= -m_threshold && m_armed) {
        m_armed = false;
        if (m_action)
            m_action();
    } else if (offset >= -rearmWithin) {
        m_armed = true;
    }
    static_cast<PullIndicator *>(m_indicator)->sync();
}

void PullToRefresh::scheduleRelease()
{
    // Each call outdates the earlier ones: with wheel events at 0 and 100 ms, the wait ending at
    // 250 finds a newer serial and does nothing, and the one ending at 350 releases the pull.
    const quint64 serial = ++m_wheelSerial;
    // The values are passed as parameters because a coroutine keeps copies of those, while
    // captures would die with the temporary lambda. The QPointer covers the object being destroyed
    // during the wait.
    [](QPointer<PullToRefresh> self, quint64 serial) -> QCoro::Task<> {
        co_await Clock::instance().sleep(Millis(PullToRefresh::releaseAfterMs));
        if (self && self->m_wheelSerial == serial && self->m_pull > 0)
            self->setPull(0);
    }(QPointer<PullToRefresh>(this), serial);
}

} // namespace vesk::ui
