#pragma once

#include "platform/Autostart.h"
#include "platform/SingleInstance.h"
#include "core/settings/AppSettings.h"
#include "shell/AppContext.h"
#include "auth/AuthStore.h"
#include "shell/Adapters.h"
#include "shell/Ports.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"
#include "shell/standins/StandinServices.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace vesk::shell {

class TrayMenu;
class WindowContent;

// The application object: creates and owns the shared stores for the life of the process,
// opens the main window (and opens it again from the tray), keeps the tray icon and answers
// the commands of later launches.
class VESKApp : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool useTray = true;          // false: never show a tray icon (tests)
        QString autostartDirectory;   // empty: the user's autostart folder
        QString executable;           // empty: this program
        // The update checker; none: the program's own (started at once, with its dialog).
        UpdaterPort *updater = nullptr;
    };

    static constexpr int defaultWidth = 1100;
    static constexpr int defaultHeight = 760;
    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 600;

    explicit VESKApp(Options options);
    ~VESKApp() override;

    ShellServices services() const;

    // Brings the main window to the front, or opens a new one when it was closed.
    void openWindow();
    QWidget *window() const { return m_window; }
    WindowContent *windowContent() const;

    void handle(const platform::InstanceCommand &command);
    void addSelectedWord();

    TrayMenu *trayMenu() const { return m_menu.get(); }
    bool hasTrayIcon() const { return m_tray != nullptr; }

    // The stores (stand-ins where their area has not landed).
    AuthStore &auth() { return *m_auth; }
    AppSettings &settings() { return *m_settings; }
    WordsStore &words() { return *m_words; }
    ui::ToastCenter &toast() { return *m_toast; }
    AppContext context() const;
    standin::PushManager &push() { return *m_push; }
    standin::AddWordService &addWord() { return *m_addWord; }
    UpdaterPort &updater() { return *m_updaterPort; }
    // The order in which stores were reset ("words.reset", "books.reset").
    const QStringList &resetLog() const { return m_resetLog; }

Q_SIGNALS:
    void windowOpened(QWidget *window);

private:
    Options m_options;
    QStringList m_resetLog;
    // Created in this order; destroyed in reverse.
    std::unique_ptr<standin::PushManager> m_push;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<AuthSession> m_session;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<WordsStore> m_words;
    std::unique_ptr<ResettablePort> m_wordsPort;
    std::unique_ptr<ui::ToastCenter> m_toast;
    std::unique_ptr<standin::RecordingStore> m_books;
    std::unique_ptr<UpdaterPort> m_ownUpdater;
    UpdaterPort *m_updaterPort = nullptr;
    std::unique_ptr<QObject> m_updateDialogs;
    std::unique_ptr<standin::AddWordService> m_addWord;
    std::unique_ptr<EventsListener> m_liveRefresh;
    std::unique_ptr<standin::Screens> m_standinScreens;
    std::unique_ptr<ProgramScreens> m_screens;
    platform::Autostart m_autostart;
    std::unique_ptr<TrayMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    void updateTrayIcon();
    QString m_badge;
    QPointer<QWidget> m_window;
};

} // namespace vesk::shell
