#pragma once

#include <QList>
#include <QString>

// Cutting a page's text into sentences. Offsets count UTF-16 units of the page text.
namespace vesk::sentences {

struct SentenceRange
{
    qint64 start = 0; // first unit of the sentence
    qint64 end = 0;   // one past its last unit
    QString text;     // the page text between the two, unchanged

    bool operator==(const SentenceRange &) const = default;
};

// The sentences of a page in text order, never overlapping and never crossing a blank line.
// The text is cut into paragraphs at blank lines (a line of only spaces counts as blank), each
// paragraph into the chunks of the Unicode sentence rules, and chunks are joined again where one
// ends in a known abbreviation ("Dr.", "e.g.", a lone "B.") or lacks sentence-final punctuation
// (a heading line joins the sentence below it). Blank text gives none. Safe on any thread.
QList<SentenceRange> splitSentences(const QString &text);

} // namespace vesk::sentences
