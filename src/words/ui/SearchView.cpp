/*
 * Lays out the search page and builds its rows from what the SearchController holds. Typed text
 * goes to the controller's setQuery; its changed signal queues a rebuild, which empties the three
 * card sections and fills those that belong to the controller's present content. Clicks on rows go
 * back to the controller or out through openTerm, and showing or hiding the page calls the
 * controller's appear or disappear.
 */
#include "words/ui/SearchView.h"

#include "core/i18n/Localization.h"
#include "ui/CardSection.h"
#include "ui/Icons.h"
#include "ui/Pill.h"
#include "ui/RoundIconButton.h"
#include "ui/Row.h"
#include "ui/ScrollBarStyle.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace vesk::words::ui {

using vesk::ui::CardSection;
using vesk::ui::Row;
using vesk::ui::Theme;
using vesk::ui::systemFont;
namespace icons = vesk::ui::icons;

namespace {

// Widest the column gets, in pixels. wordRow and hitRow also judge from it whether a translation
// needs a second line.
constexpr int kMaxColumn = 720;

QString L(const char *key) { return vesk::localized(QString::fromLatin1(key)); }

// Two lines: `title` over `subtitle` (at most two lines of it), with room on the right.
int paintTwoLines(QPainter &p, const QRect &r, const QString &title, const QString &subtitle, int reserveRight = 0)
{
    const QFont titleFont = systemFont(16, QFont::DemiBold);
    p.setFont(titleFont);
    p.setPen(Theme::textPrimary());
    const QFontMetrics fm(titleFont);
    const int room = r.width() - reserveRight;
    // Two pixels of slack over the measured width. The smaller of this and the room is returned,
    // so hitRow can set its pill right after the title: a title measuring 100 in a room of 300
    // gives 102.
    const int advance = fm.horizontalAdvance(title) + 2;
    const int titleW = qMin(advance, room);
    p.drawText(QRect(r.left(), r.top() + 8, titleW, 22), Qt::AlignLeft | Qt::AlignVCenter,
               advance > room ? fm.elidedText(title, Qt::ElideRight, room) : title);
    p.setFont(systemFont(14));
    p.setPen(Theme::textSecondary());
    // Starts 33 pixels down (8 above the title, 22 for it, 3 between) and keeps 6 free at the
    // bottom. These numbers belong with the row heights worked out in wordRow and hitRow; change
    // them together.
    const QRect sub(r.left(), r.top() + 8 + 22 + 3, r.width() - reserveRight, r.height() - 8 - 22 - 3 - 6);
    p.drawText(sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle);
    return titleW;
}

} // namespace

// Widgets made here without a parent get one when they enter a layout or the scroll area. The
// spinner is a direct child of the page and stands in no layout, so resizeEvent has to place it.
SearchView::SearchView(WordsStore &store, APIClient &client, QWidget *parent)
    : ThemedWidget(parent)
    , m_controller(new SearchController(store, client, this))
    , m_field(new vesk::ui::PageSearchField(L("search.placeholder")))
    , m_scroll(new QScrollArea)
    , m_column(new QWidget)
    , m_recents(new CardSection)
    , m_added(new CardSection)
    , m_results(new CardSection)
    , m_noResults(new vesk::ui::FoxEmptyState(vesk::FoxMood::Sad, L("search.noResults")))
    , m_spinner(new vesk::ui::Spinner(this, 28))
{
    setWindowTitle(L("nav.search"));
    m_recents->setObjectName(QStringLiteral("recentSearches"));
    m_added->setObjectName(QStringLiteral("recentlyAdded"));
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_noResults->setObjectName(QStringLiteral("noResults"));
    m_noResults->setMinimumHeight(220);
    m_recents->setTitle(L("search.recentSearches"), L("search.clear"), [this] { m_controller->clearRecents(); });
    m_added->setTitle(L("search.recentlyAdded"));

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(20, 16, 20, 10);
    fieldRow->addWidget(m_field);

    auto *col = new QVBoxLayout(m_column);
    col->setContentsMargins(20, 8, 20, 8);
    col->setSpacing(22);
    col->addWidget(m_recents);
    col->addWidget(m_added);
    col->addSpacing(0);
    col->addWidget(m_noResults);
    col->addWidget(m_results);
    col->addStretch(1);
    m_column->setMaximumWidth(kMaxColumn);

    auto *page = new QWidget;
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->addStretch(1);
    // With 1000 parts against 1 on either side the column takes nearly all the width until it
    // meets its maximum; from there the two stretches share the rest and centre it. A page 1000
    // wide leaves 140 on each side.
    pageRow->addWidget(m_column, 1000);
    pageRow->addStretch(1);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_scroll->setWidget(page);
    // Tab goes to the controls inside, never to the scrolling frame itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both fills are off so that the background drawn in paintEvent shows through. The page's must
    // be turned off after setWidget(), which turns it on.
    m_scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    vesk::ui::styleScrollBar(m_scroll->verticalScrollBar());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(fieldRow);
    outer->addWidget(m_scroll, 1);

    connect(m_field, &vesk::ui::PageSearchField::textChanged, m_controller, &SearchController::setQuery);
    // The query also changes from the controller's side, for instance when a recent search is
    // clicked. The comparison keeps the field and the controller from answering each other's
    // signals, and leaves the field alone while someone types in it.
    connect(m_controller, &SearchController::queryChanged, this, [this](const QString &q) {
        if (m_field->text() != q)
            m_field->setText(q);
    });
    // Several changes in one turn of the event loop rebuild the page once.
    connect(m_controller, &SearchController::changed, this, [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        // The rows are replaced once control is back in the event loop, so a click that changes
        // the controller does not clear its own row while the click is still being handled. The
        // flag drops before rebuild(), so a change signalled during it queues another.
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            rebuild();
        });
    });
    // The first fill is made directly, so the page is right before the controller signals
    // anything.
    rebuild();
}

void SearchView::showEvent(QShowEvent *)
{
    m_controller->appear();
}

void SearchView::hideEvent(QHideEvent *)
{
    m_controller->disappear();
}

void SearchView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background());
}

void SearchView::resizeEvent(QResizeEvent *)
{
    // Centred over the whole page, search field included: at a width of 800 a spinner 28 wide sits
    // at x = 386.
    m_spinner->move(width() / 2 - m_spinner->width() / 2, height() / 2 - m_spinner->height() / 2);
}

void SearchView::rebuild()
{
    const auto content = m_controller->content();
    // All three sections are emptied whatever the content is, so no rows of the former state stay
    // behind in a hidden section.
    m_recents->clearRows();
    m_added->clearRows();
    m_results->clearRows();

    if (content == SearchController::Content::Idle) {
        QList<QWidget *> recents;
        for (const RecentSearch &r : m_controller->recents())
            recents << recentRow(r);
        m_recents->addRows(recents);
        QList<QWidget *> added;
        for (const Word &w : m_controller->recentlyAdded())
            added << wordRow(w);
        m_added->addRows(added);
    } else if (content == SearchController::Content::Results) {
        QList<QWidget *> hits;
        for (const SearchHit &hit : m_controller->results())
            hits << hitRow(hit);
        m_results->addRows(hits);
    }
    // A section shows when its state is current and it has something to list, so a title does not
    // stand over nothing. The spinner follows the controller separately and can appear over any of
    // the states.
    m_recents->setVisible(content == SearchController::Content::Idle && !m_controller->recents().isEmpty());
    m_added->setVisible(content == SearchController::Content::Idle && m_added->rowCount() > 0);
    m_noResults->setVisible(content == SearchController::Content::NoResults);
    m_results->setVisible(content == SearchController::Content::Results && m_results->rowCount() > 0);
    m_spinner->setVisible(m_controller->showsSpinner());
    // The scroll area became a child of the page after the spinner did, and would otherwise lie on
    // top of it.
    m_spinner->raise();
}

QWidget *SearchView::recentRow(const RecentSearch &entry)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 6, 0);
    line->setSpacing(0);
    // The painter and the click handler live as long as the row, while `entry` refers into the
    // controller's list, which may change before then; they capture this copy instead.
    const QString query = entry.query;
    auto *open = new Row(44, [query](QPainter &p, const QRect &r) {
        icons::paint(p, QRectF(r.left(), r.center().y() - 8, 16, 16), QStringLiteral("clock"), Theme::textSecondary());
        p.setFont(systemFont(15));
        p.setPen(Theme::textPrimary());
        const QRect t = r.adjusted(24, 0, 0, 0);
        p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(query, Qt::ElideRight, t.width()));
    });
    open->setAccessibleName(query);
    open->setObjectName(QStringLiteral("recentQuery"));
    auto *remove = new vesk::ui::RoundIconButton(QStringLiteral("xmark"), 36, 12);
    remove->setColors(std::nullopt, vesk::ui::ColorToken::TextSecondary);
    remove->setAccessibleName(L("common.delete"));
    remove->setObjectName(QStringLiteral("deleteRecent"));
    line->addWidget(open, 1);
    line->addWidget(remove);
    connect(open, &QAbstractButton::clicked, this, [this, query] { m_controller->setQuery(query); });
    // The whole entry is kept, not just its text, because deleteRecent takes the entry.
    const RecentSearch copy = entry;
    connect(remove, &QAbstractButton::clicked, this, [this, copy] { m_controller->deleteRecent(copy); });
    return row;
}

QWidget *SearchView::wordRow(const Word &word)
{
    const QString term = word.word;
    const QString translation = word.translation;
    const int lines = QFontMetrics(systemFont(14)).horizontalAdvance(translation) > kMaxColumn - 120 ? 2 : 1;
    auto *row = new Row(8 + 22 + 3 + lines * 18 + 8, [term, translation](QPainter &p, const QRect &r) {
        paintTwoLines(p, r, term, translation);
    });
    row->setAccessibleName(term);
    row->setObjectName(QStringLiteral("recentWord"));
    connect(row, &QAbstractButton::clicked, this, [this, term] { Q_EMIT openTerm(term); });
    return row;
}

QWidget *SearchView::hitRow(const SearchHit &hit)
{
    const QString term = hit.term;
    const QString translation = hit.translation;
    QString pill;
    // A category that yields no type leaves `pill` empty, and the painter then draws none.
    if (auto type = SearchController::categoryType(hit.category))
        pill = vesk::localized(labelKey(*type)).toUpper();
    const bool owned = hit.existingWordId.has_value();
    // 20 pixels less than in wordRow, as the tick may take room on the right.
    const int lines = QFontMetrics(systemFont(14)).horizontalAdvance(translation) > kMaxColumn - 140 ? 2 : 1;
    auto *row = new Row(8 + 22 + 3 + lines * 18 + 8, [=](QPainter &p, const QRect &r) {
        // Keeps both text lines clear of the tick: in a rectangle 500 wide the text ends at 470
        // and the tick starts at 479.
        const int reserve = owned ? 30 : 0;
        const int titleW = paintTwoLines(p, r, term, translation, reserve);
        if (!pill.isEmpty())
            vesk::ui::Pill::paint(p, QRectF(QPointF(r.left() + titleW + 6, r.top() + 10), vesk::ui::Pill::sizeFor(pill)),
                                  pill, Theme::accent());
        if (owned)
            icons::paint(p, QRectF(r.right() - 20, r.center().y() - 10, 20, 20), QStringLiteral("checkmark.circle.fill"),
                         Theme::success());
    });
    row->setAccessibleName(term);
    row->setObjectName(QStringLiteral("hit"));
    // Pill and tick exist only as painting; the properties make them readable from the widget.
    row->setProperty("pill", pill);
    row->setProperty("owned", owned);
    // rememberQuery comes first because a slot on openTerm may switch pages, and hideEvent would
    // then call disappear before the emit returns. wordRow needs no such call, as its rows are
    // listed in the idle state.
    connect(row, &QAbstractButton::clicked, this, [this, term] {
        m_controller->rememberQuery();
        Q_EMIT openTerm(term);
    });
    return row;
}

} // namespace vesk::words::ui
