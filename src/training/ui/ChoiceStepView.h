#pragma once

#include "training/StepRules.h"
#include "training/ui/StepBlocks.h"

#include <QWidget>

#include <optional>

// One choice step: the English word on a prompt card, its translation to pick among the options
// (one pick, final), the coach fox and Next. The word's AI card, looked up once, adds the part of
// speech and the pronunciation to the prompt.
namespace vesk::training::ui {

class OptionRow;

class ChoiceStepView : public QWidget
{
    Q_OBJECT
public:
    ChoiceStepView(const TrainingStep &step, StepServices services, QWidget *parent = nullptr);

    ChoiceStep &rules() const { return *m_rules; }
    PromptCard *prompt() const { return m_prompt; }
    QList<OptionRow *> rows() const { return m_rows; }
    NextButton *nextButton() const { return m_next; }
    void setPaused(bool paused);
    // Where the keyboard starts: the first option the learner can pick (Next once picked).
    QWidget *answerControl() const;
    // The card once the look-up returns (tests hand one in).
    void setCard(const std::optional<wordcard::WordCardData> &card);

Q_SIGNALS:
    void answered(bool right);
    void next();

private:
    QCoro::Task<> lookUpCard();
    void refresh();

    StepServices m_services;
    ChoiceStep *m_rules;
    PromptCard *m_prompt;
    QList<OptionRow *> m_rows;
    NextButton *m_next;
};

// One option: its text, tinted and marked once the step is answered.
class OptionRow : public TintedCell
{
    Q_OBJECT
public:
    explicit OptionRow(const QString &option, QWidget *parent = nullptr);
    void setTint(Tint tint) { setState(tint); }
};

} // namespace vesk::training::ui
