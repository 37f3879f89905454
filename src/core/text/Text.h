#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Text helpers shared by every area: the two kinds of trimming, counting and cutting by
// grapheme (characters as the learner sees them), and comparison of words.
namespace vesk::text {

// Spaces and tabs only (Unicode space separators and U+0009); new lines stay.
QString trimmedWhitespace(const QString &s);
// Spaces, tabs and new lines (LF, VT, FF, CR, NEL, LS, PS).
QString trimmedWhitespaceAndNewlines(const QString &s);

bool isBlank(const QString &s); // nothing left after trimming white space and new lines

// Grapheme clusters: "é" written as e + combining accent, a flag or a family emoji count as one.
int graphemeCount(const QString &s);
QString graphemePrefix(const QString &s, int count);

// A message from elsewhere (an error answer of the back end) fit for a label or a toast:
// trimmed of white space and new lines, and at most `maxGraphemes` graphemes long; a longer
// one is cut on a grapheme boundary and ends with "…" (counted in the limit). Costs time in
// proportion to the text's length, never more.
inline constexpr int kMaxMessageGraphemes = 300;
QString boundedMessage(const QString &s, int maxGraphemes = kMaxMessageGraphemes);

// An answer for a view that lays its text out whole: at most `maxUnits` UTF-16 units, cut after
// the last white space before the bound (else before it, on a character boundary). True when
// it was cut; the caller then says so.
inline constexpr qsizetype kMaxAnswerUnits = 64 * 1024;
bool cutLongAnswer(QString &text, qsizetype maxUnits = kMaxAnswerUnits);

// An argument or name given to the program as a message quotes it: at most kShownArgumentLength
// characters, then "…", with control characters as "?" (a terminal shows them as they are meant).
inline constexpr qsizetype kShownArgumentLength = 60;
QString shownArgument(const QString &argument);

// Trimmed (white space and new lines), lower-cased, NFC-normalised: the key two words are
// compared by.
QString comparisonKey(const QString &s);
// The chunks of a text between white space (Unicode, new lines included), empty chunks dropped.
QStringList splitAtWhitespace(const QString &s);
// Trimmed, every run of white space and new lines made one space, lower-cased, NFC-normalised:
// the key two terms or phrases are compared by ("Take  Off" and "take off" are one).
QString normalizedTerm(const QString &s);
bool sameWord(const QString &a, const QString &b);

// Every regular expression of the program goes through here, so \w, \b and friends follow
// Unicode properties rather than ASCII.
QRegularExpression regex(const QString &pattern,
                         QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

} // namespace vesk::text
