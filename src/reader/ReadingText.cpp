/*
 * Builds the string shown for a page from its segments and converts positions between that string
 * and the page text. buildReadingText() appends segment by segment, noting where each one starts,
 * and adds breaks, icons and marks on the way. OffsetMap needs exactly those starts next to the
 * same segments, and the builder itself uses it at the end to place the looked-up phrase.
 */
#include "reader/ReadingText.h"

#include <algorithm>

namespace vesk::reader {
namespace {

// Removes trailing spaces and tabs (not line breaks) and clips the runs that reached into them.
void trimTrailingSpaces(BuiltReadingText &out)
{
    // An icon is never cut off, because it ends in the object character and the loop stops there.
    qsizetype n = out.string.size();
    while (n > 0 && (out.string.at(n - 1) == QLatin1Char(' ') || out.string.at(n - 1) == QLatin1Char('\t')))
        --n;
    if (n == out.string.size())
        return;
    out.string.truncate(n);
    // Runs were added in string order, so the first one from the back that starts before the new
    // end is the last to need a change. If "One.  " shrinks from 6 to 4, a run of 6 at 0 becomes 4
    // long and a run at 4 is removed.
    while (!out.runs.isEmpty()) {
        ReadingRun &run = out.runs.last();
        if (run.start >= n)
            out.runs.removeLast();
        else {
            run.length = std::min<int>(run.length, int(n) - run.start);
            break;
        }
    }
}

} // namespace

BuiltReadingText buildReadingText(const ReadingTextInputs &in)
{
    BuiltReadingText out;
    out.paragraphSpacing = !in.breakBefore.isEmpty();
    if (in.segments.isEmpty())
        return out;
    qsizetype total = 0;
    for (const ReadingSegment &s : in.segments)
        total += s.text.size();
    // Room for the most that can be added: one line break for each break and two characters for
    // each icon.
    out.string.reserve(total + in.breakBefore.size() + 2 * in.sentenceIcons.size());
    out.starts.reserve(in.segments.size());

    for (const ReadingSegment &segment : in.segments) {
        if (in.breakBefore.contains(segment.id)) {
            trimTrailingSpaces(out);
            // Text that already ends in a line break gets no second one, which would show as an
            // empty line.
            if (!out.string.endsWith(QLatin1Char('\n')))
                out.string.append(QLatin1Char('\n'));
        }
        // Taken after the break, so the break counts as part of the previous segment's span.
        out.starts.append(int(out.string.size()));

        ReadingMark mark = ReadingMark::None;
        // The marks have an order: the active word beats an expression, and an expression beats
        // the active sentence, so vocabulary stays visible inside a highlighted sentence.
        if (segment.kind == ReadingKind::Expression) {
            const bool falseFriend = segment.vocab && segment.vocab->category.value == books::VocabCategory::FalseFriend;
            mark = falseFriend ? ReadingMark::FalseFriend : ReadingMark::Expression;
        } else if (in.activeRange && in.activeRange->location <= segment.start
                   && segment.start < in.activeRange->end()) {
            mark = ReadingMark::ActiveSentence;
        }
        const bool isActiveWord = in.activeWord && *in.activeWord == segment.id;
        if (isActiveWord)
            mark = ReadingMark::ActiveWord;
        const bool underline = in.visited.contains(segment.id) && !isActiveWord;

        auto appendRun = [&](const QString &chunk, bool marked = true) {
            if (chunk.isEmpty())
                return;
            // The run is recorded before the chunk is appended, while the string's size is still
            // the chunk's start.
            if (marked && (mark != ReadingMark::None || underline))
                out.runs.append({int(out.string.size()), int(chunk.size()), mark, underline});
            out.string.append(chunk);
        };

        const auto icon = in.sentenceIcons.constFind(segment.id);
        if (icon != in.sentenceIcons.cend()) {
            // For "end. " at position 0 the string becomes "end.", the icon at 4 and 5, then the
            // space at 6.
            qsizetype coreLength = segment.text.size();
            while (coreLength > 0 && segment.text.at(coreLength - 1).isSpace())
                --coreLength;
            appendRun(segment.text.left(coreLength));
            out.icons.append({int(out.string.size()), 2, *icon});
            out.string.append(kThinSpace);
            out.string.append(kIconObject);
            // The spaces after a sentence's last word: its marks end at the word.
            appendRun(segment.text.mid(coreLength), false);
        } else {
            appendRun(segment.text);
        }
    }

    if (in.highlightRange) {
        // The phrase is given in page offsets and can only be placed once all starts are known. An
        // empty range adds no run.
        const OffsetMap map(in.segments, out.starts);
        const int a = map.stringPosition(in.highlightRange->location);
        const int b = map.stringPosition(in.highlightRange->end());
        if (a < b && b <= out.string.size())
            out.runs.append({a, b - a, ReadingMark::ActiveWord, false});
    }
    return out;
}

int OffsetMap::stringPosition(qint64 pageOffset) const
{
    // The last segment starting at or before the offset.
    const auto it = std::upper_bound(m_segments.cbegin(), m_segments.cend(), pageOffset,
                                     [](qint64 offset, const ReadingSegment &s) { return offset < s.start; });
    if (it == m_segments.cbegin())
        return 0;
    // upper_bound gives the first segment past the offset, so the one before it holds the offset.
    // An offset of 13 in a segment that starts at 10 and is shown from 12 gives 15.
    const qsizetype i = qsizetype(it - m_segments.cbegin()) - 1;
    if (i >= m_starts.size())
        return 0;
    const ReadingSegment &s = m_segments.at(i);
    return m_starts.at(i) + int(std::min<qint64>(pageOffset - s.start, s.text.size()));
}

std::optional<qsizetype> OffsetMap::segmentIndex(int stringPosition) const
{
    // An index found in the starts is used on the segments, so the two lists must be of equal
    // length.
    if (m_starts.size() != m_segments.size() || m_starts.isEmpty())
        return std::nullopt;
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), stringPosition);
    if (it == m_starts.cbegin())
        return std::nullopt;
    return qsizetype(it - m_starts.cbegin()) - 1;
}

qint64 OffsetMap::pageOffset(int stringPosition) const
{
    const auto i = segmentIndex(stringPosition);
    if (!i)
        return 0;
    const ReadingSegment &s = m_segments.at(*i);
    // For a four-character segment at page offset 100, shown from 50 with its icon at 54, position
    // 55 is 5 characters in, is clamped to 4 and gives 104.
    return s.start + std::min<qint64>(stringPosition - m_starts.at(*i), s.text.size());
}

const ReadingSegment *OffsetMap::segment(int stringPosition) const
{
    const auto i = segmentIndex(stringPosition);
    return i ? &m_segments.at(*i) : nullptr;
}

} // namespace vesk::reader
