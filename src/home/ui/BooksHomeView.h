#pragma once

#include "home/ui/HomeServices.h"
#include "ui/Sheets.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace vesk::ui {
class PullToRefresh;
class Sheet;
}

// The Home tab: a navigation stack whose root is the dashboard scrolling under the home bar, and
// whose pushed screens are one book (at most 820 wide) and one page in the reader (at most 2200),
// each with the window's back button. It presents the create-book, profile, tutorials and
// training sheets, and loads the books list each time the dashboard comes on screen (once it has
// loaded, only a pull or F5 loads it again). The tab shell keeps it while another tab shows, so
// an open book or page is still open when the learner comes back; only the work of the screen
// on top stops meanwhile.
namespace vesk::home::ui {

class HomeBar;
class HomeDashboard;

struct BooksHomeStyle
{
    static constexpr int bookWidth = 820;
    static constexpr int pageWidth = 2200;
    static constexpr qreal pullThreshold = 60;
};

class BooksHomeView : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    BooksHomeView(HomeStores stores, HomePresenters presenters, QWidget *parent = nullptr);
    ~BooksHomeView() override;

    vesk::ui::NavStack *stack() const { return m_stack; }
    HomeDashboard *dashboard() const { return m_dashboard; }
    HomeBar *bar() const { return m_bar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The routes pushed above the dashboard, oldest first.
    QList<BooksRoute> path() const { return m_path; }
    void open(const BooksRoute &route);

    void showCreate();
    void showProfile();
    void showTutorials();
    void showTraining();
    // The sheet presented last, while it is open.
    vesk::ui::Sheet *currentSheet() const { return m_sheet; }

    // A forced reload of the books list, as pull to refresh and F5 run it; a reload that is
    // still running is not started twice.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }

    // The Home tab was switched to, or away from: the screen on top starts or stops its work.
    void appeared() override;
    void disappeared() override;

private:
    friend class HomeRoot;
    void rootAppeared();
    void rootDisappeared();
    QWidget *routeScreen(const BooksRoute &route);
    vesk::ui::Sheet *present(QWidget *content, vesk::ui::SheetKind kind);

    HomeStores m_stores;
    HomePresenters m_presenters;
    vesk::ui::NavStack *m_stack;
    HomeBar *m_bar;
    HomeDashboard *m_dashboard;
    QScrollArea *m_scroll;
    vesk::ui::PullToRefresh *m_pull;
    QList<BooksRoute> m_path;
    QPointer<vesk::ui::Sheet> m_sheet;
    bool m_refreshing = false;
};

} // namespace vesk::home::ui
