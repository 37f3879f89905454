/*
 * Pairs words with shuffled translations by drag and drop. hitTarget() turns a drop point into a
 * target id, and drop() judges it against the matched and missed ids. A miss is only remembered;
 * the report waits until the word is matched and then tells whether it went right the first time.
 * restart() empties both sets, so old misses don't count in the new game.
 */
#include "games/WordMatch.h"

#include "core/text/Text.h"
#include "games/GameReporter.h"
#include "platform/Feedback.h"

namespace vesk::games {

std::optional<QString> hitTarget(const QList<TargetFrame> &targets, QPointF point)
{
    for (const TargetFrame &t : targets) {
        // Widened frames can overlap: targets 6 px apart vertically share a 2 px strip, where the
        // first in the list wins.
        const QRectF wide = t.frame.adjusted(-WordMatchRules::hitSlopX, -WordMatchRules::hitSlopY,
                                             WordMatchRules::hitSlopX, WordMatchRules::hitSlopY);
        if (wide.contains(point))
            return t.id;
    }
    return std::nullopt;
}

void WordMatchRules::shuffleTargets()
{
    m_targets = model().words();
    shuffle(m_targets, random());
    Q_EMIT changed();
}

bool WordMatchRules::finished() const
{
    // Comparing sizes is enough because drop() adds only ids found among the game words, and a set
    // holds each once. An empty game is never finished.
    return !model().words().isEmpty() && m_matched.size() == model().words().size();
}

std::optional<GameWord> WordMatchRules::word(const QString &id) const
{
    for (const GameWord &w : model().words())
        if (w.id == id)
            return w;
    return std::nullopt;
}

void WordMatchRules::setMatched(QSet<QString> matched)
{
    // Compared before the set is replaced; the cue also plays when restart() clears earlier
    // matches. The feedback service may be null.
    if (matched.size() != m_matched.size() && m_services.feedback)
        m_services.feedback->success();
    m_matched = std::move(matched);
}

WordMatchRules::Drop WordMatchRules::drop(const QString &wordId, const std::optional<QString> &targetId)
{
    const std::optional<GameWord> w = word(wordId);
    // Neither an unknown or matched word nor a drop beside the targets counts as a miss, so the
    // word can still be reported right.
    if (!w || m_matched.contains(wordId))
        return Drop::Beside;
    if (!targetId)
        return Drop::Beside;
    bool right = *targetId == wordId;
    if (!right && !m_matched.contains(*targetId)) {
        const std::optional<GameWord> target = word(*targetId);
        const auto key = [](const QString &s) { return text::trimmedWhitespaceAndNewlines(s).toLower(); };
        if (target && key(target->translation) == key(w->translation)) {
            // The look-alike target takes the place of the word's own one.
            qsizetype own = -1, dropped = -1;
            for (qsizetype i = 0; i < m_targets.size(); ++i) {
                if (m_targets[i].id == wordId)
                    own = i;
                if (m_targets[i].id == *targetId)
                    dropped = i;
            }
            // With targets A, C, B and A dropped on look-alike B, the order becomes B, C, A: A's
            // target now stands at the drop point, and B's stays free for B.
            if (own >= 0 && dropped >= 0)
                m_targets.swapItemsAt(own, dropped);
            right = true;
        }
    }
    if (right) {
        reporter().reportAnswer(wordId, !m_missed.contains(wordId));
        QSet<QString> matched = m_matched;
        matched.insert(wordId);
        setMatched(std::move(matched));
        Q_EMIT changed();
        return Drop::Right;
    }
    m_missed.insert(wordId);
    Q_EMIT changed();
    return Drop::Wrong;
}

void WordMatchRules::restart(const QList<words::Word> &storeWords)
{
    reporter().clearReported();
    model().buildGameWords(storeWords);
    // Shuffled here rather than through shuffleTargets(), whose changed() would go out before the
    // old matches are cleared.
    m_targets = model().words();
    shuffle(m_targets, random());
    m_missed.clear();
    setMatched({});
    Q_EMIT changed();
}

} // namespace vesk::games
