#pragma once

#include "shell/MacTab.h"
#include "shell/Ports.h"
#include "shell/standins/StandinWidgets.h"

#include <QPointer>
#include <QWidget>

namespace vesk::shell {

class MacTabBar;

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
// strip, and the training, add-word and push-quiz sheets. Every switch of tab builds the chosen
// screen anew from its root.
class MainTabView : public QWidget
{
    Q_OBJECT
public:
    MainTabView(ShellServices services, QWidget *parent = nullptr);

    MacTab tab() const { return m_tab; }
    void setTab(MacTab tab);
    MacTabBar *tabBar() const { return m_bar; }
    QWidget *currentScreen() const;

    standin::OverlaySheet *trainingSheet() const { return m_training; }
    standin::OverlaySheet *addSheet() const { return m_add; }
    standin::OverlaySheet *quizSheet() const { return m_quiz; }
    QString quizTerm() const { return m_quizTerm; }

    void showTraining();
    void showAdd();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTab();
    void followPendingWord();
    standin::OverlaySheet *openSheet(Screen screen, const QString &term, bool fullSize);
    void layoutChildren();

    ShellServices m_services;
    MacTab m_tab;
    MacTabBar *m_bar;
    QPointer<standin::ScreenFrame> m_frame;
    QPointer<standin::OverlaySheet> m_training;
    QPointer<standin::OverlaySheet> m_add;
    QPointer<standin::OverlaySheet> m_quiz;
    QString m_quizTerm;
};

} // namespace vesk::shell
