#pragma once

#include "shell/Ports.h"

#include <QPointer>
#include <QWidget>

#include <stop_token>

namespace vesk::shell::ui {

class RootView;

// The content of one main window: the root view and the work bound to the window's life.
// When it is started, or else first shown, it runs the start-up steps (hand the word list to
// the add-word service, restore the session, tell the push manager whether someone is signed
// in) and keeps one live-refresh listener keyed by the signed-in state. A sign-out empties the
// words, then the books. Destroying the content (the window closed) cancels both tasks.
class WindowContent : public QWidget
{
    Q_OBJECT
public:
    WindowContent(ShellServices services, QWidget *parent = nullptr);
    ~WindowContent() override;

    RootView *rootView() const;
    // Builds the root view anew (the interface language changed); the start-up task and the
    // listener keep running.
    void rebuild();
    bool startUpFinished() const { return m_startUpFinished; }
    // Runs the start-up steps now, before the window shows (once; showing it does nothing more).
    void start();

Q_SIGNALS:
    void startUpDone();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The language button of the Home tab's bar, when it is built.
    QWidget *homeLanguageButton() const;
    void startUp();
    void followSession();
    void restartListener();

    ShellServices m_services;
    QPointer<RootView> m_root;
    std::stop_source m_lifetime;
    std::stop_source m_listener;
    bool m_started = false;
    bool m_startUpFinished = false;
    bool m_signedIn = false;
};

} // namespace vesk::shell::ui
