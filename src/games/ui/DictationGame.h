/*
 * Declares the screen on which the learner types a spoken word, holding the rules as a child
 * object and raw pointers to widgets of the current page. render() replaces those widgets, so a
 * pointer from an accessor shouldn't be kept across it.
 */
#pragma once

#include "games/Dictation.h"
#include "games/ui/GameView.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace vesk::ui {
class ScoreBadge;
}

namespace vesk::games::ui {

class DictationGame : public GameView
{
    Q_OBJECT
public:
    explicit DictationGame(GameContext context, QWidget *parent = nullptr);

    DictationRules &rules() const { return *m_rules; }
    QLineEdit *field() const { return m_field; }
    QAbstractButton *checkButton() const { return m_check; }
    QAbstractButton *speakButton() const { return m_speak; }
    QAbstractButton *slowButton() const { return m_slow; }
    QAbstractButton *revealButton() const { return m_reveal; }
    QLabel *wrongLine() const { return m_wrong; }
    // Says that the word can't be played, once the speaker has found no way to make a sound.
    QLabel *noSoundLine() const { return m_noSound; }
    void render() override;

private:
    void buildWord();
    void refresh();
    void submit();
    void settle();
    void speak(float rate);

    DictationRules *m_rules;
    // Index of the word the page was built for, or -1 while no word page is up; refresh() compares
    // it with the index of the rules.
    int m_shownIndex = -1;
    vesk::ui::ScoreBadge *m_score = nullptr;
    // Null while the gate or the result is shown, which refresh() and submit() take as the sign to
    // do nothing.
    QLineEdit *m_field = nullptr;
    QAbstractButton *m_check = nullptr;
    QAbstractButton *m_speak = nullptr;
    QAbstractButton *m_slow = nullptr;
    QAbstractButton *m_reveal = nullptr;
    QLabel *m_wrong = nullptr;
    QLabel *m_noSound = nullptr;
};

} // namespace vesk::games::ui
