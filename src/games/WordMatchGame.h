#pragma once

#include "games/GameView.h"
#include "games/WordMatch.h"

#include <optional>

class QLabel;

namespace vesk::games {

// The board of word match: English words on the left, translations on the right. A word is
// dragged (after 10 px of movement) over the others and dropped on a translation; a miss shakes
// it 8 px aside for a moment.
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

private:
    struct Layout
    {
        QList<QRectF> words;
        QList<QRectF> targets;
        qreal height = 0;
    };
    Layout layout(int width) const;
    void paintTile(QPainter &p, const QRectF &frame, const QString &text, bool matched, bool target) const;

    WordMatchRules &m_rules;
    std::optional<QString> m_pressed;
    QPointF m_pressAt;
    std::optional<QString> m_dragging;
    QPointF m_dragOffset;
    std::optional<QString> m_shaking;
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

private:
    WordMatchRules *m_rules;
    MatchBoard *m_board = nullptr;
    QLabel *m_score = nullptr;
};

} // namespace vesk::games
