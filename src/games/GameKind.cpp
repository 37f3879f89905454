/*
 * Holds the fixed texts of the games in one table and looks them up in both directions. info()
 * goes from a kind to its row by position, and gameKindFromRaw() goes from a raw value back to its
 * kind by searching the same rows, so the two directions cannot disagree.
 */
#include "games/GameKind.h"

namespace vesk::games {

namespace {

const std::array<GameKindInfo, 8> &table()
{
    // Rows must stand in the order of the GameKind enumerators, because info() uses the
    // enumerator's number as the row index. A swapped pair would still compile but show one game's
    // texts for another, and a left-out last row would be filled with empty strings.
    static const std::array<GameKindInfo, 8> kinds{{
        {QStringLiteral("flashcards"), QStringLiteral("Flashcards"), QStringLiteral("Flip. Learn. Repeat."),
         QStringLiteral("rectangle.stack.fill"), QStringLiteral("Easy"), QStringLiteral("3 min"),
         QStringLiteral("Classic flashcards with smooth flip animations")},
        {QStringLiteral("quiz"), QStringLiteral("Quiz"), QStringLiteral("Pick. The. Right. One."),
         QStringLiteral("questionmark.circle.fill"), QStringLiteral("Medium"), QStringLiteral("3 min"),
         QStringLiteral("Multiple choice \u2014 pick the correct translation")},
        {QStringLiteral("wordMatch"), QStringLiteral("Word Match"), QStringLiteral("Drag. Drop. Learn."),
         QStringLiteral("link"), QStringLiteral("Easy"), QStringLiteral("2 min"),
         QStringLiteral("Match words with their translations by dragging cards")},
        {QStringLiteral("fillBlank"), QStringLiteral("Fill the Blank"), QStringLiteral("Complete. The. Sentence."),
         QStringLiteral("pencil.and.list.clipboard"), QStringLiteral("Hard"), QStringLiteral("4 min"),
         QStringLiteral("Read the sentence and type the missing word")},
        {QStringLiteral("tapWord"), QStringLiteral("Tap the Word"), QStringLiteral("See. Tap. Win."),
         QStringLiteral("hand.tap.fill"), QStringLiteral("Easy"), QStringLiteral("2 min"),
         QStringLiteral("Tap the correct English word for the given translation")},
        {QStringLiteral("timerChallenge"), QStringLiteral("Timer Challenge"), QStringLiteral("Beat. The. Clock."),
         QStringLiteral("timer"), QStringLiteral("Hard"), QStringLiteral("30 sec"),
         QStringLiteral("Answer as many as you can before time runs out")},
        {QStringLiteral("wordGuess"), QStringLiteral("Word Guess"), QStringLiteral("Six. Tries. Go."),
         QStringLiteral("textformat.abc"), QStringLiteral("Hard"), QStringLiteral("4 min"),
         QStringLiteral("Guess the English word from its meaning in six tries")},
        {QStringLiteral("dictation"), QStringLiteral("Dictation"), QStringLiteral("Listen. Then. Type."),
         QStringLiteral("ear.fill"), QStringLiteral("Medium"), QStringLiteral("2 min"),
         QStringLiteral("Hear the word and type exactly what you heard")},
    }};
    return kinds;
}

} // namespace

// The kind must be one of the declared enumerators, as the array index is not range-checked. The
// reference stays valid until the program's static objects are destroyed.
const GameKindInfo &info(GameKind kind)
{
    return table()[size_t(kind)];
}

QString rawValue(GameKind kind)
{
    return info(kind).rawValue;
}

std::optional<GameKind> gameKindFromRaw(const QString &raw)
{
    // Compares case-sensitively and stops at the first match, so raw values must be unique:
    // "wordGuess" matches on the seventh pass.
    for (GameKind kind : allGameKinds)
        if (info(kind).rawValue == raw)
            return kind;
    return std::nullopt;
}

} // namespace vesk::games
