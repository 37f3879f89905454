#pragma once

#include "books/BookRecords.h"
#include "ui/HoverButton.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include <functional>
#include <map>

class QLabel;

namespace vesk::books {
class BooksStore;
}
namespace vesk::ui {
class BookCover;
class IconCapsuleButton;
class RemoteImages;
class LinkButton;
class LoadFailureNotice;
class Spinner;
}

// The library block of the Home tab: a header with the number of books and a create button,
// then the grid of book tiles closed by a dashed tile that creates a book (a spinner instead
// while the very first load of an empty list runs; what failed and a Try Again button when that
// load failed, with no count in the header while either shows).
namespace vesk::home::ui {

struct BooksSectionStyle
{
    static constexpr int spacing = 18;
    static constexpr int minColumn = 250;
    static constexpr int gap = 14;
    static constexpr int tilePad = 14;
    static constexpr int tileRadius = 20;
    static constexpr QSize cover{64, 85};
    static constexpr int coverRadius = 10;
    static constexpr qreal coverLetter = 22;
    static constexpr int tileHeight = 85 + 2 * 14;
    static constexpr int spinnerTop = 30;

    // The number of columns of at least minColumn, gap apart, that fit a width.
    static int columns(int width) { return std::max(1, (width + gap) / (minColumn + gap)); }
};

// One book: its cover, its title on one line, the page line and a chevron. The whole tile is the
// button.
class BookTile : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    BookTile(const books::Book &book, vesk::ui::RemoteImages *images, QWidget *parent = nullptr);
    const QString &bookId() const { return m_id; }
    QString pageLine() const { return m_pageLine; }
    vesk::ui::BookCover *cover() const { return m_cover; }
    QSize sizeHint() const override;
    // "No pages yet" for an unknown count or one below 1, else the page count.
    static QString pageLineFor(const std::optional<qint64> &pageCount);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_id;
    QString m_title;
    QString m_pageLine;
    vesk::ui::BookCover *m_cover;
};

// The dashed tile after the books that creates one.
class CreateBookTile : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    explicit CreateBookTile(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The tiles in columns at least 250 wide, 14 apart (rows too), as tall as all its rows at its
// width. Only the tiles of the rows in sight, and a screen's height of rows above and below,
// exist: the grid makes them as they come into view (scrolled, resized, laid out anew) and lets
// go of those far out of it, so a library of any size costs what a screen of it does. A tile
// with the keyboard focus is kept.
class BooksGrid : public QWidget
{
    Q_OBJECT
public:
    // Makes the tile at `index` (the grid takes it).
    using TileMaker = std::function<QWidget *(int index)>;

    explicit BooksGrid(QWidget *parent = nullptr);
    // Drops every tile and shows `count` tiles made by `make`.
    void setTiles(int count, TileMaker make);
    int count() const { return m_count; }
    // The tiles that exist now, in their order.
    QList<QWidget *> tiles() const;
    // The tile at `index`, or null while it is out of sight.
    QWidget *tileAt(int index) const;
    int columnCount() const { return BooksSectionStyle::columns(width()); }
    // Where the tile at `index` goes.
    QRect cellRect(int index) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The rows whose tiles are made, and those kept, for the area in sight (none when it is empty).
    struct Rows
    {
        int makeFirst = 0;
        int makeLast = -1;
        int keepFirst = 0;
        int keepLast = -1;
    };
    Rows rowsWanted() const;
    // The part of the grid its ancestors leave in sight, in its own coordinates.
    QRect areaInSight() const;
    void watchAncestors();
    // Makes the tiles near the area in sight and drops those far from it.
    void place();
    QWidget *make(int index);

    int m_count = 0;
    TileMaker m_make;
    std::map<int, QWidget *> m_made;
    QList<QPointer<QWidget>> m_watched;
    bool m_placeQueued = false;
};

class BooksSection : public QWidget
{
    Q_OBJECT
public:
    // `images` loads the covers (none: every cover shows its letter).
    BooksSection(books::BooksStore &store, vesk::ui::RemoteImages *images, QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_count; }
    vesk::ui::IconCapsuleButton *createButton() const { return m_create; }
    BooksGrid *grid() const { return m_grid; }
    vesk::ui::Spinner *spinner() const { return m_spinner; }
    bool showsSpinner() const;
    // The failed first load: its message, what failed and the button that tries again.
    bool showsFailure() const;
    QWidget *failureBlock() const { return m_failedRow; }
    QLabel *failureDetail() const;
    vesk::ui::LinkButton *retryButton() const;
    QList<BookTile *> bookTiles() const;
    CreateBookTile *createTile() const;

Q_SIGNALS:
    void bookRequested(const QString &bookId);
    void createRequested();
    void retryRequested();

private:
    void rebuildTiles();
    void refreshContent();
    QWidget *makeTile(int index);

    books::BooksStore &m_store;
    vesk::ui::RemoteImages *m_images;
    QLabel *m_count;
    vesk::ui::IconCapsuleButton *m_create;
    QWidget *m_spinnerRow;
    vesk::ui::Spinner *m_spinner;
    QWidget *m_failedRow;
    vesk::ui::LoadFailureNotice *m_failure;
    BooksGrid *m_grid;
};

} // namespace vesk::home::ui
