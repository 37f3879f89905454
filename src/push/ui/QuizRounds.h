#pragma once

#include "push/PushQuizModel.h"
#include "ui/FittedLabel.h"
#include "ui/ThemeColor.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// The views of the quiz's four rounds. Each shows the model's state and passes clicks and text
// on; none judges. They redraw on the model's changed().
namespace vesk::ui {
class PrimaryButton;
}

namespace vesk::push::ui {

class QuizTile;

// The heading line that opens every round: 12 px bold, letter-spaced, secondary text colour.
QLabel *roundHeading(const QString &key, QWidget *parent = nullptr);

// Success when the round is solved, danger while its mistake flag is set, else the border.
vesk::ui::ThemeColor roundColor(const PushQuizModel &model);

// Build the word: the placed tiles in an answer area, and the pool of every letter below.
// Typing a letter places its tile; Space types a space, never presses the tile with the focus
// (Enter does); Backspace takes back the last letter placed.
class ArrangeRoundView : public QWidget
{
    Q_OBJECT
public:
    ArrangeRoundView(PushQuizModel &model, const PushQuizRound &round, const words::Word &word, QWidget *parent = nullptr);
    QList<QuizTile *> poolTiles() const { return m_pool; }
    QList<QuizTile *> placedTiles() const { return m_placed; }
    QWidget *answerArea() const { return m_area; }
    QLabel *tryAgain() const { return m_tryAgain; }
    // The keyboard starts on the first letter of the pool.
    void focusFirstTile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // A letter typed places the first unused tile of that letter, in any case; a space places a
    // space tile when the answer has one. False when the key types nothing.
    bool type(const QString &typed);
    void keepFocus(int pool, int placed);

    PushQuizModel &m_model;
    PushQuizRound m_round;
    QWidget *m_area;
    QWidget *m_placedBox;
    QList<QuizTile *> m_placed;
    QList<QuizTile *> m_pool;
    QLabel *m_tryAgain;
};

// Pair words with meanings: two columns of tiles.
class PairsRoundView : public QWidget
{
    Q_OBJECT
public:
    enum class TileState { Matched, Wrong, Selected, Idle };

    PairsRoundView(PushQuizModel &model, const PushQuizRound &round, QWidget *parent = nullptr);
    QList<QuizTile *> leftTiles() const { return m_left; }
    QList<QuizTile *> rightTiles() const { return m_right; }
    TileState leftState(int i) const;
    TileState rightState(int j) const;

private:
    void refresh();

    PushQuizModel &m_model;
    PushQuizRound m_round;
    QList<QuizTile *> m_left;
    QList<QuizTile *> m_right;
};

// The card of the judge round: a horizontal swipe answers (right yes, left no). A drag starts
// past 40 px; only its end counts, when it moved more than 80 px sideways.
class JudgeCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDragStart = 40;
    static constexpr qreal kAnswerDistance = 80;

    explicit JudgeCard(QWidget *parent = nullptr);
    void setBorder(vesk::ui::ThemeColor color);

Q_SIGNALS:
    void swiped(bool yes);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    vesk::ui::ThemeColor m_border;
    std::optional<QPointF> m_pressed;
    bool m_dragging = false;
};

// Does this meaning fit the word? The card and the no / yes buttons.
class JudgeRoundView : public QWidget
{
    Q_OBJECT
public:
    JudgeRoundView(PushQuizModel &model, const PushQuizRound &round, const words::Word &word, QWidget *parent = nullptr);
    JudgeCard *card() const { return m_card; }
    QAbstractButton *noButton() const { return m_no; }
    QAbstractButton *yesButton() const { return m_yes; }
    QLabel *tryAgain() const { return m_tryAgain; }
    QLabel *originLabel() const { return m_origin; }

private:
    void refresh();

    PushQuizModel &m_model;
    JudgeCard *m_card;
    QLabel *m_origin = nullptr;
    QLabel *m_tryAgain;
    QAbstractButton *m_no;
    QAbstractButton *m_yes;
};

// Type the word for its meaning. Return submits whatever the field holds; the check button only
// a text that is not blank. A wrong answer empties the field and keeps the focus in it; the
// mistake shows until the learner types again.
class TypeRoundView : public QWidget
{
    Q_OBJECT
public:
    TypeRoundView(PushQuizModel &model, const words::Word &word, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    vesk::ui::PrimaryButton *checkButton() const { return m_check; }
    QLabel *tryAgain() const { return m_tryAgain; }
    QWidget *fieldFrame() const { return m_frame; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void submit();
    void refresh();

    PushQuizModel &m_model;
    QWidget *m_frame;
    QLineEdit *m_field;
    QLabel *m_tryAgain;
    vesk::ui::PrimaryButton *m_check;
};

} // namespace vesk::push::ui
