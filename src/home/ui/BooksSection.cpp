/*
 * Builds the library block of the Home tab from a books store and keeps the two in step.
 * BooksSection listens to the store: a changed list gives the grid a new count, while a change in
 * loading or failure only switches between spinner, failure notice and grid. BooksGrid turns the
 * count into rows and asks the section for tiles as those rows come near the visible area, so the
 * same book's tile may be made and dropped many times. Clicks leave as the section's signals. The
 * store is held by reference and must outlive the section.
 */
#include "home/ui/BooksSection.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "ui/BookCover.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ClampedLabel.h"
#include "ui/HoverButton.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <optional>

namespace vesk::home::ui {

using S = BooksSectionStyle;

namespace {

// A dark theme brightens the fill and a light one darkens it, so the change shows on both. A press
// wins over a hover and shifts the colour further: 125 against 115 in the dark, 108 against 103 in
// the light.
void paintTileBackground(QPainter &p, const QRectF &rect, bool hovered, bool down)
{
    QColor fill = vesk::ui::Theme::surface();
    if (down)
        fill = vesk::ui::Theme::instance().isDark() ? fill.lighter(125) : fill.darker(108);
    else if (hovered)
        fill = vesk::ui::Theme::instance().isDark() ? fill.lighter(115) : fill.darker(103);
    vesk::ui::paintCard(p, rect, {.radius = S::tileRadius, .fill = fill});
}

} // namespace

// ---- BookTile ----

BookTile::BookTile(const books::Book &book, vesk::ui::RemoteImages *images, QWidget *parent)
    : HoverButton(parent)
    , m_id(book.id)
    , m_title(book.title)
    , m_pageLine(pageLineFor(book.pageCount))
    , m_cover(new vesk::ui::BookCover(images, book.title, book.coverUrl, S::coverLetter, S::coverRadius, this))
{
    setObjectName(QStringLiteral("bookTile"));
    setAccessibleName(vesk::ui::accessibleText(book.title));
    setAccessibleDescription(m_pageLine);
    setFocusPolicy(Qt::StrongFocus);
    vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, S::tileRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString BookTile::pageLineFor(const std::optional<qint64> &pageCount)
{
    // The optional is tested before it is read, and a count of 0 gets the same words as an unknown
    // one.
    if (!pageCount || *pageCount < 1)
        return localized(QStringLiteral("books.noPagesYet"));
    return localized(QStringLiteral("books.pagesCount"), {{QStringLiteral("count"), *pageCount}});
}

QSize BookTile::sizeHint() const
{
    return {S::minColumn, S::tileHeight};
}

void BookTile::resizeEvent(QResizeEvent *)
{
    m_cover->setGeometry(S::tilePad, (height() - S::cover.height()) / 2, S::cover.width(), S::cover.height());
}

void BookTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTileBackground(p, rect(), isHovered(), isDown());

    const qreal chevron = 13;
    // The text takes what cover and chevron leave. In a tile 257 wide it runs from 14 + 64 + 14 =
    // 92 to 257 - 14 - 13 - 14 = 216, so it is 124 wide; in a very narrow tile the width stops at
    // 0 instead of going negative.
    const qreal textLeft = S::tilePad + S::cover.width() + 14;
    const qreal textRight = width() - S::tilePad - chevron - 14;
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const QFont titleFont = vesk::ui::systemFont(15, QFont::Bold);
    const QFont lineFont = vesk::ui::systemFont(13);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF lm(lineFont);
    const qreal block = tm.height() + 4 + lm.height();
    const qreal top = (height() - block) / 2;
    p.setFont(titleFont);
    p.setPen(vesk::ui::Theme::textPrimary());
    p.drawText(QRectF(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(vesk::ui::textForLines(m_title, textWidth, 1), Qt::ElideRight, textWidth));
    p.setFont(lineFont);
    p.setPen(vesk::ui::Theme::textSecondary());
    p.drawText(QRectF(textLeft, top + tm.height() + 4, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(m_pageLine, Qt::ElideRight, textWidth));
    vesk::ui::icons::paint(p, QRectF(width() - S::tilePad - chevron, (height() - chevron) / 2, chevron, chevron),
                     QStringLiteral("chevron.right"), vesk::ui::Theme::textSecondary());
}

// ---- CreateBookTile ----

CreateBookTile::CreateBookTile(QWidget *parent)
    : HoverButton(parent)
{
    setObjectName(QStringLiteral("createBookTile"));
    setText(localized(QStringLiteral("books.createNewBook")));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, S::tileRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CreateBookTile::sizeHint() const
{
    return {S::minColumn, S::tileHeight};
}

void CreateBookTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = vesk::ui::Theme::textSecondary();
    if (isHovered() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(vesk::ui::withAlpha(vesk::ui::Theme::fill(), isDown() ? 1.0 : 0.6));
        p.drawRoundedRect(rect(), S::tileRadius, S::tileRadius);
    }
    // The dashed outline, drawn inside the edge.
    const qreal lineWidth = 1.5;
    QPen dash(vesk::ui::Theme::border(), lineWidth);
    // Qt counts dash lengths in pen widths, so 6 / 1.5 = 4 gives dashes and gaps 6 long.
    dash.setDashPattern({6 / lineWidth, 6 / lineWidth});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the pen, 0.75, or the outer
    // half would be cut off at the widget's edge. The radius shrinks by as much, to 19.25, to keep
    // the outer curve at 20.
    const QRectF inner = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    p.drawRoundedRect(inner, S::tileRadius - lineWidth / 2, S::tileRadius - lineWidth / 2);

    const QRectF box(S::tilePad, (height() - S::cover.height()) / 2.0, S::cover.width(), S::cover.height());
    p.setPen(Qt::NoPen);
    p.setBrush(vesk::ui::Theme::surface());
    p.drawRoundedRect(box, S::coverRadius, S::coverRadius);
    const qreal plus = 24;
    vesk::ui::icons::paint(p, QRectF(box.center().x() - plus / 2, box.center().y() - plus / 2, plus, plus),
                     QStringLiteral("plus"), secondary);

    const QFont font = vesk::ui::systemFont(15, QFont::DemiBold);
    const QFontMetricsF fm(font);
    const qreal left = box.right() + 14;
    const qreal w = std::max<qreal>(0, width() - left - S::tilePad);
    p.setFont(font);
    p.setPen(secondary);
    p.drawText(QRectF(left, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text(), Qt::ElideRight, w));
}

// ---- BooksGrid ----

BooksGrid::BooksGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("booksGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The old tiles go first, since their indexes belong to the previous list, then place() makes
// those needed now. The layout is told in between because the grid's height depends on the count.
void BooksGrid::setTiles(int count, TileMaker make)
{
    for (const auto &[index, tile] : m_made) {
        // Hiding takes effect at once, while deleteLater() keeps the object alive until control is
        // back in the event loop, in case one of its own signals led here.
        tile->hide();
        tile->deleteLater();
    }
    m_made.clear();
    m_count = std::max(0, count);
    m_make = std::move(make);
    updateGeometry();
    place();
}

QList<QWidget *> BooksGrid::tiles() const
{
    QList<QWidget *> out;
    out.reserve(qsizetype(m_made.size()));
    for (const auto &[index, tile] : m_made)
        out.append(tile);
    return out;
}

QWidget *BooksGrid::tileAt(int index) const
{
    const auto it = m_made.find(index);
    return it == m_made.end() ? nullptr : it->second;
}

// Rounds the rows up and counts gaps only between them. Seven tiles at a width of 800 give (800 +
// 14) / 264 = 3 columns and (7 + 2) / 3 = 3 rows, hence 3 * 113 + 2 * 14 = 367.
int BooksGrid::heightForWidth(int width) const
{
    const int columns = S::columns(width);
    const int rows = (m_count + columns - 1) / columns;
    return rows > 0 ? rows * S::tileHeight + (rows - 1) * S::gap : 0;
}

QSize BooksGrid::sizeHint() const
{
    const int w = std::max(width(), S::minColumn);
    return {w, heightForWidth(w)};
}

QSize BooksGrid::minimumSizeHint() const
{
    // The height follows the width (heightForWidth): at least one row, never the height of one
    // column, which would hold the page open far below the last row.
    return {S::minColumn, m_count > 0 ? S::tileHeight : 0};
}

QRect BooksGrid::cellRect(int index) const
{
    const int columns = columnCount();
    const qreal cell = (width() - (columns - 1) * S::gap) / qreal(columns);
    const int row = index / columns;
    const int column = index % columns;
    // Both edges are rounded from their exact positions, so rounding errors do not add up along
    // the row and the last column ends at the grid's right edge. At 800 wide with 3 columns a cell
    // is 257.33: column 1 runs from 271 to 529, column 2 from 543 to 800.
    const int x = int(std::round(column * (cell + S::gap)));
    const int right = int(std::round(column * (cell + S::gap) + cell));
    return {x, row * (S::tileHeight + S::gap), right - x, S::tileHeight};
}

bool BooksGrid::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        watchAncestors();
        place();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        place();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Hears the ancestors that watchAncestors() subscribed to. Scrolling moves an ancestor, not the
// grid itself, so event() alone would miss rows coming into sight. Returning false lets the
// ancestor handle its event as usual.
bool BooksGrid::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        place();
        break;
    case QEvent::Show:
    case QEvent::Move: // scrolled, or laid out anew
    case QEvent::Resize:
        place();
        break;
    default:
        break;
    }
    return false;
}

// Filters the events of the ancestors up to and including the window, the same chain that
// areaInSight() climbs. The pointers are guarded because an ancestor left behind may have been
// destroyed since.
void BooksGrid::watchAncestors()
{
    QList<QPointer<QWidget>> chain;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        chain.append(w);
        if (w->isWindow())
            break;
    }
    // Only the links that changed: a widget telling its filters about its new parent keeps its
    // own filter list as it is.
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w && !chain.contains(w))
            w->removeEventFilter(this);
    for (const QPointer<QWidget> &w : std::as_const(chain))
        if (!m_watched.contains(w))
            w->installEventFilter(this);
    m_watched = chain;
}

// Clips the grid's rectangle by each ancestor's, shifted into the grid's coordinates. With the
// grid at y 200 in a page that sits at y -500 in a viewport 600 high, the offset is -300, so the
// viewport covers 300 to 900 of the grid. Without any overlap the result is empty.
QRect BooksGrid::areaInSight() const
{
    QRect area = rect();
    QPoint offset; // this grid's origin in the coordinates of `w`
    const QWidget *w = this;
    while (!w->isWindow() && w->parentWidget()) {
        offset += w->pos();
        w = w->parentWidget();
        area &= w->rect().translated(-offset);
    }
    return area;
}

// The maker has to return a new widget, since the grid adopts it and later deletes it. The
// explicit show() is needed because setParent() hides a widget.
QWidget *BooksGrid::make(int index)
{
    QWidget *tile = m_make(index);
    tile->setParent(this);
    tile->setGeometry(cellRect(index));
    tile->show();
    return tile;
}

// Turns the visible strip into row numbers, clamped to the rows there are. With a row step of 127,
// a strip from 1270 to 1869 has a margin of 600: in a long enough list rows 5 to 19 are made and
// rows 0 to 24 kept. The wider range for keeping stops small scrolls back and forth from making
// and dropping the same tiles. With nothing in sight, both ranges stay empty.
BooksGrid::Rows BooksGrid::rowsWanted() const
{
    const int columns = columnCount();
    const int rows = (m_count + columns - 1) / columns;
    const int rowStep = S::tileHeight + S::gap;
    const QRect sight = areaInSight();
    // Tiles are made a screen's height either side of what is in sight and kept up to two.
    Rows wanted;
    if (!sight.isEmpty() && rows > 0 && m_make) {
        const int margin = sight.height();
        auto rowAt = [&](int y) { return std::clamp(std::max(0, y) / rowStep, 0, rows - 1); };
        wanted.makeFirst = rowAt(sight.top() - margin);
        wanted.makeLast = rowAt(sight.bottom() + margin);
        wanted.keepFirst = rowAt(sight.top() - 2 * margin);
        wanted.keepLast = rowAt(sight.bottom() + 2 * margin);
    }
    return wanted;
}

void BooksGrid::paintEvent(QPaintEvent *)
{
    // Painted, the grid is in sight: a tile that belongs here and is missing (placed while the
    // window's layout had not settled, and no move or resize told of it since) is made on the
    // next turn.
    if (m_placeQueued)
        return;
    const int columns = columnCount();
    const Rows wanted = rowsWanted();
    const int end = std::min(m_count, (wanted.makeLast + 1) * columns);
    for (int i = wanted.makeFirst * columns; i < end; ++i) {
        if (!m_made.count(i)) {
            // The flag lets repeated paints queue a single call, and is cleared before place() so
            // that a later paint can queue again. A grid destroyed in the meantime takes the
            // queued call with it.
            m_placeQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_placeQueued = false;
                place();
            }, Qt::QueuedConnection);
            return;
        }
    }
}

// Drops, makes, then positions. The kept tiles get their geometry again too, because a new width
// can change the number of columns and with it the cell of an index.
void BooksGrid::place()
{
    const int columns = columnCount();
    const auto [makeFirst, makeLast, keepFirst, keepLast] = rowsWanted();
    for (auto it = m_made.begin(); it != m_made.end();) {
        const int row = it->first / columns;
        QWidget *tile = it->second;
        // An empty range has keepLast at -1, so then each row is too far away and only a focused
        // tile stays.
        if ((row < keepFirst || row > keepLast || it->first >= m_count) && !tile->hasFocus()) {
            tile->hide();
            tile->deleteLater();
            it = m_made.erase(it);
        } else {
            ++it;
        }
    }
    bool madeAny = false;
    // The last row may be partly filled, so the end stops at the count: 7 tiles in 3 columns end
    // at 7, not 9.
    const int end = std::min(m_count, (makeLast + 1) * columns);
    for (int i = makeFirst * columns; i < end; ++i) {
        if (!m_made.count(i)) {
            m_made.emplace(i, make(i));
            madeAny = true;
        }
    }
    // The map is sorted by index, so this follows grid order even when upper rows were made after
    // lower ones. New tiles join the end of the focus chain, which is why the whole order is
    // linked again once one was made.
    QWidget *previous = nullptr;
    for (const auto &[index, tile] : m_made) {
        tile->setGeometry(cellRect(index));
        // The keyboard walks the tiles in their order.
        if (madeAny && previous)
            setTabOrder(previous, tile);
        previous = tile;
    }
}

// ---- BooksSection ----

BooksSection::BooksSection(books::BooksStore &store, vesk::ui::RemoteImages *images, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_images(images)
{
    setObjectName(QStringLiteral("booksSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(S::spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    QFont titleFont = vesk::ui::systemFont(24, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    QLabel *title = vesk::ui::label(localized(QStringLiteral("books.title")), 24, QFont::ExtraBold, vesk::ui::ColorToken::TextPrimary, this);
    title->setFont(titleFont);
    title->setWordWrap(false);
    header->addWidget(title, 0, Qt::AlignBaseline);
    m_count = vesk::ui::label(QString(), 14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
    m_count->setObjectName(QStringLiteral("booksCount"));
    m_count->setWordWrap(false);
    header->addWidget(m_count, 0, Qt::AlignBaseline);
    header->addStretch(1);
    vesk::ui::IconCapsuleStyle createStyle;
    createStyle.foreground = vesk::ui::ColorToken::Background;
    createStyle.background = vesk::ui::ColorToken::TextPrimary;
    createStyle.font = vesk::ui::systemFont(14, QFont::DemiBold);
    createStyle.height = 38;
    createStyle.padX = 16;
    m_create = new vesk::ui::IconCapsuleButton(QStringLiteral("plus"), localized(QStringLiteral("books.createNewBook")),
                                         createStyle, this);
    m_create->setObjectName(QStringLiteral("createBookButton"));
    connect(m_create, &QAbstractButton::clicked, this, &BooksSection::createRequested);
    header->addWidget(m_create, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_spinnerRow = new QWidget(this);
    auto *spinnerLayout = new QHBoxLayout(m_spinnerRow);
    spinnerLayout->setContentsMargins(0, S::spinnerTop, 0, 0);
    m_spinner = new vesk::ui::Spinner(m_spinnerRow);
    m_spinner->setObjectName(QStringLiteral("booksSpinner"));
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(m_spinner);
    spinnerLayout->addStretch(1);
    column->addWidget(m_spinnerRow);

    m_failedRow = new QWidget(this);
    m_failedRow->setObjectName(QStringLiteral("booksLoadFailed"));
    auto *failedLayout = new QVBoxLayout(m_failedRow);
    failedLayout->setContentsMargins(0, S::spinnerTop, 0, 0);
    m_failure = new vesk::ui::LoadFailureNotice(localized(QStringLiteral("books.listLoadFailed")), m_failedRow);
    m_failure->detailLabel()->setObjectName(QStringLiteral("booksLoadError"));
    m_failure->retryButton()->setObjectName(QStringLiteral("booksRetry"));
    connect(m_failure, &vesk::ui::LoadFailureNotice::retryRequested, this, &BooksSection::retryRequested);
    failedLayout->addWidget(m_failure);
    column->addWidget(m_failedRow);

    m_grid = new BooksGrid(this);
    column->addWidget(m_grid);

    connect(&store, &books::BooksStore::booksChanged, this, &BooksSection::rebuildTiles);
    connect(&store, &books::BooksStore::isLoadingChanged, this, &BooksSection::refreshContent);
    connect(&store, &books::BooksStore::loadFailedChanged, this, &BooksSection::refreshContent);
    // The store may already hold books that no further signal will announce, so the first fill is
    // done here; it also picks the block to show.
    rebuildTiles();
}

// The empty list is part of the test so that a reload leaves books already loaded on screen.
bool BooksSection::showsSpinner() const
{
    return m_store.isLoading() && m_store.books().isEmpty();
}

QLabel *BooksSection::failureDetail() const { return m_failure->detailLabel(); }

vesk::ui::LinkButton *BooksSection::retryButton() const { return m_failure->retryButton(); }

// Requires loading to be over, so a retry shows the spinner instead of the old failure, and this
// and showsSpinner() cannot both hold. A failed reload with books in the list keeps the grid.
bool BooksSection::showsFailure() const
{
    return m_store.loadFailed() && m_store.books().isEmpty() && !m_store.isLoading();
}

QList<BookTile *> BooksSection::bookTiles() const
{
    QList<BookTile *> tiles;
    for (QWidget *tile : m_grid->tiles())
        if (auto *book = qobject_cast<BookTile *>(tile))
            tiles.append(book);
    return tiles;
}

// The create tile has the last index, equal to the number of books. The result is null while its
// row is not made.
CreateBookTile *BooksSection::createTile() const
{
    return qobject_cast<CreateBookTile *>(m_grid->tileAt(m_grid->count() - 1));
}

void BooksSection::rebuildTiles()
{
    const QList<books::Book> &books = m_store.books();
    m_count->setText(localized(QStringLiteral("macHome.booksCount"), {{QStringLiteral("n"), int(books.size())}}));
    // The tiles are made as they come into view: the books, then the tile that creates one.
    m_grid->setTiles(int(books.size()) + 1, [this](int index) { return makeTile(index); });
    refreshContent();
}

// The grid calls this whenever a row comes near, so the index is looked up in the store's list of
// that moment; a changed list must therefore go through rebuildTiles() to renew the count. The
// index just past the books is the create tile. Tiles start without a parent because the grid
// becomes it.
QWidget *BooksSection::makeTile(int index)
{
    const QList<books::Book> &books = m_store.books();
    if (index < books.size()) {
        const books::Book &book = books[index];
        auto *tile = new BookTile(book, m_images);
        // The id is captured by value, as the click comes long after the reference to the book has
        // gone.
        connect(tile, &QAbstractButton::clicked, this, [this, id = book.id] { Q_EMIT bookRequested(id); });
        return tile;
    }
    auto *create = new CreateBookTile;
    connect(create, &QAbstractButton::clicked, this, &BooksSection::createRequested);
    return create;
}

// Changes only what is visible, so existing tiles survive a reload. A grid that comes back into
// view places its tiles on its own show event.
void BooksSection::refreshContent()
{
    const bool spinner = showsSpinner();
    const bool failed = showsFailure();
    m_spinnerRow->setVisible(spinner);
    m_failure->setDetail(failed ? m_store.loadError() : QString());
    m_failedRow->setVisible(failed);
    m_grid->setVisible(!spinner && !failed);
    // No count while the first list is on its way or failed: "0 books" would say the library
    // is empty.
    m_count->setVisible(!spinner && !failed);
}

} // namespace vesk::home::ui
