#pragma once

#include "training/StepRules.h"
#include "training/ui/StepBlocks.h"

#include <QWidget>

// One match step: English words on the left, their translations in another order on the right;
// the learner picks a word, then its translation. Next once every word is matched.
namespace vesk::training::ui {

class MatchCell;

class MatchStepView : public QWidget
{
    Q_OBJECT
public:
    MatchStepView(const TrainingStep &step, StepServices services, QWidget *parent = nullptr);

    MatchStep &rules() const { return *m_rules; }
    // The cells of a word, by its id.
    MatchCell *leftCell(const QString &id) const { return m_left.value(id); }
    MatchCell *rightCell(const QString &id) const { return m_rightCells.value(id); }
    NextButton *nextButton() const { return m_next; }
    void setPaused(bool paused);
    // Where the keyboard starts: the first open word (Next once all are matched).
    QWidget *answerControl() const { return nextOpenStop(); }

Q_SIGNALS:
    void solved(const QList<vesk::training::MatchResult> &results);
    void next();

private:
    void refresh();
    // Where the focus goes when the cell holding it closes.
    QWidget *nextOpenStop() const;

    StepServices m_services;
    MatchStep *m_rules;
    QHash<QString, MatchCell *> m_left;
    QHash<QString, MatchCell *> m_rightCells;
    NextButton *m_next;
    QString m_lastPicked;
};

// One cell of a column: its text centred, tinted, faded once matched.
class MatchCell : public TintedCell
{
    Q_OBJECT
public:
    explicit MatchCell(const QString &text, QWidget *parent = nullptr);
};

} // namespace vesk::training::ui
