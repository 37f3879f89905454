#pragma once

#include "shell/MainTab.h"
#include "shell/Ports.h"
#include "ui/Sheets.h"

#include <QPointer>
#include <QWidget>

namespace vesk::shell::ui {

class TabBar;

// Maximum widths of the tab screens and the extra space the floating bar lies over.
struct TabShellStyle
{
    static constexpr int homeWidth = 1180;
    static constexpr int wordsWidth = 820;
    static constexpr int gamesWidth = 1080;
    static constexpr int searchWidth = 760;
    static constexpr int bottomInset = 96;
};

// The tab shell: the selected tab's screen in its frame, the floating tab bar over the bottom
// strip, and the training, add-word and push-quiz sheets. The Home screen is kept while another
// tab shows, with the book or page the learner had open (its screen is told it left and came
// back); every other tab is built anew from its root at each switch.
class MainTabView : public QWidget
{
    Q_OBJECT
public:
    MainTabView(ShellServices services, QWidget *parent = nullptr);
    ~MainTabView() override;

    MainTab tab() const { return m_tab; }
    void setTab(MainTab tab);
    TabBar *tabBar() const { return m_bar; }
    QWidget *currentScreen() const;

    vesk::ui::Sheet *trainingSheet() const { return m_training; }
    vesk::ui::Sheet *addSheet() const { return m_add; }
    vesk::ui::Sheet *quizSheet() const { return m_quiz; }
    vesk::ui::Sheet *profileSheet() const { return m_profile; }
    vesk::ui::Sheet *tutorialsSheet() const { return m_tutorials; }
    // The page the open profile shows ("" at its root or when it is closed).
    QString profileRoute() const;
    QString quizTerm() const { return m_quizTerm; }

    void showTraining();
    void showAdd();
    // Opens the account sheet, on the page of `route` when one is given.
    void showProfile(const QString &route = {});
    void showTutorials();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTab();
    void focusScreen();
    void followPendingWord();
    vesk::ui::Sheet *openSheet(Screen screen, const QString &term, vesk::ui::SheetKind kind, const QString &route = {});
    void layoutChildren();

    ShellServices m_services;
    MainTab m_tab;
    TabBar *m_bar;
    QPointer<vesk::ui::ScreenFrame> m_frame;
    QPointer<QWidget> m_screen;
    // The Home tab's, kept (hidden) while another tab shows.
    QPointer<vesk::ui::ScreenFrame> m_homeFrame;
    QPointer<QWidget> m_homeScreen;
    QPointer<vesk::ui::Sheet> m_training;
    QPointer<vesk::ui::Sheet> m_add;
    QPointer<vesk::ui::Sheet> m_quiz;
    QPointer<vesk::ui::Sheet> m_profile;
    QPointer<vesk::ui::Sheet> m_tutorials;
    QString m_quizTerm;
};

} // namespace vesk::shell::ui
