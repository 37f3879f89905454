#include "shell/ui/MainTabView.h"

#include "shell/ShellLog.h"
#include "shell/ui/TabBar.h"
#include "ui/FocusLayer.h"
#include "ui/Keyboard.h"
#include "ui/PaintHold.h"

#include <QApplication>
#include <QVBoxLayout>

#include <optional>

namespace vesk::shell::ui {

using vesk::ui::Sheet;
using vesk::ui::SheetKind;

MainTabView::MainTabView(ShellServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_tab(startTabFromDefaults(*services.defaults))
    , m_bar(new TabBar(this))
{
    setObjectName(QStringLiteral("mainTabView"));
    m_bar->setSelection(m_tab);
    connect(m_bar, &TabBar::tabPressed, this, &MainTabView::setTab);
    connect(m_bar, &TabBar::trainPressed, this, &MainTabView::showTraining);
    connect(m_bar, &TabBar::addPressed, this, &MainTabView::showAdd);
    buildTab();

    if (m_services.push) {
        connect(m_services.push, &PushPort::pendingWordChanged, this, &MainTabView::followPendingWord);
        // A word that arrived while the sign-in flow or the onboarding showed opens now.
        followPendingWord();
    }
}

QWidget *MainTabView::currentScreen() const
{
    return m_screen;
}

void MainTabView::setTab(MainTab tab)
{
    if (tab == m_tab) {
        // A tab button never keeps the focus once its page shows: Enter acts on the page.
        if (m_bar->isAncestorOf(QApplication::focusWidget()))
            focusScreen();
        return;
    }
    m_tab = tab;
    // The Words tab's list is what it shows: while the list is on its way the window keeps its
    // last frame a moment, and shows the tab with its rows once they are in. (A window that
    // opens on the tab, and the splash before it, wait for the list as well.)
    if (tab == MainTab::Words && m_services.listLoad && m_services.listLoad->isLoading())
        connect(m_services.listLoad, &ListLoadPort::loadingEnded, window(),
                vesk::ui::holdPaint(window(), m_services.listLoad->wait()), Qt::SingleShotConnection);
    m_bar->setSelection(tab);
    buildTab();
}

void MainTabView::buildTab()
{
    Screen screen = Screen::Home;
    int maxWidth = TabShellStyle::homeWidth;
    switch (m_tab) {
    case MainTab::Home: screen = Screen::Home; maxWidth = TabShellStyle::homeWidth; break;
    case MainTab::Words: screen = Screen::Words; maxWidth = TabShellStyle::wordsWidth; break;
    case MainTab::Games: screen = Screen::Games; maxWidth = TabShellStyle::gamesWidth; break;
    case MainTab::Search: screen = Screen::Search; maxWidth = TabShellStyle::searchWidth; break;
    }
    // The focus follows to the new page when it was on the tab bar, on the page going away, or
    // nowhere (on a page the window no longer shows, as the onboarding just done); a sheet in
    // front keeps it.
    QWidget *focus = QApplication::focusWidget();
    const bool moveFocus = !focus || !focus->isVisible() || m_bar->isAncestorOf(focus)
                           || (m_frame && m_frame->isAncestorOf(focus));
    if (m_frame && m_frame == m_homeFrame) {
        m_frame->hide();
        if (auto *hooks = dynamic_cast<vesk::ui::NavPage *>(m_homeScreen.data()))
            hooks->disappeared();
    } else if (m_frame) {
        m_frame->hide(); // gone from the screen now, from memory on the next turn
        m_frame->deleteLater();
    }
    static const char *const names[] = {"Home", "Words", "Games", "Search"};
    qCInfo(lcShell, "tab: %s", names[int(m_tab)]);
    if (m_tab == MainTab::Home && m_homeFrame && m_homeScreen) {
        m_frame = m_homeFrame;
        m_screen = m_homeScreen;
        m_frame->show();
        m_frame->raise();
        layoutChildren();
        if (auto *hooks = dynamic_cast<vesk::ui::NavPage *>(m_homeScreen.data()))
            hooks->appeared();
        if (moveFocus)
            focusScreen();
        return;
    }
    ScreenArgs args;
    args.showProfile = [this] { showProfile(); };
    args.showTutorials = [this] { showTutorials(); };
    // The frame and the holder with the strip at the bottom that the floating tab bar lies over
    // come first, and the screen is made inside them: a finished widget tree moved under a new
    // parent is styled again, every widget of it, at each move.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, TabShellStyle::bottomInset);
    m_frame = new vesk::ui::ScreenFrame(holder, maxWidth, this);
    m_screen = m_services.screens->create(screen, args, holder);
    layout->addWidget(m_screen);
    if (m_tab == MainTab::Home) {
        m_homeFrame = m_frame;
        m_homeScreen = m_screen;
    }
    m_frame->show();
    layoutChildren();
    // Search opens ready for typing.
    if (m_tab == MainTab::Search)
        vesk::ui::focusFirstField(m_screen);
    else if (moveFocus)
        focusScreen();
}

void MainTabView::focusScreen()
{
    if (!m_screen)
        return;
    if (m_tab == MainTab::Search && vesk::ui::focusFirstField(m_screen))
        return;
    // From the keyboard (a tab picked with Enter or Space, a sheet or the onboarding left by
    // keys) the page's first control takes the focus and shows its ring: the arrows, Enter and
    // Space act on the page at once. After a click the page holds it, ringing nothing.
    if (vesk::ui::FocusRing::instance().keyboardInUse()) {
        if (const QList<QWidget *> stops = vesk::ui::layerStops(m_screen); !stops.isEmpty()) {
            stops.first()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_screen->setFocus(Qt::OtherFocusReason);
}

Sheet *MainTabView::openSheet(Screen screen, const QString &term, SheetKind kind, const QString &route)
{
    // The dismiss action reaches the sheet through a guarded pointer: the screen may call it
    // after the sheet is gone.
    auto holder = std::make_shared<QPointer<Sheet>>();
    ScreenArgs args;
    args.term = term;
    args.route = route;
    args.dismiss = [holder] {
        if (*holder)
            (*holder)->close();
    };
    QWidget *content = m_services.screens->create(screen, args, nullptr);
    Sheet *sheet = Sheet::present(this, content, kind);
    *holder = sheet;
    // Closed from the keyboard, a sheet that gave the focus back to the page itself (one that
    // opened by itself, as a quiz does) lets the page's first control have it.
    connect(sheet, &Sheet::closed, this, [this] {
        if (m_screen && QApplication::focusWidget() == m_screen)
            focusScreen();
    });
    m_bar->raise();
    sheet->raise();
    return sheet;
}

MainTabView::~MainTabView()
{
    // Sheets that go with the view are not closed by the learner: the pending word stays, and
    // nothing calls back into this half-destroyed view.
    for (vesk::ui::Sheet *sheet : {m_training.data(), m_add.data(), m_quiz.data(), m_profile.data(), m_tutorials.data()})
        if (sheet)
            sheet->disconnect(this);
}

void MainTabView::showTraining()
{
    if (m_training)
        return;
    m_training = openSheet(Screen::Training, {}, SheetKind::Full);
    connect(m_training, &Sheet::closed, this, [this] { m_training = nullptr; });
}

void MainTabView::showAdd()
{
    if (m_add)
        return;
    m_add = openSheet(Screen::AddWord, {}, SheetKind::Standard);
    connect(m_add, &Sheet::closed, this, [this] { m_add = nullptr; });
}

void MainTabView::showProfile(const QString &route)
{
    if (m_profile)
        return;
    m_profile = openSheet(Screen::Profile, {}, SheetKind::Standard, route);
    connect(m_profile, &Sheet::closed, this, [this] { m_profile = nullptr; });
}

void MainTabView::showTutorials()
{
    if (m_tutorials)
        return;
    m_tutorials = openSheet(Screen::Tutorials, {}, SheetKind::Standard);
    connect(m_tutorials, &Sheet::closed, this, [this] { m_tutorials = nullptr; });
}

QString MainTabView::profileRoute() const
{
    return m_profile ? m_profile->content()->property("route").toString() : QString();
}

void MainTabView::followPendingWord()
{
    const std::optional<QString> word = m_services.push->pendingWord();
    if (!word) {
        if (m_quiz)
            m_quiz->close();
        return;
    }
    if (m_quiz && m_quizTerm == *word)
        return;
    if (m_quiz) {
        // Replaced by the quiz of the new word: closing the old one must not clear the new word.
        m_quiz->disconnect(this);
        m_quiz->close();
    }
    m_quizTerm = *word;
    m_quiz = openSheet(Screen::PushQuiz, *word, SheetKind::Standard);
    connect(m_quiz, &Sheet::closed, this, [this] {
        m_quiz = nullptr;
        m_quizTerm.clear();
        m_services.push->setPendingWord(std::nullopt);
    });
}

void MainTabView::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void MainTabView::layoutChildren()
{
    if (m_frame)
        m_frame->setGeometry(rect());
    m_bar->move((width() - m_bar->width()) / 2, height() - m_bar->height());
    m_bar->raise();
    for (Sheet *sheet : {m_training.data(), m_add.data(), m_quiz.data(), m_profile.data(), m_tutorials.data()})
        if (sheet)
            sheet->raise();
}

} // namespace vesk::shell::ui
