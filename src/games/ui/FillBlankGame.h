/*
 * Declares the screen that shows an example sentence with a blank and takes one typed answer. Its
 * widget pointers belong to the current page: render() clears the field, button, sentence and
 * notice before choosing what to show next.
 */
#pragma once

#include "games/FillBlank.h"
#include "games/ui/GameView.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace vesk::ui {
class StreakCounter;
}

namespace vesk::games::ui {

class FillBlankGame : public GameView
{
    Q_OBJECT
public:
    explicit FillBlankGame(GameContext context, QWidget *parent = nullptr);

    FillBlankRules &rules() const { return *m_rules; }
    QLineEdit *field() const { return m_field; }
    QAbstractButton *checkButton() const { return m_check; }
    QLabel *sentence() const { return m_sentence; }
    QLabel *emptyText() const { return m_empty; }
    void render() override;

    static QString emptyMessage() { return QStringLiteral("None of your words have an example sentence yet."); }

protected:
    void wordsLoaded() override;

private:
    void buildSentence();
    void refresh();
    void submit();

    FillBlankRules *m_rules;
    // Index of the sentence the page was built for, or -1 when there is none; refresh() ignores
    // changes while it differs from the index of the rules.
    int m_shownIndex = -1;
    vesk::ui::StreakCounter *m_streak = nullptr;
    QLabel *m_sentence = nullptr;
    QLineEdit *m_field = nullptr;
    QAbstractButton *m_check = nullptr;
    // Set only while there are no sentences to play.
    QLabel *m_empty = nullptr;
};

} // namespace vesk::games::ui
