#pragma once

#include <QMenu>

#include <functional>

namespace vesk::platform {
class Autostart;
}
namespace vesk::shell {
class UpdaterPort;
}

namespace vesk::shell::ui {

// The tray icon's menu. Its texts are fixed English, as the desktop shows them:
// "Add Selected Word  Ctrl+Alt+Z", "Open VESK", —, "Launch at Login", —,
// "Check for Updates…", "Quit VESK". While the hot key is not registered (Wayland, or another
// program holds it) the first item drops "  Ctrl+Alt+Z".
class TrayMenu : public QMenu
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> addSelectedWord;
        std::function<void()> openWindow;
        std::function<void()> quit;
    };

    TrayMenu(Actions actions, platform::Autostart *autostart, UpdaterPort *updater, QWidget *parent = nullptr);

    QAction *addSelectedAction() const { return m_addSelected; }
    void setHotkeyShown(bool shown);
    QAction *openAction() const { return m_open; }
    QAction *launchAtLoginAction() const { return m_launchAtLogin; }
    QAction *checkUpdatesAction() const { return m_checkUpdates; }
    QAction *quitAction() const { return m_quit; }

private:
    void toggleLaunchAtLogin(bool on);

    Actions m_actions;
    platform::Autostart *m_autostart;
    QAction *m_addSelected;
    QAction *m_open;
    QAction *m_launchAtLogin;
    QAction *m_checkUpdates;
    QAction *m_quit;
};

} // namespace vesk::shell::ui
