/*
 * Hosts the Home tab as a navigation stack whose root is a bar over a scrolling dashboard.
 * Requests from the dashboard become routes, which open() pushes and routeScreen() turns into
 * screens through the presenters, while a parallel path of routes is trimmed when the stack gets
 * shallower. Creating, training, the profile and tutorials appear in a sheet, one at a time,
 * unless the caller supplied its own way to open the last two. Pulling down and the retry link
 * share one guarded reload.
 */
#include "home/ui/BooksHomeView.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "home/ui/BooksSection.h"
#include "home/ui/HomeBar.h"
#include "home/ui/HomeDashboard.h"
#include "ui/AppStyle.h"
#include "ui/PullToRefresh.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::home::ui {

// The root of the stack: the bar over the scrolling dashboard. Its appearances start and stop
// the dashboard's loading.
class HomeRoot : public QWidget, public vesk::ui::NavPage
{
public:
    explicit HomeRoot(BooksHomeView *view)
        : m_view(view)
    {
        setObjectName(QStringLiteral("homeRoot"));
    }
    void appeared() override { m_view->rootAppeared(); }
    void disappeared() override { m_view->rootDisappeared(); }

private:
    // Not owned: the view owns the stack that holds this page, and its destructor deletes the
    // stack first, so the pointer is valid for the page's last call.
    BooksHomeView *m_view;
};

BooksHomeView::BooksHomeView(HomeStores stores, HomePresenters presenters, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_presenters(std::move(presenters))
{
    setObjectName(QStringLiteral("booksHome"));
    vesk::ui::fillBackground(this, vesk::ui::ColorToken::Background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new vesk::ui::NavStack(nullptr, this);
    layout->addWidget(m_stack);

    auto *root = new HomeRoot(this);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar sits beside the scroll area rather than in it, so it stays put while the dashboard
    // scrolls.
    m_bar = new HomeBar(*stores.auth, *stores.settings, root);
    column->addWidget(m_bar);
    m_scroll = new QScrollArea(root);
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vesk::ui::styleScrollBar(m_scroll->verticalScrollBar());
    vesk::ui::hideIdleScrollBar(m_scroll->verticalScrollBar());
    // Created without a parent because setWidget below hands it to the scroll area.
    m_dashboard = new HomeDashboard(*stores.client, *stores.auth, *stores.words, *stores.books, stores.images);
    vesk::ui::fillBackground(m_dashboard, vesk::ui::ColorToken::Background);
    m_scroll->setWidget(m_dashboard);
    vesk::ui::fillBackground(m_scroll->viewport(), vesk::ui::ColorToken::Background);
    column->addWidget(m_scroll, 1);
    m_pull = new vesk::ui::PullToRefresh(m_scroll, BooksHomeStyle::pullThreshold, [this] { refresh(); });

    connect(m_bar, &HomeBar::tutorialsRequested, this, &BooksHomeView::showTutorials);
    connect(m_bar, &HomeBar::profileRequested, this, &BooksHomeView::showProfile);
    connect(m_dashboard, &HomeDashboard::bookRequested, this, [this](const QString &id) { open(BooksRoute::book(id)); });
    connect(m_dashboard, &HomeDashboard::pageRequested, this,
            [this](const QString &bookId, const QString &pageId) { open(BooksRoute::page(bookId, pageId)); });
    connect(m_dashboard, &HomeDashboard::createRequested, this, &BooksHomeView::showCreate);
    connect(m_dashboard, &HomeDashboard::trainingRequested, this, &BooksHomeView::showTraining);
    connect(m_dashboard->booksSection(), &BooksSection::retryRequested, this, &BooksHomeView::refresh);

    vesk::ui::windowDestination<BooksRoute>(m_stack, [this](const BooksRoute &route) { return routeScreen(route); });
    connect(m_stack, &vesk::ui::NavStack::depthChanged, this, [this](int depth) {
        // The depth counts the root but the path doesn't, so the path may hold depth - 1 routes.
        // Going from depth 3 straight back to 1 removes both; a depth of 0 is held at an empty
        // path.
        while (m_path.size() > std::max(0, depth - 1))
            m_path.removeLast();
    });
    // Set last: the root's first appearance starts the loading.
    m_stack->setRoot(root);
}

BooksHomeView::~BooksHomeView()
{
    if (m_sheet)
        m_sheet->close();
    // The stack tells its page it is going away, and the root page answers through this view:
    // let that happen while the view is still whole.
    delete m_stack;
    m_stack = nullptr;
}

void BooksHomeView::rootAppeared()
{
    m_dashboard->appeared();
    // Runs at each appearance of the root, so coming back from a book asks the store again,
    // without waiting for the result.
    m_stores.books->load(false);
}

void BooksHomeView::rootDisappeared()
{
    m_dashboard->disappeared();
}

void BooksHomeView::appeared()
{
    // Passes the view's own visibility on to the stack, which holds the pages.
    m_stack->setOnScreen(true);
}

void BooksHomeView::disappeared()
{
    m_stack->setOnScreen(false);
}

void BooksHomeView::refresh()
{
    // A second pull or retry while a reload is running is dropped.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // The lambda captures nothing because it is a temporary: captures would be gone once the
    // coroutine suspends, whereas parameters are copied into its frame. The view may be destroyed
    // during the wait, so the flag is reset through the guarded pointer.
    [](QPointer<BooksHomeView> self, books::BooksStore *store) -> QCoro::Task<> {
        co_await store->load(true);
        if (self)
            self->m_refreshing = false;
    }(this, m_stores.books);
}

void BooksHomeView::open(const BooksRoute &route)
{
    // Added before the push, so that the path already holds the route if the depth changes during
    // it. A refused push takes the route off again, which keeps path and stack in step.
    m_path.append(route);
    if (!m_stack->pushValue(QVariant::fromValue(route)))
        m_path.removeLast();
}

QWidget *BooksHomeView::routeScreen(const BooksRoute &route)
{
    QWidget *screen = nullptr;
    int width = BooksHomeStyle::bookWidth;
    if (route.kind == BooksRoute::Kind::Book) {
        // A book's screen gets this to push further routes, such as one of its pages; a page's
        // screen gets no such callback. The guard makes a late call do nothing once the view is
        // gone.
        auto openMore = [self = QPointer<BooksHomeView>(this)](const BooksRoute &next) {
            if (self)
                self->open(next);
        };
        Q_ASSERT(m_presenters.book);
        screen = m_presenters.book(route.bookId, openMore);
    } else {
        width = BooksHomeStyle::pageWidth;
        Q_ASSERT(m_presenters.page);
        screen = m_presenters.page(route.bookId, route.pageId);
    }
    // The presenter's screen is wrapped in a frame with the width chosen above, which differs for
    // a book and a page.
    auto *frame = new vesk::ui::ScreenFrame(screen, width);
    frame->setObjectName(route.kind == BooksRoute::Kind::Book ? QStringLiteral("bookFrame") : QStringLiteral("pageFrame"));
    return frame;
}

vesk::ui::Sheet *BooksHomeView::present(QWidget *content, vesk::ui::SheetKind kind)
{
    // The earlier sheet is closed before the new one is stored, so m_sheet refers to the latest.
    if (m_sheet)
        m_sheet->close();
    m_sheet = vesk::ui::Sheet::present(this, content, kind);
    return m_sheet;
}

namespace {
// The dismiss action handed to a sheet's content: it reaches the sheet through a guarded pointer,
// since the content may call it after the sheet is gone.
struct SheetHandle
{
    // The content needs its dismiss action before the sheet around it exists. Copies of the action
    // therefore share this box, which starts empty and is filled by set() after presenting.
    // Calling dismiss before that does nothing.
    std::shared_ptr<QPointer<vesk::ui::Sheet>> holder = std::make_shared<QPointer<vesk::ui::Sheet>>();
    HomePresenters::Dismiss dismiss() const
    {
        return [holder = holder] {
            if (*holder)
                (*holder)->close();
        };
    }
    void set(vesk::ui::Sheet *sheet) const { *holder = sheet; }
};
} // namespace

void BooksHomeView::showCreate()
{
    SheetHandle handle;
    // Opens the new book on the stack but doesn't close the sheet; the content has the dismiss
    // action for that.
    auto created = [self = QPointer<BooksHomeView>(this)](const books::Book &book) {
        if (self)
            self->open(BooksRoute::book(book.id));
    };
    Q_ASSERT(m_presenters.createBook);
    QWidget *content = m_presenters.createBook(handle.dismiss(), created);
    handle.set(present(content, vesk::ui::SheetKind::Standard));
}

void BooksHomeView::showProfile()
{
    // A caller that opens the profile its own way takes precedence, and the profile presenter is
    // then not needed. The tutorials follow the same rule.
    if (m_presenters.openProfile) {
        m_presenters.openProfile();
        return;
    }
    SheetHandle handle;
    Q_ASSERT(m_presenters.profile);
    QWidget *content = m_presenters.profile(handle.dismiss());
    handle.set(present(content, vesk::ui::SheetKind::Standard));
}

void BooksHomeView::showTutorials()
{
    if (m_presenters.openTutorials) {
        m_presenters.openTutorials();
        return;
    }
    SheetHandle handle;
    Q_ASSERT(m_presenters.tutorials);
    QWidget *content = m_presenters.tutorials(handle.dismiss());
    handle.set(present(content, vesk::ui::SheetKind::Standard));
}

void BooksHomeView::showTraining()
{
    SheetHandle handle;
    Q_ASSERT(m_presenters.training);
    QWidget *content = m_presenters.training(handle.dismiss());
    // The full kind of sheet, unlike the standard one used for the other three.
    handle.set(present(content, vesk::ui::SheetKind::Full));
}

} // namespace vesk::home::ui
