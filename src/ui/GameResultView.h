#pragma once

#include "core/fox/FoxMood.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

// The end screen of a game (and of the quiz a notification opens): the fox in a mood, a title,
// a subtitle, an optional badge and an optional action button. While it is on screen the coach
// fox above the game hides; it shows again when this view hides or goes away.
namespace vesk::ui {

class FoxMascot;
class FoxReaction;
class Pill;

struct GameResult
{
    FoxMood mood = FoxMood::Happy;
    QString title;
    QString subtitle;
    std::optional<QString> badge;
    std::optional<QString> actionTitle;
    std::function<void()> action; // the button shows only with both a title and an action
};

class GameResultView : public QWidget
{
    Q_OBJECT
public:
    GameResultView(GameResult result, FoxReaction &coach, QWidget *parent = nullptr);
    ~GameResultView() override;

    const GameResult &result() const { return m_result; }
    FoxMascot *fox() const { return m_fox; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    Pill *badge() const { return m_badge; }
    QAbstractButton *actionButton() const { return m_button; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    GameResult m_result;
    QPointer<FoxReaction> m_coach;
    FoxMascot *m_fox;
    QLabel *m_title;
    QLabel *m_subtitle;
    Pill *m_badge = nullptr;
    QAbstractButton *m_button = nullptr;
};

} // namespace vesk::ui
