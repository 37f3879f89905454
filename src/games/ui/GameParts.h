#pragma once

#include "games/GameRules.h"
#include "ui/AnswerOption.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QString>

class QLineEdit;
class QLabel;
class QVBoxLayout;
class QWidget;

// Pieces the game screens are built from: their column, the spaced-out caption above a question,
// and the screen-wide style values.
namespace vesk::games::ui {

struct GameStyle
{
    static constexpr int padX = 20;
    static constexpr int padTop = 4;
    static constexpr int padBottom = 20;
    static constexpr int spacing = 16;
    static constexpr qreal captionSize = 12;
    static constexpr qreal captionSpacing = 1.5;
    static constexpr qreal promptSize = 46;
    static constexpr int promptGap = 28;
    static constexpr int maxWidth = 760;
};

// A page with the games' column layout (optionally inside a scroll area whose bar always shows).
struct GamePage
{
    QWidget *page = nullptr;   // what the game shows
    QVBoxLayout *column = nullptr;
};
GamePage makeGamePage(bool scrolls);

// The spaced capital caption above a question ("WHAT'S THE TRANSLATION?").
QLabel *captionLabel(const QString &text, QWidget *parent);

// A game's own notice in place of the play area (32 px of padding, centred, secondary text).
QLabel *emptyNotice(const QString &text);

// The answer field of the typing games: one line, 52 px high, outlined 2 px in a colour token
// on a radius of 16, without autocorrection or a focus ring of its own.
QLineEdit *answerField(QWidget *parent);
void setFieldTint(QLineEdit *field, vesk::ui::ColorToken tint);

// The look of an answer option in a state of the rules.
inline vesk::ui::AnswerOption::State optionLook(OptionState state)
{
    switch (state) {
    case OptionState::Correct: return vesk::ui::AnswerOption::State::Correct;
    case OptionState::Wrong: return vesk::ui::AnswerOption::State::Wrong;
    case OptionState::Idle: break;
    }
    return vesk::ui::AnswerOption::State::Idle;
}

} // namespace vesk::games::ui
