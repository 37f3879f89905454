// Gallery page of the reading surface: a page of text on its paper with every mark the reader
// draws (expressions, a false friend, the active sentence and word, visited sentences, the
// translate icons) and a dragged phrase. Nothing here talks to a back end.
#include "../Gallery.h"

#include "reader/ReadingLayout.h"
#include "reader/ReadingState.h"
#include "reader/ui/ReadingTextView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace vesk::reader;
using vesk::reader::ui::ReadingTextView;

namespace vesk::gallery {
namespace {

// The light paper the page lies on, in both appearances.
class Paper : public QWidget
{
public:
    // Adding the content to the layout makes it a child of the paper, which then deletes it with
    // itself.
    explicit Paper(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(239, 239, 234), 1));
        p.setBrush(QColor(250, 250, 248));
        // The half-pixel inset keeps the 1-pixel outline inside the widget: at a width of 100 the
        // path runs from 0.5 to 99.5 and the stroke covers 0 to 100. Without it the outer half
        // would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};

// The code below finds its places by exact text, so an edit must keep the three vocabulary terms
// and the words "courteously", "wrong" and "planet". The blank line starts the second paragraph.
const QString kPage = QStringLiteral(
    "When the little prince arrived on the Earth, he was very much surprised not to see any people. "
    "He was beginning to be afraid he had come to the wrong planet, and he wanted to take off at once. "
    "Then a coil of gold, the colour of the moonlight, flashed across the sand.\n\n"
    "\u201cGood evening,\u201d said the little prince courteously. It was a sympathetic snake, "
    "and by and large a patient one.");

// The term also serves as the id, so the terms on one page have to differ.
books::BookVocabItem vocab(const QString &term, std::optional<books::VocabCategory> category)
{
    books::BookVocabItem item;
    item.id = term;
    item.term = term;
    item.category = category;
    return item;
}

// The vocabulary is passed in either way; `marks` adds only the active sentence, the active word
// and a visited sentence.
ReadingTextView *pageView(bool bySentence, bool marks)
{
    auto *view = new ReadingTextView;
    const ReadingLayout layout = buildReadingLayout(
        kPage, {vocab(QStringLiteral("take off"), books::VocabCategory::PhrasalVerb),
                vocab(QStringLiteral("sympathetic"), books::VocabCategory::FalseFriend),
                vocab(QStringLiteral("by and large"), books::VocabCategory::Idiom)});
    ReadingFocus focus;
    QSet<QString> visited;
    if (marks) {
        focus.activeSentence = 2;
        // Visited sentences are known by a key made from their text, so the key has to come from
        // the same helper the reader uses.
        visited.insert(vesk::sentences::visitedSentenceKey(layout.sentences.at(0).text));
        // The active word is set by its segment id, which exists only once the layout is built,
        // hence the search by text. If the word occurred twice, the last one would win.
        for (const ReadingSegment &s : layout.segments) {
            if (s.text == QStringLiteral("courteously"))
                focus.activeWord = s.id;
        }
    }
    view->setInputs(readingTextInputs(layout, focus, visited, bySentence, 18 * 1.15));
    return view;
}

void dragOverAPhrase(QWidget *root)
{
    // Takes the second text view, the one that reads by paragraph; value() gives null if there are
    // fewer than two.
    auto *view = root->findChildren<ReadingTextView *>().value(1);
    if (!view)
        return;
    const QString &s = view->built().string;
    // Gives the middle of the first character of the needle, at its first occurrence in the built
    // text. The drag therefore runs from the "w" of "wrong" to the "p" of "planet".
    auto centre = [&](const QString &needle) {
        const int at = int(s.indexOf(needle));
        return view->rangeBounds(at, at + 1).center();
    };
    // The events go straight to the view and are handled before sendEvent returns, so they can
    // live on the stack.
    QMouseEvent press(QEvent::MouseButtonPress, centre(QStringLiteral("wrong")), view->mapToGlobal(QPointF()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    // A move names no button of its own, and the held left button is in the button state. No
    // release follows, so the page is rendered with the drag still going on.
    QMouseEvent move(QEvent::MouseMove, centre(QStringLiteral("planet")), view->mapToGlobal(QPointF()), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

void registerReaderPages(Registry &registry)
{
    registry.add({QStringLiteral("reader-text"), QSize(760, 1180),
                  [] {
                      auto *canvas = new Canvas();
                      canvas->section(QStringLiteral("ReadingTextView: marks, active sentence and word, visited, icons"),
                                      new Paper(pageView(true, true)));
                      canvas->section(QStringLiteral("Dragging over a phrase; reading by paragraph"),
                                      new Paper(pageView(false, false)));
                      return canvas;
                  },
                  dragOverAPhrase});
}

} // namespace

VESK_GALLERY_PAGES(registerReaderPages)

} // namespace vesk::gallery
