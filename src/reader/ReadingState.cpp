/*
 * Holds what the reader has in focus on a page and changes it in answer to gestures. A gesture
 * copies the current focus, edits the copy and passes it to setFocus(), which stores it in one
 * piece and announces it only if it differs. Segment ids and sentence indexes in the focus are
 * valid only for the current layout, so setLayout() translates them whenever the layout is
 * replaced. textInputs() then turns layout, focus and visited sentences into what the text view
 * draws.
 */
#include "reader/ReadingState.h"

#include "core/text/Text.h"
#include "reader/TextEditMap.h"

namespace vesk::reader {
namespace {

// The first sentence whose range holds `location`, both ends included.
std::optional<int> sentenceHolding(const QList<sentences::SentenceRange> &sentences, qint64 location)
{
    for (int i = 0; i < sentences.size(); ++i) {
        const auto &s = sentences.at(i);
        if (s.start <= location && location <= s.end)
            return i;
    }
    return std::nullopt;
}

// The focus of `from` on the layout `to` of the same page: a word, a phrase or a sentence still
// there, its characters untouched by an edit, is followed to where it now is; one the edit
// changed or removed is let go together with its panel. The open sentence sheet stays.
ReadingFocus carriedFocus(const ReadingFocus &focus, const ReadingLayout &from, const ReadingLayout &to)
{
    // Without an id, an index or a range there is nothing to translate, and the texts need not be
    // compared.
    if (!focus.activeWord && !focus.phraseRange && !focus.activeSentence && !focus.lookupSentence)
        return focus;
    const TextEditMap map(from.text, to.text);
    // Noted before the word and phrase steps below, which may change or clear the look-up
    // sentence.
    const bool lookupInActive = focus.activeSentence && focus.lookupSentence == focus.activeSentence;
    ReadingFocus f = focus;
    auto dropLookup = [&f] {
        f.wordPeek.reset();
        f.activeWord.reset();
        f.phraseRange.reset();
        f.lookupSentence.reset();
    };

    if (f.activeWord) {
        const ReadingSegment *old = from.segmentById(*f.activeWord);
        const auto range = old ? map.map({old->start, old->text.size()}) : std::nullopt;
        const ReadingSegment *now = range ? to.segmentStartingAt(range->location) : nullptr;
        // The start alone is not enough: new vocabulary can make a longer segment begin at the
        // same place, such as "give up" where "give" was.
        if (now && now->text == old->text) {
            f.activeWord = now->id;
            if (f.lookupSentence)
                f.lookupSentence = to.sentenceOf(now->id);
        } else {
            dropLookup();
        }
    } else if (f.phraseRange) {
        if (const auto range = map.map(*f.phraseRange)) {
            // A phrase is kept as a range, not as a segment id, so it survives even if the
            // segments under it are divided differently.
            f.phraseRange = range;
            if (f.lookupSentence)
                f.lookupSentence = sentenceHolding(to.sentences, range->location);
        } else {
            dropLookup();
        }
    }

    // Both ends must match a sentence of the new layout. If an edit joins the sentence to its
    // neighbour, its characters may be untouched and yet it is let go.
    if (f.activeSentence) {
        // A sentence is followed only while its text is unchanged.
        std::optional<int> now;
        if (*f.activeSentence >= 0 && *f.activeSentence < from.sentences.size()) {
            const auto &s = from.sentences.at(*f.activeSentence);
            if (const auto range = map.map({s.start, s.end - s.start})) {
                for (int i = 0; i < to.sentences.size() && !now; ++i)
                    if (to.sentences.at(i).start == range->location && to.sentences.at(i).end == range->end())
                        now = i;
            }
        }
        // When the look-up was in the active sentence the two stay equal, and this overrides what
        // the word or phrase step found.
        if (lookupInActive)
            f.lookupSentence = now;
        f.activeSentence = now;
        if (!now)
            f.peek.reset();
    } else if (f.lookupSentence && !f.wordPeek) {
        // With no active sentence, the look-up sentence is kept only while the look-up panel has a
        // target; otherwise an index from the old layout could point at another sentence in the
        // new one.
        f.lookupSentence.reset();
    }
    return f;
}

} // namespace

ReadingState::ReadingState(QString pageId, QSet<QString> visited, QObject *parent)
    : QObject(parent), m_pageId(std::move(pageId)), m_visited(std::move(visited))
{
}

void ReadingState::setLayout(ReadingLayout layout)
{
    // Must run before m_layout is overwritten, because it needs the old segments and sentences.
    // Layout and focus are both in place before the first signal, so a listener never sees ids of
    // one layout with the other.
    ReadingFocus focus = carriedFocus(m_focus, m_layout, layout);
    m_layout = std::move(layout);
    const bool moved = !(focus == m_focus);
    m_focus = std::move(focus);
    Q_EMIT layoutChanged();
    if (moved)
        Q_EMIT focusChanged();
}

// Emits nothing: the text is read when a sentence target is next made.
void ReadingState::setPageText(std::optional<QString> text)
{
    m_pageText = std::move(text);
}

void ReadingState::setFocus(ReadingFocus focus)
{
    // A repeated tap on the same word still passes, since its LookupTarget carries a new id.
    if (focus == m_focus)
        return;
    m_focus = std::move(focus);
    Q_EMIT focusChanged();
}

void ReadingState::tap(const ReadingSegment &segment)
{
    if (isLookupCandidate(segment))
        handleSegmentTap(segment);
}

void ReadingState::longPress(const ReadingSegment &segment)
{
    handleSegmentTap(segment);
}

// Opens the look-up panel on a segment of the current layout and closes the peek bar. An open
// sentence sheet stays, because sentenceTarget is carried over in the copy.
void ReadingState::handleSegmentTap(const ReadingSegment &segment)
{
    const QString key = segment.vocab ? text::normalizedTerm(segment.vocab->term) : normalizedReadingWord(segment.text);
    // A segment that normalizes to nothing leaves the focus as it was.
    if (key.isEmpty())
        return;
    ReadingFocus f = m_focus;
    f.peek.reset();
    f.activeSentence.reset();
    f.activeWord = segment.id;
    f.phraseRange.reset();
    f.lookupSentence = m_layout.sentenceOf(segment.id);
    LookupTarget target;
    // The vocabulary term is shown as it was stored, a plain word in its normalized form.
    target.word = segment.vocab ? segment.vocab->term : key;
    if (segment.vocab)
        target.category = segment.vocab->category.value;
    target.pageId = m_pageId;
    f.wordPeek = target;
    setFocus(std::move(f));
}

void ReadingState::pickPhrase(const QString &text, TextRange range)
{
    const QString t = text::trimmedWhitespaceAndNewlines(text);
    if (t.isEmpty())
        return;
    // Only the word is trimmed; the range is kept as reported. The sentence is the one that holds
    // the start of the range, even if the phrase runs on into the next.
    ReadingFocus f = m_focus;
    f.peek.reset();
    f.activeSentence.reset();
    f.activeWord.reset();
    f.phraseRange = range;
    f.lookupSentence = sentenceHolding(m_layout.sentences, range.location);
    LookupTarget target;
    target.word = t;
    target.pageId = m_pageId;
    f.wordPeek = target;
    setFocus(std::move(f));
}

void ReadingState::openSentencePeek(int sentence)
{
    // Also serves as the check of the index: without page text or with an index out of range
    // nothing changes, so the index stored below is valid.
    const auto target = sentenceTarget(sentence, std::nullopt);
    if (!target)
        return;
    ReadingFocus f = m_focus;
    f.wordPeek.reset();
    f.phraseRange.reset();
    f.activeWord.reset();
    f.lookupSentence = sentence;
    f.activeSentence = sentence;
    f.peek = sentences::PeekTarget{*target, std::nullopt, std::nullopt};
    setFocus(std::move(f));
}

// Clears the highlights, the peek bar and the look-up panel but leaves sentenceTarget, so an open
// sentence sheet stays open. closeSentenceSheet() clears that as well.
void ReadingState::resetReadingFocus()
{
    ReadingFocus f = m_focus;
    f.peek.reset();
    f.wordPeek.reset();
    f.activeSentence.reset();
    f.activeWord.reset();
    f.phraseRange.reset();
    f.lookupSentence.reset();
    setFocus(std::move(f));
}

void ReadingState::closeSentenceSheet()
{
    ReadingFocus f;
    setFocus(std::move(f));
}

void ReadingState::peekAsk(const sentences::PeekTarget &target)
{
    if (!m_focus.peek)
        return;
    ReadingFocus f = m_focus;
    // The sentence comes from the bar now in focus, and only the selected word from the argument.
    // It is copied before the peek is reset. The active sentence stays highlighted behind the
    // sheet.
    sentences::SentenceTarget sentence = f.peek->sentence;
    sentence.selection = target.word;
    f.peek.reset();
    f.sentenceTarget = sentence;
    setFocus(std::move(f));
}

void ReadingState::peekWord(const sentences::PeekTarget &target)
{
    if (!target.segmentId)
        return;
    const ReadingSegment *segment = m_layout.segmentById(*target.segmentId);
    if (!segment)
        return;
    // The pointer leads into m_layout, whose segments go away when a layout is replaced, so the
    // tap gets its own copy.
    const ReadingSegment copy = *segment;
    ReadingFocus f = m_focus;
    f.peek.reset();
    m_focus = f; // the tap below decides whether anything is announced
    handleSegmentTap(copy);
    // If the tap was accepted, setFocus() has announced the closed bar and the new word together.
    // If it was refused, the focus is still f and the closed bar has yet to be announced.
    if (m_focus == f)
        Q_EMIT focusChanged();
}

void ReadingState::peekTranslated(const sentences::PeekTarget &target)
{
    Q_EMIT sentenceVisited(target.sentence.text);
    m_visited.insert(sentences::visitedSentenceKey(target.sentence.text));
    // The focus itself is the same, but textInputs() now gives other visited segments, so
    // listeners are told to read it again.
    Q_EMIT focusChanged();
}

void ReadingState::askAboutLookup()
{
    if (!m_focus.lookupSentence)
        return;
    ReadingFocus f = m_focus;
    // Read before wordPeek is reset, since it becomes the selection in the sentence target.
    const std::optional<QString> word = f.wordPeek ? std::optional<QString>(f.wordPeek->word) : std::nullopt;
    f.wordPeek.reset();
    f.activeSentence = f.lookupSentence;
    f.sentenceTarget = sentenceTarget(*f.lookupSentence, word);
    setFocus(std::move(f));
}

std::optional<sentences::SentenceTarget> ReadingState::sentenceTarget(int sentence,
                                                                      const std::optional<QString> &selection) const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return reader::sentenceTarget(m_pageText, m_pageId, m_layout, sentence, selection);
}

ReadingTextInputs ReadingState::textInputs(bool bySentence, double fontSize) const
{
    return readingTextInputs(m_layout, m_focus, m_visited, bySentence, fontSize);
}

ReadingTextInputs readingTextInputs(const ReadingLayout &layout, const ReadingFocus &focus,
                                    const QSet<QString> &visited, bool bySentence, double fontSize)
{
    ReadingTextInputs in;
    in.segments = layout.segments;
    const int n = int(layout.sentences.size());
    // Focus and layout are separate arguments, so the index is checked against this layout.
    if (focus.activeSentence && *focus.activeSentence >= 0 && *focus.activeSentence < n) {
        const auto &s = layout.sentences.at(*focus.activeSentence);
        in.activeRange = TextRange{s.start, s.end - s.start};
    }
    in.activeWord = focus.activeWord;
    in.highlightRange = focus.phraseRange;
    in.fontSize = fontSize;

    // Which sentences count as visited, decided once per sentence.
    QList<bool> sentenceVisited(n, false);
    if (!visited.isEmpty()) {
        for (int i = 0; i < n; ++i)
            sentenceVisited[i] = visited.contains(sentences::visitedSentenceKey(layout.sentences.at(i).text));
    }
    auto hasInk = [](const QString &t) {
        return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return !c.isSpace(); });
    };
    QHash<int, qint64> lastOfSentence;
    std::optional<int> previous;
    for (const ReadingSegment &segment : layout.segments) {
        const auto s = layout.sentenceOf(segment.id);
        if (!s)
            continue;
        // Segments outside the sentences are skipped and leave `previous` alone: for sentences 0,
        // 0, none, 1 the break goes before the last segment.
        if (bySentence && previous && *s != *previous)
            in.breakBefore.insert(segment.id);
        previous = *s;
        if (*s >= 0 && *s < n && sentenceVisited.at(*s))
            in.visited.insert(segment.id);
        // A later insert replaces the earlier one, so the last segment with a visible character
        // wins. For "Hi", "." and " " the icon follows ".".
        if (hasInk(segment.text))
            lastOfSentence.insert(*s, segment.id);
    }
    for (auto it = lastOfSentence.cbegin(); it != lastOfSentence.cend(); ++it)
        in.sentenceIcons.insert(it.value(), it.key());
    return in;
}

} // namespace vesk::reader
