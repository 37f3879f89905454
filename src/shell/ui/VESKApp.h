#pragma once

#include "platform/Autostart.h"
#include "platform/SingleInstance.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Drafts.h"
#include "shell/AppContext.h"
#include "auth/AuthStore.h"
#include "shell/ui/Adapters.h"
#include "shell/Ports.h"
#include "ui/Toasts.h"
#include "books/BooksStore.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"
#include "training/TrainingPrefsStore.h"
#include "shell/ui/Composition.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <stop_token>

class QSystemTrayIcon;
class QWidget;

namespace vesk {
class APIClient;
class Defaults;
class Localization;
class QtTranslations;
class TokenVault;
namespace ui {
class FoxReaction;
class FoxVoice;
class RemoteImages;
}
namespace update {
class AppUpdater;
}
namespace addword {
class AddWordService;
namespace ui {
class ServiceHUD;
}
}
namespace platform {
class PushChannel;
}
namespace push {
class NotificationRouter;
class PushManager;
}
namespace wordcard {
class WordCardCache;
}
}

namespace vesk::shell::ui {

class TrayMenu;
class WindowContent;

// The application object and the program's one composition: it builds every service from the
// platform parts it is given (the defaults, the texts, the back-end client and its token vault
// over the secret store, the speaker, the fox's voice and reaction, the notifier, the update
// checker, the word-card cache, the toast centre and the stores), installs the interface texts
// for the free localized() lookup, makes the process-wide theme, animation clock and fox
// artwork, and owns every service for the life of the process. It opens the main window
// (and opens it again from the tray), keeps the tray icon and answers the commands of later
// launches. When the secret store fails it says once, on screen, that the sign-in won't be
// remembered after quitting; when the settings file was damaged, grew too large to be saved
// again, or a save of the settings failed, it says that once too.
class VESKApp : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        PlatformParts parts;          // every part must be given
        bool useTray = true;          // false: never show a tray icon (tests)
        QString autostartDirectory;   // empty: the user's autostart folder
        QString executable;           // empty: this program
        // What "Check for Updates…" calls; none: the update checker built here (tests hand in
        // a recording one).
        UpdaterPort *updater = nullptr;
        // How long a new window waits, hidden, for a stored session's check: an answer within it
        // opens the window straight on its page (built while the word list that went out beside
        // the check still arrives); after it the splash shows until the session's answer.
        std::chrono::milliseconds sessionWait{300};
        // How long a window about to show waits, hidden, to be painted ahead (and for its word
        // list, if that still decodes), at most (a few frames).
        std::chrono::milliseconds firstPaintHold{40};
        // The same for the Words tab whenever it shows while its list is on its way (a window
        // that opens on it, the tab chosen on Home): its list is what it shows, and a frame
        // without it would show the spinner, then the rows. A window that opens on the tab shows
        // the splash after this hold until the list is in.
        std::chrono::milliseconds listPaintHold{250};
    };
    // The program's options: programParts() and the tray; `sessionReadAhead` is what
    // readSessionAhead() started as the process began.
    static Options programOptions(std::shared_ptr<platform::SecretReadAhead> sessionReadAhead);

    static constexpr int defaultWidth = 1100;
    static constexpr int defaultHeight = 760;
    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 600;
    // Where a window of `size` goes on a screen whose free area (without panels and docks) is
    // `available`, when the window manager adds `frame` around it: shrunk to fit that area, never
    // below `minimum`, and centred in it.
    static QRect fittedGeometry(QSize size, QSize minimum, const QRect &available, const QMargins &frame);
    // Where a window restored at `restored` goes on that screen: as it was when it fits in the
    // area whole, with its frame; moved into the area when only its place is off; and at the
    // default size (fittedGeometry) when it is larger than the area, or not a size at all.
    static QRect restoredGeometry(const QRect &restored, QSize minimum, const QRect &available, const QMargins &frame);

    explicit VESKApp(Options options);
    ~VESKApp() override;

    ShellServices services() const;

    // Brings the main window to the front, or opens a new one when it was closed. A new window
    // starts its start-up steps at once and shows when the stored session's check has answered
    // and its page is ready (holdFirstPaint()), or when Options::sessionWait has passed,
    // whichever comes first.
    void openWindow();
    QWidget *window() const { return m_window; }
    WindowContent *windowContent() const;

    void handle(const platform::InstanceCommand &command);
    void addSelectedWord();

    TrayMenu *trayMenu() const { return m_menu.get(); }
    bool hasTrayIcon() const { return m_tray != nullptr; }

    // What was built, for tests of the composition.
    Defaults &defaults() { return *m_defaults; }
    Localization &localization() { return *m_localization; }
    APIClient &client() { return *m_client; }
    TokenVault &vault();
    platform::Speaker &speaker() { return *m_speaker; }
    platform::TextRecognizer &textRecognizer() { return *m_textRecognizer; }
    platform::Notifier &notifier() { return *m_notifier; }
    platform::Feedback &feedback() { return *m_feedback; }
    platform::LauncherBadge &badge() { return *m_badge; }
    vesk::ui::FoxVoice &foxVoice() { return *m_foxVoice; }
    vesk::ui::FoxReaction &foxReaction() { return *m_foxReaction; }
    wordcard::WordCardCache &cardCache() { return *m_cardCache; }
    update::AppUpdater &appUpdater() { return *m_appUpdater; }

    // Waits, up to `limit`, for the token vault's last write or delete (a sign-in or sign-out
    // just before quitting). Called once the event loop has ended.
    void finishPendingWrites(std::chrono::milliseconds limit);
    // Whether the "sign-in won't be remembered" notice was shown.
    bool sessionNoticeShown() const { return m_sessionNotice.shown; }

    // The stores.
    auth::AuthStore &auth() { return *m_auth; }
    // Texts kept through an ended session, for the session store and the editors.
    Drafts &drafts() { return *m_drafts; }
    AppSettings &settings() { return *m_settings; }
    words::WordsStore &words() { return *m_words; }
    books::BooksStore &books() { return *m_books; }
    vesk::ui::ToastCenter &toast() { return *m_toast; }
    words::PracticeReporter &practice() { return *m_practice; }
    training::TrainingPrefsStore &trainingPrefs() { return *m_trainingPrefs; }
    AppContext context() const;
    push::PushManager &push() { return *m_push; }
    platform::PushChannel &pushChannel() { return *m_pushChannel; }
    addword::AddWordService &addWord() { return *m_addWord; }
    addword::ui::ServiceHUD &statusPanel() { return *m_statusPanel; }
    platform::HotkeyBackend &hotkey() { return *m_hotkey; }
    UpdaterPort &updater() { return *m_updaterPort; }
    // The order in which stores were reset ("words.reset", "books.reset").
    const QStringList &resetLog() const { return m_resetLog; }

Q_SIGNALS:
    void windowOpened(QWidget *window);
    // The start is over (once per run): what it held back goes on.
    void startEnded();

private:
    // A notice shown once per run, in the window; before a window opens it waits for one.
    struct Notice
    {
        const char *textKey;
        const char *logLine;
        bool pending = false;
        bool shown = false;
    };
    void showNotice(Notice &notice);
    void presentWindow();
    // The start is over (a moment after the window first shows, or at the latest kLongestStart
    // after the start, whichever comes first; once): what was held back so as not to slow the
    // first screen goes on.
    void endStart();
    // Ends the start after `delay` on the program's clock, unless it ended meanwhile.
    void endStartAfter(std::chrono::milliseconds delay);
    // Keeps a window that is about to show hidden while it is painted ahead and (`waitForList`)
    // the word list being decoded, if any, comes in, or until Options::firstPaintHold
    // (Options::listPaintHold when it opens on the Words tab with its list on its way) has
    // passed, then shows it.
    void holdFirstPaint(QWidget *window, bool waitForList);

    Options m_options;
    QStringList m_resetLog;
    // Created in this order; destroyed in reverse.
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<Localization> m_localization;
    std::unique_ptr<QtTranslations> m_qtTranslations;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<platform::Speaker> m_speaker;
    std::unique_ptr<platform::TextRecognizer> m_textRecognizer;
    std::unique_ptr<vesk::ui::FoxVoice> m_foxVoice;
    std::unique_ptr<vesk::ui::FoxReaction> m_foxReaction;
    std::unique_ptr<platform::Notifier> m_notifier;
    std::unique_ptr<platform::Feedback> m_feedback;
    std::unique_ptr<platform::LauncherBadge> m_badge;
    std::unique_ptr<wordcard::WordCardCache> m_cardCache;
    std::unique_ptr<vesk::ui::RemoteImages> m_remoteImages;
    std::unique_ptr<platform::PushChannel> m_pushChannel;
    std::unique_ptr<push::PushManager> m_push;
    std::unique_ptr<PushPort> m_pushWord;
    std::unique_ptr<Drafts> m_drafts;
    std::unique_ptr<auth::AuthStore> m_auth;
    std::unique_ptr<AuthSession> m_session;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<words::WordsStore> m_words;
    std::unique_ptr<ResettablePort> m_wordsPort;
    std::unique_ptr<ListLoadPort> m_listLoad;
    std::unique_ptr<vesk::ui::ToastCenter> m_toast;
    std::unique_ptr<words::PracticeReporter> m_practice;
    std::unique_ptr<training::TrainingPrefsStore> m_trainingPrefs;
    std::unique_ptr<books::BooksStore> m_books;
    std::unique_ptr<ResettablePort> m_booksPort;
    std::unique_ptr<update::AppUpdater> m_appUpdater;
    std::unique_ptr<UpdaterPort> m_ownUpdater;
    UpdaterPort *m_updaterPort = nullptr;
    std::unique_ptr<QObject> m_updateDialogs;
    std::unique_ptr<platform::SelectionSource> m_selection;
    std::unique_ptr<platform::HotkeyBackend> m_hotkey;
    std::unique_ptr<addword::ui::ServiceHUD> m_statusPanel;
    std::unique_ptr<addword::AddWordService> m_addWord;
    std::unique_ptr<AddWordEntry> m_addWordEntry;
    std::unique_ptr<push::NotificationRouter> m_router;
    std::unique_ptr<EventsListener> m_liveRefresh;
    std::unique_ptr<ProgramScreens> m_screens;
    platform::Autostart m_autostart;
    std::unique_ptr<TrayMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    void updateTrayIcon();
    QString m_badgeLabel;
    QPointer<QWidget> m_window;
    Notice m_sessionNotice{"session.notPersisted", "the sign-in won't be remembered after quitting"};
    Notice m_damagedSettingsNotice{"settings.damaged", "the settings file was damaged"};
    Notice m_danglingSettingsNotice{"settings.danglingLink", "the settings file was a link to nothing"};
    Notice m_linkLoopSettingsNotice{"settings.linkLoop", "the settings file was a link that loops"};
    Notice m_unreadableSettingsNotice{"settings.unreadable", "the settings file may not be read"};
    Notice m_settingsNotSavedNotice{"settings.notSaved", "the settings can't be saved"};
    Notice m_settingsDiskFullNotice{"settings.diskFull", "the settings can't be saved: the disk is full"};
    Notice m_settingsFolderNotWritableNotice{"settings.folderNotWritable",
                                             "the settings can't be saved: the folder may not be written"};
    Notice m_settingsPathIsFolderNotice{"settings.pathIsFolder", "the settings can't be saved: a folder is in the way"};
    Notice m_settingsTooLargeNotice{"settings.tooLarge", "the settings file grew too large to save and was kept aside"};
    bool m_startOver = false; // the window has shown once
    bool m_startEnded = false; // endStart() ran
    std::shared_ptr<std::stop_source> m_startWaits = std::make_shared<std::stop_source>(); // endStartAfter()'s
};

} // namespace vesk::shell::ui
