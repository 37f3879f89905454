#pragma once

#include "reader/ReadingText.h"

#include <QHash>
#include <QTextDocument>
#include <QWidget>

#include <memory>
#include <optional>

// The page's text as the reader shows it: a document built from the segments, with the marks
// (expressions, the active sentence and word, visited sentences, a looked-up phrase) painted
// under the text and a translate icon after chosen sentences. It never selects, shows a caret
// or opens a context menu. A click reports the segment under the pointer, a drag over up to
// eight words reports them as a phrase, a click on an icon reports its sentence and a right-click
// reports a segment worth looking up. The paper is light in both appearances.
//
// The keyboard reaches it too (Tab, or a click): it then rings a current word. Left and Right
// move it by word, Up and Down by line, Home and End to the first and last word; Shift with an
// arrow stretches a phrase over up to eight words. Enter reports the word (as a click does) or
// the phrase (as a drag does), S reports the current sentence's icon, and Escape drops the
// phrase, then the current word, then goes on to whatever holds the view.
namespace vesk::reader::ui {

class ReadingTextView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPhraseWords = 8;

    explicit ReadingTextView(QWidget *parent = nullptr);
    ~ReadingTextView() override;

    // Rebuilds the document when the text to show changed (segments, breaks, icons or size);
    // a change of marks only repaints.
    void setInputs(ReadingTextInputs inputs);
    const ReadingTextInputs &inputs() const { return m_inputs; }
    const BuiltReadingText &built() const { return m_built; }
    const OffsetMap &offsets() const { return m_offsets; }
    const QTextDocument &document() const { return *m_document; }
    int documentBuilds() const { return m_documentBuilds; }

    // Geometry in the view's coordinates, for the pointer and the reports.
    std::optional<int> characterIndex(QPointF point) const;
    QList<QRectF> rangeRects(int from, int to) const;
    QRectF rangeBounds(int from, int to) const;
    std::optional<int> sentenceIconHit(QPointF point) const;
    // The string range under a drag, none while idle.
    std::optional<std::pair<int, int>> pickedRange() const { return m_picked; }
    // The keyboard's current word or phrase as a string range, and its words; none without one.
    std::optional<std::pair<int, int>> keyboardRange() const;
    QString keyboardText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {100, 0}; }

Q_SIGNALS:
    void segmentTapped(const vesk::reader::ReadingSegment &segment);
    void segmentLongPressed(const vesk::reader::ReadingSegment &segment);
    void phrasePicked(const QString &text, vesk::reader::TextRange range);
    void sentenceIconClicked(int sentence);
    // The active sentence's rectangle in the view's coordinates after it changed, or none when
    // it was cleared or cannot be placed. Reported on a later turn of the event loop.
    void activeRectChanged(std::optional<QRectF> rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The first word in sight becomes the keyboard's current word, when there is none.
    void ringFirstWordInSight();
    void rebuildDocument();
    void reportActiveRect();
    void resetDrag();
    bool isWordCharacter(int position) const;
    std::optional<std::pair<int, int>> wordRange(int position) const;
    const QList<std::pair<QRectF, ReadingRun>> &runRects() const;
    // Keyboard: the string ranges of the words, and the word range a page offset falls in.
    QList<std::pair<int, int>> wordRanges() const;
    std::optional<std::pair<int, int>> wordAtOffset(std::optional<qint64> pageOffset) const;
    int wordIndexAt(const QList<std::pair<int, int>> &words, int position) const;
    std::optional<int> wordOnNextLine(const QList<std::pair<int, int>> &words, int from, int direction) const;
    void setKeyboardWord(std::optional<int> position, bool extend);
    void revealKeyboardWord();

    std::unique_ptr<QTextDocument> m_document;
    QObject *m_iconHandler = nullptr;
    ReadingTextInputs m_inputs;
    BuiltReadingText m_built;
    OffsetMap m_offsets;
    int m_documentBuilds = 0;
    double m_builtFontSize = -1;

    mutable QHash<int, int> m_measured; // height per width, at most 13 widths
    mutable std::optional<QList<std::pair<QRectF, ReadingRun>>> m_runRects;

    std::optional<TextRange> m_lastReportedRange;
    quint64 m_reportGeneration = 0;

    // Pointer state.
    std::optional<int> m_iconHit;
    std::optional<std::pair<int, int>> m_anchor;
    std::optional<std::pair<int, int>> m_picked;
    std::optional<int> m_anchorOffset;
    bool m_slid = false;

    // Keyboard state, in page offsets so that it outlives a rebuilt string: the current word's
    // start, and the other end of a stretched phrase.
    std::optional<qint64> m_keyWord;
    bool m_keyFocus = false; // the focus came from the keyboard, not a click
    std::optional<qint64> m_keyAnchor;
};

// The height of a document laid out at a width: 0 when it is empty or the width is not
// positive, else its height rounded up plus 2.
int documentHeight(QTextDocument &document, qreal width);

} // namespace vesk::reader::ui
