/*
 * Cuts a page in two layers: one combined regular expression finds the vocabulary terms, and the
 * gaps between its matches go through a hand-written scan for words. Both layers draw ids from one
 * counter and append in text order, so the ids stay consecutive; the start offsets are filled in
 * at the end by adding up lengths. The line-end hyphen rule serves both the scan, which keeps such
 * a word in one piece, and the normalisation that joins it for look-up. Offsets count UTF-16
 * units, so surrogate pairs are combined before a character is tested.
 */
#include "reader/Segmentation.h"

#include "core/text/Text.h"

#include <QRegularExpression>

#include <algorithm>

namespace vesk::reader {
namespace {

bool isWordBoundaryCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'_';
}

char32_t firstScalar(const QString &s)
{
    // Zero is neither letter nor digit, so an empty term gets no word boundary.
    if (s.isEmpty())
        return 0;
    if (s.at(0).isHighSurrogate() && s.size() > 1 && s.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(s.at(0), s.at(1));
    return s.at(0).unicode();
}

char32_t lastScalar(const QString &s)
{
    if (s.isEmpty())
        return 0;
    const qsizetype n = s.size();
    // Both halves must be there to be combined; a lone surrogate is returned as it stands.
    if (s.at(n - 1).isLowSurrogate() && n > 1 && s.at(n - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(s.at(n - 2), s.at(n - 1));
    return s.at(n - 1).unicode();
}

void appendSegment(QList<ReadingSegment> &out, qint64 &nextId, QString text, ReadingKind kind,
                   std::optional<books::BookVocabItem> vocab = std::nullopt)
{
    out.append({nextId++, std::move(text), kind, std::move(vocab), 0});
}

} // namespace

QString vocabTermPattern(const QString &term)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(term);
    QString pattern = QRegularExpression::escape(trimmed);
    pattern.replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
    pattern.replace(QStringLiteral(" "), QStringLiteral("\\s+"));
    // A boundary is asked for only next to a word character. After the full stop of "etc." a "\b"
    // would demand a letter or digit right behind it and miss the term before a space.
    if (isWordBoundaryCharacter(firstScalar(trimmed)))
        pattern.prepend(QStringLiteral("\\b"));
    if (isWordBoundaryCharacter(lastScalar(trimmed)))
        pattern.append(QStringLiteral("\\b"));
    return pattern;
}

QList<ReadingSegment> splitWordRuns(const QString &text, qint64 &nextId)
{
    // Runs of letters (Unicode category L), "'" and "-": what "[\\p{L}'-]+" matches, scanned by
    // hand because a page has thousands of them.
    QList<ReadingSegment> out;
    const qsizetype n = text.size();
    qsizetype cursor = 0; // start of the pending plain text
    qsizetype i = 0;
    // Gives the number of UTF-16 units the run takes at this position, or 0 where the run ends.
    // `letter` tells a real letter from an apostrophe or hyphen.
    auto unitsAt = [&](qsizetype at, bool &letter) -> int {
        const QChar c = text.at(at);
        if (c == QLatin1Char('\'') || c == QLatin1Char('-')) {
            letter = false;
            return 1;
        }
        if (c.isHighSurrogate() && at + 1 < n && text.at(at + 1).isLowSurrogate()) {
            letter = QChar::isLetter(QChar::surrogateToUcs4(c, text.at(at + 1)));
            return letter ? 2 : 0;
        }
        letter = c.isLetter();
        return letter ? 1 : 0;
    };
    while (i < n) {
        bool letter = false;
        int units = unitsAt(i, letter);
        if (units == 0) {
            ++i;
            // A surrogate pair that is no letter is passed as a whole.
            if (i < n && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
                ++i;
            continue;
        }
        const qsizetype runStart = i;
        bool hasLetter = false;
        // Each turn takes letters and marks as far as they go, then asks whether the last one was
        // a line-end hyphen. In "exam-\nple" the first turn stops at 5, the hyphen at 4 resumes at
        // 6, and the second turn ends at 9, so all nine units form one word.
        for (;;) {
            while (i < n && (units = unitsAt(i, letter)) > 0) {
                hasLetter = hasLetter || letter;
                i += units;
            }
            // A word hyphenated at a line end goes on after the line break.
            const qsizetype resume = lineEndHyphenResume(text, i - 1);
            if (resume < 0)
                break;
            i = resume;
        }
        // The plain text before the run goes out first, which keeps segments and ids in text
        // order.
        if (runStart > cursor)
            appendSegment(out, nextId, text.mid(cursor, runStart - cursor), ReadingKind::Text);
        // A run without a letter is plain text: " - " gives three text segments and no word.
        appendSegment(out, nextId, text.mid(runStart, i - runStart), hasLetter ? ReadingKind::Word : ReadingKind::Text);
        cursor = i;
    }
    if (cursor < n)
        appendSegment(out, nextId, text.mid(cursor), ReadingKind::Text);
    return out;
}

QList<ReadingSegment> makeReadingSegments(const QString &text, const QList<books::BookVocabItem> &vocab)
{
    QList<ReadingSegment> segments;
    if (text.isEmpty())
        return segments;
    qint64 nextId = 0;

    // A blank term would match the empty string; such items are left out.
    struct Candidate
    {
        // Points into `vocab`, so candidates must not outlive the call.
        const books::BookVocabItem *item;
        int length;
        QString key;
    };
    QList<Candidate> items;
    for (const books::BookVocabItem &item : vocab) {
        const QString key = text::normalizedTerm(item.term);
        if (!key.isEmpty())
            items.append({&item, text::graphemeCount(item.term), key});
    }
    // An alternation takes the first alternative that matches, so "take off" must stand before
    // "take" to win. The stable sort keeps the list's order among equal lengths, so the earlier of
    // two identical terms supplies the item.
    std::stable_sort(items.begin(), items.end(),
                     [](const Candidate &a, const Candidate &b) { return a.length > b.length; });

    // Gaps are cut from substrings and know nothing of their place in the page. Adding up lengths
    // gives the true offsets only because the segments cover the text without holes.
    auto setStarts = [&segments] {
        qint64 offset = 0;
        for (ReadingSegment &s : segments) {
            s.start = offset;
            offset += s.text.size();
        }
    };

    QRegularExpression combined;
    if (!items.isEmpty()) {
        QStringList alternatives;
        alternatives.reserve(items.size());
        for (const Candidate &c : items)
            alternatives.append(QStringLiteral("(?:") + vocabTermPattern(c.item->term) + QLatin1Char(')'));
        combined = text::regex(alternatives.join(QLatin1Char('|')), QRegularExpression::CaseInsensitiveOption);
    }
    // If the combined pattern does not compile, the page is still cut into words, but without
    // expressions.
    if (items.isEmpty() || !combined.isValid()) {
        segments = splitWordRuns(text, nextId);
        setStarts();
        return segments;
    }

    qsizetype cursor = 0;
    auto it = combined.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() == 0)
            continue; // cannot happen with non-blank terms; never make an empty segment
        if (m.capturedStart() > cursor)
            segments.append(splitWordRuns(text.mid(cursor, m.capturedStart() - cursor), nextId));
        const QString matched = m.captured();
        // The match can differ from the term in case and white space, so the item is found by the
        // normalised form: "Take\nOff" and "take off" share a key.
        const QString key = text::normalizedTerm(matched);
        const auto found = std::find_if(items.cbegin(), items.cend(), [&](const Candidate &c) { return c.key == key; });
        // A match whose key fits no item is kept as a word, since dropping it would leave a hole
        // in the page.
        if (found != items.cend())
            appendSegment(segments, nextId, matched, ReadingKind::Expression, *found->item);
        else
            appendSegment(segments, nextId, matched, ReadingKind::Word);
        cursor = m.capturedEnd();
    }
    // Takes the rest after the last match, or the whole text when nothing matched.
    if (cursor < text.size())
        segments.append(splitWordRuns(text.mid(cursor), nextId));
    setStarts();
    return segments;
}

qsizetype lineEndHyphenResume(const QString &text, qsizetype hyphen)
{
    const qsizetype n = text.size();
    // Callers may pass the index of any character; one that is no hyphen, or has nothing before
    // it, is turned down here.
    if (hyphen < 1 || hyphen >= n || text.at(hyphen) != QLatin1Char('-'))
        return -1;
    char32_t letter = text.at(hyphen - 1).unicode();
    if (text.at(hyphen - 1).isLowSurrogate() && hyphen >= 2 && text.at(hyphen - 2).isHighSurrogate())
        letter = QChar::surrogateToUcs4(text.at(hyphen - 2), text.at(hyphen - 1));
    if (!QChar::isLetter(letter))
        return -1;
    auto skipBlanks = [&](qsizetype j) {
        while (j < n && (text.at(j) == QLatin1Char(' ') || text.at(j) == QLatin1Char('\t')))
            ++j;
        return j;
    };
    qsizetype j = skipBlanks(hyphen + 1);
    if (j >= n)
        return -1;
    // "\r\n" counts as one break. A second break is not skipped, so it fails the lower-case test
    // below and a blank line ends the word.
    if (text.at(j) == QLatin1Char('\r'))
        j += j + 1 < n && text.at(j + 1) == QLatin1Char('\n') ? 2 : 1;
    else if (text.at(j) == QLatin1Char('\n') || text.at(j) == QChar(0x2028))
        ++j;
    else
        return -1;
    j = skipBlanks(j);
    if (j >= n)
        return -1;
    const char32_t next = text.at(j).isHighSurrogate() && j + 1 < n && text.at(j + 1).isLowSurrogate()
        ? QChar::surrogateToUcs4(text.at(j), text.at(j + 1))
        : text.at(j).unicode();
    // For "ab- \n c" and the hyphen at 2 the answer is 6, the index of "c".
    return QChar::isLower(next) ? j : -1;
}

QString joinLineEndHyphens(const QString &text)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype h = text.indexOf(QLatin1Char('-')); h >= 0; h = text.indexOf(QLatin1Char('-'), h + 1)) {
        const qsizetype resume = lineEndHyphenResume(text, h);
        if (resume < 0)
            continue;
        // In "exam-\nple" this copies "exam" and moves `from` to 6, past hyphen and break. `h`
        // becomes 5 so that the next search begins at 6.
        out += QStringView(text).mid(from, h - from);
        from = resume;
        h = resume - 1;
    }
    // A resume position is at least 3 (letter, hyphen, break), so 0 means that nothing was joined.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

QString wordCharactersOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> scalars = text.toUcs4();
    for (uint c : scalars) {
        const auto category = QChar::category(char32_t(c));
        // The range tests rely on the letter categories, and likewise the mark categories, being
        // neighbours in Qt's enum. Marks are kept so that an accent stored as a separate character
        // stays with its letter.
        const bool letterOrMark = (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
            || (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
        if (letterOrMark || c == U'-' || c == U'\'') {
            const char32_t cp = char32_t(c);
            out.append(QString::fromUcs4(&cp, 1));
        }
    }
    return out;
}

QString normalizedReadingWord(const QString &word)
{
    // Joining has to come first: the filter drops the line break but keeps the hyphen, which would
    // leave "exam-ple".
    QString w = wordCharactersOnly(joinLineEndHyphens(word));
    qsizetype b = 0;
    qsizetype e = w.size();
    auto isMark = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('-'); };
    // Only the ends are trimmed, so "don't" keeps its apostrophe. A word made of marks alone ends
    // up empty.
    while (b < e && isMark(w.at(b)))
        ++b;
    while (e > b && isMark(w.at(e - 1)))
        --e;
    return w.mid(b, e - b).toLower();
}

const QSet<QString> &readingStopWords()
{
    // Compared with normalised words, so entries must be lower-case and without outer apostrophes
    // or hyphens.
    static const QSet<QString> words{
        QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("the"), QStringLiteral("s"), QStringLiteral("t"),
        QStringLiteral("d"), QStringLiteral("ll"), QStringLiteral("m"), QStringLiteral("re"), QStringLiteral("ve"),
    };
    return words;
}

bool isLookupCandidate(const ReadingSegment &segment)
{
    switch (segment.kind) {
    case ReadingKind::Expression:
        return true;
    case ReadingKind::Word: {
        // A separate "'ll" becomes "ll" and is refused, while "we'll" stays whole and is accepted.
        const QString key = normalizedReadingWord(segment.text);
        return !key.isEmpty() && !readingStopWords().contains(key);
    }
    case ReadingKind::Text:
        return false;
    }
    return false;
}

} // namespace vesk::reader
