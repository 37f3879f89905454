#pragma once

#include "games/GameRules.h"

#include <QPointF>
#include <QRectF>
#include <QSet>

#include <optional>

// Word match: up to five words on the left, their translations in another order on the right;
// the learner drags each word onto its translation. A word is reported when it lands on its own
// translation: right unless it was dropped on another translation first.
namespace vesk::games {

struct TargetFrame
{
    QString id;
    QRectF frame;
};

// The target under a drop point: frames widened by 8 px left and right and 4 px above and
// below; none between or beside the targets.
std::optional<QString> hitTarget(const QList<TargetFrame> &targets, QPointF point);

class WordMatchRules : public GameRules
{
    Q_OBJECT
public:
    using GameRules::GameRules;

    enum class Drop { Right, Wrong, Beside };

    static constexpr int wordCount = 5;
    static constexpr int hitSlopX = 8;
    static constexpr int hitSlopY = 4;
    static constexpr Millis shakeTime{150};

    // The right column's order (a shuffle of the game words).
    void shuffleTargets();
    const QList<GameWord> &targets() const { return m_targets; }
    const QSet<QString> &matched() const { return m_matched; }
    const QSet<QString> &missed() const { return m_missed; }
    bool isMatched(const QString &id) const { return m_matched.contains(id); }
    bool finished() const;

    // Word `wordId` dropped on target `targetId` (none: beside every target). A matched word
    // can't be dropped; a drop on a matched target is wrong. A drop on an unmatched target that
    // shows the same translation as the word's own counts as right, and the two look-alike
    // targets change places so the match stands where it was made.
    Drop drop(const QString &wordId, const std::optional<QString> &targetId);
    void restart(const QList<words::Word> &storeWords);

private:
    std::optional<GameWord> word(const QString &id) const;
    void setMatched(QSet<QString> matched);

    QList<GameWord> m_targets;
    QSet<QString> m_matched;
    QSet<QString> m_missed;
};

} // namespace vesk::games
