#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

// The top of a game and of the push quiz: a row with the position in the run ("3 / 10", or
// another widget at its start such as a timer), the streak and score capsules at its end, and
// optionally the progress strip below the row. The row keeps 8 px between the capsules; the strip
// sits `stripGap` below it, the spacing of the column the header stands in.
namespace vesk::ui {

class ProgressStrip;
class ScoreBadge;
class StreakCounter;

class GameHeader : public QWidget
{
    Q_OBJECT
public:
    struct Parts
    {
        bool position = true;
        qreal positionSize = 14;
        QString positionPrefix; // "Card " before the numbers
        // The capsules and the strip shown, each with its starting value.
        std::optional<int> streak;
        std::optional<int> score;
        std::optional<double> progress;
        ThemeColor progressColor = ColorToken::Accent;
        int stripGap = 16;
    };

    explicit GameHeader(const Parts &parts, QWidget *parent = nullptr);

    // A widget at the row's start (in place of the position, when it is left out), and one
    // more at its end.
    void setLeading(QWidget *widget);
    void addTrailing(QWidget *widget);

    void setPosition(int position, int count);

    // The parts asked for; null for the ones left out.
    QLabel *position() const { return m_position; }
    StreakCounter *streak() const { return m_streak; }
    ScoreBadge *score() const { return m_score; }
    ProgressStrip *progress() const { return m_progress; }

private:
    QString m_prefix;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_position = nullptr;
    StreakCounter *m_streak = nullptr;
    ScoreBadge *m_score = nullptr;
    ProgressStrip *m_progress = nullptr;
};

} // namespace vesk::ui
