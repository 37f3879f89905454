#pragma once

#include "ui/Labels.h"
#include "ui/Theme.h"

#include <QWidget>
#include <QPainter>

namespace vesk::ui {

// A word's progress as a ring: the arc grows clockwise from the top with the percentage label.
// A postponed word shows a pause symbol instead.
class WordProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit WordProgressRing(int progress = 0, bool postponed = false, qreal size = 36, QWidget *parent = nullptr);
    void setProgress(int progress);
    void setPostponed(bool postponed);
    int progress() const { return m_progress; }
    bool isPostponed() const { return m_postponed; }

    static int clamped(int progress) { return std::clamp(progress, 0, 100); }
    // accent up to 33, warning 34…66, success from 67 (on the clamped value).
    static ColorToken colorFor(int progress);
    QString label() const { return QString::number(clamped(m_progress)) + QLatin1Char('%'); }

    QSize sizeHint() const override;

    // Paints a ring into the square `frame` (painted lists draw it this way).
    static void paint(QPainter &p, const QRectF &frame, int progress, bool postponed);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void updateAccessible();
    int m_progress;
    bool m_postponed;
    qreal m_size;
};

} // namespace vesk::ui
