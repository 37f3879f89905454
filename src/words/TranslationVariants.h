#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vesk::words {
struct Word;
}

// Splitting a translation text ("1) дом, здание; 2) жильё (устар.)") into the primary
// translation, the accepted variants and a note, and checking a typed answer against a word.
// Pure functions; training, the games, the push quiz, the word list and the word card all call
// these same ones.
namespace vesk::words {

struct TranslationVariants
{
    QString primary;
    QStringList variants; // never empty; duplicates stay
    std::optional<QString> note;

    bool operator==(const TranslationVariants &) const = default;
};

TranslationVariants translationVariants(const QString &translation);
// translationVariants(translation).primary, without splitting the rest.
QString primaryVariant(const QString &translation);

// One ";"-separated part without its list number, white space collapsed, trailing commas cut;
// none when nothing is left.
std::optional<QString> cleanTranslationPiece(const QString &part);

// The translation trimmed; "word: gloss = explanation" gives only the part before the colon
// (a colon that opens the text doesn't count). No bracket removal, no splitting.
QString primaryTranslation(const QString &translation);

// Which way a typed answer goes: the learner sees the English word and types its translation
// (ToNative), or sees the translation and types the English word (ToEnglish).
enum class RecallDirection { ToNative, ToEnglish };

// A typed answer as it is compared: in Unicode NFC (an accent typed apart from its letter is
// the same character), trimmed, lower-cased, ё read as е, the punctuation
// . , ! ? ; : ' " ( ) « » - read as spaces, runs of spaces collapsed, one leading "a ", "an "
// or "the " dropped.
QString normalizeAnswer(const QString &text);

// The normalised answers a word accepts, without empty ones or repeats, first occurrence first.
// ToEnglish: the word itself. ToNative: the variants of its translation, then `moreTranslations`
// (what the word's AI card adds: its further translations, then its senses' translations).
QStringList acceptedAnswers(const Word &word, const QStringList &moreTranslations, RecallDirection direction);

// Whether `input` matches one of `answers` (from acceptedAnswers) after normalising. ToNative
// also takes the start of an answer when both are at least three characters long. An input
// that normalises to nothing is never right.
bool isAnswerAccepted(const QString &input, const QStringList &answers, RecallDirection direction);

} // namespace vesk::words
