#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The eight games, in the order of the hub, with what the hub shows of each. The texts are fixed
// English texts of the program.
namespace vesk::games {

enum class GameKind { Flashcards, Quiz, WordMatch, FillBlank, TapWord, TimerChallenge, WordGuess, Dictation };

inline constexpr std::array<GameKind, 8> allGameKinds{
    GameKind::Flashcards, GameKind::Quiz,           GameKind::WordMatch, GameKind::FillBlank,
    GameKind::TapWord,    GameKind::TimerChallenge, GameKind::WordGuess, GameKind::Dictation};

struct GameKindInfo
{
    QString rawValue;
    QString title;
    QString tagline;
    QString symbol;
    QString difficulty;
    QString duration;
    QString summary;
};

const GameKindInfo &info(GameKind kind);
QString rawValue(GameKind kind);
// Exactly one of the eight raw values ("wordGuess"); anything else, other capitals or spaces
// included, is none.
std::optional<GameKind> gameKindFromRaw(const QString &raw);

// The hub's grid: columns at least 340 wide, 16 apart, as many as fit (at least one).
inline constexpr int kHubColumnMin = 340;
inline constexpr int kHubSpacing = 16;
inline int hubColumns(int width) { return qMax(1, (width + kHubSpacing) / (kHubColumnMin + kHubSpacing)); }

} // namespace vesk::games
