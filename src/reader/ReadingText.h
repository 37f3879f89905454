#pragma once

#include "reader/ReadingLayout.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The string the reader's text view shows for a page, built from its segments: paragraph
// breaks before chosen segments, a translate icon (a thin space and an inline object) after the
// last word of chosen sentences, and the marks drawn under the text. Positions in the built
// string differ from page offsets by the inserted breaks and icons; OffsetMap converts.
namespace vesk::reader {

struct ReadingTextInputs
{
    QList<ReadingSegment> segments;
    std::optional<TextRange> activeRange;  // the active sentence, page offsets
    std::optional<qint64> activeWord;      // segment id
    QSet<qint64> breakBefore;              // segment ids that start a paragraph
    QSet<qint64> visited;                  // segment ids of visited sentences
    std::optional<TextRange> highlightRange; // a looked-up phrase, page offsets
    double fontSize = 18;
    QHash<qint64, int> sentenceIcons;      // segment id → sentence index of the icon after it
};

// What is drawn behind a run of text.
enum class ReadingMark : quint8 {
    None,
    Expression,     // a vocabulary expression
    FalseFriend,    // a vocabulary expression of the false-friend kind
    ActiveSentence, // a segment of the active sentence
    ActiveWord,     // the highlighted segment, or the looked-up phrase
};

struct ReadingRun
{
    int start = 0;
    int length = 0;
    ReadingMark background = ReadingMark::None;
    bool visitedUnderline = false; // dotted

    bool operator==(const ReadingRun &) const = default;
};

struct SentenceIconEntry
{
    int location = 0; // of the thin space
    int length = 0;   // 2: the thin space and the inline object
    int sentence = 0;

    bool operator==(const SentenceIconEntry &) const = default;
};

// The icon: a thin space, then the inline object.
inline constexpr QChar kThinSpace = QChar(0x2009);
inline constexpr QChar kIconObject = QChar(0xFFFC);

struct BuiltReadingText
{
    QString string;
    QList<int> starts;               // per segment, where its text begins in `string`
    QList<SentenceIconEntry> icons;  // in string order
    QList<ReadingRun> runs;          // marks, in string order
    bool paragraphSpacing = false;   // any paragraph break was asked for
};

BuiltReadingText buildReadingText(const ReadingTextInputs &in);

// Between page offsets and positions in the built string. A segment's span in the string runs
// from its start to the next segment's and includes its icon; offsets clamp to the segment's
// text length, so a position in a tail behind an icon maps as if the icon were absent.
class OffsetMap
{
public:
    OffsetMap() = default;
    OffsetMap(QList<ReadingSegment> segments, QList<int> starts)
        : m_segments(std::move(segments)), m_starts(std::move(starts))
    {
    }

    int stringPosition(qint64 pageOffset) const;
    std::optional<qsizetype> segmentIndex(int stringPosition) const;
    qint64 pageOffset(int stringPosition) const;
    const ReadingSegment *segment(int stringPosition) const;

    const QList<ReadingSegment> &segments() const { return m_segments; }
    const QList<int> &starts() const { return m_starts; }

private:
    QList<ReadingSegment> m_segments;
    QList<int> m_starts;
};

} // namespace vesk::reader
