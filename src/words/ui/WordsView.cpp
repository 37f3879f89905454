#include "words/ui/WordsView.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/net/FailureText.h"
#include "core/text/Text.h"
#include "ui/AppStyle.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/IconChip.h"
#include "ui/Labels.h"
#include "ui/Icons.h"
#include "ui/Row.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/WindowWarmup.h"
#include "words/ui/ChangeStatusSheet.h"
#include "words/ui/WordFiltersSheet.h"
#include "words/ui/WordRow.h"
#include "ui/Card.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace vesk::words::ui {

using vesk::ui::Theme;
using vesk::ui::systemFont;

namespace {

constexpr int kBottomSpace = 70; // keeps the last word clear of the window's bottom edge

QString L(const char *key) { return vesk::localized(QString::fromLatin1(key)); }

} // namespace

// The word list, scrollable a little past its last row. A big list shown from its top with no
// word chosen lays out its first rows and shows them, and lays out the rest on the next turns
// of the event loop: its first frame waits for one screenful, not for every row. A list scrolled
// down, or with a chosen word, lays every row out at once, so that both stay where they were.
//
// Qt's list view paints no row at all until such a layout has reached the last row (and none
// while a layout waits for its turn of the event loop): on its own it would show an empty list
// for every frame until then. While it paints none, the rows are painted here where the layout
// puts them: one under the other from the top of the list, each as tall as the delegate
// measures it (the heights the layout keeps).
class WordListView : public QListView
{
public:
    static constexpr int kFirstRows = 100; // more than a screenful of the shortest rows

    explicit WordListView(WordRow *rows) : m_rows(rows) { setItemDelegate(rows); }

    void setModel(QAbstractItemModel *model) override
    {
        QListView::setModel(model);
        if (!model)
            return;
        // Rows that change while the list is on screen are laid out at once (after the view's
        // own handlers, which leave it for a later turn), so that the frame that shows the change
        // shows all of it: a frame that repaints only part of the list (the spinner leaving its
        // middle, a label above it) would show the new rows there and the old ones elsewhere.
        connect(model, &QAbstractItemModel::layoutChanged, this, &WordListView::layOutIfShown);
        connect(model, &QAbstractItemModel::modelReset, this, &WordListView::layOutIfShown);
        connect(model, &QAbstractItemModel::rowsInserted, this, &WordListView::layOutIfShown);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &WordListView::layOutIfShown);
    }

    void doItemsLayout() override
    {
        const bool atTop = verticalScrollBar()->value() == 0 && !currentIndex().isValid()
            && !(selectionModel() && selectionModel()->hasSelection());
        const LayoutMode mode = atTop && model() && model()->rowCount() > kFirstRows ? Batched : SinglePass;
        if (mode != layoutMode())
            setLayoutMode(mode);
        QListView::doItemsLayout();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const int painted = m_rows->paintedCount();
        QListView::paintEvent(event);
        if (m_rows->paintedCount() == painted)
            paintRowsIn(event->rect());
        // Painted ahead, out of sight, while the rows are on their way: made-up rows, painted
        // over by the first frame, load what the rows are painted with.
        if (m_rows->paintedCount() == painted && (!model() || model()->rowCount(rootIndex()) == 0)
            && vesk::ui::isWarmUpPaint(this)) {
            QPainter painter(viewport());
            m_rows->paintSamples(painter, viewport()->rect());
        }
    }

    void updateGeometries() override
    {
        QListView::updateGeometries();
        // Only a list that needs the room scrolls: one that fits with it keeps still.
        if (model() && model()->rowCount() > 0)
            verticalScrollBar()->setMaximum(std::max(0, contentsSize().height() + kBottomSpace - viewport()->height()));
    }

private:
    void layOutIfShown()
    {
        if (isVisible())
            executeDelayedItemsLayout();
    }

    // Paints the rows that `area` of the viewport shows, each below the one before it.
    void paintRowsIn(const QRect &area)
    {
        QAbstractItemModel *rows = model();
        if (!rows || rows->rowCount(rootIndex()) == 0)
            return;
        QPainter painter(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex current = currentIndex();
        int top = -verticalOffset();
        for (int row = 0, count = rows->rowCount(rootIndex()); row < count && top <= area.bottom(); ++row) {
            const QModelIndex index = rows->index(row, 0, rootIndex());
            option.rect = QRect(0, top, viewport()->width(), 0);
            option.rect.setHeight(m_rows->sizeHint(option, index).height());
            top = option.rect.bottom() + 1;
            if (!option.rect.intersects(area))
                continue;
            QStyleOptionViewItem rowOption = option;
            if (selectionModel() && selectionModel()->isSelected(index))
                rowOption.state |= QStyle::State_Selected;
            if (index == current && hasFocus())
                rowOption.state |= QStyle::State_HasFocus;
            m_rows->paint(&painter, rowOption, index);
        }
    }

    WordRow *m_rows;
};

// The offer to add the searched text as a new word.
class NotInListCard : public QWidget
{
public:
    explicit NotInListCard(QWidget *parent)
        : QWidget(parent)
        , m_caption(new QLabel(this))
        , m_button(new vesk::ui::Row(72, [this](QPainter &p, const QRect &r) { paintCard(p, r); }, this))
    {
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setFont(systemFont(11, QFont::Bold));
        m_caption->setForegroundRole(QPalette::WindowText);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(20, 16, 20, 0);
        col->setSpacing(8);
        col->addWidget(m_caption);
        col->addWidget(m_button);
        col->addStretch(1);
        m_button->setObjectName(QStringLiteral("notInListButton"));
        retheme();
    }
    void setText(const QString &text)
    {
        m_text = text;
        m_caption->setText(L("words.notInListYet").toUpper());
        m_button->setAccessibleName(text);
        m_button->update();
    }
    QString text() const { return m_text; }
    QAbstractButton *button() const { return m_button; }
    void retheme()
    {
        QPalette pal = m_caption->palette();
        pal.setColor(QPalette::WindowText, Theme::textSecondary());
        m_caption->setPalette(pal);
    }

private:
    void paintCard(QPainter &p, const QRect &inner)
    {
        const QRect r = m_button->rect();
        vesk::ui::paintCard(p, QRectF(r), {.radius = 16});
        p.setPen(Qt::NoPen);
        const QRectF circle(r.left() + 16, r.center().y() - 20, 40, 40);
        p.setBrush(Theme::accent());
        p.drawEllipse(circle);
        vesk::ui::icons::paint(p, circle.adjusted(11, 11, -11, -11), QStringLiteral("plus"), Theme::color(vesk::ui::ColorToken::TextOnColor));
        const QRect text(r.left() + 16 + 40 + 12, r.top() + 14, r.width() - 84, r.height() - 28);
        p.setFont(systemFont(16, QFont::Bold));
        p.setPen(Theme::textPrimary());
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop, p.fontMetrics().elidedText(m_text, Qt::ElideRight, text.width()));
        p.setFont(systemFont(12));
        p.setPen(Theme::textSecondary());
        p.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                   p.fontMetrics().elidedText(L("words.fetchTranslationDesc"), Qt::ElideRight, text.width()));
        Q_UNUSED(inner);
    }

    QLabel *m_caption;
    vesk::ui::Row *m_button;
    QString m_text;
};

WordsView::WordsView(WordsStore &store, WordScreenServices services, QWidget *parent)
    : ThemedWidget(parent)
    , m_store(store)
    , m_services(std::move(services))
    , m_model(new WordListModel(store, this))
    , m_reloader(new WordsReloader(store, this))
    , m_reloadButton(new vesk::ui::BarButton(QStringLiteral("arrow.clockwise"), L("common.refresh")))
    , m_prefsButton(new vesk::ui::BarButton(QStringLiteral("slider.horizontal.3"), L("training.preferences.sessionSize")))
    , m_filtersButton(new vesk::ui::BarButton(QStringLiteral("line.3.horizontal.decrease"), L("words.filters.title")))
    , m_bar(new vesk::ui::ScreenBar(L("words.myVocabulary"), QString()))
    , m_search(new vesk::ui::PageSearchField(L("words.searchWords")))
    , m_barBox(new QWidget)
    , m_delegate(new WordRow(this))
    , m_list(new WordListView(m_delegate))
    , m_notInList(new NotInListCard(m_list->viewport()))
    , m_spinner(new vesk::ui::Spinner(m_list, 28))
    , m_failure(new vesk::ui::LoadFailureNotice(L("words.loadFailed"), m_list->viewport()))
    , m_stale(new QWidget)
    , m_staleText(vesk::ui::label(QString(), 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, m_stale))
    , m_staleRetry(new vesk::ui::LinkButton(L("common.retry"), systemFont(13, QFont::DemiBold), m_stale))
{
    // A click on the bare screen takes the focus (so F5 works); Tab goes to its controls.
    setFocusPolicy(Qt::ClickFocus);
    // Its paint covers it: what lies beneath is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    buttonRow->addWidget(m_reloadButton);
    buttonRow->addWidget(m_prefsButton);
    buttonRow->addWidget(m_filtersButton);
    m_bar->setTrailing(buttons);

    auto *barCol = new QVBoxLayout(m_barBox);
    barCol->setContentsMargins(0, 0, 0, 10);
    barCol->setSpacing(6);
    barCol->addWidget(m_bar);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(20, 0, 20, 0);
    searchRow->addWidget(m_search);
    barCol->addLayout(searchRow);
    m_stale->setObjectName(QStringLiteral("wordsReloadFailed"));
    auto *staleRow = new QHBoxLayout(m_stale);
    staleRow->setContentsMargins(20, 0, 20, 0);
    staleRow->setSpacing(8);
    staleRow->addWidget(m_staleText, 1);
    staleRow->addWidget(m_staleRetry, 0, Qt::AlignVCenter);
    m_stale->hide();
    barCol->addWidget(m_stale);
    m_failure->setObjectName(QStringLiteral("wordsLoadFailed"));
    m_failure->hide();
    // Trying again goes through the reloader like the bar's button.
    connect(m_failure, &vesk::ui::LoadFailureNotice::retryRequested, this, [this] { m_reloader->reload(); });
    connect(m_staleRetry, &QAbstractButton::clicked, this, [this] { m_reloader->reload(); });

    connect(m_model, &WordListModel::wordsChanging, m_delegate, [this](const WordsChange &change) {
        // A reset, or a change the ids can't tell (repeated ids): measure every row again.
        if (change.reset || (change.reordered && change.added.isEmpty() && change.updated.isEmpty() && change.removed.isEmpty()))
            m_delegate->forgetAll();
        m_delegate->forget(change.updated);
        m_delegate->forget(change.removed);
    });
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the bar is kept (a bar that came and went would re-flow the rows), but it shows
    // only while the list scrolls.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vesk::ui::hideIdleScrollBar(m_list->verticalScrollBar());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSpacing(0);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->setBatchSize(WordListView::kFirstRows);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    vesk::ui::styleScrollBar(m_list->verticalScrollBar());
    m_spinner->setObjectName(QStringLiteral("wordsSpinner"));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(m_barBox);
    col->addWidget(m_list, 1);
    m_barBox->installEventFilter(this);

    connect(m_search, &vesk::ui::PageSearchField::textChanged, m_model, &WordListModel::setSearch);
    new vesk::ui::PullToRefresh(m_list, 60, [this] { m_reloader->reload(); });
    connect(m_reloadButton, &QAbstractButton::clicked, m_reloader, &WordsReloader::reload);
    connect(m_prefsButton, &QAbstractButton::clicked, this, &WordsView::showPreferences);
    connect(m_filtersButton, &QAbstractButton::clicked, this, &WordsView::showFilters);
    connect(m_notInList->button(), &QAbstractButton::clicked, this,
            [this] { showAdd(text::trimmedWhitespace(m_model->search())); });
    connect(m_list, &QAbstractItemView::entered, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &WordListModel::contentChanged, this, [this] {
        refreshBar();
        refreshEmptyState();
    });
    connect(m_model, &WordListModel::filtersChanged, this, &WordsView::refreshBar);
    for (auto signal : {&WordsStore::loadedChanged, &WordsStore::loadFailedChanged, &WordsStore::isLoadInFlightChanged}) {
        connect(&m_store, signal, this, [this] {
            refreshBar();
            refreshEmptyState();
        });
    }
    connect(&m_store, &WordsStore::lastLoadFailureChanged, this, &WordsView::refreshEmptyState);
    connect(m_reloader, &WordsReloader::askedLoadOnWayChanged, this, &WordsView::refreshEmptyState);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (!index.isValid())
            return;
        m_list->setCurrentIndex(index);
        if (QMenu *menu = contextMenuFor(index.row()))
            menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    refreshBar();
    refreshEmptyState();
}

WordsView::~WordsView() = default;

QAbstractButton *WordsView::notInListButton() const { return m_notInList->button(); }

QAbstractButton *WordsView::reloadFailedRetry() const { return m_staleRetry; }

void WordsView::refreshBar()
{
    // No count before a list is in: "0 words" would say the vocabulary is empty.
    m_bar->setSubtitle(m_store.loaded() ? vesk::localized(QStringLiteral("words.count"), {{QStringLiteral("count"), int(m_store.words().size())}})
                                        : QString());
    m_filtersButton->setActive(m_model->filters().activeCount() > 0);
}

bool WordsView::showsLoadOnWay() const
{
    // A load the screen did not ask for (the periodic check, the window coming to the front, a
    // change announced by the back end) leaves the list, or why it could not be loaded, as it is
    // until it ends: a list that takes its whole minute to fail would otherwise hide the notice
    // for most of every minute.
    const bool outcomeShown = m_store.loaded() || m_store.lastLoadFailure() != WordsStore::LoadFailure::None;
    return m_store.isLoadInFlight() && (m_reloader->isAskedLoadOnWay() || !outcomeShown);
}

void WordsView::refreshEmptyState()
{
    refreshLoadFailure();
    // A first load that failed is no empty list: neither the fox nor the offer to add.
    const bool loading = showsLoadOnWay();
    const WordsEmptyState state = m_failure->isHidden() ? m_model->emptyState(m_store.isLoading() && loading)
                                                        : WordsEmptyState::None;
    m_notInList->setVisible(state == WordsEmptyState::NotInList);
    const bool showFox = state == WordsEmptyState::NoMatch || state == WordsEmptyState::NoWordsYet;
    if (showFox || m_fox)
        emptyFox()->setVisible(showFox);
    if (state == WordsEmptyState::NotInList)
        m_notInList->setText(text::trimmedWhitespace(m_model->search()));
    if (state == WordsEmptyState::NoMatch)
        m_fox->titleLabel()->setText(L("words.noWordsMatch"));
    else if (state == WordsEmptyState::NoWordsYet)
        m_fox->titleLabel()->setText(L("words.noWordsYet"));
    // The first list is still on its way even when a word added meanwhile is all the list holds
    // (a retry after a failed first load): no count yet, so the spinner says it is coming.
    m_spinner->setVisible(loading && (m_store.isLoading() || !m_store.loaded()));
    placeOverlays();
}

void WordsView::refreshLoadFailure()
{
    const WordsStore::LoadFailure failure = m_store.lastLoadFailure();
    const QString why = failure == WordsStore::LoadFailure::Unreachable ? L("words.loadUnreachable")
                        : failure == WordsStore::LoadFailure::TimedOut  ? L("words.loadTimedOut")
                                                                        : L("words.loadServerFailed");
    const bool loading = showsLoadOnWay();
    const bool firstFailed = m_store.loadFailed() && m_store.words().isEmpty() && !(m_store.isLoading() && loading);
    // A failed reload keeps the list; the line says so until a load succeeds or one is asked for.
    const bool stale = failure != WordsStore::LoadFailure::None && !m_store.words().isEmpty() && !loading;
    // The focus on a Try Again that goes (its load on the way) goes to the list, not nowhere.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && ((!firstFailed && m_failure->isAncestorOf(focus)) || (!stale && m_stale->isAncestorOf(focus))))
        m_list->setFocus(Qt::OtherFocusReason);
    m_failure->setDetail(why);
    m_failure->setVisible(firstFailed);
    m_staleText->setText(m_store.loaded() ? L("words.reloadFailed") : L("words.loadFailed") + QLatin1Char(' ') + why);
    m_stale->setVisible(stale);
}

vesk::ui::FoxEmptyState *WordsView::emptyFox() const
{
    if (!m_fox) {
        m_fox = new vesk::ui::FoxEmptyState(vesk::FoxMood::Idle, L("words.noWordsYet"), std::nullopt,
                                            m_list->viewport());
        m_fox->setObjectName(QStringLiteral("emptyFox"));
        m_fox->hide();
    }
    return m_fox;
}

void WordsView::placeOverlays()
{
    const QRect vp = m_list->viewport()->rect();
    // Only a fox on screen is measured: measuring its texts is most of a first layout.
    if (m_fox && !m_fox->isHidden())
        m_fox->setGeometry(0, 16, vp.width(), qMax(260, m_fox->sizeHint().height()));
    m_notInList->setGeometry(0, 0, vp.width(), 120);
    if (!m_failure->isHidden()) {
        const int width = std::max(0, vp.width() - 40);
        const int height = m_failure->heightForWidth(width);
        m_failure->setGeometry(20, 48, width, height > 0 ? height : m_failure->sizeHint().height());
    }
    m_spinner->move(m_list->width() / 2 - m_spinner->width() / 2, m_list->height() / 2 - m_spinner->height() / 2);
    m_spinner->raise();
}

void WordsView::themeChanged()
{
    m_notInList->retheme();
    m_list->viewport()->update();
    update();
}

void WordsView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background());
    // The bar and its hairline.
    const QRect bar = m_barBox->geometry();
    p.setPen(QPen(Theme::border(), 1));
    p.drawLine(bar.bottomLeft(), bar.bottomRight());
}

void WordsView::showEvent(QShowEvent *)
{
    m_reloader->appear();
    placeOverlays();
}

void WordsView::hideEvent(QHideEvent *)
{
    m_reloader->disappear();
}

const Word *WordsView::currentWord() const
{
    const QModelIndex index = m_list->currentIndex();
    return index.isValid() ? m_model->wordAt(index.row()) : nullptr;
}

void WordsView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        m_reloader->reload();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason);
        m_search->lineEdit()->selectAll();
        return;
    }
    ThemedWidget::keyPressEvent(event);
}

bool WordsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            if (const Word *w = currentWord())
                confirmDelete(*w);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (const Word *w = currentWord())
                Q_EMIT openTerm(w->word);
            return true;
        }
    }
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && handleRowClick(mouse->position().toPoint()))
                return false;
        }
    }
    if (watched == m_list && event->type() == QEvent::Resize)
        placeOverlays();
    if (watched == m_barBox && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        update();
    return ThemedWidget::eventFilter(watched, event);
}

bool WordsView::handleRowClick(const QPoint &pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    const Word *w = index.isValid() ? m_model->wordAt(index.row()) : nullptr;
    if (!w)
        return false;
    if (WordRow::speakRect(m_list->visualRect(index)).contains(pos)) {
        m_services.speak(w->word, w->language);
        return true;
    }
    Q_EMIT openTerm(w->word);
    return true;
}

QMenu *WordsView::contextMenuFor(int row)
{
    const Word *w = m_model->wordAt(row);
    if (!w)
        return nullptr;
    if (m_menu)
        m_menu->deleteLater();
    const Word word = *w;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    using vesk::ui::ColorToken;
    using vesk::ui::menuIcon;
    menu->addAction(menuIcon(QStringLiteral("pencil"), ColorToken::TextPrimary), L("common.edit"), this,
                    [this, word] { editWord(word); });
    menu->addAction(menuIcon(QStringLiteral("arrow.up.arrow.down"), ColorToken::TextPrimary), L("words.changeStatus"),
                    this, [this, word] { changeStatus(word); });
    menu->addSeparator();
    menu->addAction(menuIcon(QStringLiteral("trash"), ColorToken::Danger), L("common.delete"), this,
                    [this, word] { confirmDelete(word); })
        ->setObjectName(QStringLiteral("deleteWord"));
    m_menu = menu;
    return menu;
}

QWidget *WordsView::presentedSheet() const
{
    return m_sheet ? m_sheet->content() : nullptr;
}

void WordsView::closeSheet()
{
    if (m_sheet)
        m_sheet->close();
}

void WordsView::present(QWidget *content)
{
    if (!content)
        return;
    closeSheet();
    m_sheet = vesk::ui::Sheet::present(window(), content);
}

void WordsView::editWord(const Word &word) { present(m_services.presenters.presentEditWord(this, word, m_store)); }

void WordsView::changeStatus(const Word &word) { present(new ChangeStatusSheet(word, m_store, m_services.toast, this)); }

void WordsView::showFilters()
{
    present(new WordFiltersSheet(m_model->filters(), [this](const WordFilters &f) { m_model->setFilters(f); }, this));
}

void WordsView::showPreferences() { present(m_services.presenters.presentTrainingPreferences(this)); }

void WordsView::showAdd(const QString &query) { present(m_services.presenters.presentAddWord(this, query)); }

void WordsView::confirmDelete(const Word &word)
{
    if (m_confirm)
        vesk::ui::dismiss(m_confirm);
    const Word target = word;
    QPointer<WordsView> self(this);
    m_confirm = vesk::ui::ConfirmationSheet::ask(this, vesk::localized(QStringLiteral("words.deleteNamedWord"), {{QStringLiteral("word"), word.word}}),
                                                 L("words.deleteWordConfirm"), L("common.delete"), [self, target] {
                                                     if (self)
                                                         self->deleteNow(target);
                                                 });
}

QCoro::Task<> WordsView::deleteNow(Word word)
{
    QPointer<WordsStore> store(&m_store);
    const WordScreenServices services = m_services;
    try {
        QString id = word.id;
        co_await store->deleteWord(std::move(id));
    } catch (const std::exception &e) {
        services.showError(failurePhrase(e));
    }
}

} // namespace vesk::words::ui
