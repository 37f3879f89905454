#pragma once

#include "training/StepRules.h"
#include "training/ui/StepBlocks.h"
#include "ui/HoverButton.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

// One recall step: the prompt, the answer field with its hint, the tips the learner asked for,
// the coach fox, and the action bar (Tip, Reveal, Skip, and Check that becomes Next).
namespace vesk::training::ui {

class RecallAction;

class RecallStepView : public QWidget
{
    Q_OBJECT
public:
    static constexpr Millis focusAfter = 150ms;

    RecallStepView(const TrainingStep &step, StepServices services, QWidget *parent = nullptr);

    RecallStep &rules() const { return *m_rules; }
    PromptCard *prompt() const { return m_prompt; }
    QLineEdit *field() const { return m_field; }
    FeedbackBanner *banner() const { return m_banner; }
    FeedbackBanner *lettersBanner() const { return m_letters; }
    FeedbackBanner *synonymBanner() const { return m_synonym; }
    FeedbackBanner *contextBanner() const { return m_context; }
    QLabel *contextText() const { return m_contextText; }
    QLabel *lettersPattern() const { return m_lettersPattern; }
    QAbstractButton *tipButton() const;
    QAbstractButton *revealButton() const;
    QAbstractButton *skipButton() const;
    QAbstractButton *mainButton() const; // Check, then Next
    int shakeOffset() const { return m_shakeOffset; }

    void setPaused(bool paused);
    // Where the keyboard starts: the answer field (Next once answered).
    QWidget *answerControl() const;
    void setGain(std::optional<qint64> gain);
    void setCard(const std::optional<wordcard::WordCardData> &card);

Q_SIGNALS:
    void answered(const vesk::training::RecallAnswer &answer);
    void next();

private:
    QCoro::Task<> lookUpCard();
    QCoro::Task<> focusLater();
    void refresh();
    void shake();
    void setShakeOffset(int offset);

    StepServices m_services;
    RecallStep *m_rules;
    PromptCard *m_prompt;
    FeedbackBanner *m_banner;
    QLabel *m_bannerText;
    QLabel *m_bannerNote;
    QWidget *m_answerBlock;
    QLineEdit *m_field;
    FeedbackBanner *m_letters;
    QLabel *m_lettersPattern;
    QLabel *m_lettersCount;
    FeedbackBanner *m_synonym;
    QLabel *m_synonymText;
    FeedbackBanner *m_context;
    QLabel *m_contextText;
    RecallAction *m_tip;
    RecallAction *m_reveal;
    RecallAction *m_skip;
    vesk::ui::PrimaryButton *m_main;
    QVariantAnimation *m_shake = nullptr;
    int m_shakeOffset = 0;
};

// Tip, Reveal and Skip: an icon over an upper-case title.
class RecallAction : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    RecallAction(const QString &icon, const QString &title, QWidget *parent = nullptr);
    // At least 64 px wide, and as wide as the whole label ("ПРОПУСТИТЬ"); never narrower.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont labelFont();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
};

// The answer field, painted over its tinted rounded background.
class AnswerField : public QLineEdit
{
    Q_OBJECT
public:
    explicit AnswerField(QWidget *parent = nullptr);
    void setTint(Tint tint, bool filled);
    Tint tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Tint m_tint = Tint::None;
    bool m_filled = false;
};

} // namespace vesk::training::ui
