/*
 * Scrolls a reading area so that the sentence reported by the text view comes into view. A report
 * starts a delayed coroutine, which works out the target from the geometry of that moment and
 * hands it to scrollTo; when no offset results, nothing moves and scrolled is not sent.
 */
#include "reader/ui/SentenceRevealer.h"

#include "core/time/Clock.h"
#include "reader/ui/ReadingTextView.h"
#include "ui/AnimationClock.h"
#include "ui/Spring.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace vesk::reader::ui {

SentenceRevealer::SentenceRevealer(QScrollArea *area, ReadingTextView *text, QObject *parent)
    : QObject(parent), m_area(area), m_text(text)
{
    connect(text, &ReadingTextView::activeRectChanged, this, [this](std::optional<QRectF> rect) {
        if (rect)
            reveal(*rect);
    });
}

ScrollMetrics SentenceRevealer::metrics() const
{
    if (!m_area)
        return {};
    return {double(m_area->verticalScrollBar()->value()), 0, 0, double(m_area->viewport()->height())};
}

double SentenceRevealer::textTop() const
{
    if (!m_area || !m_text)
        return 0;
    return m_text->mapTo(m_area->viewport(), QPoint(0, 0)).y();
}

void SentenceRevealer::reveal(const QRectF &sentence)
{
    // Pointer and rectangle are arguments, not captures: the lambda object is gone once the call
    // returns, while arguments live on in the coroutine. The QPointer turns null if the revealer
    // is destroyed during the wait.
    QPointer<SentenceRevealer> self(this);
    [](QPointer<SentenceRevealer> self, QRectF sentence) -> QCoro::Task<> {
        co_await Clock::instance().sleep(Millis(kRevealDelayMs));
        if (!self)
            co_return;
        if (const auto offset = revealOffset(self->metrics(), self->textTop(), sentence))
            self->scrollTo(int(std::lround(*offset)));
    }(self, sentence);
}

void SentenceRevealer::scrollTo(int offset)
{
    if (!m_area)
        return;
    QScrollBar *bar = m_area->verticalScrollBar();
    const int target = std::clamp(offset, bar->minimum(), bar->maximum());
    if (vesk::ui::AnimationClock::instance().reduceMotion()) {
        bar->setValue(target);
    } else {
        if (!m_animation) {
            m_animation = new QPropertyAnimation(bar, "value", this);
            m_animation->setEasingCurve(vesk::ui::Spring::standardEasing());
            m_animation->setDuration(int(vesk::ui::Spring::standard().duration() * 1000));
        }
        // A reveal that comes during a running scroll starts from where the bar is now, so the
        // view does not jump back.
        m_animation->stop();
        m_animation->setStartValue(bar->value());
        m_animation->setEndValue(target);
        m_animation->start();
    }
    Q_EMIT scrolled(target);
}

} // namespace vesk::reader::ui
