#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;

// A thin progress bar (6 px high, as wide as its space): a track in Theme.fill and a bar in a
// colour over the given share of it. The share is clamped to 0…1; a change springs to its new
// width (response 0.5 s, damping 0.85), at once while motion is reduced.
namespace vesk::ui {

class ProgressStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressStrip(double fraction = 0, ThemeColor color = ColorToken::Accent, QWidget *parent = nullptr);

    void setFraction(double fraction);
    void setColor(ThemeColor color);
    // The clamped share asked for, and the one drawn now (differs while the spring runs).
    double fraction() const { return m_fraction; }
    double shownFraction() const { return m_shown; }
    ThemeColor color() const { return m_color; }
    bool isAnimating() const;

    static double clamped(double fraction);
    static constexpr int barHeight = 6;

    QSize sizeHint() const override { return {120, barHeight}; }
    QSize minimumSizeHint() const override { return {12, barHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_fraction;
    double m_shown;
    ThemeColor m_color;
    QPointer<QVariantAnimation> m_animation;
};

// "3 / 10": a position in a run, in bold primary text, and the count in secondary text, after an
// optional prefix. Only numbers and the escaped prefix go into the label's rich text; it follows
// the appearance.
QLabel *positionLabel(QWidget *parent, qreal pixelSize = 14, const QString &prefix = {});
void setPosition(QLabel *label, int position, int count, const QString &prefix = {});

} // namespace vesk::ui
