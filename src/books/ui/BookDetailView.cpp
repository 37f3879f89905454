/*
 * Shows one book with its cover, title, counts and page rows, and lets the learner change them.
 * What is on screen is read from the store: an action calls a store operation, the store signals
 * detailChanged, and rebuild() draws the new state, so the actions do not update the book's
 * widgets themselves. rebuild() also picks between the spinner, the failure page and the book,
 * from the cached detail and m_loading. Actions that wait for the back end copy what they need
 * into locals first, since the screen can be closed meanwhile.
 */
#include "books/ui/BookDetailView.h"

#include "books/BooksAPI.h"
#include "books/BooksStore.h"
#include "books/ui/CoverChanger.h"
#include "core/i18n/Localization.h"
#include "core/image/ImagePreparation.h"
#include "core/text/Text.h"
#include "platform/BackgroundWork.h"
#include "ui/Buttons.h"
#include "ui/Capsule.h"
#include "ui/Card.h"
#include "ui/ClampedLabel.h"
#include "ui/ConfirmationSheet.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace vesk::books::ui {
namespace {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

// Lengths are in device-independent pixels; code that draws into a pixmap applies the device pixel
// ratio itself.
struct Style
{
    static constexpr int columnSpacing = 20;
    static constexpr int sidePadding = 20;
    static constexpr int topPadding = 4;
    static constexpr int bottomPadding = 110;
    static constexpr int headerSpacing = 14;
    static constexpr qreal titleSize = 19;
    static constexpr int titleLines = 4; // a longer title ends with an ellipsis
    static constexpr qreal editorSize = 18;
    static constexpr qreal countsSize = 13;
    static constexpr int pencilSize = 13;
    static constexpr int addHeight = 40;
    static constexpr int addPadding = 18;
    static constexpr int rowSpacing = 10;
    static constexpr int rowPadding = 12;
    static constexpr int rowRadius = 16;
    static constexpr QSize thumb{38, 52};
    static constexpr int thumbRadius = 6;
    static constexpr int thumbIcon = 20;
    static constexpr qreal pageSize = 14;
    static constexpr qreal previewSize = 13;
    static constexpr qreal badgeSize = 12;
    static constexpr qreal emptySize = 14;
};

QString plainTrimmed(const QString &s)
{
    return text::trimmedWhitespace(s); // spaces and tabs; line breaks stay
}

// The title as a button: the text and a pencil. It takes the width the header leaves and is as
// tall as the title's lines there.
class TitleButton : public vesk::ui::HoverButton
{
public:
    explicit TitleButton(QWidget *label, QWidget *parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("bookTitle"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The title's height depends on how its text wraps, so the policy has to pass
        // height-for-width on to the surrounding layout.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // The label is created without a parent; from here on this button owns it.
        label->setParent(this);
        // Mouse events pass through the label and the pencil, so a click on either lands on the
        // button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        auto *pencil = new QLabel(this);
        pencil->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A pixmap has its colour baked in, so it is drawn again when the theme changes.
        vesk::ui::followTheme(pencil, [pencil] {
            pencil->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("pencil"), ThemeColor(ColorToken::TextSecondary).resolve(),
                                                      Style::pencilSize, pencil->devicePixelRatioF()));
        });
        row->addWidget(pencil);
        // The stretch takes the spare width, which keeps the pencil next to a short title.
        row->addStretch(1);
    }
    // The content is child widgets, not the button's own text, so both hints come from the layout.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // Left empty because the label and the pencil paint themselves.
    void paintEvent(QPaintEvent *) override {}
};

// The accent capsule that adds a page.
class AddPageButton : public vesk::ui::HoverButton
{
public:
    explicit AddPageButton(QWidget *parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("addPage"));
        setText(localized(QStringLiteral("books.addPage")));
        setFont(vesk::ui::systemFont(14, QFont::DemiBold));
        setFixedHeight(Style::addHeight);
        // Text and font must be set before this line, which measures them. The 22 is the 16 wide
        // icon plus a gap of 6: a text 80 wide gives 80 + 36 + 22 = 138.
        setFixedWidth(fontMetrics().horizontalAdvance(text()) + 2 * Style::addPadding + 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isDown() ? 0.85 : 1.0);
        vesk::ui::fillCapsule(p, rect(), ThemeColor(ColorToken::Accent).resolve());
        const QRectF icon(Style::addPadding, (height() - 16) / 2.0, 16, 16);
        vesk::ui::icons::paint(p, icon, QStringLiteral("camera"), vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
        p.setPen(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
        p.setFont(font());
        // The text starts at 18 + 16 + 6 = 40 and stops 18 short of the right edge, which leaves
        // it exactly the width measured in the constructor.
        p.drawText(QRectF(icon.right() + 6, 0, width() - icon.right() - 6 - Style::addPadding, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// One page of the book: thumbnail, number, the start of its text and its words badge.
class PageRow : public vesk::ui::HoverButton
{
public:
    // The row does not delete anything: it calls askDelete, and the view asks for confirmation and
    // runs the deletion.
    PageRow(const BookPage &page, std::function<void()> askDelete, QWidget *parent)
        : HoverButton(parent)
        , m_askDelete(std::move(askDelete))
    {
        setObjectName(QStringLiteral("pageRow"));
        // As a dynamic property the id can be read from a plain QWidget pointer, such as those
        // pageRows() returns.
        setProperty("pageId", page.id);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Style::rowPadding, Style::rowPadding, Style::rowPadding, Style::rowPadding);
        row->setSpacing(12);
        auto *thumb = new QLabel(this);
        thumb->setFixedSize(Style::thumb);
        thumb->setAlignment(Qt::AlignCenter);
        vesk::ui::followTheme(thumb, [thumb] {
            // The pixmap is sized in device pixels, 76 by 104 at a ratio of 2. Setting the ratio
            // before painting lets the code below keep to the 38 by 52 coordinates.
            QPixmap pixmap(Style::thumb * thumb->devicePixelRatioF());
            pixmap.setDevicePixelRatio(thumb->devicePixelRatioF());
            // A new pixmap has undefined contents, and the corners outside the rounded path would
            // show them.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(Style::thumb)), Style::thumbRadius, Style::thumbRadius);
            p.fillPath(path, ThemeColor(ColorToken::Fill).resolve());
            // Centres the icon: (38 - 20) / 2 = 9 from the left and (52 - 20) / 2 = 16 from the
            // top.
            const QRectF icon((Style::thumb.width() - Style::thumbIcon) / 2.0, (Style::thumb.height() - Style::thumbIcon) / 2.0,
                              Style::thumbIcon, Style::thumbIcon);
            vesk::ui::icons::paint(p, icon, QStringLiteral("doc.text"), ThemeColor(ColorToken::TextSecondary).resolve());
            // The painter has to let go of the pixmap before the label takes a copy of it.
            p.end();
            thumb->setPixmap(pixmap);
        });
        row->addWidget(thumb);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_number = vesk::ui::label(localized(QStringLiteral("books.page"), {{QStringLiteral("num"), page.pageNum}}),
                                   Style::pageSize, QFont::Bold, ColorToken::TextPrimary, this);
        m_number->setObjectName(QStringLiteral("pageNumber"));
        m_number->setWordWrap(false);
        m_preview = vesk::ui::label(BookDetailView::preview(page.text), Style::previewSize, QFont::Normal,
                                    ColorToken::TextSecondary, this);
        m_preview->setObjectName(QStringLiteral("pagePreview"));
        m_preview->setWordWrap(false);
        // An unwrapped label otherwise asks for its full text width as its minimum, and a long
        // preview would push the row wider than the column, which cannot scroll sideways.
        m_preview->setMinimumWidth(1);
        texts->addWidget(m_number);
        texts->addWidget(m_preview);
        row->addLayout(texts, 1);
        m_badge = vesk::ui::label(localized(QStringLiteral("books.wordsBadge"), {{QStringLiteral("count"), qint64(page.vocab.size())}}),
                                  Style::badgeSize, QFont::Bold, ColorToken::Accent, this);
        m_badge->setObjectName(QStringLiteral("wordsBadge"));
        m_badge->setWordWrap(false);
        // These margins are the room between the badge's text and the edge of the capsule drawn
        // behind it.
        m_badge->setContentsMargins(10, 4, 10, 4);
        m_badge->setAutoFillBackground(false);
        // The row draws the capsule through this filter, which spares the badge a class of its
        // own.
        m_badge->installEventFilter(this);
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
        // With the children transparent to the mouse, clicks, hovering and the context menu all
        // belong to the row.
        for (QWidget *w : {static_cast<QWidget *>(thumb), static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_preview),
                           static_cast<QWidget *>(m_badge)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the label's own paint event, and the local painter ends with this
        // block. Returning false then lets the label draw its text on top of the capsule.
        if (watched == m_badge && event->type() == QEvent::Paint) {
            QPainter p(m_badge);
            p.setRenderHint(QPainter::Antialiasing);
            vesk::ui::fillCapsule(p, m_badge->rect(), vesk::ui::withAlpha(ThemeColor(ColorToken::Accent).resolve(), 0.1));
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor fill = ThemeColor(ColorToken::Surface).resolve();
        // A pressed row is darkened more than a hovered one, and pressing wins when both hold.
        if (isDown() || isHovered())
            fill = fill.darker(isDown() ? 108 : 104);
        vesk::ui::paintCard(p, QRectF(rect()), {.radius = Style::rowRadius, .fill = fill});
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *remove = menu.addAction(localized(QStringLiteral("books.deletePage")));
        remove->setIcon(QIcon(vesk::ui::icons::pixmap(QStringLiteral("trash"), ThemeColor(ColorToken::Danger).resolve(), 16,
                                                      devicePixelRatioF())));
        // exec() waits until the menu closes and gives null when it is dismissed, which never
        // equals the action.
        if (menu.exec(event->globalPos()) == remove && m_askDelete)
            m_askDelete();
    }

private:
    std::function<void()> m_askDelete;
    QLabel *m_number;
    QLabel *m_preview;
    QLabel *m_badge;
};

} // namespace

// These two are fixed texts shown as they are, whereas the page deletion toasts are looked up by
// key.
const char *const BookDetailView::kRenameFailed = "Couldn't rename the book. Please try again.";
const char *const BookDetailView::kCoverFailed = "Couldn't update the cover. Please try again.";

QString BookDetailView::preview(const QString &text)
{
    // Counting graphemes keeps an emoji or a letter with combining marks from being cut in half. A
    // text of exactly kPreviewGraphemes is shown whole; one grapheme more gets the prefix and an
    // ellipsis.
    if (text::graphemeCount(text) <= kPreviewGraphemes)
        return text;
    return text::graphemePrefix(text, kPreviewGraphemes) + QChar(0x2026);
}

BookDetailView::BookDetailView(QString bookId, CaptureServices services, std::function<void(const QString &)> openPage,
                               QWidget *parent)
    : QWidget(parent)
    , m_bookId(std::move(bookId))
    , m_services(std::move(services))
    , m_openPage(std::move(openPage))
{
    setObjectName(QStringLiteral("bookDetail"));
    vesk::ui::fillBackground(this, ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order in which the three pages are added below matters: rebuild() selects them by index,
    // 0 for loading, 1 for failed and 2 for the book.
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);

    // Loading.
    auto *loading = new QWidget(m_views);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new vesk::ui::Spinner(loading, 24), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_views->addWidget(loading);

    // A first load that failed.
    auto *failed = new QWidget(m_views);
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->setSpacing(14);
    failedLayout->addStretch(1);
    m_failed = vesk::ui::label(localized(QStringLiteral("books.loadFailed")), 15, QFont::Normal, ColorToken::TextSecondary, failed);
    m_failed->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(m_failed);
    auto *retry = new vesk::ui::LinkButton(localized(QStringLiteral("common.retry")), vesk::ui::systemFont(15, QFont::DemiBold), failed);
    retry->setObjectName(QStringLiteral("retry"));
    failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);
    // load() sets m_loading and rebuilds, so a retry replaces the failure page with the spinner at
    // once.
    connect(retry, &QAbstractButton::clicked, this, [this] { load(); });
    m_views->addWidget(failed);

    // The book.
    m_scroll = new QScrollArea(m_views);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column fits the screen's width (long titles wrap): it never scrolls sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent: the scroll area takes ownership in setWidget() below.
    auto *column = new QWidget;
    vesk::ui::fillBackground(column, ColorToken::Background);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(Style::sidePadding, Style::topPadding, Style::sidePadding, Style::bottomPadding);
    columnLayout->setSpacing(Style::columnSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(Style::headerSpacing);
    m_cover = new CoverChanger(m_services, column);
    header->addWidget(m_cover, 0, Qt::AlignVCenter);
    auto *titleBox = new QWidget(column);
    auto *titleBlock = new QVBoxLayout(titleBox);
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(4);
    m_titleLabel = new vesk::ui::ClampedLabel(vesk::ui::systemFont(Style::titleSize, QFont::Black), ColorToken::TextPrimary,
                                              Style::titleLines);
    m_titleLabel->setObjectName(QStringLiteral("bookTitleText"));
    m_titleButton = new TitleButton(m_titleLabel, titleBox);
    titleBlock->addWidget(m_titleButton);
    // The editor and the title button share this place, and startEditingTitle() and saveTitle()
    // show one and hide the other.
    m_titleEditor = new QWidget(titleBox);
    auto *editorRow = new QHBoxLayout(m_titleEditor);
    editorRow->setContentsMargins(0, 0, 0, 0);
    m_titleEdit = new QLineEdit(m_titleEditor);
    m_titleEdit->setObjectName(QStringLiteral("titleEditor"));
    m_titleEdit->setFrame(false);
    m_titleEdit->setFont(vesk::ui::systemFont(Style::editorSize, QFont::Black));
    m_titleEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_titleEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    editorRow->addWidget(m_titleEdit, 1);
    auto *save = new vesk::ui::LinkButton(localized(QStringLiteral("books.save")), vesk::ui::systemFont(14, QFont::DemiBold), m_titleEditor);
    save->setObjectName(QStringLiteral("saveTitle"));
    save->setProminent(true);
    editorRow->addWidget(save);
    m_titleEditor->hide();
    titleBlock->addWidget(m_titleEditor);
    m_counts = vesk::ui::label(QString(), Style::countsSize, QFont::Normal, ColorToken::TextSecondary, titleBox);
    m_counts->setObjectName(QStringLiteral("bookCounts"));
    titleBlock->addWidget(m_counts);
    // The title block has the header's only stretch, so it takes the width that the cover and the
    // add button leave.
    header->addWidget(titleBox, 1, Qt::AlignVCenter);
    auto *add = new AddPageButton(column);
    header->addWidget(add, 0, Qt::AlignVCenter);
    columnLayout->addLayout(header);

    m_noPages = vesk::ui::label(localized(QStringLiteral("books.noPagesYetDetail")), Style::emptySize, QFont::Normal,
                                ColorToken::TextSecondary, column);
    m_noPages->setObjectName(QStringLiteral("noPages"));
    m_noPages->setAlignment(Qt::AlignCenter);
    m_noPages->setContentsMargins(24, 32, 24, 0);
    columnLayout->addWidget(m_noPages);
    // The rows have a container and layout of their own, so rebuildRows() can empty it without
    // touching the header or the empty-book text.
    m_rows = new QWidget(column);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(Style::rowSpacing);
    columnLayout->addWidget(m_rows);
    // Keeps the content at the top when the rows do not fill the height.
    columnLayout->addStretch(1);
    m_scroll->setWidget(column);
    m_views->addWidget(m_scroll);

    connect(m_titleButton, &QAbstractButton::clicked, this, &BookDetailView::startEditingTitle);
    connect(m_titleEdit, &QLineEdit::returnPressed, this, &BookDetailView::saveTitle);
    connect(save, &QAbstractButton::clicked, this, &BookDetailView::saveTitle);
    connect(add, &QAbstractButton::clicked, this, &BookDetailView::showCapture);
    connect(m_cover, &CoverChanger::picked, this, &BookDetailView::updateCover);
    if (m_services.store) {
        // The store signals for every book, so other ids are ignored. With this view as context,
        // the connection ends when the view is destroyed.
        connect(m_services.store, &BooksStore::detailChanged, this, [this](const QString &id) {
            if (id == m_bookId)
                rebuild();
        });
    }
    // A detail cached by an earlier visit is shown right away, before appeared() fetches it again.
    rebuild();
}

BookDetailView::~BookDetailView() = default;

void BookDetailView::appeared()
{
    load();
}

// No try block is needed, since loadDetail() keeps its failures to itself. Whether it worked is
// read from the store afterwards.
QCoro::Task<> BookDetailView::load()
{
    QPointer<BookDetailView> self(this);
    m_loading = true;
    // With a cached detail this leaves the book on screen during the reload; without one it shows
    // the spinner.
    rebuild();
    QString id = m_bookId;
    co_await m_services.store->loadDetail(std::move(id), true);
    // The view may have been closed during the fetch, so no member is touched before this test.
    if (!self)
        co_return;
    m_loading = false;
    // A new detail has already caused a rebuild through detailChanged. A failure sends no signal,
    // so without this call the spinner would stay.
    rebuild();
}

void BookDetailView::rebuild()
{
    const BookWithPages *book = m_services.store ? m_services.store->detail(m_bookId) : nullptr;
    if (!book) {
        // A first visit spins while it loads; one that failed says so and offers another try.
        m_state = m_loading ? State::Loading : State::Failed;
        m_views->setCurrentIndex(m_state == State::Loading ? 0 : 1);
        return;
    }
    m_state = State::Shown;
    m_views->setCurrentIndex(2);
    // This sets the label and not m_titleEdit, so a title being typed survives a rebuild.
    m_titleLabel->setText(book->title);
    m_cover->setBook(book->title, book->coverUrl);
    m_counts->setText(countsText());
    rebuildRows();
}

// The detail must be in the store: the pointer is used without a test, and rebuild() calls this
// only after finding the book.
void BookDetailView::rebuildRows()
{
    const BookWithPages *book = m_services.store->detail(m_bookId);
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Exactly one of the two is visible: the empty-book text or the rows.
    m_noPages->setVisible(book->pages.isEmpty());
    m_rows->setVisible(!book->pages.isEmpty());
    for (const BookPage &page : book->pages) {
        // The lambdas keep a copy of the id, because the page it comes from can be replaced while
        // the row exists.
        const QString pageId = page.id;
        auto *row = new PageRow(page, [this, pageId] { askToDeletePage(pageId); }, m_rows);
        connect(row, &QAbstractButton::clicked, this, [this, pageId] {
            if (m_openPage)
                m_openPage(pageId);
        });
        m_rowsLayout->addWidget(row);
    }
}

// The widgets come in the layout's order, which is the order of the book's pages.
QList<QWidget *> BookDetailView::pageRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (QWidget *w = m_rowsLayout->itemAt(i)->widget())
            rows.append(w);
    return rows;
}

QString BookDetailView::titleText() const
{
    return m_titleLabel->text();
}

QString BookDetailView::countsText() const
{
    const BookWithPages *book = m_services.store->detail(m_bookId);
    if (!book || book->pages.isEmpty())
        return localized(QStringLiteral("books.noPagesScanned"));
    // Adds up the vocabulary items page by page: two pages with 5 and 7 items give 2 pages and 12
    // words. An item on two pages counts twice.
    qint64 words = 0;
    for (const BookPage &page : book->pages)
        words += page.vocab.size();
    return localized(QStringLiteral("books.pagesAndWords"),
                     {{QStringLiteral("pages"), qint64(book->pages.size())}, {QStringLiteral("words"), words}});
}

bool BookDetailView::isEditingTitle() const
{
    // isVisibleTo() tells whether the editor would show inside this view, so the answer holds even
    // while the view itself is not on screen.
    return m_titleEditor->isVisibleTo(this);
}

void BookDetailView::startEditingTitle()
{
    const BookWithPages *book = m_services.store->detail(m_bookId);
    if (!book)
        return;
    // Editing starts from the title in the store, so text left from an abandoned edit is
    // overwritten.
    m_titleEdit->setText(book->title);
    m_titleButton->hide();
    m_titleEditor->show();
    m_titleEdit->setFocus();
    // With everything selected, typing replaces the whole title.
    m_titleEdit->selectAll();
}

void BookDetailView::saveTitle()
{
    const QString title = plainTrimmed(m_titleEdit->text());
    // The editor closes before the back end has answered, so the label shows the old title until
    // the store accepts the new one and signals.
    m_titleEditor->hide();
    m_titleButton->show();
    // A title of nothing but spaces or tabs just ends the edit, and the book keeps its title.
    if (title.isEmpty())
        return;
    rename(title);
}

QCoro::Task<> BookDetailView::rename(QString title)
{
    // The store and the toasts outlive this screen: the outcome shows even after it has gone.
    BooksStore *store = m_services.store;
    QPointer<vesk::ui::ToastCenter> toast = m_services.toast;
    QString id = m_bookId;
    bool failed = false;
    // From here on the coroutine uses its locals and no member, so it can finish after the view is
    // gone.
    try {
        co_await store->rename(std::move(id), std::move(title));
    } catch (...) {
        failed = true;
    }
    // Success needs no toast: the store's signal already puts the new title on screen.
    if (failed && toast)
        toast->show(QString::fromUtf8(kRenameFailed), true);
}

void BookDetailView::askToDeletePage(const QString &pageId)
{
    const BookWithPages *book = m_services.store->detail(m_bookId);
    const BookPage *page = book ? book->page(pageId) : nullptr;
    // The page may have left the cache since its row was built, and then there is nothing to ask
    // about.
    if (!page)
        return;
    QPointer<BookDetailView> self(this);
    // The page number goes into the question now, and the callback keeps the id alone, so no
    // pointer into the cache has to last while the sheet is open.
    vesk::ui::ConfirmationSheet::ask(this, localized(QStringLiteral("books.deletePage")),
                                     localized(QStringLiteral("books.deletePageConfirm"), {{QStringLiteral("num"), page->pageNum}}),
                                     localized(QStringLiteral("books.deletePage")), [self, pageId] {
                                         if (self)
                                             self->deletePage(pageId);
                                     });
}

QCoro::Task<> BookDetailView::deletePage(QString pageId)
{
    BooksStore *store = m_services.store;
    QPointer<vesk::ui::ToastCenter> toast = m_services.toast;
    QString id = m_bookId;
    bool failed = false;
    try {
        // On success the store drops the page and signals, and the rebuild removes its row.
        co_await store->deletePage(std::move(id), std::move(pageId));
    } catch (...) {
        failed = true;
    }
    // Both outcomes are reported here, and the second argument marks the failure.
    if (toast)
        toast->show(Phrase::key(failed ? QStringLiteral("books.deletePageFailed") : QStringLiteral("books.pageDeleted")), failed);
}

void BookDetailView::updateCover(const QByteArray &bytes)
{
    // A picture picked while a cover is being uploaded is ignored, so two uploads do not compete
    // for the cover.
    if (m_cover->isUpdating())
        return;
    runCoverUpdate(bytes);
}

// The picture is prepared in the background, uploaded as a JPEG, and the URL that comes back is
// set as the cover. An error in either of the last two steps ends in the same toast.
QCoro::Task<> BookDetailView::runCoverUpdate(QByteArray bytes)
{
    QPointer<BookDetailView> self(this);
    const QString bookId = m_bookId;
    BooksStore *store = m_services.store;
    QPointer<vesk::ui::ToastCenter> toast = m_services.toast;
    Q_ASSERT(m_services.client);
    // The reference is taken before the first wait, because m_services goes away with the view
    // while the client is needed after it.
    APIClient &client = *m_services.client;
    QFuture<std::optional<QByteArray>> preparing = platform::runInBackground([bytes] { return image::prepareCoverImage(bytes); });
    std::optional<QByteArray> jpeg = co_await preparing;
    // A view closed during the preparation stops the work before anything is uploaded. Once the
    // upload has begun, the update runs to its end without the view.
    if (!jpeg || !self)
        co_return; // not a picture: nothing to say
    // Set after the preparation, so a file that is no picture never shows the cover as updating.
    m_cover->setUpdating(true);
    bool failed = false;
    try {
        const UploadResult uploaded = co_await BooksAPI::uploadJpeg(std::move(*jpeg), client);
        QString id = bookId;
        QString url = uploaded.url;
        co_await store->setCover(std::move(id), std::move(url));
    } catch (...) {
        failed = true;
    }
    if (failed && toast)
        toast->show(QString::fromUtf8(kCoverFailed), true);
    // Needed after success and failure alike: while the mark stays set, updateCover() turns away
    // further pictures.
    if (self)
        m_cover->setUpdating(false);
}

void BookDetailView::showCapture()
{
    // The capture flow is given the book itself, so without a loaded detail the button does
    // nothing.
    const BookWithPages *book = m_services.store->detail(m_bookId);
    if (!book)
        return;
    QPointer<BookDetailView> self(this);
    // A page handed back by the flow opens the way a clicked row does, unless this view has gone
    // by then.
    CaptureFlow::present(window(), *book, m_services, this, [self](const BookPage &page) {
        if (self && self->m_openPage)
            self->m_openPage(page.id);
    });
}

} // namespace vesk::books::ui
