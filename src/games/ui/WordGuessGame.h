#pragma once

#include "games/WordGuess.h"
#include "games/ui/GameView.h"
#include "ui/HoverButton.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

namespace vesk::ui {
class ScoreBadge;
}

namespace vesk::games::ui {

// The six rows of letter tiles; the typing row springs 6 px aside on a refused guess.
class GuessGrid : public QWidget
{
    Q_OBJECT
public:
    explicit GuessGrid(WordGuessRules &rules, QWidget *parent = nullptr);
    // The typing row's offset now (0 or 6 once settled).
    qreal rowOffset() const { return m_offset; }
    // Where a letter's tile stands (the typing row at rest), and the letters' font: both shrink
    // with the room the grid gets, so a letter stays inside its tile on a small window.
    QRectF tileRect(int row, int column) const;
    qreal tileRadius() const;
    QFont letterFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void follow();
    qreal tileSide() const;
    WordGuessRules &m_rules;
    int m_shownShake = 0;
    qreal m_offset = 0;
    QPointer<QVariantAnimation> m_spring;
};

// An on-screen key: a letter, return or delete. Keys never take the keyboard focus, so Space
// never presses one.
class GuessKey : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    enum class Kind { Letter, Return, Delete };
    GuessKey(Kind kind, QChar letter, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    QChar letter() const { return m_letter; }
    void setState(LetterState state);
    LetterState state() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    QChar m_letter;
    LetterState m_state = LetterState::Unused;
};

class WordGuessGame : public GameView
{
    Q_OBJECT
public:
    explicit WordGuessGame(GameContext context, QWidget *parent = nullptr);

    WordGuessRules &rules() const { return *m_rules; }
    GuessKey *key(QChar letter) const;
    GuessKey *returnKey() const { return m_return; }
    GuessKey *deleteKey() const { return m_delete; }
    GuessGrid *grid() const { return m_grid; }
    QLabel *meaning() const { return m_meaning; }
    QLabel *hint() const { return m_hint; }
    // Says why Enter was refused (too few letters); empty otherwise.
    QLabel *notice() const { return m_notice; }
    QLabel *resultLine() const { return m_resultLine; }
    QAbstractButton *nextButton() const { return m_next; }
    QLabel *emptyText() const { return m_empty; }
    void render() override;

    static QString emptyMessage() { return QStringLiteral("Add a few single English words (3\u20138 letters) to play."); }

protected:
    void wordsLoaded() override;
    QWidget *focusTarget() const override;
    // The physical keyboard plays as the on-screen one: letters type, Backspace takes the last
    // letter back, Enter submits the guess (and goes on to the next word once it is over).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildBoard();
    void nextWord();
    void refresh();

    WordGuessRules *m_rules;
    int m_shownIndex = -1;
    QLabel *m_position = nullptr;
    vesk::ui::ScoreBadge *m_score = nullptr;
    QLabel *m_meaning = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_notice = nullptr;
    GuessGrid *m_grid = nullptr;
    QWidget *m_keyboard = nullptr;
    QList<GuessKey *> m_keys;
    GuessKey *m_return = nullptr;
    GuessKey *m_delete = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_resultLine = nullptr;
    QAbstractButton *m_next = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace vesk::games::ui
