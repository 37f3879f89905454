#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QWheelEvent;

// Pull down to reload, for one scroll area: wheel or touchpad scrolling upwards while the content
// is already at its top pulls it past the top; a pull of `threshold` px fires the action once.
// The next pull fires only after the content has come back to within 4 px of its top. F5 and
// Ctrl+R (while focus is inside the scroll area) are the keyboard form.
namespace vesk::ui {

class PullToRefresh : public QObject
{
    Q_OBJECT
public:
    PullToRefresh(QAbstractScrollArea *area, qreal threshold, std::function<void()> action);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    qreal threshold() const { return m_threshold; }
    // How far the content is pulled past its top (0 at rest), and whether a pull can fire.
    qreal pull() const { return m_pull; }
    bool isArmed() const { return m_armed; }
    // A pull without new wheel input springs back after this long (mouse wheels have no end
    // phase).
    static constexpr int releaseAfterMs = 250;
    static constexpr qreal rearmWithin = 4;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onWheel(QWheelEvent *event);
    // The rule on every change: past the threshold fires once, back within 4 px re-arms.
    void setPull(qreal pull);
    void scheduleRelease();

    QPointer<QAbstractScrollArea> m_area;
    // Compared, never asked of the area: events still reach the filter while the area is
    // being destroyed, when calling into it (or even reading m_area, a cast) is no longer
    // allowed. Only a wheel event, which never comes then, looks at m_area.
    QPointer<QWidget> m_viewport;
    QWidget *m_indicator;
    qreal m_threshold;
    std::function<void()> m_action;
    qreal m_pull = 0;
    bool m_armed = true;
    quint64 m_wheelSerial = 0;
};

} // namespace vesk::ui
