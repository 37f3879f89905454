#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

// What a game shows before it can start: a spinner while its words load, a notice when the
// learner has too few words to play, or, when the word list could not be loaded at all, a
// notice with a Refresh button.
namespace vesk::ui {

class Spinner;

class GameGate : public QWidget
{
    Q_OBJECT
public:
    enum class State { Loading, NotEnoughWords, LoadFailed };

    // The fewest words the multiple-choice games need (the notice names it).
    static constexpr int minimumWords = 4;

    explicit GameGate(State state = State::Loading, QWidget *parent = nullptr);
    void setState(State state);
    State state() const { return m_state; }

    // The notice shown (empty while loading).
    QString noticeText() const;
    QAbstractButton *refreshButton() const { return m_refresh; }
    Spinner *spinner() const { return m_spinner; }

Q_SIGNALS:
    void refreshRequested();

private:
    void apply();
    State m_state;
    Spinner *m_spinner;
    QLabel *m_icon;
    QLabel *m_notice;
    QAbstractButton *m_refresh;
};

} // namespace vesk::ui
