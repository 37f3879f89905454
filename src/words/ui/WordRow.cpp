/*
 * Draws the rows of a word list as an item delegate and works out their heights. Heights are kept
 * by the word's place in the store's list while that list stays where it is, and by word id
 * otherwise; shaped texts are kept by id. sizeHint() and paint() both get the height through
 * heightAt() or heightFor(), so layout and painting agree. These caches are filled from const
 * methods. A kept height is not compared with its word, so a changed word must be reported through
 * forget() or forgetAll().
 */
#include "words/ui/WordRow.h"

#include "ui/Keyboard.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "ui/Capsule.h"
#include "ui/Icons.h"
#include "ui/Pill.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/WordProgressRing.h"
#include "words/WordFilters.h"
#include "words/WordListModel.h"
#include "words/ui/WordTypeColors.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>

namespace vesk::words::ui {

using vesk::ui::Pill;
using vesk::ui::Theme;
using vesk::ui::systemFont;
namespace icons = vesk::ui::icons;

namespace {

// measure() adds these up and paintWord() steps down the row by the same values; if they part,
// text runs out of its row.
constexpr int kPadTop = 10;
constexpr int kTitleHeight = 22;
constexpr int kLineGap = 3;
constexpr int kTranslationLine = 18;
constexpr int kSourcesHeight = 18;
constexpr int kPadBottom = 10;
// Latin, Greek and Cyrillic: the characters whose advances are kept for quick measuring.
constexpr char16_t kQuickChars = 0x0530;

int textWidth(const QRect &row)
{
    // Row width less both side margins, the ring with its 12 pixel gap, and the speaker with its
    // gap of 8. paintWord() starts the text at the matching x.
    return row.width() - 2 * WordRow::kSideMargin - WordRow::kRingSize - 12 - WordRow::kSpeakSize - 8;
}

// One line of text, shaped now and drawn many times. A row shows each text on one line, so a
// line break within it shows as a space.
std::unique_ptr<QTextLayout> shapedLine(QString text, const QFont &font)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true); // keeps the glyphs for every later draw
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// A shaped line drawn left-aligned and centred in a band `height` tall whose top left is `at`,
// where QPainter::drawText would put it.
void drawLine(QPainter &p, const QTextLayout &layout, QPoint at, int height)
{
    if (layout.lineCount() == 0)
        return;
    p.setFont(layout.font());
    const QTextLine line = layout.lineAt(0);
    // For a band of 22 and a line with ascent 13 and descent 4, the text starts 2.5 pixels below
    // the top of the band.
    layout.draw(&p, QPointF(at.x(), at.y() + (height - (line.ascent() + line.descent())) / 2));
}

} // namespace

// The origin comes first and does not count towards `limit`; sources beyond it are given as a
// number. With limit 2, an origin and five sources, the line holds the origin, two labels and
// "+3". A word with neither gives an empty string, for which textsFor() shapes no line.
QString sourcesLine(const Word &word, int limit)
{
    QStringList parts;
    if (word.origin) {
        const QString origin = text::trimmedWhitespace(*word.origin);
        if (!origin.isEmpty())
            parts << origin;
    }
    const QList<WordSource> sources = word.sources.value_or(QList<WordSource>());
    const int shown = int(qMin<qsizetype>(sources.size(), limit));
    for (int i = 0; i < shown; ++i)
        parts << sourceLabel(sources[i]);
    QString line = parts.join(QStringLiteral("  ·  "));
    if (sources.size() > shown)
        line += QStringLiteral("  +") + QString::number(sources.size() - shown);
    return line;
}

WordRow::WordRow(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect WordRow::speakRect(const QRect &row)
{
    // The square reaches 8 pixels into the side margin. paintWord() centres the icon in this same
    // rectangle, so a change here moves the icon too.
    return QRect(row.right() - kSideMargin - kSpeakSize + 8, row.center().y() - kSpeakSize / 2, kSpeakSize, kSpeakSize);
}

int WordRow::translationLines(const QString &translation, int width) const
{
    // An empty translation still takes one line, in which paintWord() draws the placeholder.
    if (translation.isEmpty())
        return 1;
    return widerThan(translation, width) ? 2 : 1;
}

bool WordRow::widerThan(const QString &text, int width) const
{
    // Shaping a text to learn its width is most of a row's measuring, and a big list's first
    // layout measures every row. The sum of each character's own advance is within a few per
    // cent of the shaped width for the scripts it is kept for (kerning and ligatures move it a
    // little): it decides unless it comes near the width or meets a character it does not keep
    // (other scripts, combining marks, surrogates), where the text is shaped.
    const QFont font = translationFont();
    // The advances hold for one font; a change of font starts the table again, with -1 for "not
    // measured yet".
    if (m_charAdvance.empty() || font != m_advanceFont) {
        m_advanceFont = font;
        m_charAdvance.assign(kQuickChars, -1);
    }
    qreal sum = 0;
    bool quick = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters, tabs and line breaks among them, are sent to the full measurement
        // too.
        if (u >= kQuickChars || (u >= 0x0300 && u < 0x0370) || u < 0x20) {
            quick = false;
            break;
        }
        qreal &advance = m_charAdvance[u];
        if (advance < 0)
            advance = QFontMetricsF(font).horizontalAdvance(c);
        sum += advance;
    }
    // With a width of 300, a sum below 270 fits and one above 330 does not; anything between is
    // shaped and compared exactly. After an early break the sum covers just part of the text,
    // hence the test of `quick` in both.
    if (quick && sum < width * 0.9)
        return false;
    if (quick && sum > width * 1.1)
        return true;
    return QFontMetrics(font).horizontalAdvance(text) > width;
}

// All kept heights belong to one width. Another width drops them outright, so switching between
// two widths measures again on each switch. It has to run before any lookup. The shaped texts are
// checked against a width of their own in textsFor().
void WordRow::useWidth(int width) const
{
    if (width == m_heightsWidth)
        return;
    m_heights.clear();
    m_byPlace.clear();
    m_placeIds.clear();
    m_placesOf = nullptr;
    m_heightsWidth = width;
}

int WordRow::heightFor(const Word &word, int width) const
{
    useWidth(width);
    // A hit is returned without a look at the word's text, so an edited word keeps its old height
    // until forget() names it.
    auto it = m_heights.constFind(word.id);
    if (it == m_heights.constEnd()) {
        ++m_measured;
        it = m_heights.insert(word.id, measure(word, width));
    }
    return *it;
}

int WordRow::heightAt(const WordListModel &model, int row, int width) const
{
    const Word *word = model.wordAt(row);
    if (!word)
        return 60;
    useWidth(width);
    const QList<Word> &words = model.store().words();
    // The table of places fits one storage address and one length. When either differs, the
    // heights found so far are filed under their ids and an empty table is begun, so a reordered
    // or longer list need not be measured afresh. An edit in place changes neither and goes
    // unnoticed here.
    if (words.constData() != m_placesOf || size_t(words.size()) != m_byPlace.size()) {
        filePlaces();
        m_byPlace.assign(size_t(words.size()), 0);
        m_placeIds.resize(words.size());
        m_placesOf = words.constData();
    }
    // Counts on wordAt() returning a pointer into this very list; the difference of the two
    // pointers is the place.
    const size_t place = size_t(word - words.constData());
    // A reference into the table, which must not be resized while it is in use. The heightFor()
    // call below is harmless to it because useWidth() returns at once for the same width.
    int &height = m_byPlace[place];
    // 0 stands for "not measured"; measure() cannot return it, as its result is at least the ring
    // plus padding.
    if (height == 0) {
        // With nothing filed by id there is nothing to find there, so a first layout measures
        // directly and spares a hash lookup and insertion for each row.
        if (m_heights.isEmpty()) {
            ++m_measured;
            height = measure(*word, width);
        } else {
            height = heightFor(*word, width);
        }
        // The id is noted now because filePlaces() may run when the list has already changed and
        // the word can no longer be read from its place.
        m_placeIds[qsizetype(place)] = word->id;
    }
    return height;
}

// Moves the heights from places to ids and leaves the place table empty, so the next heightAt()
// begins a new one. Where an id is repeated, the height of its last place stays.
void WordRow::filePlaces(const QStringList &except) const
{
    if (!m_byPlace.empty()) {
        m_heights.reserve(m_heights.size() + qsizetype(m_byPlace.size()));
        for (size_t place = 0; place < m_byPlace.size(); ++place)
            if (m_byPlace[place] != 0)
                m_heights.insert(m_placeIds[qsizetype(place)], m_byPlace[place]);
    }
    // Must follow the filing above, which may just have put back the old height of a changed word.
    for (const QString &id : except)
        m_heights.remove(id);
    m_byPlace.clear();
    m_placeIds.clear();
    m_placesOf = nullptr;
}

// Drops what is kept for these words and saves the rest: with 5000 measured rows and one changed
// word, one row is measured again.
void WordRow::forget(const QStringList &ids)
{
    filePlaces(ids);
    for (const QString &id : ids)
        m_texts.remove(id);
}

// The character advances stay, since they depend on the font alone.
void WordRow::forgetAll()
{
    m_byPlace.clear();
    m_placeIds.clear();
    m_placesOf = nullptr;
    m_heights.clear();
    m_texts.clear();
}

int WordRow::measure(const Word &word, int width) const
{
    // Just the width of this rectangle matters; its height of 10 is not read.
    const int textW = textWidth(QRect(0, 0, width, 10));
    // One line of translation gives 10 + 22 + 3 + 18 + 10 = 63, two give 81; a sources line adds
    // 20.
    int h = kPadTop + kTitleHeight + kLineGap + translationLines(word.translation, textW) * kTranslationLine + kPadBottom;
    // Has to agree with sourcesLine(): an origin of nothing but spaces reserves no room, as no
    // line is drawn for it.
    const bool hasSources = (word.sources && !word.sources->isEmpty())
        || (word.origin && !text::trimmedWhitespace(*word.origin).isEmpty());
    if (hasSources)
        h += 2 + kSourcesHeight;
    // Keeps the ring's full height plus 10 above and below, however little text there is.
    return qMax(h, kRingSize + 2 * kPadTop);
}

QSize WordRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A list view asks with an empty rectangle and then paints each row across its viewport:
    // measure at that width, or every layout and every paint would find the other width's
    // heights and measure every row again.
    int width = option.rect.width();
    if (width <= 0)
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            width = view->viewport()->width();
    if (width <= 0)
        width = 600;
    if (const auto *model = qobject_cast<const WordListModel *>(index.model()))
        return {width, heightAt(*model, index.row(), width)};
    // Any other model supplies the word through its role, and the height is then kept by id alone.
    const auto *w = index.data(WordListModel::WordRole).value<const Word *>();
    return {width, w ? heightFor(*w, width) : 60};
}

QFont WordRow::translationFont()
{
    return systemFont(14);
}

// Returns the kept shaped lines or makes them. The cache owns the result and may delete it on a
// later insertion, so use the reference before asking for another row's texts.
const WordRow::RowTexts &WordRow::textsFor(const Word &word, int width) const
{
    const QFont font = translationFont();
    const AppLang lang = Localization::shared().currentLang();
    if (width != m_textsWidth || lang != m_textsLang || font != m_textsFont) {
        m_texts.clear();
        m_textsWidth = width;
        m_textsLang = lang;
        m_textsFont = font;
    }
    // Checked against the word too: a list with a repeated id has other words behind it.
    const RowTexts *kept = m_texts.object(word.id);
    if (kept && kept->word == word.word && kept->translation == word.translation)
        return *kept;
    ++m_shaped;
    auto *texts = new RowTexts;
    texts->word = word.word;
    texts->translation = word.translation;
    const QFont titleFont = systemFont(16, QFont::Bold);
    texts->title = shapedLine(word.word, titleFont);
    texts->titleWidth = QFontMetrics(titleFont).horizontalAdvance(word.word);

    if (!word.translation.isEmpty()) {
        // At most two lines, broken as the text wraps; the last shows the rest, elided.
        const int lines = translationLines(word.translation, width);
        QTextLayout layout(word.translation, font);
        QTextOption opt;
        // A single word longer than the line is broken inside instead of running past the edge.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (int shown = 0; shown < lines; ++shown) {
            QTextLine line = layout.createLine();
            // The text can run out before the second line; that entry then stays null, which is
            // where paintWord() stops.
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            const bool last = shown + 1 == lines;
            // The last line takes all the remaining text (-1 means to the end), so eliding can
            // show that more follows. With two lines, the first holds its own wrapped part and the
            // second everything after it, cut to the width. With one line, that line is the last.
            const QString part = word.translation.mid(line.textStart(), last ? -1 : line.textLength());
            texts->lines[shown] =
                shapedLine(last ? QFontMetrics(font).elidedText(part.simplified(), Qt::ElideRight, width) : part, font);
        }
        layout.endLayout();
    }

    const QString sources = sourcesLine(word);
    if (!sources.isEmpty()) {
        const QFont f = systemFont(12);
        texts->hasOrigin = word.origin && !text::trimmedWhitespace(*word.origin).isEmpty();
        // Leaves 15 pixels for the origin's icon, the same step by which paintWord() shifts the
        // text.
        const int room = width - (texts->hasOrigin ? 15 : 0);
        texts->sources = shapedLine(QFontMetrics(f).elidedText(sources, Qt::ElideRight, room), f);
    }
    m_texts.insert(word.id, texts);
    return *texts;
}

// Paints invented rows, one per status, until the area is full, through the same measuring,
// shaping and drawing as real rows. Give it an area as wide as the list's rows: another width
// would make useWidth() and textsFor() drop what they keep.
void WordRow::paintSamples(QPainter &p, const QRect &area) const
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    static const QString capitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString others = QStringLiteral("0123456789 .,;:!?'’\"()-–/&");
    const int measured = m_measured;
    const int shaped = m_shaped;
    QStringList ids;
    int top = area.top();
    const QList<WordStatus> &statuses = allWordStatuses();
    const QList<WordType> &types = allWordTypes();
    for (qsizetype i = 0; i < statuses.size() && top <= area.bottom(); ++i) {
        Word word;
        word.id = QStringLiteral("\u0001sample%1").arg(i);
        word.status = statuses[i];
        word.progress = 40;
        word.word = i % 2 ? capitals : letters;
        word.translation = (i % 2 ? letters : capitals) + QLatin1Char(' ') + others;
        // value() falls back to a default type when there are fewer types than statuses.
        word.type.value = types.value(i);
        word.origin = others;
        word.noteCount = 1;
        const QRect rect(area.left(), top, area.width(), heightFor(word, area.width()));
        paintWord(p, rect, word, false, false);
        top = rect.bottom() + 1;
        ids << word.id;
    }
    // The sample entries leave both caches and the two counters return to their former values, so
    // the counts reflect real rows.
    for (const QString &id : std::as_const(ids)) {
        m_heights.remove(id);
        m_texts.remove(id);
    }
    m_measured = measured;
    m_shaped = shaped;
}

void WordRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *w = index.data(WordListModel::WordRole).value<const Word *>();
    if (!w)
        return;
    ++m_painted;
    // The row's height as its layout found it, by the word's place in the list when it can.
    const auto *model = qobject_cast<const WordListModel *>(index.model());
    const int height = model ? heightAt(*model, index.row(), option.rect.width()) : heightFor(*w, option.rect.width());
    paintWord(*painter, option.rect, *w, height, option.state & QStyle::State_Selected,
              option.state & QStyle::State_MouseOver);
    // The current row of a list that has the keyboard focus.
    if ((option.state & QStyle::State_HasFocus) && vesk::ui::FocusRing::instance().hasKeyboardFocus(option.widget))
        vesk::ui::paintFocusRing(*painter, QRectF(option.rect.adjusted(8, 2, -8, -2)), 10);
}

void WordRow::paintWord(QPainter &p, const QRect &rect, const Word &word, bool selected, bool hovered) const
{
    paintWord(p, rect, word, heightFor(word, rect.width()), selected, hovered);
}

void WordRow::paintWord(QPainter &p, const QRect &rect, const Word &word, int height, bool selected, bool hovered) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect, Theme::background());
    if (selected || hovered) {
        QColor bg = selected ? Theme::accentSoft() : Theme::fill();
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(rect.adjusted(8, 2, -8, -2), 10, 10);
    }
    // Hairline between rows.
    p.setPen(QPen(Theme::border(), 1));
    p.drawLine(rect.left() + kSideMargin + kRingSize + 12, rect.bottom(), rect.right() - kSideMargin, rect.bottom());

    const QRectF ring(rect.left() + kSideMargin, rect.center().y() - kRingSize / 2.0, kRingSize, kRingSize);
    // Bounded before the narrowing to int, where a huge value could wrap round: 5,000,000,000
    // becomes 101. Values just outside 0 to 100 still reach the ring as such.
    vesk::ui::WordProgressRing::paint(p, ring, int(qBound<qint64>(qint64(-1), word.progress, qint64(101))),
                                      word.status == WordStatus::Postponed);

    const int x = rect.left() + kSideMargin + kRingSize + 12;
    const int textW = textWidth(rect);
    int y = rect.top() + kPadTop;
    // The content block is centred vertically when the row is taller than it.
    const int blockHeight = height - kPadTop - kPadBottom;
    // With a measured height of 63 in a row of 83 the content moves down by 10. In a row shorter
    // than measured it stays at the top padding.
    y += qMax(0, (rect.height() - kPadTop - kPadBottom - blockHeight) / 2);

    const RowTexts &texts = textsFor(word, textW);

    // Title line: the word, then the badges; clipped at the text column's edge.
    p.save();
    p.setClipRect(QRect(x, y, textW, kTitleHeight));
    p.setPen(Theme::textPrimary());
    drawLine(p, *texts.title, QPoint(x, y), kTitleHeight);
    int bx = x + texts.titleWidth + 6;
    // Moves bx on by its own width plus 6, so the order of the calls is the order on screen.
    auto pill = [&](const QString &text, const QColor &color) {
        const QSize size = Pill::sizeFor(text);
        Pill::paint(p, QRectF(bx, y + (kTitleHeight - size.height()) / 2.0, size.width(), size.height()), text, color);
        bx += size.width() + 6;
    };
    pill(vesk::localized(labelKey(word.status)), statusColor(word.status).resolve());
    if (word.type.value)
        pill(vesk::localized(labelKey(*word.type.value)), typeColor(*word.type.value).resolve());
    if (word.noteCount && *word.noteCount >= 1) {
        const QString n = QString::number(*word.noteCount);
        const QFont badgeFont = systemFont(10, QFont::DemiBold);
        const int badgeHeight = Pill::sizeFor(n).height();
        // Padding 7, icon 11, gap 3, the number, padding 7: a number 8 wide makes a badge of 36.
        // The text offset below repeats the first three.
        const int bw = 7 + 11 + 3 + QFontMetrics(badgeFont).horizontalAdvance(n) + 7;
        const QRect badge(bx, y + (kTitleHeight - badgeHeight) / 2, bw, badgeHeight);
        vesk::ui::fillCapsule(p, QRectF(badge), Theme::fill());
        icons::paint(p, QRectF(badge.left() + 6, badge.center().y() - 5.5, 11, 11), QStringLiteral("note.text"),
                     Theme::textSecondary());
        p.setPen(Theme::textSecondary());
        p.setFont(badgeFont);
        p.drawText(badge.adjusted(7 + 11 + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, n);
    }
    // Ends the clip to the title band, which would otherwise hide the lines below.
    p.restore();
    y += kTitleHeight + kLineGap;

    // Translation, at most two lines, or the translating placeholder.
    p.setPen(Theme::textSecondary());
    if (word.translation.isEmpty()) {
        p.save();
        p.setPen(QPen(Theme::textSecondary(), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
        p.drawArc(QRectF(x + 1, y + 4, 10, 10), 0, 270 * 16);
        p.restore();
        p.setFont(translationFont());
        p.drawText(QRect(x + 16, y, textW - 16, kTranslationLine), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Translating…"));
        y += kTranslationLine;
    } else {
        for (const auto &line : texts.lines) {
            if (!line)
                break;
            drawLine(p, *line, QPoint(x, y), kTranslationLine);
            y += kTranslationLine;
        }
    }

    if (texts.sources) {
        // The same 2 pixels that measure() adds ahead of the sources line.
        y += 2;
        int sx = x;
        if (texts.hasOrigin) {
            icons::paint(p, QRectF(x, y + 3, 12, 12), QStringLiteral("mappin.and.ellipse"), Theme::textSecondary());
            sx += 15;
        }
        drawLine(p, *texts.sources, QPoint(sx, y), kSourcesHeight);
    }

    const QRect speak = speakRect(rect);
    icons::paint(p, QRectF(speak.center() - QPointF(9, 9), QSizeF(18, 18)), QStringLiteral("speaker.wave.2"),
                 Theme::textSecondary());
    p.restore();
}

} // namespace vesk::words::ui
