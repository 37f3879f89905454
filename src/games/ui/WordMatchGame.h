#pragma once

#include "games/ui/GameView.h"
#include "games/WordMatch.h"

#include <optional>

class QLabel;

namespace vesk::games::ui {

// The board of word match: English words on the left, translations on the right. A word is
// dragged (after 10 px of movement) over the others and dropped on a translation; a miss shakes
// it 8 px aside for a moment. Without dragging, a click picks a word and a click on a
// translation then drops it there; from the keyboard the arrows move between the tiles and
// Space or Enter picks the word, then drops it on the translation.
class MatchBoard : public QWidget
{
    Q_OBJECT
public:
    MatchBoard(WordMatchRules &rules, QWidget *parent = nullptr);

    // Where the tiles stand now (board coordinates).
    QRectF wordFrame(const QString &id) const;
    QList<TargetFrame> targetFrames() const;
    std::optional<QString> dragging() const { return m_dragging; }
    std::optional<QString> shaking() const { return m_shaking; }
    // The word picked to be dropped by a click or a key.
    std::optional<QString> picked() const { return m_picked; }
    // The tile the keys act on: a column (0 words, 1 translations) and a row.
    struct Cursor
    {
        int column = 0;
        int row = 0;
        bool operator==(const Cursor &) const = default;
    };
    Cursor cursor() const { return m_cursor; }

    static constexpr int dragThreshold = 10;
    static constexpr int tileMinHeight = 56;
    static constexpr int spacing = 12;
    static constexpr int columnGap = 16;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Layout
    {
        QList<QRectF> words;
        QList<QRectF> targets;
        qreal height = 0;
    };
    Layout layout(int width) const;
    void paintTile(QPainter &p, const QRectF &frame, const QString &text, bool matched, bool target,
                   bool picked = false) const;
    // Picks an unmatched word (again: lets it go), or drops the picked word on a target.
    void activate(Cursor at);
    void dropOn(const QString &word, const std::optional<QString> &target);
    void moveCursor(int columns, int rows);
    QRectF cursorFrame() const;

    WordMatchRules &m_rules;
    std::optional<QString> m_pressed;
    QPointF m_pressAt;
    std::optional<QString> m_dragging;
    QPointF m_dragOffset;
    std::optional<QString> m_shaking;
    std::optional<QString> m_picked;
    Cursor m_cursor;
};

class WordMatchGame : public GameView
{
    Q_OBJECT
public:
    explicit WordMatchGame(GameContext context, QWidget *parent = nullptr);

    WordMatchRules &rules() const { return *m_rules; }
    MatchBoard *board() const { return m_board; }
    QLabel *scoreText() const { return m_score; }
    void render() override;

protected:
    void wordsLoaded() override;
    QWidget *focusTarget() const override;

private:
    WordMatchRules *m_rules;
    MatchBoard *m_board = nullptr;
    QLabel *m_score = nullptr;
};

} // namespace vesk::games::ui
