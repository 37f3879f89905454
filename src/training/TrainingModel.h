#pragma once

#include "words/TranslationVariants.h"
#include "words/Word.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The values a training session passes around: the learner's preferences, the steps a session
// is made of, the tips of a recall step and the counters of a session.
namespace vesk::training {

using vesk::words::RecallDirection;

// How many and which words a session takes, in the order the preferences list them.
enum class SessionSize {
    First10,  // due reviews first, then the oldest words; ten in all
    FirstNew, // every due review, then up to ten of the oldest new words
    N10,      // due reviews first, then other words at random; ten in all
    N20,
    N30,
    All, // due reviews first, then every other eligible word at random
};

const QList<SessionSize> &allSessionSizes();
// "first10", "firstNew", "10", "20", "30", "all".
QString rawValue(SessionSize size);
// The size stored as `raw` (exact, case-sensitive); any other text is FirstNew.
SessionSize parseSessionSize(const QString &raw);
// The limit of the sized cases (10, 20, 30); none for the others.
std::optional<int> sessionLimit(SessionSize size);
// The chip text of a size in the current interface language.
QString sizeLabel(SessionSize size);

struct TrainingPrefs
{
    SessionSize size = SessionSize::FirstNew;
    // Empty: no type filter, every word trains (untyped ones too). Else only words of these types.
    QSet<words::WordType> types;

    bool operator==(const TrainingPrefs &) const = default;
};

// One step of a session. Every step gets a fresh id when it is made.
struct TrainingStep
{
    enum class Kind { Match, Choice, Recall };

    Kind kind = Kind::Recall;
    QUuid id = QUuid::createUuid();
    // Match: two to five words to pair with their translations; `practiceIds` are the words the
    // step was built for (their answers are reported), not the ones added to fill it.
    QList<words::Word> words;
    QSet<QString> practiceIds;
    // Choice and recall: the word asked for.
    words::Word word;
    // Choice: two to four translations, `answer` being the right one.
    QStringList options;
    QString answer;
    // Recall.
    words::RecallDirection direction = words::RecallDirection::ToNative;

    static TrainingStep match(QList<words::Word> words, QSet<QString> practiceIds);
    static TrainingStep choice(words::Word word, QStringList options, QString answer);
    static TrainingStep recall(words::Word word, words::RecallDirection direction);
};

// The tips of one recall step; a field is empty until the tips opened reveal it.
struct TipContent
{
    std::optional<QString> pos;         // part of speech
    std::optional<QString> ipa;         // pronunciation
    std::optional<QString> synonym;
    std::optional<QString> context;     // a sentence with the word blanked out
    std::optional<QString> firstLetter; // one character
    std::optional<int> length;          // non-white-space characters of the expected answer

    bool operator==(const TipContent &) const = default;
};

// The counters of one session.
struct SessionStats
{
    qint64 correct = 0;
    qint64 wrong = 0;
    qint64 skipped = 0;
    qint64 streak = 0;
    qint64 bestStreak = 0;
    qint64 totalGain = 0;
    qint64 promoted = 0;
    qint64 scheduled = 0;
    qint64 reviewed = 0;
    qint64 mastered = 0;

    bool operator==(const SessionStats &) const = default;
};

} // namespace vesk::training
