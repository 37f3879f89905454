/*
 * Drives the reading text view with synthetic mouse events, focus changes and new inputs, and
 * checks the signals, geometry and build counts that come back. Most tests go through a small bed
 * that turns page text into a reading layout, feeds it to the view and sizes the view to fit.
 * Clicks are aimed by asking the view where a character is drawn, so no pixel position of a word
 * is hard-coded. The last test puts the view in a scroll area with a revealer and a virtual clock,
 * so that the delay before scrolling can be stepped exactly.
 */
#include "ReaderFixture.h"

#include "core/time/Clock.h"
#include "reader/ReadingLayout.h"
#include "reader/ReadingState.h"
#include "reader/ui/ReadingTextView.h"
#include "reader/ui/SentenceRevealer.h"

#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace vesk;
using namespace vesk::reader;
using namespace vesk::reader::test;
using vesk::reader::ui::ReadingTextView;
using vesk::reader::ui::SentenceRevealer;

namespace {

// A text view showing a page laid out as the reader lays it out.
struct Bed
{
    // The order matters: the text must be set before heightForWidth can give a useful height, and
    // the view is then resized to that height so that the whole page is laid out within it.
    // Waiting for exposure comes last, once the geometry is final.
    explicit Bed(const QString &text, const QList<books::BookVocabItem> &vocab = {}, bool bySentence = false, int width = 700)
    {
        view.resize(width, 100);
        show(text, vocab, bySentence);
        view.resize(width, view.heightForWidth(width));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Can be called again on a bed already in use, to replace the page text as an edit would. The
    // layout is kept in the bed so that a test can later pass the same layout to setInputs with
    // another focus, visited set or size.
    void show(const QString &text, const QList<books::BookVocabItem> &vocab = {}, bool bySentence = false)
    {
        layout = buildReadingLayout(text, vocab);
        view.setInputs(readingTextInputs(layout, {}, {}, bySentence, 20));
    }
    // The centre of the glyph at page offset `offset`.
    QPointF at(qint64 offset) const
    {
        // The shown string holds characters the page text lacks, such as the spaces after a
        // sentence and the breaks between sentence paragraphs, so a page offset has to be mapped
        // before it can index a glyph.
        const int p = view.offsets().stringPosition(offset);
        return view.rangeBounds(p, p + 1).center();
    }
    // The centre of the first character of the needle, searched in the shown string rather than
    // the page text, so no offset mapping is needed. Occurrence counts from 0. For "it ended" the
    // point lies on the "i", which is what decides the word a drag ends on.
    QPointF of(const QString &needle, int occurrence = 0) const
    {
        const QString &t = view.built().string;
        qsizetype from = -1;
        for (int i = 0; i <= occurrence; ++i)
            from = t.indexOf(needle, from + 1);
        Q_ASSERT(from >= 0);
        return view.rangeBounds(int(from), int(from) + 1).center();
    }
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The event carries both the button that changed and the buttons held afterwards: a press
        // names the same button twice, a move has no changed button but the left one held, and a
        // release leaves none held. sendEvent delivers synchronously, so a signal emitted directly
        // by the handler is in its spy when this returns.
        QMouseEvent e(type, pos, view.mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, p, b, b); }
    void move(QPointF p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton); }
    void click(QPointF p)
    {
        press(p);
        release(p);
    }

    ReadingTextView view;
    ReadingLayout layout;
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the test of the same name, which then runs once per row with a fresh bed.
class TstReadingTextView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The keyboard that reached the text before its words came rings the first word once they
    // are in; a click leaves no current word.
    void theKeyboardRingsAWordOnceTheTextIsIn_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("ringed");
        QTest::addRow("Tab") << int(Qt::TabFocusReason) << "The";
        QTest::addRow("a click") << int(Qt::MouseFocusReason) << "";
    }
    void theKeyboardRingsAWordOnceTheTextIsIn()
    {
        QFETCH(int, reason);
        QFETCH(QString, ringed);
        Bed bed{QStringLiteral("— —")}; // no word yet
        // Keyboard focus needs an active window; without this wait hasFocus below could be false.
        QVERIFY(QTest::qWaitForWindowActive(&bed.view));
        // Activation may already have given the view focus. Dropping it first makes the next call
        // a real focus change that carries the row's reason.
        bed.view.clearFocus();
        bed.view.setFocus(Qt::FocusReason(reason));
        QVERIFY(bed.view.hasFocus());
        QCOMPARE(bed.view.keyboardText(), QString());
        bed.show("The sky was grey.");
        QCOMPARE(bed.view.keyboardText(), ringed);
    }

    // Page offsets in this text: "quick" covers 4 to 8, the space is 9 and the full stop is 19.
    // The last three clicks land on no word, so the count stays at the one tap from offset 6.
    void clickReportsTheSegmentUnderThePointer()
    {
        Bed bed(QStringLiteral("The quick brown fox."));
        QSignalSpy taps(&bed.view, &ReadingTextView::segmentTapped);
        bed.click(bed.at(6)); // inside "quick"
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.at(0).at(0).value<ReadingSegment>().text, QStringLiteral("quick"));
        bed.click(bed.at(9)); // the space after it
        bed.click(bed.at(19)); // the full stop
        bed.click(QPointF(5, bed.view.height() + 50)); // below the text
        QCOMPARE(taps.size(), 1);
    }

    void dragReportsAPhraseOfAtMostEightWords()
    {
        Bed bed(QStringLiteral("one two three four five six seven eight nine ten"));
        QSignalSpy phrases(&bed.view, &ReadingTextView::phrasePicked);
        QSignalSpy taps(&bed.view, &ReadingTextView::segmentTapped);
        // Taken before the drag, so that the comparison after the release covers the whole
        // gesture.
        const int builds = bed.view.documentBuilds();
        bed.press(bed.of(QStringLiteral("one")));
        bed.move(bed.of(QStringLiteral("five")));
        bed.move(bed.of(QStringLiteral("nine"))); // a ninth word: the selection stays at eight
        QVERIFY(bed.view.pickedRange());
        // Moving back to the eighth word and out again shows that the limit holds on re-entry too,
        // and that the release on "nine" still yields eight words.
        bed.move(bed.of(QStringLiteral("eight")));
        bed.move(bed.of(QStringLiteral("nine")));
        bed.release(bed.of(QStringLiteral("nine")));
        QCOMPARE(bed.view.documentBuilds(), builds); // the highlight never rebuilds the text
        QCOMPARE(taps.size(), 0);
        QCOMPARE(phrases.size(), 1);
        QCOMPARE(phrases.at(0).at(0).toString(), QStringLiteral("one two three four five six seven eight"));
        // A TextRange is a start and a length in page text. "one" starts at 0 and "eight" covers
        // 34 to 38, which makes 39 characters.
        QCOMPARE(phrases.at(0).at(1).value<TextRange>(), (TextRange{0, 39}));
        // The highlight lasts only as long as the drag; the release both reports the phrase and
        // clears it.
        QVERIFY(!bed.view.pickedRange());

        // Back onto the pressed word: a tap.
        bed.press(bed.of(QStringLiteral("two")));
        bed.move(bed.of(QStringLiteral("three")));
        bed.move(bed.of(QStringLiteral("two")));
        bed.release(bed.of(QStringLiteral("two")));
        // The gesture is judged by where it ends, not by whether the pointer left the word. The
        // phrase count of 1 below is still the one from the first drag.
        QCOMPARE(taps.size(), 1);
        QCOMPARE(phrases.size(), 1);
    }

    void dragAcrossAParagraphBreak()
    {
        // Reading by sentence puts each sentence in its own paragraph, so the shown string gains a
        // line break that the page text does not have. The drag must cross it without the break
        // leaking into the phrase.
        Bed bed(QStringLiteral("It was well-known here. Then    it ended."), {}, true);
        QVERIFY(bed.view.built().string.contains(QLatin1Char('\n')));
        QSignalSpy phrases(&bed.view, &ReadingTextView::phrasePicked);
        bed.press(bed.of(QStringLiteral("well")));
        bed.move(bed.of(QStringLiteral("it ended")));
        bed.release(bed.of(QStringLiteral("it ended")));
        QCOMPARE(phrases.size(), 1);
        QCOMPARE(phrases.at(0).at(0).toString(), QStringLiteral("well-known here. Then it"));
        // The phrase collapses the run of four spaces to one, but the range still measures the
        // page text: "well-known" starts at 7 and "it" ends before 34, giving 27, three more than
        // the 24 characters of the phrase.
        QCOMPARE(phrases.at(0).at(1).value<TextRange>(), (TextRange{7, 27}));
    }

    // OCR's line-end hyphens: either half of the word is the whole word, to click and to drag.
    void aWordHyphenatedAtALineEndIsOneWord()
    {
        Bed bed(QStringLiteral("It was an exam-\nple of a case."));
        QVERIFY(bed.view.built().string.contains(QStringLiteral("exam-\nple"))); // shown as it stands
        QSignalSpy taps(&bed.view, &ReadingTextView::segmentTapped);
        QSignalSpy phrases(&bed.view, &ReadingTextView::phrasePicked);
        // The click on the second half gives the first tap. The drag from "exam" to "ple" never
        // leaves the one segment, so it gives a second tap and no phrase.
        bed.click(bed.of(QStringLiteral("ple")));
        bed.press(bed.of(QStringLiteral("exam")));
        bed.move(bed.of(QStringLiteral("ple")));
        bed.release(bed.of(QStringLiteral("ple")));
        QCOMPARE(taps.size(), 2);
        QCOMPARE(phrases.size(), 0);
        // A tapped segment keeps the raw text with its hyphen and line break, whereas the phrase
        // picked below has the two halves joined.
        for (const QList<QVariant> &tap : std::as_const(taps))
            QCOMPARE(tap.at(0).value<ReadingSegment>().text, QStringLiteral("exam-\nple"));

        bed.press(bed.of(QStringLiteral("an exam")));
        bed.move(bed.of(QStringLiteral("ple")));
        bed.release(bed.of(QStringLiteral("ple")));
        QCOMPARE(phrases.size(), 1);
        QCOMPARE(phrases.at(0).at(0).toString(), QStringLiteral("an example"));
        // The range counts the hyphen and the line break that the joined phrase drops: from 7 to
        // the end of "ple" at 19 is 12, though "an example" has 10 characters.
        QCOMPARE(phrases.at(0).at(1).value<TextRange>(), (TextRange{7, 12}));
    }

    void sentenceIcon()
    {
        Bed bed(QStringLiteral("First one. Second one."), {}, true);
        QSignalSpy icons(&bed.view, &ReadingTextView::sentenceIconClicked);
        QSignalSpy taps(&bed.view, &ReadingTextView::segmentTapped);
        QCOMPARE(bed.view.built().icons.size(), 2);
        const SentenceIconEntry second = bed.view.built().icons.at(1);
        const QRectF icon = bed.view.rangeBounds(second.location, second.location + 2);
        bed.click(icon.center());
        QCOMPARE(icons.size(), 1);
        // The signal carries the sentence index counted from 0, so the second icon reports 1.
        QCOMPARE(icons.at(0).at(0).toInt(), 1);
        // An icon click needs both press and release on the icon. Leaving it for a word before the
        // release reports neither an icon click nor a tap on that word.
        bed.press(icon.center());
        bed.release(bed.of(QStringLiteral("First")));
        QCOMPARE(icons.size(), 1);
        QCOMPARE(taps.size(), 0);
        // The clickable area reaches a little past the drawn icon: 5 pixels to its right still
        // counts, 30 pixels does not.
        const QPointF beside(icon.right() + 5, icon.center().y());
        bed.click(beside);
        QCOMPARE(icons.size(), 2);
        const QPointF far(icon.right() + 30, icon.center().y());
        bed.click(far);
        QCOMPARE(icons.size(), 2);
        // A drag starting on an icon selects nothing.
        bed.press(icon.center());
        bed.move(bed.of(QStringLiteral("Second")));
        QVERIFY(!bed.view.pickedRange());
        bed.release(bed.of(QStringLiteral("Second")));
        QCOMPARE(taps.size(), 0);
    }

    // A right click on the plain word "the" reports nothing. One on "deal" reports the entire
    // vocabulary item "big deal", since the item forms a single segment.
    void rightClickReportsOnlyWhatIsWorthLookingUp()
    {
        Bed bed(QStringLiteral("Look at the big deal now."), {item("big deal", books::VocabCategory::Idiom)});
        QSignalSpy longPresses(&bed.view, &ReadingTextView::segmentLongPressed);
        bed.press(bed.of(QStringLiteral("the")), Qt::RightButton);
        bed.release(bed.of(QStringLiteral("the")), Qt::RightButton);
        QCOMPARE(longPresses.size(), 0);
        bed.press(bed.of(QStringLiteral("deal")), Qt::RightButton);
        bed.release(bed.of(QStringLiteral("deal")), Qt::RightButton);
        QCOMPARE(longPresses.size(), 1);
        QCOMPARE(longPresses.at(0).at(0).value<ReadingSegment>().text, QStringLiteral("big deal"));
        // The synthetic presses above go straight to the view and would pass under another policy,
        // so the policy is checked on its own. With it, a real right click arrives as a mouse
        // event and opens no context menu.
        QCOMPARE(bed.view.contextMenuPolicy(), Qt::PreventContextMenu);
    }

    // Both texts have seven characters, so a change has to be noticed by content and not by
    // length. The document shows what is drawn, and the click shows that hit testing uses the new
    // segments as well.
    void editedTextIsShownAndHit()
    {
        Bed bed(QStringLiteral("tbe cat"));
        bed.show(QStringLiteral("the cat"));
        // The thin space U+2009 is not in the page text; the view adds it after the sentence.
        QVERIFY(bed.view.document().toPlainText().startsWith(QStringLiteral("the cat\u2009")));
        QSignalSpy taps(&bed.view, &ReadingTextView::segmentTapped);
        bed.click(bed.at(1));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.at(0).at(0).value<ReadingSegment>().text, QStringLiteral("the"));
    }

    // Moving the active sentence and word or marking a sentence visited changes only how the text
    // is painted, so the build count must stay put. Going from size 20 to 24 changes the glyphs
    // and costs exactly one build.
    void restyleKeepsTheDocument()
    {
        Bed bed(QStringLiteral("One sentence. Another one."));
        const int builds = bed.view.documentBuilds();
        ReadingFocus focus;
        focus.activeSentence = 1;
        focus.activeWord = 0;
        bed.view.setInputs(readingTextInputs(bed.layout, focus, {QStringLiteral("13|One sentence.")}, false, 20));
        QCOMPARE(bed.view.documentBuilds(), builds);
        bed.view.setInputs(readingTextInputs(bed.layout, focus, {}, false, 24));
        QCOMPARE(bed.view.documentBuilds(), builds + 1); // a new size lays the text out anew
    }

    void activeRectIsReportedOncePerChange()
    {
        Bed bed(QStringLiteral("One sentence. Another one."));
        QSignalSpy rects(&bed.view, &ReadingTextView::activeRectChanged);
        ReadingFocus focus;
        focus.activeSentence = 1;
        bed.view.setInputs(readingTextInputs(bed.layout, focus, {}, false, 20));
        // The report is deferred to the event loop, so nothing has arrived directly after
        // setInputs. Tests that need it must spin the loop, as the QTRY macros do.
        QCOMPARE(rects.size(), 0); // on a later turn
        QTRY_COMPARE(rects.size(), 1);
        const auto rect = rects.at(0).at(0).value<std::optional<QRectF>>();
        QVERIFY(rect && rect->width() > 0);
        // "Another" starts at page offset 14, so offset 16 is inside the second sentence, the
        // active one.
        QVERIFY(rect->contains(bed.at(16)));
        focus.activeWord = 3; // another input, same sentence: no report
        bed.view.setInputs(readingTextInputs(bed.layout, focus, {}, false, 20));
        bool later = false; // a zero timer started now fires after the turn a report would come on
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(rects.size(), 1);
        bed.view.setInputs(readingTextInputs(bed.layout, {}, {}, false, 20));
        QTRY_COMPARE(rects.size(), 2);
        // Losing the active sentence is also a change, reported once with an empty optional
        // instead of a rectangle.
        QVERIFY(!rects.at(1).at(0).value<std::optional<QRectF>>());
    }

    // The marks of a line stop at its last glyph: neither the space a wrapped line broke at nor
    // the spaces after a sentence's icon are painted. Width 0 wraps right after the first
    // sentence's icon, so that sentence ends at the line's end.
    void marksStopAtTheLastGlyph_data()
    {
        QTest::addColumn<bool>("bySentence");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("width");
        // How many lines the active sentence's background should cover, which confirms that a row
        // really produces the wrapping its name promises.
        QTest::addColumn<int>("activeLines");
        QTest::addRow("whole page, a sentence ending at the wrap") << false << 0 << 0 << 1;
        QTest::addRow("whole page, a sentence ending mid-line") << false << 0 << 700 << 1;
        QTest::addRow("whole page, a sentence wrapping inside") << false << 1 << 230 << 2;
        QTest::addRow("by sentence, a sentence wrapping inside") << true << 1 << 230 << 2;
    }
    void marksStopAtTheLastGlyph()
    {
        QFETCH(bool, bySentence);
        QFETCH(int, active);
        QFETCH(int, width);
        QFETCH(int, activeLines);
        Bed bed(QStringLiteral("At sunrise a strange voice woke me. Please, draw me a sheep, it said. Go on."),
                {item("a sheep")}, bySentence);
        QSet<QString> visited;
        // Marking the sentences visited gives them underlines, so both kinds of mark are present
        // whichever sentence is active.
        for (const auto &sentence : bed.layout.sentences)
            visited.insert(sentences::visitedSentenceKey(sentence.text));
        ReadingFocus focus;
        focus.activeSentence = active;
        bed.view.setInputs(readingTextInputs(bed.layout, focus, visited, bySentence, 20));
        const bool wrapAfterFirst = width == 0;
        if (wrapAfterFirst) {
            const SentenceIconEntry icon = bed.view.built().icons.first();
            // Measured at the bed's initial width: the right edge of the first sentence's icon,
            // rounded up, plus 4 pixels. The icon fits on the line but the next word does not. The
            // check after the resize confirms that "Please" has moved to a lower line.
            width = int(std::ceil(bed.view.rangeBounds(icon.location, icon.location + icon.length).right())) + 4;
        }
        bed.view.resize(width, bed.view.heightForWidth(width));
        if (wrapAfterFirst)
            QVERIFY(bed.of(QStringLiteral("Please")).y() > bed.of(QStringLiteral("woke")).y());

        // The extent of the marks on each line: the backgrounds together, the underline apart.
        const BuiltReadingText &built = bed.view.built();
        // Keyed by kind of mark (true for the underline) and by line. Keeping the kinds apart
        // matters: merged, a background reaching too far could not be told from an underline, and
        // a shorter mark's end would go unchecked.
        QMap<std::pair<bool, int>, QRectF> extents;
        QSet<int> activeRows;
        for (const ReadingRun &run : built.runs) {
            for (const QRectF &rect : bed.view.rangeRects(run.start, run.start + run.length)) {
                // The rounded top of a rectangle identifies its line, so runs side by side on one
                // line share a key despite small fractions in their coordinates.
                const int row = qRound(rect.top());
                if (run.background == ReadingMark::ActiveSentence)
                    activeRows.insert(row);
                for (const auto &[underline, drawn] : {std::pair{false, run.background != ReadingMark::None},
                                                       std::pair{true, run.visitedUnderline}}) {
                    if (!drawn)
                        continue;
                    QRectF &extent = extents[{underline, row}];
                    extent = extent.isNull() ? rect : extent.united(rect);
                }
            }
        }
        QCOMPARE(activeRows.size(), activeLines);
        for (const QRectF &extent : std::as_const(extents)) {
            QVERIFY(extent.right() <= width);
            // Half a pixel inside the right edge hits the last character the mark covers, where
            // the edge itself could fall on the next one.
            const auto last = bed.view.characterIndex(QPointF(extent.right() - 0.5, extent.center().y()));
            QVERIFY(last);
            QVERIFY2(!built.string.at(*last).isSpace(), qPrintable(QStringLiteral("a mark ends on a space at %1").arg(*last)));
        }
    }

    void heightFollowsWidth()
    {
        Bed bed(QStringLiteral("A fairly long line of text that will have to wrap when the view is narrow."));
        const int wide = bed.view.heightForWidth(700);
        const int narrow = bed.view.heightForWidth(150);
        QVERIFY(narrow > wide);
        QVERIFY(wide > 0);
        // The 20 widths from 200 to 219 push 700 out of the cache, so the comparison below checks
        // that a height computed afresh equals the first one.
        for (int w = 200; w < 200 + 20; ++w) // more widths than the cache keeps
            QVERIFY(bed.view.heightForWidth(w) > 0);
        QCOMPARE(bed.view.heightForWidth(700), wide);
        ReadingTextView empty;
        // A view that was never given inputs has no height, whatever the width.
        QCOMPARE(empty.heightForWidth(300), 0);
    }

    void blankLineKeepsTheParagraphGap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank line") << QStringLiteral("One.\n\nTwo.");
        QTest::newRow("two blank lines") << QStringLiteral("One.\n\n\nTwo.");
        QTest::newRow("spaces on the blank line") << QStringLiteral("One. \n  \nTwo.");
        QTest::newRow("CRLF") << QStringLiteral("One.\r\n\r\nTwo.");
    }

    void blankLineKeepsTheParagraphGap()
    {
        QFETCH(QString, text);
        // The vertical distance between the first letters of the two sentences. It would be 0 if
        // both stood on one line.
        auto gap = [](Bed &bed) { return bed.of(QStringLiteral("T")).y() - bed.of(QStringLiteral("O")).y(); };
        Bed plain(QStringLiteral("One. Two."), {}, true);
        const qreal normal = gap(plain);
        QVERIFY(normal > 20); // the two sentences are paragraphs of their own

        Bed blank(text, {}, true);
        // When reading by sentence, blank lines in the page must not add to the gap the paragraphs
        // already have. One pixel of tolerance absorbs rounding, and the equal total heights rule
        // out extra space elsewhere.
        QVERIFY(qAbs(gap(blank) - normal) < 1);
        QCOMPARE(blank.view.heightForWidth(700), plain.view.heightForWidth(700));
        // Reading the page as a whole keeps its blank lines.
        Bed whole(text, {}, false);
        QVERIFY(gap(whole) > normal);
    }

    void revealWaitsThenScrolls()
    {
        VirtualClock clock;
        // Installed before the view and the revealer exist, and destroyed after them, so they run
        // on the virtual clock for their whole life.
        ScopedClock scoped(clock);
        QString text;
        // Eighty sentences, each a paragraph of its own, are far taller than the 500 pixel area,
        // so sentence 60 starts out of sight.
        for (int i = 0; i < 80; ++i)
            text += QStringLiteral("Sentence number %1 is here. ").arg(i);
        QScrollArea area;
        area.resize(600, 500);
        auto *view = new ReadingTextView;
        const ReadingLayout layout = buildReadingLayout(text, {});
        view->setInputs(readingTextInputs(layout, {}, {}, true, 20));
        // The scroll area takes ownership of the view, which is why the view is allocated with new
        // and not deleted here.
        area.setWidget(view);
        area.setWidgetResizable(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        SentenceRevealer revealer(&area, view);
        QSignalSpy scrolled(&revealer, &SentenceRevealer::scrolled);
        ReadingFocus focus;
        focus.activeSentence = 60;
        view->setInputs(readingTextInputs(layout, focus, {}, true, 20));
        // The scroll is due after 320 ms. At 319 it must not have happened, and the single
        // millisecond added below brings it on.
        QVERIFY(clock.advanceOnceAsleep(1, Millis(319)));
        // Gives a scroll that came too early the chance to run, so that the two checks after it
        // mean something.
        QCoreApplication::processEvents();
        QCOMPARE(scrolled.size(), 0);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        clock.advance(Millis(1));
        QTRY_COMPARE(scrolled.size(), 1);
        // Reduce Motion (as in tests) jumps straight there.
        QCOMPARE(area.verticalScrollBar()->value(), scrolled.at(0).at(0).toInt());
        QVERIFY(area.verticalScrollBar()->value() > 0);
        // A sentence already in the band scrolls nothing.
        focus.activeSentence = 61;
        view->setInputs(readingTextInputs(layout, focus, {}, true, 20));
        // 400 ms is well past the 320 ms delay, so the unchanged count means that no scroll was
        // needed, not that one is still pending.
        QVERIFY(clock.advanceOnceAsleep(1, Millis(400)));
        QCoreApplication::processEvents();
        QCOMPARE(scrolled.size(), 1);
    }
};

// Supplies main and runs the test object. The class is declared in a .cpp file, so its moc output
// has to be included after it for the Q_OBJECT code to be compiled.
QTEST_MAIN(TstReadingTextView)
#include "tst_readingtextview.moc"
