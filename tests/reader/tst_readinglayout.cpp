/*
 * Feeds short texts through the reader's pipeline and checks each stage by exact offsets.
 * buildReadingLayout cuts a text into segments and sentences, and ReadingState turns taps, phrase
 * picks and peeks on that layout into one ReadingFocus, which it carries across edits.
 * readingTextInputs and buildReadingText then turn layout and focus into a display string with
 * marks, breaks and icons, and OffsetMap converts between page offsets and positions in that
 * string. The last cases check when revealOffset asks for a scroll and where it lands. A
 * ReadingState needs both its layout and its page text, so the cases set the two together before
 * they act.
 */
#include "ReaderFixture.h"

#include "reader/ReadingLayout.h"
#include "reader/ReadingState.h"
#include "reader/ReadingText.h"
#include "reader/ScrollReveal.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::reader;
using namespace vesk::reader::test;

using Items = QList<books::BookVocabItem>;

namespace {

// "segment text → sentence index" for every segment with ink.
QStringList sentenceMap(const ReadingLayout &layout)
{
    QStringList out;
    // Segments of bare spaces are listed too, so the expected lists show which sentence each gap
    // falls to.
    for (const ReadingSegment &s : layout.segments) {
        const auto i = layout.sentenceOf(s.id);
        // A segment without a sentence prints as "-", which keeps "no sentence" apart from
        // sentence 0.
        out.append(s.text + QLatin1Char('=') + (i ? QString::number(*i) : QStringLiteral("-")));
    }
    return out;
}

// Returns the first match, so a text that occurs twice, such as ". ", gives the earlier segment.
// The reference points into the layout passed in, which must outlive it.
const ReadingSegment &segmentWithText(const ReadingLayout &layout, const QString &text)
{
    for (const ReadingSegment &s : layout.segments) {
        if (s.text == text)
            return s;
    }
    // Aborts the whole run rather than failing one case, since there is no segment to return a
    // reference to.
    qFatal("no segment");
}

} // namespace

// Qt Test runs each private slot as a case, and a slot named with _data fills the table for the
// slot of the same name. Because Q_OBJECT stands in a .cpp file, the .moc include at the end is
// needed for it to link.
class TstReadingLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sentenceOfSegments()
    {
        // A segment belongs to the sentence its start falls in. ". " starts at 2, inside "Hi." (0
        // to 3), so it counts as sentence 0 although its space lies past the full stop.
        QCOMPARE(sentenceMap(buildReadingLayout(QStringLiteral("Hi. Yo."), {})),
                 (QStringList{"Hi=0", ". =0", "Yo=1", ".=1"}));
        // "\n\n" starts exactly at the first sentence's end: it belongs to it.
        QCOMPARE(sentenceMap(buildReadingLayout(QStringLiteral("No stop\n\nNext."), {})),
                 (QStringList{"No=0", " =0", "stop=0", "\n\n=0", "Next=1", ".=1"}));
        // Spaces before the first sentence have no earlier sentence to join, so they get no index
        // at all.
        QCOMPARE(sentenceMap(buildReadingLayout(QStringLiteral("  Hi."), {})), (QStringList{"  =-", "Hi=0", ".=0"}));
        QCOMPARE(sentenceMap(buildReadingLayout(QStringLiteral("Hi.\n\n\nYo"), {})),
                 (QStringList{"Hi=0", ".\n\n\n=0", "Yo=1"}));
        // Blank text still yields a segment, so a page can have segments but no sentences. Code
        // that picks a sentence must allow for that.
        const ReadingLayout blank = buildReadingLayout(QStringLiteral("   "), {});
        QCOMPARE(blank.segments.size(), 1);
        QVERIFY(blank.sentences.isEmpty());
        QVERIFY(blank.sentenceOfSegment.isEmpty());
        const ReadingLayout empty = buildReadingLayout(QString(), {});
        QVERIFY(empty.segments.isEmpty() && empty.sentences.isEmpty() && empty.indexById.isEmpty());
    }

    void openingMarksGoWithTheirSentence()
    {
        // The gap between two sentences is cut before an opening quote or bracket. Left whole, the
        // segment would start in the earlier sentence and take the mark with it.
        QCOMPARE(sentenceMap(buildReadingLayout(QString::fromUtf8("Yes. “No,” he said.\n\n(Later.)"), {})),
                 (QStringList{"Yes=0", ". =0", QString::fromUtf8("“=1"), "No=1", QString::fromUtf8(",” =1"), "he=1",
                              " =1", "said=1", ".\n\n=1", "(=2", "Later=2", ".)=2"}));
        // Cutting out the opening mark adds a segment, and ids must still equal positions in the
        // list afterwards.
        const ReadingLayout layout = buildReadingLayout(QString::fromUtf8("Yes. “No.”"), {});
        for (qsizetype i = 0; i < layout.segments.size(); ++i)
            QCOMPARE(layout.segments.at(i).id, i);
    }

    void touchingSentencesGiveTheEarlier()
    {
        // With no space after "!", sentence 0 ends at 3 and sentence 1 starts at 3, so offset 3
        // touches both.
        const QString text = QStringLiteral("Hi!Go on.");
        const ReadingLayout layout = buildReadingLayout(text, {});
        QCOMPARE(layout.sentences.size(), 2);
        QCOMPARE(layout.sentences.at(0).end, layout.sentences.at(1).start);
        QCOMPARE(layout.sentenceOf(segmentWithText(layout, QStringLiteral("Go")).id), 0);
        ReadingState state(QStringLiteral("p1"));
        state.setLayout(layout);
        state.setPageText(text);
        // The phrase starts at offset 3 as well. Picking it must resolve the shared boundary the
        // same way as sentenceOf does for a segment.
        state.pickPhrase(QStringLiteral("Go on"), {3, 5});
        QCOMPARE(state.focus().lookupSentence, 0);
    }

    void handlers()
    {
        const QString text = QStringLiteral("The cat sat. Then they took off quickly.");
        const ReadingLayout layout = buildReadingLayout(text, {item("took off", books::VocabCategory::PhrasalVerb)});
        ReadingState state(QStringLiteral("p1"));
        state.setLayout(layout);
        state.setPageText(text);
        // Created after the layout and text are set, so only signals from the taps below are
        // counted.
        QSignalSpy changed(&state, &ReadingState::focusChanged);
        const ReadingSegment &cat = segmentWithText(layout, QStringLiteral("cat"));
        const ReadingSegment &the = segmentWithText(layout, QStringLiteral("The"));
        const ReadingSegment &tookOff = segmentWithText(layout, QStringLiteral("took off"));

        // A stop word or plain text changes nothing.
        state.tap(the);
        state.tap(segmentWithText(layout, QStringLiteral(". ")));
        QCOMPARE(changed.size(), 0);

        // Word: look-up of its normalised form, no category, its sentence.
        state.openSentencePeek(1);
        state.tap(cat);
        ReadingFocus f = state.focus();
        QCOMPARE(f.wordPeek->word, QStringLiteral("cat"));
        QVERIFY(!f.wordPeek->category);
        QCOMPARE(f.wordPeek->pageId, QStringLiteral("p1"));
        QVERIFY(!f.peek && !f.activeSentence && !f.phraseRange && !f.sentenceTarget);
        QCOMPARE(f.activeWord, cat.id);
        QCOMPARE(f.lookupSentence, 0);
        // Each look-up gets a fresh id, so a repeated tap on one word can be told from no change
        // at all.
        const QUuid firstId = f.wordPeek->id;
        state.tap(cat);
        QVERIFY(state.focus().wordPeek->id != firstId); // the same word twice: a new target

        // Expression: its stored term and category.
        state.longPress(tookOff);
        f = state.focus();
        QCOMPARE(f.wordPeek->word, QStringLiteral("took off"));
        QCOMPARE(f.wordPeek->category, books::VocabCategory::PhrasalVerb);
        QCOMPARE(f.lookupSentence, 1);

        // Phrase: its text with case kept, its range, the sentence of its start.
        state.pickPhrase(QStringLiteral(" Then they "), {13, 9});
        f = state.focus();
        QCOMPARE(f.wordPeek->word, QStringLiteral("Then they"));
        QVERIFY(!f.wordPeek->category);
        QCOMPARE(f.phraseRange, (TextRange{13, 9}));
        QVERIFY(!f.activeWord && !f.activeSentence && !f.peek);
        QCOMPARE(f.lookupSentence, 1);
        // A phrase that is empty once trimmed must leave the earlier look-up standing, not clear
        // it.
        const ReadingFocus beforeBlank = state.focus();
        state.pickPhrase(QStringLiteral(" \n "), {0, 1});
        QCOMPARE(state.focus(), beforeBlank);

        // Sentence icon: the peek bar, no look-up.
        state.openSentencePeek(0);
        f = state.focus();
        QVERIFY(!f.wordPeek && !f.phraseRange && !f.activeWord);
        QCOMPARE(f.activeSentence, 0);
        QCOMPARE(f.lookupSentence, 0);
        QCOMPARE(f.peek->sentence.text, QStringLiteral("The cat sat."));
        // The text has no line break, so the paragraph around the sentence is the full text.
        QCOMPARE(f.peek->sentence.paragraph, text);
        QVERIFY(!f.peek->word && !f.peek->segmentId);
        // The layout has two sentences, so index 7 is out of range and the open bar stays as it
        // was.
        state.openSentencePeek(7); // no such sentence
        QCOMPARE(state.focus(), f);

        // Peek word: nothing without a segment; a known segment is looked up.
        state.peekWord(*f.peek);
        QCOMPARE(state.focus(), f);
        sentences::PeekTarget withSegment = *f.peek;
        withSegment.segmentId = cat.id;
        // Looking up a word from the bar closes the bar and drops the active sentence, the same
        // result as tapping the word on the page.
        state.peekWord(withSegment);
        QVERIFY(!state.focus().peek);
        QCOMPARE(state.focus().activeWord, cat.id);
        QVERIFY(!state.focus().activeSentence);

        // Peek ask: the sheet opens for the peeked sentence; without a bar nothing happens.
        state.openSentencePeek(1);
        // Kept as a copy because asking closes the bar, and the second call below passes the same
        // target with no bar open.
        const sentences::PeekTarget peeked = *state.focus().peek;
        state.peekAsk(peeked);
        f = state.focus();
        QVERIFY(!f.peek);
        QCOMPARE(f.sentenceTarget->text, QStringLiteral("Then they took off quickly."));
        QCOMPARE(f.activeSentence, 1); // unchanged
        const ReadingFocus afterAsk = state.focus();
        state.peekAsk(peeked);
        QCOMPARE(state.focus(), afterAsk);

        // The panel asks about its word: the sheet with the word as selection.
        state.tap(cat);
        const ReadingFocus beforeAsk = state.focus();
        // The sentence comes from the look-up: "cat" was looked up in sentence 0, which now
        // becomes the active one. The word panel closes, but the word stays highlighted.
        state.askAboutLookup();
        f = state.focus();
        QVERIFY(!f.wordPeek);
        QCOMPARE(f.activeSentence, 0);
        QCOMPARE(f.activeWord, beforeAsk.activeWord);
        QCOMPARE(f.sentenceTarget->selection, QStringLiteral("cat"));
        QCOMPARE(f.sentenceTarget->text, QStringLiteral("The cat sat."));

        // Reset clears all but the sheet's target.
        state.resetReadingFocus();
        f = state.focus();
        QVERIFY(!f.peek && !f.wordPeek && !f.activeSentence && !f.activeWord && !f.phraseRange && !f.lookupSentence);
        // The target outlives a reset, so clearing the page's highlights does not take the
        // sentence away from an open sheet.
        QVERIFY(f.sentenceTarget);
        const ReadingFocus reset = state.focus();
        state.askAboutLookup(); // no look-up sentence
        QCOMPARE(state.focus(), reset);
    }

    // A word still there after an edit keeps its highlight and its panel, wherever it moved; one
    // the edit touched lets both go.
    void aLookedUpWordFollowsAnEdit_data()
    {
        // Column names and types must match the QFETCH lines in the test below, because Qt looks
        // them up by name at run time.
        QTest::addColumn<QString>("after");
        QTest::addColumn<Items>("vocab");
        QTest::addColumn<bool>("kept");
        QTest::addRow("text before it") << "Quite a serious man. Then he left." << Items{} << true;
        QTest::addRow("edits on both sides") << "Well, a serious man. Then she left!" << Items{} << true;
        QTest::addRow("text after it") << "A serious woman. Then he left." << Items{} << true;
        QTest::addRow("the word edited") << "A curious man. Then he left." << Items{} << false;
        QTest::addRow("the word gone") << "A man. Then he left." << Items{} << false;
        // The text is unchanged here. Only the new vocabulary entry merges "serious" into the
        // segment "serious man", so no segment is left for the old word.
        QTest::addRow("now inside an expression") << "A serious man. Then he left." << Items{item("serious man")} << false;
    }
    void aLookedUpWordFollowsAnEdit()
    {
        QFETCH(QString, after);
        QFETCH(Items, vocab);
        QFETCH(bool, kept);
        const QString before = QStringLiteral("A serious man. Then he left.");
        ReadingState state(QStringLiteral("p1"));
        state.setLayout(buildReadingLayout(before, {}));
        state.setPageText(before);
        state.tap(segmentWithText(state.layout(), QStringLiteral("serious")));
        // Holds the target from before the edit, id included, so the comparison below fails if the
        // word is merely looked up again.
        const LookupTarget target = *state.focus().wordPeek;
        QSignalSpy changed(&state, &ReadingState::focusChanged);

        // An edit sends the new text first and the new layout second. Between the two calls the
        // state holds new text beside old segments.
        state.setPageText(after);
        state.setLayout(buildReadingLayout(after, vocab));
        const ReadingFocus f = state.focus();
        if (kept) {
            const ReadingSegment &serious = segmentWithText(state.layout(), QStringLiteral("serious"));
            // The id has to be found anew, since ids are positions: "serious" is 2 in the first
            // text but 4 after "Quite a ".
            QCOMPARE(f.activeWord, serious.id);
            QCOMPARE(f.wordPeek, target); // the same panel
            QCOMPARE(f.lookupSentence, 0);
        } else {
            QVERIFY(!f.activeWord && !f.wordPeek && !f.lookupSentence);
            // Highlight, panel and look-up sentence go in a single change, counted over both
            // calls, so listeners are told once.
            QCOMPARE(changed.size(), 1);
        }
    }

    void aPhraseAndASentenceFollowAnEdit()
    {
        const QString before = QStringLiteral("A serious man. Then he left.");
        ReadingState state(QStringLiteral("p1"));
        state.setLayout(buildReadingLayout(before, {}));
        state.setPageText(before);
        state.pickPhrase(QStringLiteral("serious man"), {2, 11});
        // Replaces the text and then the layout, the same order as in the test above.
        auto edit = [&state](const QString &text) {
            state.setPageText(text);
            state.setLayout(buildReadingLayout(text, {}));
        };
        edit(QStringLiteral("Well, a serious man. Then he left."));
        // "Well, a " is 8 characters against 2 for "A ", so the start moves from 2 to 8 while the
        // length stays 11.
        QCOMPARE(state.focus().phraseRange, (TextRange{8, 11}));
        QCOMPARE(state.focus().wordPeek->word, QStringLiteral("serious man"));
        edit(QStringLiteral("Well, a serious person. Then he left."));
        // Only "man" was changed, yet the whole phrase is dropped: part of a phrase is not kept.
        QVERIFY(!state.focus().phraseRange && !state.focus().wordPeek);

        state.openSentencePeek(1);
        edit(QStringLiteral("Once upon a time. Well, a serious person. Then he left."));
        // A sentence added in front moves "Then he left." from index 1 to 2, and the open bar
        // follows it.
        QCOMPARE(state.focus().activeSentence, 2);
        QCOMPARE(state.focus().lookupSentence, 2);
        QCOMPARE(state.focus().peek->sentence.text, QStringLiteral("Then he left."));
        edit(QStringLiteral("Once upon a time. Well, a serious person. Then he went."));
        // One changed word makes it a different sentence, so the bar closes instead of showing
        // stale text.
        QVERIFY(!state.focus().activeSentence && !state.focus().lookupSentence && !state.focus().peek);
    }

    void translatedMarksVisited()
    {
        const QString text = QStringLiteral("One. Two.");
        // The second argument seeds the visited sentences, so "Two." counts as visited before
        // anything is opened.
        ReadingState state(QStringLiteral("p1"), {QStringLiteral("4|Two.")});
        state.setLayout(buildReadingLayout(text, {}));
        state.setPageText(text);
        QSignalSpy visited(&state, &ReadingState::sentenceVisited);
        state.openSentencePeek(0);
        state.peekTranslated(*state.focus().peek);
        QCOMPARE(visited.size(), 1);
        QCOMPARE(visited.at(0).at(0).toString(), QStringLiteral("One."));
        QVERIFY(state.visited().contains(QStringLiteral("4|One.")));
        const ReadingTextInputs in = state.textInputs(true, 20);
        // Both sentences count, the seeded one and the one just translated, which makes all four
        // segments of the text visited.
        QCOMPARE(in.visited.size(), 4); // "One", ". ", "Two", "."
    }

    void sentenceTargets()
    {
        const QString text = QStringLiteral("Title line\nFirst one. Second\none.\nLast.");
        const ReadingLayout layout = buildReadingLayout(text, {});
        // Without page text, or with an index below zero or equal to the sentence count, there is
        // no target. The count itself is the first index past the end.
        QVERIFY(!sentenceTarget(std::nullopt, QStringLiteral("p"), layout, 0, std::nullopt));
        QVERIFY(!sentenceTarget(text, QStringLiteral("p"), layout, -1, std::nullopt));
        QVERIFY(!sentenceTarget(text, QStringLiteral("p"), layout, int(layout.sentences.size()), std::nullopt));
        const auto last = sentenceTarget(text, QStringLiteral("p"), layout, int(layout.sentences.size()) - 1, QStringLiteral("x"));
        QCOMPARE(last->paragraph, QStringLiteral("Last."));
        QCOMPARE(last->selection, QStringLiteral("x"));
        QCOMPARE(last->pageId, QStringLiteral("p"));
        const auto first = sentenceTarget(text, QStringLiteral("p"), layout, 0, std::nullopt);
        QCOMPARE(first->paragraph, QStringLiteral("Title line")); // the line it starts on
    }

    void textInputs()
    {
        const QString text = QStringLiteral("One two. Three.  \n\nFour");
        const ReadingLayout layout = buildReadingLayout(text, {});
        ReadingFocus focus;
        focus.activeSentence = 1;
        const ReadingTextInputs by = readingTextInputs(layout, focus, {}, true, 20);
        // "Three." starts at 9 and is 6 long, so the range stops at the full stop and leaves out
        // the spaces and line breaks after it.
        QCOMPARE(by.activeRange, (TextRange{9, 6}));
        // Three sentences give two breaks, as none is put before the first. "Four" is listed
        // although the text already has line breaks there; buildReadingText avoids doubling them.
        QCOMPARE(by.breakBefore.size(), 2); // before "Three" and "Four"
        QVERIFY(by.breakBefore.contains(segmentWithText(layout, QStringLiteral("Three")).id));
        // The icon follows the last segment with ink of each sentence.
        QCOMPARE(by.sentenceIcons.value(segmentWithText(layout, QStringLiteral(". ")).id, -1), 0);
        QCOMPARE(by.sentenceIcons.value(segmentWithText(layout, QStringLiteral("Four")).id, -1), 2);
        QCOMPARE(by.sentenceIcons.size(), 3);
        // With the by-sentence flag off no breaks are asked for, and an empty focus leaves no
        // active range.
        const ReadingTextInputs flat = readingTextInputs(layout, {}, {}, false, 20);
        QVERIFY(flat.breakBefore.isEmpty());
        QVERIFY(!flat.activeRange);
    }

    void builder()
    {
        ReadingTextInputs in;
        in.segments = buildReadingLayout(QStringLiteral("word  next"), {}).segments; // word, "  ", next
        // Id 0 is the first segment. A break before it is still written, so "word" starts at 1
        // instead of 0.
        in.breakBefore = {0};
        BuiltReadingText out = buildReadingText(in);
        QCOMPARE(out.starts.first(), 1);
        QVERIFY(out.string.startsWith(QLatin1Char('\n')));

        // An icon after "word  ": thin space and object at start + 4, the spaces after it.
        ReadingTextInputs icon;
        icon.segments = {ReadingSegment{0, QStringLiteral("word  "), ReadingKind::Word, std::nullopt, 0},
                         ReadingSegment{1, QStringLiteral("next"), ReadingKind::Word, std::nullopt, 6}};
        icon.sentenceIcons = {{0, 3}};
        out = buildReadingText(icon);
        QCOMPARE(out.icons.size(), 1);
        // The entry holds position, length and sentence: the icon sits at 4, right after "word",
        // takes 2 characters and opens sentence 3.
        QCOMPARE(out.icons.first(), (SentenceIconEntry{4, 2, 3}));
        QCOMPARE(out.string, QStringLiteral("word") + kThinSpace + kIconObject + QStringLiteral("  next"));
        // "next" starts at 4 + 2 + 2 = 8: the word, the icon pair, then the two spaces moved
        // behind it. On the page it is at 6, which is the shift OffsetMap has to undo.
        QCOMPARE(out.starts, (QList<int>{0, 8}));
        // The marks of that sentence end at its word, not in the spaces after the icon.
        icon.activeRange = TextRange{0, 6};
        icon.visited = {0};
        // The active range covers 6 characters, but the run is cut to the 4 of "word".
        QCOMPARE(buildReadingText(icon).runs, (QList<ReadingRun>{{0, 4, ReadingMark::ActiveSentence, true}}));

        // A break after "word  " drops the two spaces; no second break after a line break.
        ReadingTextInputs trim = icon;
        trim.sentenceIcons.clear();
        trim.breakBefore = {1};
        QCOMPARE(buildReadingText(trim).string, QStringLiteral("word\nnext"));
        ReadingTextInputs nl;
        nl.segments = {ReadingSegment{0, QStringLiteral("a\n"), ReadingKind::Text, std::nullopt, 0},
                       ReadingSegment{1, QStringLiteral("b"), ReadingKind::Word, std::nullopt, 2}};
        nl.breakBefore = {1};
        QCOMPARE(buildReadingText(nl).string, QStringLiteral("a\nb"));

        // Marks: expressions keep their colour in the active sentence; the active word wins;
        // the visited underline is not drawn under the active word.
        const ReadingLayout marked = buildReadingLayout(QStringLiteral("A big deal here."),
                                                        {item("big deal"), item("here", books::VocabCategory::FalseFriend)});
        ReadingTextInputs marks;
        marks.segments = marked.segments;
        marks.activeRange = TextRange{0, 16};
        marks.activeWord = segmentWithText(marked, QStringLiteral("A")).id;
        // Every segment is marked visited, so a missing underline can only come from the active
        // word.
        for (const auto &s : marked.segments)
            marks.visited.insert(s.id);
        out = buildReadingText(marks);
        // Finds the first run covering a string position. With no icons or breaks here, positions
        // equal page offsets: "big deal" at 2, "here" at 11, the full stop at 15.
        auto runAt = [&](int pos) {
            for (const ReadingRun &r : out.runs) {
                if (r.start <= pos && pos < r.start + r.length)
                    return r;
            }
            return ReadingRun{};
        };
        QCOMPARE(runAt(0).background, ReadingMark::ActiveWord);
        QVERIFY(!runAt(0).visitedUnderline);
        QCOMPARE(runAt(2).background, ReadingMark::Expression);
        QVERIFY(runAt(2).visitedUnderline);
        QCOMPARE(runAt(11).background, ReadingMark::FalseFriend);
        QCOMPARE(runAt(15).background, ReadingMark::ActiveSentence);

        // A phrase that is empty after mapping highlights nothing.
        ReadingTextInputs phrase;
        phrase.segments = marked.segments;
        phrase.highlightRange = TextRange{5, 0};
        QCOMPARE(buildReadingText(phrase).runs.size(), 2); // only the two expressions
        phrase.highlightRange = TextRange{2, 6};
        // The range covers "big de", so a phrase need not end on a segment edge. Its run comes
        // last, after that of the expression it overlaps.
        QCOMPARE(buildReadingText(phrase).runs.last(), (ReadingRun{2, 6, ReadingMark::ActiveWord, false}));

        QVERIFY(buildReadingText({}).string.isEmpty());
    }

    void offsetMaps()
    {
        ReadingTextInputs in;
        in.segments = {ReadingSegment{0, QStringLiteral("word  "), ReadingKind::Word, std::nullopt, 0},
                       ReadingSegment{1, QStringLiteral("next"), ReadingKind::Word, std::nullopt, 6}};
        in.sentenceIcons = {{0, 0}};
        in.breakBefore = {1};
        const BuiltReadingText out = buildReadingText(in); // "word␣◻" "\n" "next"
        // The map needs the same segments the string was built from, paired with their starts.
        const OffsetMap map(in.segments, out.starts);
        // The string is "word", two icon characters and a line break, so "next" starts at 7 while
        // its page offset is 6.
        QCOMPARE(map.stringPosition(6), out.starts.at(1));
        QCOMPARE(map.stringPosition(2), 2);
        QCOMPARE(map.stringPosition(-1), 0);
        // Position 9 is 2 into "next", which gives page offset 6 + 2 = 8.
        QCOMPARE(map.pageOffset(out.starts.at(1) + 2), 8);
        QCOMPARE(map.pageOffset(5), 5); // inside the icon: clamped within the segment's text
        QCOMPARE(map.segment(out.starts.at(1))->text, QStringLiteral("next"));
        // With no starts the lookup gives no index, even though segments exist.
        QCOMPARE(OffsetMap(in.segments, {}).segmentIndex(0), std::nullopt);
    }

    void reveal_data()
    {
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("textTop");
        QTest::addColumn<QRectF>("sentence");
        QTest::addColumn<bool>("scrolls");
        // Only read when scrolls is true; the 0.0 in the other rows is a filler.
        QTest::addColumn<double>("expected");
        // A height of zero gives no result, even for a sentence far below, so nothing scrolls
        // before the view is laid out.
        QTest::addRow("no viewport yet") << 0.0 << 0.0 << 20.0 << QRectF(0, 900, 100, 30) << false << 0.0;
        QTest::addRow("inside the band") << 800.0 << 0.0 << 20.0 << QRectF(0, 100, 100, 30) << false << 0.0;
        // The sentence's top in the view is 20 + 900 = 920. Scrolling by 780 brings it to 140
        // below the top edge.
        QTest::addRow("below, tall viewport") << 800.0 << 0.0 << 20.0 << QRectF(0, 900, 100, 30) << true << 780.0;
        // At 760 to 790 the sentence is fully visible in a view of 800, yet it still scrolls, as
        // being visible is not enough.
        QTest::addRow("too near the bottom") << 800.0 << 0.0 << 20.0 << QRectF(0, 740, 100, 30) << true << 620.0;
        // The top is at -1000 + 900 = -100, above the view. Moving from 1000 to 760 lowers it by
        // 240, to 140 again.
        QTest::addRow("above, scrolled") << 700.0 << 1000.0 << -1000.0 << QRectF(0, 900, 100, 30) << true << 760.0;
        // In this lower view the sentence comes to rest at 100 instead of 140: 620 - 520.
        QTest::addRow("small viewport") << 500.0 << 0.0 << 20.0 << QRectF(0, 600, 100, 30) << true << 520.0;
        // Too tall to fit, so its top is placed at 100: 30 + 70. The result is negative, which
        // shows that revealOffset does not limit it to the start of the content.
        QTest::addRow("taller than the band") << 500.0 << 0.0 << 20.0 << QRectF(0, 10, 100, 470) << true << -70.0;
    }
    void reveal()
    {
        QFETCH(double, viewport);
        QFETCH(double, offset);
        QFETCH(double, textTop);
        QFETCH(QRectF, sentence);
        QFETCH(bool, scrolls);
        QFETCH(double, expected);
        const auto result = revealOffset(ScrollMetrics{offset, 0, 0, viewport}, textTop, sentence);
        // A failed comparison leaves the test here, so the value below is read only when there is
        // one.
        QCOMPARE(result.has_value(), scrolls);
        if (scrolls)
            QCOMPARE(*result, expected);
    }
};

// Runs without a GUI application, so these cases must keep to text, offsets and plain geometry.
QTEST_GUILESS_MAIN(TstReadingLayout)
#include "tst_readinglayout.moc"
