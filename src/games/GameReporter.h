#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

// Reports the learner's first answer on each word of a game: the fox reacts, and the answer is
// posted as a practice answer whose reply replaces the stored word.
namespace vesk {
namespace words {
class PracticeReporter;
}
class FoxReactionPort;
}

namespace vesk::games {

class GameReporter
{
public:
    // Posts through `practice` (null: the fox reacts, nothing is sent), which outlives the game:
    // a post outlives the game that made it and still updates the store when it answers.
    GameReporter(QString exercise, words::PracticeReporter *practice, FoxReactionPort &fox);

    const QString &exercise() const { return m_exercise; }
    const QSet<QString> &reported() const { return m_reported; }
    // A new go of a game reports its first answers again.
    void clearReported() { m_reported.clear(); }

    // Only the first answer per word since the reporter was made or last cleared has an effect:
    // the fox turns happy or sad (idle after 1.8 s) and POST /practice/<id> goes out with just
    // {"exercise", "outcome"}; the practice reporter tries a failed post again and says so when
    // it still fails. A reply that names another word is not applied.
    void reportAnswer(const QString &wordId, bool correct);

    static constexpr double settleSeconds = 1.8;

private:
    QString m_exercise;
    words::PracticeReporter *m_practice;
    FoxReactionPort &m_fox;
    QSet<QString> m_reported;
};

} // namespace vesk::games
