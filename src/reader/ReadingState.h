#pragma once

#include "reader/ReadingLayout.h"
#include "reader/ReadingText.h"

#include <QObject>
#include <QSet>

// The reader's reading state and the rules that gestures follow: a click or right-click on a
// word or expression, a dragged phrase and a sentence icon, and the actions of the peek bar and
// of the look-up panel. No rule talks to the back end; each either changes the state as a whole
// or leaves it exactly as it was.
namespace vesk::reader {

struct ReadingFocus
{
    std::optional<LookupTarget> wordPeek;   // the look-up panel's target
    std::optional<sentences::PeekTarget> peek; // the peek bar's target
    std::optional<qint64> activeWord;       // id of the highlighted segment
    std::optional<int> activeSentence;      // index of the highlighted sentence
    std::optional<TextRange> phraseRange;   // the looked-up phrase
    std::optional<int> lookupSentence;      // sentence of the current look-up or peek
    std::optional<sentences::SentenceTarget> sentenceTarget; // set: the sentence sheet is open

    bool operator==(const ReadingFocus &) const = default;
};

class ReadingState : public QObject
{
    Q_OBJECT
public:
    // `visited`: the keys of the sentences whose translation was shown (read once per page).
    explicit ReadingState(QString pageId, QSet<QString> visited = {}, QObject *parent = nullptr);

    const QString &pageId() const { return m_pageId; }
    const ReadingLayout &layout() const { return m_layout; }
    const ReadingFocus &focus() const { return m_focus; }
    const QSet<QString> &visited() const { return m_visited; }

    // A new layout replaces the old one whole. The focus follows its word, phrase or sentence
    // into it (an edit of the page text moves them), and is let go where the edit changed them.
    void setLayout(ReadingLayout layout);
    // The page's text as the store holds it; none while the page is missing.
    void setPageText(std::optional<QString> text);

    // The text view's reports.
    void tap(const ReadingSegment &segment);       // passes the look-up filter first
    void longPress(const ReadingSegment &segment); // the view already filtered it
    void pickPhrase(const QString &text, TextRange range);
    void openSentencePeek(int sentence);

    void handleSegmentTap(const ReadingSegment &segment);
    void resetReadingFocus();
    // The sentence sheet closed, by whatever means: the reading focus goes with it.
    void closeSentenceSheet();

    // The peek bar's actions; `target` is the one the bar was made with.
    void peekAsk(const sentences::PeekTarget &target);
    void peekWord(const sentences::PeekTarget &target);
    void peekTranslated(const sentences::PeekTarget &target);
    // The look-up panel asks about its word in its sentence.
    void askAboutLookup();

    std::optional<sentences::SentenceTarget> sentenceTarget(int sentence, const std::optional<QString> &selection) const;

    // The text view's inputs for this state.
    ReadingTextInputs textInputs(bool bySentence, double fontSize) const;

Q_SIGNALS:
    void focusChanged();
    void layoutChanged();
    // A sentence's translation was shown: the sentence tools remember it.
    void sentenceVisited(const QString &sentence);

private:
    void setFocus(ReadingFocus focus);

    QString m_pageId;
    std::optional<QString> m_pageText;
    ReadingLayout m_layout;
    ReadingFocus m_focus;
    QSet<QString> m_visited;
};

// The text view's inputs for a layout and focus: the active sentence's range, a paragraph break
// before every sentence but the first (when reading by sentence), the segments of visited
// sentences, and an icon after the last non-blank segment of each sentence.
ReadingTextInputs readingTextInputs(const ReadingLayout &layout, const ReadingFocus &focus,
                                    const QSet<QString> &visited, bool bySentence, double fontSize);

} // namespace vesk::reader
