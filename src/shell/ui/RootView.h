#pragma once

#include "shell/Ports.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace vesk::shell::ui {

class PageTransition;
class MainTabView;

// The root of the window content: the splash while the session is restored, the sign-in flow
// while nobody is signed in, the onboarding while it is unfinished, else the tab shell.
// Changes of the signed-in or onboarding state cross-fade with a spring; the end of the
// restore alone does not. A switch made while the view is hidden (the window waits for the
// session's check) builds the new page only when the view shows or prepare() asks for it.
class RootView : public QWidget
{
    Q_OBJECT
public:
    enum class Page { Splash, AuthFlow, Onboarding, Tabs };
    Q_ENUM(Page)

    static constexpr int authFlowWidth = 520;
    static constexpr int onboardingWidth = 600;
    static constexpr int logoSize = 96;

    RootView(ShellServices services, QWidget *parent = nullptr);
    ~RootView() override;

    Page page() const { return m_page; }
    // None while hidden after a switch: a hidden root view builds its page when it is shown.
    QWidget *pageWidget() const { return m_pageWidget; }
    MainTabView *tabs() const;
    // Builds the page now if a hidden switch left none, so that showing the view only lays it
    // out and paints it.
    void prepare();
    // Whether the last switch was animated (the spring ran or would have run).
    bool lastSwitchAnimated() const { return m_lastAnimated; }
    // Whether the outgoing page is still fading out.
    bool isTransitioning() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Page pageFor() const;
    void follow();
    // Whether the switch to `page` waits on the splash for the word list first; it follows once
    // the list's load has ended.
    bool waitsForList(Page page);
    // Takes the splash off tabs built beneath it.
    void dropListCover();
    QWidget *build(Page page);
    void onTick(double time);

    ShellServices m_services;
    Page m_page = Page::Splash;
    QPointer<QWidget> m_pageWidget;
    bool m_signedIn = false;
    bool m_needsOnboarding = false;
    bool m_lastAnimated = false;
    // Whether the tabs held the splash for the list: not yet, now, or once already.
    enum class ListWait { NotYet, Waiting, Done };
    ListWait m_listWait = ListWait::NotYet;
    bool m_listArriving = false; // the list the splash waited for is in: the switch follows it
    // The splash kept over tabs built while the window was hidden, until their list is in.
    QPointer<QWidget> m_listCover;
    // The switch drawn from pictures of both pages while it runs.
    QPointer<PageTransition> m_transition;
    double m_transitionStart = -1;
    double m_fade = 0;
};

// The splash: the logo on the theme background.
class SplashView : public QWidget
{
    Q_OBJECT
public:
    explicit SplashView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_logo; // the logo drawn once at the size and pixel ratio it is shown at
};

} // namespace vesk::shell::ui
