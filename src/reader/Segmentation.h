#pragma once

#include "books/BookRecords.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A page's text cut into what the reader draws and answers clicks on: vocabulary expressions
// (the page's vocabulary items, marked and looked up whole), words (runs of letters, apostrophes
// and hyphens) and plain text (spaces, punctuation, digits, everything else).
namespace vesk::reader {

enum class ReadingKind { Expression, Word, Text };

struct ReadingSegment
{
    qint64 id = 0;    // running number within one segmentation, from 0
    QString text;     // the exact characters of the page text it covers
    ReadingKind kind = ReadingKind::Text;
    std::optional<books::BookVocabItem> vocab; // the item of an expression
    qint64 start = 0; // UTF-16 offset in the page text

    qint64 end() const { return start + text.size(); }
    bool operator==(const ReadingSegment &) const = default;
};

// A word that OCR kept hyphenated at a line end ("exam-\nple") is one word segment whose text
// holds the hyphen and the line break as they stand; it is looked up and saved joined.
//
// The segments covering `text` exactly and in order: ids 0, 1, 2…, each start the previous
// start plus the previous text's length. Every item is matched in one pass: longest term (in
// characters) first, case-insensitive, any run of white space matching a space of the term, a
// word boundary wherever the term begins or ends with a letter, digit or "_". Items whose term
// is blank are left out. Empty text gives no segments. Safe on any thread.
QList<ReadingSegment> makeReadingSegments(const QString &text, const QList<books::BookVocabItem> &vocab);

// The text as words and plain runs; takes ids from `nextId` and leaves every start at 0.
QList<ReadingSegment> splitWordRuns(const QString &text, qint64 &nextId);

// The regular expression matching one term on a page.
QString vocabTermPattern(const QString &term);

// Where the letters resume when `text` has a line-end hyphen at `hyphen`: a letter, "-", spaces
// or tabs, one line break, spaces or tabs, then a lower-case letter. -1 otherwise, so a hyphen
// inside a line ("well-known") or before a capital or a blank line is no line-end hyphen.
qsizetype lineEndHyphenResume(const QString &text, qsizetype hyphen);
// The text with its line-end hyphens and their line breaks taken out: "exam-\nple" → "example".
QString joinLineEndHyphens(const QString &text);

// Letters, marks, "-" and "'" of the text, in order.
QString wordCharactersOnly(const QString &text);
// A word as it is looked up: its line-end hyphens joined, its letters, apostrophes and hyphens,
// without apostrophes and hyphens at either end, lower-cased ("--Well'" → "well"). May be empty.
QString normalizedReadingWord(const QString &word);
// Words never looked up: articles and the chunks of contractions.
const QSet<QString> &readingStopWords();
// Whether a click on the segment is worth a look-up: an expression always, a word when its
// normalised form is neither empty nor a stop word, plain text never.
bool isLookupCandidate(const ReadingSegment &segment);

} // namespace vesk::reader
