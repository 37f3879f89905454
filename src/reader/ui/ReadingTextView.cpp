/*
 * Lays out and paints a page's text, and turns clicks, drags and keys on it into word, phrase and
 * sentence signals. setInputs() builds one string, and rebuildDocument() copies it into a
 * QTextDocument position for position, so hit tests, marks and word ranges share the same indexes.
 * m_offsets translates between those string positions and page offsets, which the signals and the
 * keyboard's word use. Geometry goes through characterIndex() from point to position and through
 * rangeRects() back. Changed marks alone only repaint; a changed text, spacing or font size
 * rebuilds the document.
 */
#include "reader/ui/ReadingTextView.h"

#include "core/text/Text.h"
#include "ui/Icons.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vesk::reader::ui {
namespace {

// How the paper and its marks look.
struct Style
{
    static QColor ink() { return vesk::ui::Theme::color(vesk::ui::ColorToken::ReaderInk); }
    static QColor expression() { return vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::ReaderExpression), 0.55); }
    static QColor falseFriend() { return vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::ReaderFalseFriend), 0.45); }
    static constexpr qreal activeSentenceAlpha = 0.14;
    static constexpr qreal activeWordAlpha = 0.3;
    static constexpr qreal visitedAlpha = 0.45;
    // At font size 20 this adds 7 pixels between lines, and the paragraph spacing below adds 14
    // after a paragraph.
    static constexpr qreal lineSpacing = 0.35;      // × font size
    static constexpr qreal paragraphSpacing = 0.7;  // × font size
    static constexpr qreal iconScale = 0.9;         // icon box × font size
    static constexpr qreal iconGlyph = 0.8;         // symbol × icon box
    static constexpr qreal iconDrop = 0.18;         // below the baseline × icon box
    static constexpr qreal iconSlopX = 6;
    static constexpr qreal iconSlopY = 5;
    static constexpr qreal keyRingWidth = 2;        // the keyboard's current word
    static constexpr qreal keyRingGap = 2;
    static constexpr int keyRevealMargin = 24;
    static constexpr int measuredWidths = 13;
};

// Ids of this view's own text object and format properties, counted from Qt's user ranges so that
// they do not collide with the built-in ones.
constexpr int kIconObjectType = QTextFormat::UserObject + 1;
constexpr int kIconSizeProperty = QTextFormat::UserProperty + 1;
constexpr int kCollapsedProperty = QTextFormat::UserProperty + 2;

QFont readingFont(double fontSize)
{
    QFont font(QStringLiteral("Noto Serif"));
    font.setStyleHint(QFont::Serif);
    // Rounds to whole pixels and keeps at least 1, because QFont rejects a pixel size of zero or
    // less: 17.6 becomes 18, and 0 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    return font;
}

QColor markColor(ReadingMark mark)
{
    // The switch has no default, so a compiler that checks enum switches can point out a mark
    // added later. Colours are looked up on each call and thus follow the theme at the next
    // repaint.
    switch (mark) {
    case ReadingMark::Expression:
        return Style::expression();
    case ReadingMark::FalseFriend:
        return Style::falseFriend();
    case ReadingMark::ActiveSentence:
        return vesk::ui::withAlpha(vesk::ui::Theme::accent(), Style::activeSentenceAlpha);
    case ReadingMark::ActiveWord:
        return vesk::ui::withAlpha(vesk::ui::Theme::accent(), Style::activeWordAlpha);
    case ReadingMark::None:
        break;
    }
    return Qt::transparent;
}

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // Without a margin, document coordinates equal widget coordinates; painting and hit testing
    // rely on this and do no translation.
    document->setDocumentMargin(0);
    return document;
}

// With paragraphs spaced, a blank line between two paragraphs takes no room of its own: it
// would add a line and a second spacing to the one gap. Its characters stay in the document,
// so positions still agree with the built string.
void collapseBlankLines(QTextDocument &document)
{
    QTextBlockFormat collapsed;
    collapsed.setLineHeight(0, QTextBlockFormat::FixedHeight);
    collapsed.setTopMargin(0);
    collapsed.setBottomMargin(0);
    collapsed.setProperty(kCollapsedProperty, true);
    // An empty block passes the test too, since all_of is true for no characters. The zero-width
    // space counts as blank because rebuildDocument() puts one in place of the CR of a CRLF.
    // Merging changes the listed properties and keeps the rest of the block's format.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace() || c == QChar(0x200B); }))
            QTextCursor(block).mergeBlockFormat(collapsed);
    }
}

bool isCollapsed(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(kCollapsedProperty);
}

} // namespace

// The words of a range of the built string; the icons' objects are no words.
static QStringList wordsOf(const QString &built, int from, int to)
{
    // The range is half open, while mid() takes a length. The icon characters go before the split,
    // so an icon inside a phrase neither counts towards the word limit nor shows up in the emitted
    // text.
    QString chunk = built.mid(from, to - from);
    chunk.remove(kIconObject);
    return text::splitAtWhitespace(joinLineEndHyphens(chunk));
}

// Draws the translate icon in the accent colour of the moment.
class SentenceIconObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        // The size comes from the character format and not from the view, so one handler serves
        // any font size. rebuildDocument() must set this property on each icon it inserts.
        const qreal s = format.doubleProperty(kIconSizeProperty);
        return {s, s};
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override
    {
        const qreal s = format.doubleProperty(kIconSizeProperty);
        const qreal glyph = s * Style::iconGlyph;
        // Centres the symbol in its box and then lowers it. At font size 20 the box is 18 wide,
        // the symbol 14.4, and it moves down by 3.24.
        const QRectF box(rect.center().x() - glyph / 2, rect.center().y() - glyph / 2 + s * Style::iconDrop, glyph, glyph);
        // The symbol's name is settled at the first drawing and kept for the life of the program,
        // with a fallback if the icon set lacks the preferred one.
        static const QString name = vesk::ui::icons::exists(QStringLiteral("translate")) ? QStringLiteral("translate")
                                                                                    : QStringLiteral("character.bubble");
        vesk::ui::icons::paint(*painter, box, name, vesk::ui::Theme::accent());
    }
};

ReadingTextView::ReadingTextView(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Hands right clicks to mousePressEvent(), which uses them for lookups, instead of opening a
    // context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setMouseTracking(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth(), since the text grows taller as the view gets
    // narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // The view owns the handler as its QObject parent, so it outlives the documents that are
    // swapped during the view's life.
    m_iconHandler = new SentenceIconObject(this);
    m_document = newDocument();
    m_document->documentLayout()->registerHandler(kIconObjectType, m_iconHandler);
    vesk::ui::repaintOnThemeChange(this);
}

ReadingTextView::~ReadingTextView() = default;

// Takes a new state of the page. The comparison with the old string has to happen before m_built
// is overwritten, and m_offsets is built after both members hold the new values. If just the marks
// differ, the document and its layout stay as they are.
void ReadingTextView::setInputs(ReadingTextInputs inputs)
{
    BuiltReadingText built = buildReadingText(inputs);
    const bool textChanged = built.string != m_built.string || built.paragraphSpacing != m_built.paragraphSpacing
        || inputs.fontSize != m_builtFontSize || m_documentBuilds == 0;
    m_inputs = std::move(inputs);
    m_built = std::move(built);
    m_offsets = OffsetMap(m_inputs.segments, m_built.starts);
    // Dropped even if the text is the same, because the runs with their marks may have changed.
    m_runRects.reset();
    if (textChanged) {
        // A drag holds positions in the old string, which would point at other characters in the
        // new one.
        resetDrag();
        rebuildDocument();
    }
    // The keyboard that came to the text before it had words rings the first one now.
    if (hasFocus() && m_keyFocus)
        ringFirstWordInSight();
    update();
    reportActiveRect();
}

// Fills a fresh document from m_built.string and gives it the view's width. The one-to-one match
// of positions must survive any change here: a character dropped or doubled would shift the hits,
// marks and word ranges after it.
void ReadingTextView::rebuildDocument()
{
    ++m_documentBuilds;
    m_builtFontSize = m_inputs.fontSize;
    const double fontSize = m_inputs.fontSize;
    const QFont font = readingFont(fontSize);

    // A new document is filled before it has a layout, which then lays it out once.
    m_document = newDocument();
    m_document->setDefaultFont(font);
    QTextBlockFormat block;
    block.setLineHeight(fontSize * Style::lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Spacing sits below a block only, so neighbouring paragraphs do not add two gaps together.
    block.setBottomMargin(m_built.paragraphSpacing ? fontSize * Style::paragraphSpacing : 0);
    QTextCharFormat chars;
    chars.setFont(font);
    chars.setForeground(Style::ink());
    QTextCharFormat icon;
    icon.setObjectType(kIconObjectType);
    // The box is rounded to a whole pixel: font size 17 gives 15.3 and thus 15.
    icon.setProperty(kIconSizeProperty, qreal(std::lround(fontSize * Style::iconScale)));
    icon.setToolTip(QStringLiteral("Translate"));

    QTextCursor cursor(m_document.get());
    cursor.beginEditBlock();
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
    // Every character of the built string becomes exactly one position of the document, so
    // string positions and document positions agree. Line breaks start blocks of the same format.
    const QString &s = m_built.string;
    QString run;
    run.reserve(s.size());
    // Collects plain characters and inserts them in one go. Whoever inserts something with another
    // format must flush first, or it would land before the text still waiting.
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, chars);
        run.clear();
    };
    qsizetype nextIcon = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Both characters of a CRLF keep a position, but just the LF breaks the line. "a\r\nb"
        // becomes a, zero-width space, break, b: four positions and two blocks.
        if (c == QLatin1Char('\r')) {
            // A CR alone breaks the line; the CR of a CRLF leaves the break to the LF.
            run.append(i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n') ? QChar(0x200B) : QChar(QLatin1Char('\n')));
        } else if (c == kIconObject) {
            // An icon's object character stands one position after the entry's location, so an
            // entry at 40 matches i = 41. Entries already passed are skipped with an index that
            // never goes back, which relies on the icons being in ascending order.
            while (nextIcon < m_built.icons.size() && m_built.icons.at(nextIcon).location + 1 < i)
                ++nextIcon;
            const bool isIcon = nextIcon < m_built.icons.size() && m_built.icons.at(nextIcon).location + 1 == i;
            if (isIcon) {
                flush();
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), icon);
            } else {
                run.append(QChar::ReplacementCharacter); // an object character of the page itself
            }
        } else if (c == QLatin1Char('\f') || c == QLatin1Char('\v')) {
            // Shown as a line break within the same block, again one character for one.
            run.append(QChar::LineSeparator);
        } else {
            run.append(c);
        }
    }
    flush();
    if (m_built.paragraphSpacing)
        collapseBlankLines(*m_document);
    cursor.endEditBlock();
    // Handlers are registered with a document's layout, so the new document needs its own
    // registration or the icons would not be drawn. It comes after filling because
    // documentLayout() creates the layout.
    m_document->documentLayout()->registerHandler(kIconObjectType, m_iconHandler);
    // A view that has no width yet is laid out at 320, the same fallback as in sizeHint();
    // resizeEvent() corrects it later.
    m_document->setTextWidth(width() > 0 ? width() : 320);

    // The measured heights belong to the old text, and the parent layout has to ask for them
    // again.
    m_measured.clear();
    updateGeometry();
}

// Measures by laying the live document out at another width and then putting the old width back.
// Without the restore, painting and hit testing would work on line breaks that do not fit the
// view. The height is rounded up with 2 pixels to spare: 100.2 gives 103. An empty document or a
// width of zero gives 0.
int documentHeight(QTextDocument &document, qreal width)
{
    if (document.isEmpty() || width <= 0)
        return 0;
    const qreal previous = document.textWidth();
    document.setTextWidth(width);
    const int height = int(std::ceil(document.size().height())) + 2;
    if (previous != width)
        document.setTextWidth(previous);
    return height;
}

// Keeps measured heights by width, because layouts may ask for the same widths repeatedly and a
// measurement lays out the whole text. At 13 entries the cache is emptied as a whole before the
// next one goes in.
int ReadingTextView::heightForWidth(int width) const
{
    const auto it = m_measured.constFind(width);
    if (it != m_measured.cend())
        return *it;
    const int height = documentHeight(*m_document, width);
    if (m_measured.size() >= Style::measuredWidths)
        m_measured.clear();
    m_measured.insert(width, height);
    return height;
}

QSize ReadingTextView::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

void ReadingTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width moves the line breaks, so the cached mark rectangles go with the old layout. A
    // change of height alone leaves both in place.
    if (m_document->textWidth() != width()) {
        m_document->setTextWidth(width());
        m_runRects.reset();
    }
}

// Finds the character under a point in three steps: block, line, column. Points above or below the
// text give nothing, but a point left or right of a line gives that line's first or last
// character. Callers that need a true hit on a shape must check its rectangle as well, as
// sentenceIconHit() does.
std::optional<int> ReadingTextView::characterIndex(QPointF point) const
{
    if (m_document->isEmpty() || point.y() < 0)
        return std::nullopt;
    const QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    if (point.y() >= layout->documentSize().height())
        return std::nullopt;
    // The fuzzy hit is a cursor position near the point and may lie beside the character meant, so
    // it serves to find the block and nothing more.
    const int near = layout->hitTest(point, Qt::FuzzyHit);
    if (near < 0)
        return std::nullopt;
    const QTextBlock block = m_document->findBlock(near);
    if (!block.isValid() || !block.layout())
        return std::nullopt;
    const QTextLayout *text = block.layout();
    if (text->lineCount() == 0)
        return std::nullopt;
    const QPointF origin = layout->blockBoundingRect(block).topLeft();
    const qreal y = point.y() - origin.y();
    int lineIndex = 0;
    // Picks the last line that starts at or above the point, so the gap beneath a line belongs to
    // that line.
    for (int i = 0; i < text->lineCount(); ++i) {
        if (text->lineAt(i).y() <= y)
            lineIndex = i;
    }
    const QTextLine line = text->lineAt(lineIndex);
    if (line.textLength() == 0)
        return block.position() + line.textStart(); // an empty line: its break
    int cursor = line.xToCursor(point.x() - origin.x(), QTextLine::CursorOnCharacter);
    // Keeps the result on a character of this line: a line starting at 40 with 30 characters
    // yields 40 to 69, never 70, which belongs to the next line.
    cursor = std::clamp(cursor, line.textStart(), line.textStart() + line.textLength() - 1);
    return block.position() + cursor;
}

// Gives one rectangle per visible line that the half-open range touches, in widget coordinates.
// Collapsed blank lines and stretches of mere line-end spaces add none, so the list can be empty
// for a range that is not. For 10 to 30 with a wrap at 20 after a space, the pieces are 10 to 19
// and 20 to 30.
QList<QRectF> ReadingTextView::rangeRects(int from, int to) const
{
    QList<QRectF> rects;
    if (from >= to || m_document->isEmpty())
        return rects;
    const QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const QTextLayout *text = block.layout();
        if (!text || isCollapsed(block))
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const int bp = block.position();
        const QString blockText = block.text();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const int ls = bp + line.textStart();
            int le = ls + line.textLength();
            // A wrapped line keeps the spaces it broke at: a range stops at the line's last glyph.
            while (le > ls && blockText.at(le - 1 - bp).isSpace())
                --le;
            const int a = std::max(from, ls);
            const int b = std::min(to, le);
            if (a >= b)
                continue;
            // The line works with positions relative to its block, hence the subtraction. In
            // right-to-left text the later position can have the smaller x, so the two are ordered
            // before the rectangle is made.
            const qreal x1 = line.cursorToX(a - bp);
            const qreal x2 = line.cursorToX(b - bp);
            rects.append(QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

// Stays a null rectangle if the range shows nothing; wordOnNextLine() tests for that.
QRectF ReadingTextView::rangeBounds(int from, int to) const
{
    QRectF bounds;
    for (const QRectF &r : rangeRects(from, to))
        bounds = bounds.isNull() ? r : bounds.united(r);
    return bounds;
}

// Computed at the first use and kept until setInputs() or a new width resets it. The returned
// reference is valid until then. Colours are not stored, so a theme change needs no reset.
const QList<std::pair<QRectF, ReadingRun>> &ReadingTextView::runRects() const
{
    if (!m_runRects) {
        QList<std::pair<QRectF, ReadingRun>> rects;
        for (const ReadingRun &run : m_built.runs) {
            for (const QRectF &r : rangeRects(run.start, run.start + run.length))
                rects.append({r, run});
        }
        m_runRects = std::move(rects);
    }
    return *m_runRects;
}

// Paints from back to front: marks, text, dotted underlines, the drag's phrase, the keyboard's
// ring. The drag and the keyboard change nothing in the document, which is why they can be redrawn
// without a new layout.
void ReadingTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF exposed = event->rect();
    const auto &marks = runRects();
    // Marks under the text: backgrounds of the segments' kinds and states.
    for (const auto &[rect, run] : marks) {
        if (run.background != ReadingMark::None && rect.intersects(exposed))
            painter.fillRect(rect, markColor(run.background));
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = exposed;
    context.palette.setColor(QPalette::Text, Style::ink());
    m_document->documentLayout()->draw(&painter, context);
    // Visited sentences: a dotted underline under their glyphs.
    QPen dotted(vesk::ui::withAlpha(vesk::ui::Theme::accent(), Style::visitedAlpha), std::max(1.0, m_inputs.fontSize / 16.0));
    dotted.setStyle(Qt::DotLine);
    dotted.setCapStyle(Qt::FlatCap);
    painter.setPen(dotted);
    for (const auto &[rect, run] : marks) {
        if (run.visitedUnderline && rect.intersects(exposed.adjusted(0, -4, 0, 4))) {
            const qreal y = rect.bottom() - 1;
            painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
    }
    // A drag's phrase, painted over the built text.
    const QColor pick = vesk::ui::withAlpha(vesk::ui::Theme::accent(), Style::activeWordAlpha);
    // A press alone picks a word but shows no highlight; it appears once the drag has reached
    // another word.
    if (m_picked && m_slid) {
        for (const QRectF &r : rangeRects(m_picked->first, m_picked->second))
            painter.fillRect(r, pick);
    }
    // The keyboard's current word (or stretched phrase), ringed while the view has the focus.
    if (hasFocus()) {
        if (const auto range = keyboardRange()) {
            const QList<QRectF> rects = rangeRects(range->first, range->second);
            if (m_keyAnchor)
                for (const QRectF &r : rects)
                    painter.fillRect(r, pick);
            painter.setPen(QPen(vesk::ui::Theme::accent(), Style::keyRingWidth));
            painter.setBrush(Qt::NoBrush);
            const qreal grow = Style::keyRingGap;
            for (const QRectF &r : rects)
                painter.drawRoundedRect(r.adjusted(-grow, -grow / 2, grow, grow / 2), 4, 4);
        }
    }
}

// Letters, combining marks, apostrophes and the hyphen make up words; digits do not, so "B2"
// yields just "B". Positions outside the string are allowed and answer false, which lets callers
// probe past either end.
bool ReadingTextView::isWordCharacter(int position) const
{
    if (position < 0 || position >= m_built.string.size())
        return false;
    const QChar c = m_built.string.at(position);
    if (c.isSurrogate())
        return false; // a unit that is no scalar on its own
    const auto category = c.category();
    const bool letterOrMark = (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
        || (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
    return letterOrMark || c == QLatin1Char('\'') || c == QLatin1Char('-') || c == QChar(0x2019);
}

// Widens a position to its whole word, as a half-open range that is the same for any character of
// the word. In "exam-\nple" a hit on the l starts at 6, steps back over the break to the hyphen at
// 4, sees that the word resumes at 6, and goes on to 0. The range is 0 to 9, line break included,
// and wordsOf() later joins the halves.
std::optional<std::pair<int, int>> ReadingTextView::wordRange(int position) const
{
    if (!isWordCharacter(position))
        return std::nullopt;
    // A word hyphenated at a line end is one word across the line break.
    const QString &s = m_built.string;
    int from = position;
    int to = position + 1;
    for (;;) {
        while (from > 0 && isWordCharacter(from - 1))
            --from;
        int k = from - 1;
        while (k >= 0 && (s.at(k) == QLatin1Char(' ') || s.at(k) == QLatin1Char('\t') || s.at(k) == QLatin1Char('\n')
                          || s.at(k) == QLatin1Char('\r') || s.at(k) == QChar(0x2028)))
            --k;
        // The hyphen must resume exactly at the start found so far; otherwise the text before is
        // another word.
        if (k < 0 || lineEndHyphenResume(s, k) != from)
            break;
        from = k;
    }
    for (;;) {
        while (to < s.size() && isWordCharacter(to))
            ++to;
        const qsizetype resume = lineEndHyphenResume(s, to - 1);
        if (resume < 0)
            break;
        // The word goes on after the break, and the next pass extends it to the end of that part,
        // where a further line-end hyphen may follow.
        to = int(resume);
    }
    return std::pair{from, to};
}

// Returns the sentence whose icon lies under the point. Comparing positions first avoids computing
// rectangles for icons elsewhere: with location 40 and length 2, characters 39 to 42 go on to the
// rectangle test. Entries of length 0 have nothing to hit.
std::optional<int> ReadingTextView::sentenceIconHit(QPointF point) const
{
    if (m_built.icons.isEmpty())
        return std::nullopt;
    const auto c = characterIndex(point);
    if (!c)
        return std::nullopt;
    // The icon under the pointer, or one right beside it.
    for (const SentenceIconEntry &icon : m_built.icons) {
        if (icon.length == 0 || *c < icon.location - 1 || *c > icon.location + icon.length)
            continue;
        // The icon's target is 6 pixels wider on each side and 5 taller above and below than what
        // is drawn, which makes a small symbol easier to hit.
        const QRectF grown = rangeBounds(icon.location, icon.location + icon.length)
                                 .adjusted(-Style::iconSlopX, -Style::iconSlopY, Style::iconSlopX, Style::iconSlopY);
        if (grown.contains(point))
            return icon.sentence;
    }
    return std::nullopt;
}

// Clears the state between press and release. The flag is read before the reset, so a repaint is
// asked for just when a highlight was showing.
void ReadingTextView::resetDrag()
{
    const bool highlighted = m_picked && m_slid;
    m_anchor.reset();
    m_picked.reset();
    m_anchorOffset.reset();
    m_slid = false;
    if (highlighted)
        update();
}

void ReadingTextView::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    if (event->button() == Qt::RightButton) {
        // A right click acts at once and takes no part in the drag state.
        if (const auto c = characterIndex(p)) {
            if (const ReadingSegment *segment = m_offsets.segment(*c); segment && isLookupCandidate(*segment))
                Q_EMIT segmentLongPressed(*segment);
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // Icons are tested before words, so a press on one does not start a drag. The signal waits for
    // the release.
    if (const auto sentence = sentenceIconHit(p)) {
        m_iconHit = sentence;
        event->accept();
        return;
    }
    const auto c = characterIndex(p);
    const auto w = c ? wordRange(*c) : std::nullopt;
    if (!c || !w) {
        resetDrag();
    } else {
        // The anchor is the whole pressed word and stays fixed during the drag, while m_picked
        // grows and shrinks around it. The exact character is kept as well, to look up the segment
        // on a plain click.
        m_anchor = w;
        m_picked = w;
        m_anchorOffset = c;
        m_slid = false;
    }
    event->accept();
}

// Recomputes the phrase from the anchor on each move, so sliding back shortens it again. Over a
// gap, or when the phrase would exceed the word limit, the last pick stays.
void ReadingTextView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_anchor || !(event->buttons() & Qt::LeftButton))
        return;
    const auto c = characterIndex(event->position());
    const auto w = c ? wordRange(*c) : std::nullopt;
    if (!w)
        return;
    // Covers both words whichever side the pointer is on: anchor 10 to 15 and a word at 3 to 7
    // give 3 to 15.
    const std::pair<int, int> u{std::min(m_anchor->first, w->first), std::max(m_anchor->second, w->second)};
    if (m_picked == u)
        return;
    if (wordsOf(m_built.string, u.first, u.second).size() > kMaxPhraseWords)
        return;
    m_picked = u;
    // Back on the anchor word, the gesture counts as a click again.
    m_slid = u != *m_anchor;
    update(); // the highlight is painted over the text; the document stays as built
}

// Ends the gesture in one of three ways: an icon click, a click on a segment, or a picked phrase.
// Text, offsets and segment are taken as local values and the drag state is cleared before a
// signal goes out, so a slot may call setInputs() without upsetting this method.
void ReadingTextView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_iconHit) {
        const int sentence = *m_iconHit;
        m_iconHit.reset();
        // The release must hit the icon that was pressed, so moving off it cancels the click.
        if (sentenceIconHit(event->position()) == sentence)
            Q_EMIT sentenceIconClicked(sentence);
        return;
    }
    if (!m_picked) {
        resetDrag();
        return;
    }
    if (!m_slid) {
        // Looked up by the pressed character, not by the word's start, and copied because
        // m_offsets may be replaced by a slot.
        const std::optional<ReadingSegment> segment = m_anchorOffset && m_offsets.segment(*m_anchorOffset)
            ? std::optional<ReadingSegment>(*m_offsets.segment(*m_anchorOffset))
            : std::nullopt;
        // The keyboard goes on from the clicked word.
        m_keyWord = m_offsets.pageOffset(m_anchor->first);
        m_keyAnchor.reset();
        resetDrag();
        update();
        if (segment)
            Q_EMIT segmentTapped(*segment);
        return;
    }
    const auto [from, to] = *m_picked;
    const QString text = wordsOf(m_built.string, from, to).join(QLatin1Char(' '));
    const qint64 a = m_offsets.pageOffset(from);
    const qint64 b = m_offsets.pageOffset(to);
    resetDrag();
    Q_EMIT phrasePicked(text, TextRange{a, std::max<qint64>(b - a, 0)});
}

// Qt sends a double-click event in place of the second press, and without the press state the
// following release would find nothing to report.
void ReadingTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is a click like the first.
    mousePressEvent(event);
}

void ReadingTextView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

// ---- keyboard ----

QList<std::pair<int, int>> ReadingTextView::wordRanges() const
{
    // Scans the string from left to right and jumps to the end of each range found, so the result
    // is in order and free of overlaps. "At 9 am" gives 0 to 2 and 5 to 7. The list is made anew
    // on each call and needs no invalidation.
    QList<std::pair<int, int>> words;
    const QString &s = m_built.string;
    for (int i = 0; i < s.size();) {
        const auto w = wordRange(i);
        if (!w) {
            ++i;
            continue;
        }
        // A dash or an apostrophe alone is no word.
        if (std::any_of(s.cbegin() + w->first, s.cbegin() + w->second, [](QChar c) { return c.isLetter(); }))
            words.append(*w);
        i = w->second;
    }
    return words;
}

int ReadingTextView::wordIndexAt(const QList<std::pair<int, int>> &words, int position) const
{
    // The word holding the position, else the next one, else the last.
    const auto it = std::find_if(words.cbegin(), words.cend(), [position](const auto &w) { return w.second > position; });
    // For words at 0 to 2 and 5 to 7, position 3 gives index 1, and so does 9. An empty list gives
    // -1, so callers check for words first.
    return it == words.cend() ? int(words.size()) - 1 : int(it - words.cbegin());
}

// Maps a stored page offset to a word of the current string. The keyboard's word and anchor are
// kept as page offsets for this reason: string positions may shift when setInputs() builds another
// string, while these are translated afresh through m_offsets.
std::optional<std::pair<int, int>> ReadingTextView::wordAtOffset(std::optional<qint64> pageOffset) const
{
    if (!pageOffset)
        return std::nullopt;
    const QList<std::pair<int, int>> words = wordRanges();
    if (words.isEmpty())
        return std::nullopt;
    return words.at(wordIndexAt(words, m_offsets.stringPosition(*pageOffset)));
}

// Spans from the anchor word to the current one in either order, or is the current word alone when
// nothing is stretched. Without a current word there is no range, even if an anchor were set.
std::optional<std::pair<int, int>> ReadingTextView::keyboardRange() const
{
    const auto current = wordAtOffset(m_keyWord);
    if (!current)
        return std::nullopt;
    const auto anchor = m_keyAnchor ? wordAtOffset(m_keyAnchor) : std::nullopt;
    if (!anchor)
        return current;
    return std::pair{std::min(current->first, anchor->first), std::max(current->second, anchor->second)};
}

QString ReadingTextView::keyboardText() const
{
    const auto range = keyboardRange();
    return range ? wordsOf(m_built.string, range->first, range->second).join(QLatin1Char(' ')) : QString();
}

// Probes up or down from the word's centre in steps of half its height, at least 4 pixels, to a
// distance of five heights. A word 20 pixels high is probed at 10, 20 and so on up to 100. Nothing
// found means that the caller keeps the current word.
std::optional<int> ReadingTextView::wordOnNextLine(const QList<std::pair<int, int>> &words, int from, int direction) const
{
    const QRectF here = rangeBounds(words.at(from).first, words.at(from).second);
    if (here.isNull())
        return std::nullopt;
    // The word straight above or below, looking a little further past paragraph gaps.
    const qreal step = std::max<qreal>(here.height() / 2, 4);
    for (qreal dy = step; dy <= here.height() * 5; dy += step) {
        const QPointF probe(here.center().x(), direction < 0 ? here.top() - dy : here.bottom() + dy);
        const auto c = characterIndex(probe);
        if (!c)
            continue;
        const int index = wordIndexAt(words, *c);
        const QRectF there = rangeBounds(words.at(index).first, words.at(index).second);
        // wordIndexAt() falls forward to the next word, so a probe can lead back to the line it
        // came from. A result counts only if it lies wholly beyond the current word, with 1 pixel
        // of tolerance.
        if (direction < 0 ? there.bottom() <= here.top() + 1 : there.top() >= here.bottom() - 1)
            return index;
    }
    return std::nullopt;
}

void ReadingTextView::setKeyboardWord(std::optional<int> position, bool extend)
{
    // The first extending step fixes the anchor at the old word, so this must run before m_keyWord
    // is overwritten. Later steps leave the anchor alone, and a step without extension drops it.
    if (extend && !m_keyAnchor)
        m_keyAnchor = m_keyWord;
    if (!extend)
        m_keyAnchor.reset();
    m_keyWord = position ? std::optional<qint64>(m_offsets.pageOffset(*position)) : std::nullopt;
    update();
    revealKeyboardWord();
}

void ReadingTextView::revealKeyboardWord()
{
    const auto current = wordAtOffset(m_keyWord);
    if (!current)
        return;
    const QRect r = rangeBounds(current->first, current->second).toAlignedRect();
    // Climbs to the nearest scroll area whose content holds this view. Without one, nothing needs
    // scrolling.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(this)) {
            const QPoint centre = mapTo(area->widget(), r.center());
            // The margins count from the centre, so they include half the word: a word 60 pixels
            // wide asks for 30 + 24 = 54 on either side.
            area->ensureVisible(centre.x(), centre.y(), r.width() / 2 + Style::keyRevealMargin,
                                r.height() / 2 + Style::keyRevealMargin);
            return;
        }
    }
}

// Keys either act at once and return, or set a target word for the common end of the method. A key
// that does neither goes to QWidget, which leaves it to the parent. The same happens if the text
// has no words or a modifier other than Shift is held.
void ReadingTextView::keyPressEvent(QKeyEvent *event)
{
    // Qt can mark arrow keys as keypad keys, on macOS for instance, and this must not make them
    // look modified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const QList<std::pair<int, int>> words = wordRanges();
    if (words.isEmpty() || (mods != Qt::NoModifier && !shift)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto current = wordAtOffset(m_keyWord);
    // With no current word the index is -1, and the arrow keys then start at the first word.
    const int index = current ? wordIndexAt(words, current->first) : -1;
    std::optional<int> target;
    switch (event->key()) {
    case Qt::Key_Right: target = index < 0 ? 0 : std::min(index + 1, int(words.size()) - 1); break;
    case Qt::Key_Left: target = index < 0 ? 0 : std::max(index - 1, 0); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = int(words.size()) - 1; break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // On the first or last line no word is found, and the current one stays the target.
        target = index < 0 ? 0 : wordOnNextLine(words, index, event->key() == Qt::Key_Up ? -1 : 1).value_or(index);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const auto range = keyboardRange();
        if (!range || shift)
            break;
        // The anchor can be the current word itself, after stretching out and back; that counts as
        // a single word and is tapped below.
        if (m_keyAnchor && *range != *current) {
            // A stretched phrase goes as a drag's would.
            const QString text = wordsOf(m_built.string, range->first, range->second).join(QLatin1Char(' '));
            const qint64 a = m_offsets.pageOffset(range->first);
            const qint64 b = m_offsets.pageOffset(range->second);
            m_keyAnchor.reset();
            update();
            Q_EMIT phrasePicked(text, TextRange{a, std::max<qint64>(b - a, 0)});
        } else if (const ReadingSegment *segment = m_offsets.segment(current->first)) {
            const ReadingSegment tapped = *segment;
            Q_EMIT segmentTapped(tapped);
        }
        event->accept();
        return;
    }
    case Qt::Key_S: {
        if (!current || shift)
            break;
        // The sentence's icon follows its last word.
        const auto icon = std::find_if(m_built.icons.cbegin(), m_built.icons.cend(),
                                       [&](const SentenceIconEntry &e) { return e.length > 0 && e.location >= current->first; });
        if (icon != m_built.icons.cend())
            Q_EMIT sentenceIconClicked(icon->sentence);
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // Escape works in steps: the first press drops the stretch, the next drops the word, and
        // one more goes to the parent, which may have its own use for the key.
        if (m_keyAnchor || m_keyWord) {
            if (m_keyAnchor)
                m_keyAnchor.reset();
            else
                m_keyWord.reset();
            update();
            event->accept();
            return;
        }
        break;
    default: break;
    }
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (shift && current) {
        // A phrase stops at eight words.
        const auto anchor = m_keyAnchor ? wordAtOffset(m_keyAnchor) : current;
        const std::pair<int, int> &to = words.at(*target);
        const int from = std::min(anchor->first, to.first);
        const int end = std::max(anchor->second, to.second);
        // A step past the limit is swallowed, so the phrase stays as it is and the parent does not
        // scroll or move the focus instead.
        if (wordsOf(m_built.string, from, end).size() > kMaxPhraseWords) {
            event->accept();
            return;
        }
    }
    // Shift without a current word has nothing to stretch from and moves like a plain key.
    setKeyboardWord(words.at(*target).first, shift && current.has_value());
    event->accept();
}

void ReadingTextView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus gained by a click must not ring a word, since the click picks its own. The flag is
    // kept so that setInputs() can ring a word later if the text arrives after the focus.
    m_keyFocus = event->reason() != Qt::MouseFocusReason;
    if (m_keyFocus)
        ringFirstWordInSight();
    update();
}

// Picks a start for the keyboard without scrolling, and keeps a current word if there is one. The
// visible region leaves out what a scroll area clips, so a reader halfway down the page starts
// there. If nothing is visible or no word lies in the region, the first word of the text is taken.
void ReadingTextView::ringFirstWordInSight()
{
    if (m_keyWord)
        return;
    // The first word in sight becomes the current one.
    const QList<std::pair<int, int>> words = wordRanges();
    const QRect seen = visibleRegion().boundingRect();
    std::optional<int> first;
    for (const auto &w : words) {
        if (seen.isEmpty() || rangeBounds(w.first, w.second).intersects(seen)) {
            first = w.first;
            break;
        }
    }
    if (!first && !words.isEmpty())
        first = words.first().first;
    if (first)
        m_keyWord = m_offsets.pageOffset(*first);
}

void ReadingTextView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool ReadingTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The tool tip depends on the spot and not on the widget, so it is asked for here and
        // hidden away from the icons.
        if (sentenceIconHit(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Translate"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Announces where the active range lies, once per change of the range; the same range again sends
// nothing. The work is queued, so it runs from the event loop after setInputs() has returned and
// measures the layout as it is by then.
void ReadingTextView::reportActiveRect()
{
    const std::optional<TextRange> active = m_inputs.activeRange;
    if (active == m_lastReportedRange)
        return;
    m_lastReportedRange = active;
    const quint64 generation = ++m_reportGeneration;
    QPointer<ReadingTextView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, active, generation] {
            // Each scheduled report carries its own number, and one overtaken by a newer range
            // does nothing. Two changes in a row thus produce one signal, for the second range.
            if (!self || generation != self->m_reportGeneration)
                return;
            if (!active) {
                Q_EMIT self->activeRectChanged(std::nullopt);
                return;
            }
            const auto &segments = self->m_offsets.segments();
            const auto &starts = self->m_offsets.starts();
            if (segments.isEmpty() || segments.size() != starts.size()) {
                Q_EMIT self->activeRectChanged(std::nullopt);
                return;
            }
            // Translates the range into whole segments, which must be in order. With starts 0, 5,
            // 9 and 14 and an active range from 5 to 14, the first is the one at 5 and the last
            // the one at 9, so the text runs up to the start of the segment at 14.
            const auto first = std::find_if(segments.cbegin(), segments.cend(),
                                            [&](const ReadingSegment &s) { return s.start >= active->location; });
            if (first == segments.cend()) {
                Q_EMIT self->activeRectChanged(std::nullopt);
                return;
            }
            const qsizetype firstIndex = first - segments.cbegin();
            qsizetype lastIndex = firstIndex;
            for (qsizetype i = segments.size() - 1; i >= 0; --i) {
                if (segments.at(i).start < active->end()) {
                    lastIndex = i;
                    break;
                }
            }
            const int from = starts.at(firstIndex);
            // After the last segment there is no next start, so the range ends with the string.
            const int to = lastIndex + 1 < starts.size() ? starts.at(lastIndex + 1) : int(self->m_built.string.size());
            // If no segment starts inside the active range, from and to meet and a null rectangle
            // is sent.
            Q_EMIT self->activeRectChanged(self->rangeBounds(from, std::max(to, from)));
        },
        Qt::QueuedConnection);
}

} // namespace vesk::reader::ui

#include "ReadingTextView.moc"
