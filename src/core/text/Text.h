#pragma once

#include <QRegularExpression>
#include <QString>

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

// Trimmed (white space and new lines), lower-cased, NFC-normalised: the key two words are
// compared by.
QString comparisonKey(const QString &s);
bool sameWord(const QString &a, const QString &b);

// Every regular expression of the program goes through here, so \w, \b and friends follow
// Unicode properties rather than ASCII.
QRegularExpression regex(const QString &pattern,
                         QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

} // namespace vesk::text
