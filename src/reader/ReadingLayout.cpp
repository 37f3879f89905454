/*
 * Turns page text and its vocabulary into a reading layout, and picks the context of one sentence
 * out of such a layout. The text is split into sentences and into segments, plain segments are cut
 * at sentence starts, and one forward pass links segments to sentences. ReadingLayoutBuilder runs
 * that work on the worker pool and hands the result back through a signal. sentenceTarget() reads
 * a finished layout together with the page text.
 */
#include "reader/ReadingLayout.h"

#include "core/text/Text.h"
#include "core/threads/WorkerPool.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace vesk::reader {
namespace {

// A run of plain text that reaches across the start of a sentence (". “" before a quoted
// sentence, ".\n\n(" before a new paragraph) is cut there, so the opening mark goes with the
// sentence it opens: it is highlighted with it, starts its paragraph and never carries the
// previous sentence's icon. Ids are numbered again in order.
QList<ReadingSegment> splitAtSentenceStarts(QList<ReadingSegment> segments, const QList<sentences::SentenceRange> &sentences)
{
    if (sentences.isEmpty())
        return segments;
    QList<ReadingSegment> out;
    out.reserve(segments.size() + sentences.size());
    qsizetype next = 0; // the first sentence starting after the current segment's start
    for (ReadingSegment &segment : segments) {
        // Segments and sentences are walked side by side, so both must come in rising order of
        // start. A sentence that starts exactly where the segment does needs no cut.
        while (next < sentences.size() && sentences.at(next).start <= segment.start)
            ++next;
        if (segment.kind != ReadingKind::Text || next >= sentences.size() || sentences.at(next).start >= segment.end()) {
            out.append(std::move(segment));
            continue;
        }
        qint64 from = segment.start;
        while (next < sentences.size() && sentences.at(next).start < segment.end()) {
            // With the segment ". “" at 10 and a sentence starting at 12, the pieces are ". " at
            // 10 and "“" at 12.
            const qint64 cut = sentences.at(next).start;
            out.append({0, segment.text.mid(from - segment.start, cut - from), ReadingKind::Text, std::nullopt, from});
            from = cut;
            ++next;
        }
        out.append({0, segment.text.mid(from - segment.start), ReadingKind::Text, std::nullopt, from});
    }
    // The pieces were all made with id 0, while indexById and sentenceOfSegment need a distinct id
    // for each segment.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i].id = i;
    return out;
}

} // namespace

ReadingLayout buildReadingLayout(const QString &text, const QList<books::BookVocabItem> &vocab)
{
    ReadingLayout layout;
    layout.text = text;
    layout.sentences = sentences::splitSentences(text);
    layout.segments = splitAtSentenceStarts(makeReadingSegments(text, vocab), layout.sentences);
    const int n = int(layout.sentences.size());
    layout.sentenceOfSegment.reserve(layout.segments.size());
    layout.indexById.reserve(layout.segments.size());
    int c = 0; // only moves forward
    for (qsizetype i = 0; i < layout.segments.size(); ++i) {
        const ReadingSegment &s = layout.segments.at(i);
        layout.indexById.insert(s.id, i);
        // Skips the sentences that end before this segment starts, but stops at the last one so
        // that c stays a valid index. A segment starting exactly on a sentence's end stays with
        // that sentence.
        if (c < n - 1) {
            int j = c;
            while (j < n - 1 && s.start > layout.sentences.at(j).end)
                ++j;
            c = j;
        }
        // The skip alone proves nothing: a segment before the first sentence or in a gap between
        // two gets no entry.
        if (c < n && layout.sentences.at(c).start <= s.start && s.start <= layout.sentences.at(c).end)
            layout.sentenceOfSegment.insert(s.id, c);
    }
    return layout;
}

ReadingLayoutBuilder::ReadingLayoutBuilder(QObject *parent) : QObject(parent) {}

void ReadingLayoutBuilder::request(const QString &text, const QList<books::BookVocabItem> &vocab)
{
    const quint64 generation = ++m_generation;
    // Replaced builds count too, so isBuilding() stays true until the last of them has ended.
    ++m_pending;
    auto *watcher = new QFutureWatcher<ReadingLayout>(this);
    // Connected before the future is set, so that a build that finishes at once is not missed.
    connect(watcher, &QFutureWatcher<ReadingLayout>::finished, this, [this, watcher, generation] {
        --m_pending;
        watcher->deleteLater();
        if (generation == m_generation)
            Q_EMIT built(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&workerPool(), [text, vocab] { return buildReadingLayout(text, vocab); }));
}

std::optional<sentences::SentenceTarget> sentenceTarget(const std::optional<QString> &pageText, const QString &pageId,
                                                        const ReadingLayout &layout, int index,
                                                        const std::optional<QString> &selection)
{
    if (!pageText || index < 0 || index >= layout.sentences.size())
        return std::nullopt;
    const sentences::SentenceRange &s = layout.sentences.at(index);
    const QString &text = *pageText;
    const qsizetype n = text.size();
    // The page text is passed separately from the layout and may be shorter than the text the
    // sentence was found in.
    const qsizetype c = std::clamp<qsizetype>(s.start, 0, n);
    // lastIndexOf takes -1 as the last character, so a start of 0 must not reach it. In "A.\nB c.
    // D." the sentence at 8 finds the break at 2 and gets the paragraph "B c. D.".
    const qsizetype before = c > 0 ? text.lastIndexOf(QLatin1Char('\n'), c - 1) : -1;
    const qsizetype from = before < 0 ? 0 : before + 1;
    const qsizetype after = text.indexOf(QLatin1Char('\n'), c);
    const qsizetype to = after < 0 ? n : after;
    sentences::SentenceTarget target;
    target.text = s.text;
    target.paragraph = text::trimmedWhitespaceAndNewlines(text.mid(from, to - from));
    target.selection = selection;
    target.pageId = pageId;
    return target;
}

} // namespace vesk::reader
