/*
 * Draws the book library as a header with a count and a create button above one of three bodies: a
 * spinner, a failure notice or a grid of tiles. A change of the store's books rebuilds the tiles
 * and hands them to the grid, which lays them out in as many columns as its width allows. A change
 * of the loading state leaves the tiles alone and switches which body is visible. Clicks go out as
 * signals, so opening a screen or starting a load is up to the receiver.
 */
#include "home/BooksSection.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "ui/BookCover.h"
#include "ui/Buttons.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Keyboard.h"
#include "ui/Spinner.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk::home {

using S = BooksSectionStyle;

namespace {

// Being pressed wins over being hovered. A dark theme brightens the surface and a light one
// darkens it: pressing makes it 25% brighter in the dark, or divides its brightness by 1.08 in the
// light. The painter is left without a pen, so the caller must set one before drawing text.
void paintTileBackground(QPainter &p, const QRectF &rect, bool hovered, bool down)
{
    p.setPen(Qt::NoPen);
    QColor fill = ui::Theme::surface();
    if (down)
        fill = ui::Theme::instance().isDark() ? fill.lighter(125) : fill.darker(108);
    else if (hovered)
        fill = ui::Theme::instance().isDark() ? fill.lighter(115) : fill.darker(103);
    p.setBrush(fill);
    p.drawRoundedRect(rect, S::tileRadius, S::tileRadius);
}

} // namespace

// ---- BookTile ----

BookTile::BookTile(const Book &book, QWidget *parent)
    : HoverButton(parent)
    , m_id(book.id)
    , m_title(book.title)
    , m_pageLine(pageLineFor(book.pageCount))
    , m_cover(new ui::BookCover(book.title, book.coverUrl, S::coverLetter, S::coverRadius, this))
{
    // The title and page line are taken from the book once, here. A book that changes gets a new
    // tile from rebuildTiles rather than an update of this one.
    setObjectName(QStringLiteral("bookTile"));
    // The text is painted by hand rather than set on the button, so assistive tools get it from
    // the accessible name and description.
    setAccessibleName(book.title);
    setAccessibleDescription(m_pageLine);
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusShape(this, ui::FocusShape::Rounded, S::tileRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A missing count, 0 and a negative number all give the "no pages yet" line, so the counted text
// starts at 1.
QString BookTile::pageLineFor(const std::optional<qint64> &pageCount)
{
    if (!pageCount || *pageCount < 1)
        return localized(QStringLiteral("books.noPagesYet"));
    return localized(QStringLiteral("books.pagesCount"), {{QStringLiteral("count"), *pageCount}});
}

// The grid sets the real width with setGeometry; this one is the width of a single narrowest
// column.
QSize BookTile::sizeHint() const
{
    return {S::minColumn, S::tileHeight};
}

void BookTile::resizeEvent(QResizeEvent *)
{
    // The cover isn't in a layout, so it is centred by hand whenever the tile's size changes.
    m_cover->setGeometry(S::tilePad, (height() - S::cover.height()) / 2, S::cover.width(), S::cover.height());
}

void BookTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTileBackground(p, rect(), isHovered(), isDown());

    // The text runs from 14 px after the cover to 14 px before the chevron. On a very narrow tile
    // that span would be negative, so it is held at 0.
    const qreal chevron = 13;
    const qreal textLeft = S::tilePad + S::cover.width() + 14;
    const qreal textRight = width() - S::tilePad - chevron - 14;
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const QFont titleFont = ui::systemFont(15, QFont::Bold);
    const QFont lineFont = ui::systemFont(13);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF lm(lineFont);
    // Both lines and the 4 px between them are centred as one block, so the pair stays in the
    // middle whatever the font's line height.
    const qreal block = tm.height() + 4 + lm.height();
    const qreal top = (height() - block) / 2;
    p.setFont(titleFont);
    p.setPen(ui::Theme::textPrimary());
    p.drawText(QRectF(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, textWidth));
    p.setFont(lineFont);
    p.setPen(ui::Theme::textSecondary());
    p.drawText(QRectF(textLeft, top + tm.height() + 4, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(m_pageLine, Qt::ElideRight, textWidth));
    ui::icons::paint(p, QRectF(width() - S::tilePad - chevron, (height() - chevron) / 2, chevron, chevron),
                     QStringLiteral("chevron.right"), ui::Theme::textSecondary());
}

// ---- CreateBookTile ----

CreateBookTile::CreateBookTile(QWidget *parent)
    : HoverButton(parent)
{
    setObjectName(QStringLiteral("createBookTile"));
    setText(localized(QStringLiteral("books.createNewBook")));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusShape(this, ui::FocusShape::Rounded, S::tileRadius);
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
    const QColor secondary = ui::Theme::textSecondary();
    if (isHovered() || isDown()) {
        p.setPen(Qt::NoPen);
        // Nothing is filled at rest: hovering gives the fill at 60% and pressing gives it in full.
        p.setBrush(ui::withAlpha(ui::Theme::fill(), isDown() ? 1.0 : 0.6));
        p.drawRoundedRect(rect(), S::tileRadius, S::tileRadius);
    }
    // The dashed outline, drawn inside the edge.
    const qreal lineWidth = 1.5;
    QPen dash(ui::Theme::border(), lineWidth);
    // Qt measures dashes in pen widths, so pixels are divided by the width: 6 / 1.5 = 4 units,
    // which draws 6 px dashes with 6 px gaps.
    dash.setDashPattern({6 / lineWidth, 6 / lineWidth});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the pen, 0.75 px, or the
    // widget's edge would cut off its outer half. The radius shrinks by the same amount to keep
    // the corners concentric with the fill.
    const QRectF inner = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    p.drawRoundedRect(inner, S::tileRadius - lineWidth / 2, S::tileRadius - lineWidth / 2);

    // This box has the size and place of the cover in a book tile, and the text also starts 14 px
    // after it, so the two kinds of tile line up in a column.
    const QRectF box(S::tilePad, (height() - S::cover.height()) / 2.0, S::cover.width(), S::cover.height());
    p.setPen(Qt::NoPen);
    p.setBrush(ui::Theme::surface());
    p.drawRoundedRect(box, S::coverRadius, S::coverRadius);
    const qreal plus = 24;
    ui::icons::paint(p, QRectF(box.center().x() - plus / 2, box.center().y() - plus / 2, plus, plus),
                     QStringLiteral("plus"), secondary);

    const QFont font = ui::systemFont(15, QFont::DemiBold);
    const QFontMetricsF fm(font);
    const qreal left = box.right() + 14;
    // There is no chevron here, so the right side gives up nothing but the padding.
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
    // Without this flag a layout would not ask heightForWidth, and the grid would not grow taller
    // as a narrow window leaves room for fewer columns.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Makes the grid the parent of the tiles it is given. A tile also present in the new list is kept;
// the others are removed.
void BooksGrid::setTiles(const QList<QWidget *> &tiles)
{
    for (QWidget *old : std::as_const(m_tiles))
        if (!tiles.contains(old)) {
            // Hidden at once so it doesn't linger over the new tiles, but deleted later: the
            // change may have been set off by a click that the old tile is still handling.
            old->hide();
            old->deleteLater();
        }
    m_tiles = tiles;
    for (QWidget *tile : std::as_const(m_tiles)) {
        // Changing the parent hides a widget, so show() has to come after it.
        tile->setParent(this);
        tile->show();
    }
    // The keyboard walks the tiles in their order.
    for (int i = 1; i < m_tiles.size(); ++i)
        setTabOrder(m_tiles[i - 1], m_tiles[i]);
    // The number of rows may have changed, so the layout is told to ask again. Tiles are also
    // placed right away, since no resize event comes if the grid keeps its size.
    updateGeometry();
    place();
}

int BooksGrid::heightForWidth(int width) const
{
    const int columns = S::columns(width);
    // Division rounded up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, hence three tile
    // heights and two gaps. No tiles give 0 rows and a height of 0. The column count must be at
    // least 1.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    return rows > 0 ? rows * S::tileHeight + (rows - 1) * S::gap : 0;
}

QSize BooksGrid::sizeHint() const
{
    // Before the first layout the width may be smaller than a column, so the height is worked out
    // for at least one.
    const int w = std::max(width(), S::minColumn);
    return {w, heightForWidth(w)};
}

QSize BooksGrid::minimumSizeHint() const
{
    // The width may shrink to one column, while the height is the one needed at the present width,
    // so the rows aren't squeezed together.
    return {S::minColumn, heightForWidth(std::max(width(), S::minColumn))};
}

void BooksGrid::resizeEvent(QResizeEvent *)
{
    place();
}

void BooksGrid::place()
{
    const int columns = columnCount();
    const qreal cell = (width() - (columns - 1) * S::gap) / qreal(columns);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // Both edges are rounded, not the width, so rounding errors don't add up across a row.
        // With a width of 1000, 3 columns and a gap of 12, a cell is 325.33 wide: the tiles span 0
        // to 325, 337 to 663 and 675 to 1000, ending exactly at the edge.
        const int x = int(std::round(column * (cell + S::gap)));
        const int right = int(std::round(column * (cell + S::gap) + cell));
        m_tiles[i]->setGeometry(x, row * (S::tileHeight + S::gap), right - x, S::tileHeight);
    }
}

// ---- BooksSection ----

BooksSection::BooksSection(BooksStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("booksSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(S::spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    QFont titleFont = ui::systemFont(24, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    QLabel *title = ui::label(localized(QStringLiteral("books.title")), 24, QFont::ExtraBold, ui::ColorToken::TextPrimary, this);
    // Set again on the label because the letter spacing isn't among the arguments given to
    // ui::label.
    title->setFont(titleFont);
    title->setWordWrap(false);
    // Title and count have different sizes, so they are aligned on their baseline rather than
    // their centres.
    header->addWidget(title, 0, Qt::AlignBaseline);
    m_count = ui::label(QString(), 14, QFont::Normal, ui::ColorToken::TextSecondary, this);
    m_count->setObjectName(QStringLiteral("booksCount"));
    m_count->setWordWrap(false);
    header->addWidget(m_count, 0, Qt::AlignBaseline);
    header->addStretch(1);
    ui::IconCapsuleStyle createStyle;
    createStyle.foreground = ui::ColorToken::Background;
    createStyle.background = ui::ColorToken::TextPrimary;
    createStyle.font = ui::systemFont(14, QFont::DemiBold);
    createStyle.height = 38;
    createStyle.padX = 16;
    m_create = new ui::IconCapsuleButton(QStringLiteral("plus"), localized(QStringLiteral("books.createNewBook")),
                                         createStyle, this);
    m_create->setObjectName(QStringLiteral("createBookButton"));
    // The header button and the create tile in the grid emit the same signal, so a receiver needs
    // one connection for both.
    connect(m_create, &QAbstractButton::clicked, this, &BooksSection::createRequested);
    header->addWidget(m_create, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_spinnerRow = new QWidget(this);
    auto *spinnerLayout = new QHBoxLayout(m_spinnerRow);
    spinnerLayout->setContentsMargins(0, S::spinnerTop, 0, 0);
    m_spinner = new ui::Spinner(m_spinnerRow);
    m_spinner->setObjectName(QStringLiteral("booksSpinner"));
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(m_spinner);
    spinnerLayout->addStretch(1);
    column->addWidget(m_spinnerRow);

    m_failedRow = new QWidget(this);
    m_failedRow->setObjectName(QStringLiteral("booksLoadFailed"));
    auto *failedLayout = new QVBoxLayout(m_failedRow);
    failedLayout->setContentsMargins(0, S::spinnerTop, 0, 0);
    failedLayout->setSpacing(6);
    QLabel *failedTitle = ui::label(localized(QStringLiteral("books.listLoadFailed")), 15, QFont::DemiBold,
                                    ui::ColorToken::TextPrimary, m_failedRow);
    failedTitle->setAlignment(Qt::AlignHCenter);
    failedLayout->addWidget(failedTitle);
    m_failedDetail = ui::label(QString(), 13, QFont::Normal, ui::ColorToken::TextSecondary, m_failedRow);
    m_failedDetail->setObjectName(QStringLiteral("booksLoadError"));
    m_failedDetail->setAlignment(Qt::AlignHCenter);
    failedLayout->addWidget(m_failedDetail);
    m_retry = new ui::LinkButton(localized(QStringLiteral("common.retry")), ui::systemFont(15, QFont::DemiBold), m_failedRow);
    m_retry->setObjectName(QStringLiteral("booksRetry"));
    // Passed on as a signal; the section itself doesn't ask the store to load again.
    connect(m_retry, &QAbstractButton::clicked, this, &BooksSection::retryRequested);
    failedLayout->addSpacing(4);
    failedLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addWidget(m_failedRow);

    m_grid = new BooksGrid(this);
    column->addWidget(m_grid);

    // New books need new tiles, but loading and failure just change what is visible, so a reload
    // that leaves the list as it was keeps the tiles and their focus.
    connect(&store, &BooksStore::booksChanged, this, &BooksSection::rebuildTiles);
    connect(&store, &BooksStore::isLoadingChanged, this, &BooksSection::refreshContent);
    connect(&store, &BooksStore::loadFailedChanged, this, &BooksSection::refreshContent);
    // The store may already hold books, and their signal won't come again. This must stay last,
    // since it uses the count, both rows and the grid.
    rebuildTiles();
}

bool BooksSection::showsSpinner() const
{
    // Reloading a list that already has books shows no spinner, so the grid stays in view
    // meanwhile.
    return m_store.isLoading() && m_store.books().isEmpty();
}

bool BooksSection::showsFailure() const
{
    // Requiring that no load is running keeps this from being true together with showsSpinner, and
    // makes a retry replace the notice with the spinner. A failed reload over existing books shows
    // no notice.
    return m_store.loadFailed() && m_store.books().isEmpty() && !m_store.isLoading();
}

QList<BookTile *> BooksSection::bookTiles() const
{
    QList<BookTile *> tiles;
    // The cast drops the create tile, which shares the list; the books keep their order.
    for (QWidget *tile : m_grid->tiles())
        if (auto *book = qobject_cast<BookTile *>(tile))
            tiles.append(book);
    return tiles;
}

CreateBookTile *BooksSection::createTile() const
{
    // Relies on rebuildTiles adding the create tile last. The empty check is needed because last()
    // must not be called on an empty list.
    const QList<QWidget *> tiles = m_grid->tiles();
    return tiles.isEmpty() ? nullptr : qobject_cast<CreateBookTile *>(tiles.last());
}

// Makes a fresh tile for each book, so setTiles drops the whole previous set. The tiles have no
// parent until setTiles adopts them.
void BooksSection::rebuildTiles()
{
    const QList<Book> &books = m_store.books();
    m_count->setText(localized(QStringLiteral("macHome.booksCount"), {{QStringLiteral("n"), int(books.size())}}));
    QList<QWidget *> tiles;
    tiles.reserve(books.size() + 1);
    for (const Book &book : books) {
        auto *tile = new BookTile(book);
        // The id is captured by value: the loop's reference is gone by the time of a click, and
        // the store's list may have changed.
        connect(tile, &QAbstractButton::clicked, this, [this, id = book.id] { Q_EMIT bookRequested(id); });
        tiles.append(tile);
    }
    auto *create = new CreateBookTile;
    connect(create, &QAbstractButton::clicked, this, &BooksSection::createRequested);
    // With the create tile added, an empty library still has one tile in its grid.
    tiles.append(create);
    m_grid->setTiles(tiles);
    refreshContent();
}

// Shows exactly one of the spinner, the notice and the grid. An empty store that is neither
// loading nor failed gets the grid, holding just the create tile.
void BooksSection::refreshContent()
{
    const bool spinner = showsSpinner();
    const bool failed = showsFailure();
    m_spinnerRow->setVisible(spinner);
    m_failedDetail->setText(failed ? m_store.loadError() : QString());
    // Without an error text the empty label would still take up space under the title, so it is
    // hidden.
    m_failedDetail->setVisible(failed && !m_store.loadError().isEmpty());
    m_failedRow->setVisible(failed);
    m_grid->setVisible(!spinner && !failed);
    // No count while the first list is on its way or failed: "0 books" would say the library
    // is empty.
    m_count->setVisible(!spinner && !failed);
}

} // namespace vesk::home
