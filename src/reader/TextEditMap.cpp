/*
 * Compares the two texts once, in the constructor, and answers later questions from the stored
 * result. The shared start and end are found character by character, the middle through a table of
 * longest common word sequences. A range is carried over by mapping its first and last characters
 * and is accepted only if the new text reads the same there.
 */
#include "reader/TextEditMap.h"

#include <algorithm>
#include <vector>

namespace vesk::reader {
namespace {

// Matching words costs one cell per pair of words; past this the middle of an edit is given up
// (a rewrite of most of a page keeps nothing there anyway).
constexpr qint64 kMaxCells = 4'000'000;

// The view points into the string given to wordsIn(), which must outlive it.
struct EditedWord
{
    qint64 start = 0;
    QStringView text;
};

QList<EditedWord> wordsIn(const QString &text, qint64 from, qint64 to)
{
    QList<EditedWord> out;
    qint64 i = from;
    while (i < to) {
        while (i < to && text.at(i).isSpace())
            ++i;
        const qint64 start = i;
        while (i < to && !text.at(i).isSpace())
            ++i;
        if (i > start)
            out.append({start, QStringView(text).mid(start, i - start)});
    }
    return out;
}

} // namespace

TextEditMap::TextEditMap(QString from, QString to) : m_from(std::move(from)), m_to(std::move(to))
{
    const qint64 a = m_from.size();
    const qint64 b = m_to.size();
    while (m_prefix < a && m_prefix < b && m_from.at(m_prefix) == m_to.at(m_prefix))
        ++m_prefix;
    // Stops at the shared start so that no character is counted twice: "aa" to "aaa" gives a
    // prefix of 2 and a suffix of 0.
    while (m_suffix < a - m_prefix && m_suffix < b - m_prefix && m_from.at(a - 1 - m_suffix) == m_to.at(b - 1 - m_suffix))
        ++m_suffix;
    if (a == b && m_prefix == a)
        return;

    // The longest run of words, in order, that both middles share.
    const QList<EditedWord> old = wordsIn(m_from, m_prefix, a - m_suffix);
    const QList<EditedWord> now = wordsIn(m_to, m_prefix, b - m_suffix);
    const qint64 n = old.size();
    const qint64 m = now.size();
    // The limit also keeps the shorter list below 2,000 words, so the lengths fit the table's
    // 16-bit cells.
    if (n == 0 || m == 0 || (n + 1) * (m + 1) > kMaxCells)
        return;
    // lcs[i][j]: of old[i..] and now[j..].
    std::vector<quint16> lcs(size_t((n + 1) * (m + 1)), 0);
    auto at = [&](qint64 i, qint64 j) -> quint16 & { return lcs[size_t(i * (m + 1) + j)]; };
    // Filled from the end because each cell needs its neighbours at i + 1 and j + 1; the extra row
    // and column stay 0.
    for (qint64 i = n - 1; i >= 0; --i)
        for (qint64 j = m - 1; j >= 0; --j)
            at(i, j) = old.at(i).text == now.at(j).text ? quint16(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    qint64 i = 0;
    qint64 j = 0;
    // Walks the table forwards, skipping the word whose loss keeps the longer sequence. On a tie
    // the old word goes: "a b" to "b a" matches "b".
    while (i < n && j < m) {
        if (old.at(i).text == now.at(j).text) {
            m_words.append({old.at(i).start, now.at(j).start, old.at(i).text.size()});
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

std::optional<qint64> TextEditMap::mapPosition(qint64 position) const
{
    if (position < 0 || position >= m_from.size())
        return std::nullopt;
    if (position < m_prefix)
        return position;
    if (position >= m_from.size() - m_suffix)
        return position + (m_to.size() - m_from.size());
    // Finds the last matched word starting at or before the position. With a word moved from 10 to
    // 14, position 12 becomes 16.
    const auto it = std::upper_bound(m_words.cbegin(), m_words.cend(), position,
                                     [](qint64 p, const Match &w) { return p < w.from; });
    if (it == m_words.cbegin())
        return std::nullopt;
    const Match &w = *std::prev(it);
    if (position >= w.from + w.length)
        return std::nullopt;
    return w.to + (position - w.from);
}

std::optional<TextRange> TextEditMap::map(TextRange range) const
{
    if (range.length <= 0)
        return std::nullopt;
    const auto first = mapPosition(range.location);
    const auto last = mapPosition(range.end() - 1);
    if (!first || !last || *last < *first)
        return std::nullopt;
    const TextRange mapped{*first, *last + 1 - *first};
    // Both ends can survive while the inside changed: "red car" to "red old car" maps to 11
    // characters instead of 7 and gives none.
    if (QStringView(m_to).mid(mapped.location, mapped.length) != QStringView(m_from).mid(range.location, range.length))
        return std::nullopt;
    return mapped;
}

} // namespace vesk::reader
