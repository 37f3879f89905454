#pragma once

#include "reader/Segmentation.h"
#include "sentences/SentenceSplitter.h"
#include "sentences/SentenceTargets.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <algorithm>

#include <optional>

// A page laid out for reading: its segments, its sentences and which sentence each segment is
// in; what a look-up is asked to show; the sentence target of one sentence.
namespace vesk::reader {

// A range of the page text in UTF-16 units.
struct TextRange
{
    qint64 location = 0;
    qint64 length = 0;
    qint64 end() const { return location + length; }
    bool operator==(const TextRange &) const = default;
};

struct ReadingLayout
{
    QString text; // the page text it was built from
    QList<ReadingSegment> segments;
    QList<sentences::SentenceRange> sentences;
    QHash<qint64, int> sentenceOfSegment; // segment id → sentence index; none outside every sentence
    QHash<qint64, qsizetype> indexById;   // segment id → index into segments

    const ReadingSegment *segmentById(qint64 id) const
    {
        const auto it = indexById.constFind(id);
        return it == indexById.cend() ? nullptr : &segments.at(*it);
    }
    // The segment that starts at `start`, or null.
    const ReadingSegment *segmentStartingAt(qint64 start) const
    {
        const auto it = std::lower_bound(segments.cbegin(), segments.cend(), start,
                                         [](const ReadingSegment &s, qint64 at) { return s.start < at; });
        return it != segments.cend() && it->start == start ? &*it : nullptr;
    }
    std::optional<int> sentenceOf(qint64 segmentId) const
    {
        const auto it = sentenceOfSegment.constFind(segmentId);
        return it == sentenceOfSegment.cend() ? std::nullopt : std::optional<int>(*it);
    }
};

// Segments and sentences of the page, and the sentence of each segment: the one whose range
// holds the segment's start, both ends included, the earlier of two touching sentences winning.
// A plain-text segment that reaches across a sentence's start is cut there. Pure; runs off the
// GUI thread.
ReadingLayout buildReadingLayout(const QString &text, const QList<books::BookVocabItem> &vocab);

// Builds layouts on a worker thread. A result is delivered only when no newer request was made
// since, so an older build never replaces a newer one.
class ReadingLayoutBuilder : public QObject
{
    Q_OBJECT
public:
    explicit ReadingLayoutBuilder(QObject *parent = nullptr);
    void request(const QString &text, const QList<books::BookVocabItem> &vocab);
    bool isBuilding() const { return m_pending > 0; }

Q_SIGNALS:
    void built(const vesk::reader::ReadingLayout &layout);

private:
    quint64 m_generation = 0;
    int m_pending = 0;
};

// What a look-up is asked to show; a new id for every gesture, so the same word looked up twice
// starts afresh.
struct LookupTarget
{
    QUuid id = QUuid::createUuid();
    QString word;
    std::optional<books::VocabCategory> category; // only for a page's vocabulary expression
    std::optional<QString> pageId;

    bool operator==(const LookupTarget &) const = default;
};

// The target of sentence `index` of the layout, with the line of the page text on which it
// starts (trimmed) as its paragraph. None without a page or for an index outside the sentences.
std::optional<sentences::SentenceTarget> sentenceTarget(const std::optional<QString> &pageText, const QString &pageId,
                                                        const ReadingLayout &layout, int index,
                                                        const std::optional<QString> &selection);

} // namespace vesk::reader
