/*
 * Maps each session size to its stored text, limit and label, and builds the three kinds of
 * training step. Reading a size back has no table of its own: parseSessionSize() compares the text
 * with rawValue() of each size in allSessionSizes(), so a new size has to be added to both or it
 * reads back as FirstNew.
 */
#include "training/TrainingModel.h"

#include "core/i18n/Localization.h"

namespace vesk::training {

const QList<SessionSize> &allSessionSizes()
{
    static const QList<SessionSize> all{SessionSize::First10, SessionSize::FirstNew, SessionSize::N10,
                                        SessionSize::N20,     SessionSize::N30,      SessionSize::All};
    return all;
}

QString rawValue(SessionSize size)
{
    switch (size) {
    case SessionSize::First10: return QStringLiteral("first10");
    case SessionSize::FirstNew: return QStringLiteral("firstNew");
    case SessionSize::N10: return QStringLiteral("10");
    case SessionSize::N20: return QStringLiteral("20");
    case SessionSize::N30: return QStringLiteral("30");
    case SessionSize::All: return QStringLiteral("all");
    }
    return QStringLiteral("firstNew");
}

SessionSize parseSessionSize(const QString &raw)
{
    for (const SessionSize size : allSessionSizes())
        if (rawValue(size) == raw)
            return size;
    return SessionSize::FirstNew;
}

// None doesn't mean every word: First10 and FirstNew get it too, so a caller has to tell those
// sizes apart itself.
std::optional<int> sessionLimit(SessionSize size)
{
    switch (size) {
    case SessionSize::N10: return 10;
    case SessionSize::N20: return 20;
    case SessionSize::N30: return 30;
    default: return std::nullopt;
    }
}

QString sizeLabel(SessionSize size)
{
    switch (size) {
    case SessionSize::First10: return localized(QStringLiteral("training.preferences.firstWords"));
    case SessionSize::FirstNew: return localized(QStringLiteral("training.preferences.firstNewWords"));
    case SessionSize::All: return localized(QStringLiteral("training.preferences.all"));
    // Reached only by N10, N20 and N30, which have a limit to dereference; a new size without one
    // needs its own case above.
    default: return localized(QStringLiteral("training.preferences.sizeN"), {{QStringLiteral("count"), *sessionLimit(size)}});
    }
}

TrainingStep TrainingStep::match(QList<words::Word> words, QSet<QString> practiceIds)
{
    // The default member values supply the fresh id. Fields of the other kinds keep their
    // defaults, here and in the two functions below, so a reader has to look at kind first.
    TrainingStep s;
    s.kind = Kind::Match;
    s.words = std::move(words);
    s.practiceIds = std::move(practiceIds);
    return s;
}

TrainingStep TrainingStep::choice(words::Word word, QStringList options, QString answer)
{
    TrainingStep s;
    s.kind = Kind::Choice;
    s.word = std::move(word);
    s.options = std::move(options);
    s.answer = std::move(answer);
    return s;
}

TrainingStep TrainingStep::recall(words::Word word, words::RecallDirection direction)
{
    TrainingStep s;
    s.kind = Kind::Recall;
    s.word = std::move(word);
    s.direction = direction;
    return s;
}

} // namespace vesk::training
