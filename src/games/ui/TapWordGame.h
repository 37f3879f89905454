#pragma once

#include "games/TapWord.h"
#include "games/ui/GameView.h"
#include "ui/HoverButton.h"

#include <QWidget>

class QLabel;

namespace vesk::ui {
class StreakCounter;
}

namespace vesk::games::ui {

// One word chip: the English word (16 px bold) on a rounded card, tinted after the answer.
class TapChip : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    explicit TapChip(const QString &word, QWidget *parent = nullptr);
    void setState(OptionState state);
    OptionState state() const { return m_state; }
    // As wide as the whole word; a chip given less (a word longer than a row) elides it and
    // shows it whole in its tool tip.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool elided() const { return width() < sizeHint().width(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_word;
    OptionState m_state = OptionState::Idle;
};

class TapWordGame : public GameView
{
    Q_OBJECT
public:
    explicit TapWordGame(GameContext context, QWidget *parent = nullptr);

    TapWordRules &rules() const { return *m_rules; }
    QList<TapChip *> chips() const { return m_chips; }
    QWidget *chipBox() const { return m_chipBox; }
    void render() override;

protected:
    void wordsLoaded() override;
    QWidget *focusTarget() const override;

private:
    void buildRound();
    void refreshChips();
    void pick(int chip);

    TapWordRules *m_rules;
    int m_shownIndex = -1;
    QList<TapChip *> m_chips;
    QWidget *m_chipBox = nullptr;
    QLabel *m_score = nullptr;
    vesk::ui::StreakCounter *m_streak = nullptr;
};

} // namespace vesk::games::ui
