#pragma once

#include "profile/ProfileRules.h"
#include "ui/ThemeColor.h"

#include <QWidget>

// The activity grid of the last four weeks: 28 cells in four columns of seven, the oldest week
// on the left and the most recent day at the bottom right, each tinted by that day's activity
// (levels 0 to 4), with the count of active days and a colour legend.
namespace vesk::profile::ui {

class StreakHeatmap : public QWidget
{
    Q_OBJECT
public:
    explicit StreakHeatmap(const QList<qint64> &days = {}, QWidget *parent = nullptr);

    void setDays(const QList<qint64> &days);
    const std::array<qint64, kHeatmapDays> &cells() const { return m_cells; }
    // "N / 28 ACTIVE" for the current cells.
    QString activeCaption() const;
    static QString activeCaption(int activeDays);
    // The fill of a level: Theme.fill, three fixed blues, Theme.accent.
    static QColor levelColor(int level);
    // The cell of index `index` (0 … 27), in widget coordinates.
    QRectF cellRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::array<qint64, kHeatmapDays> m_cells{};
};

} // namespace vesk::profile::ui
