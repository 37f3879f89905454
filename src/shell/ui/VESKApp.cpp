#include "shell/ui/VESKApp.h"

#include "platform/PushChannel.h"
#include "platform/Speech.h"
#include "push/NotificationRouter.h"
#include "push/PushManager.h"

#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/TrayMenu.h"
#include "shell/ui/WindowContent.h"

#include "shell/ShellLog.h"

#include "addword/AddWordService.h"
#include "addword/ui/ServiceHUD.h"
#include "auth/GoogleSignIn.h"
#include "core/i18n/Localization.h"
#include "core/i18n/QtTranslations.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "core/threads/FreedMemory.h"
#include "core/time/Clock.h"
#include "sentences/SentenceCaches.h"
#include "ui/FontWarmup.h"
#include "ui/RemoteImage.h"
#include "ui/AnimationClock.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/WindowWarmup.h"
#include "ui/fox/FoxLayers.h"
#include "ui/fox/FoxReaction.h"
#include "ui/fox/FoxVoice.h"
#include "words/ui/WordRow.h"
#include "update/AppUpdater.h"
#include "update/ui/UpdateDialog.h"
#include "wordcard/WordCardCache.h"

#include <QPainter>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace vesk::shell {

Q_LOGGING_CATEGORY(lcShell, "vesk.shell", QtWarningMsg)

} // namespace vesk::shell

namespace vesk::shell::ui {

namespace {

// How long after the window shows the start is over (its first frame is up, and the first
// screen's answers came): what the start freed goes back, and the word list's duplicate-check
// index is built (endStart()).
constexpr std::chrono::milliseconds kStartSettles{1000};
// The longest the start lasts when no window shows.
constexpr std::chrono::milliseconds kLongestStart{10000};

// The main window: the window content at 1100 × 760, never smaller than 860 × 600, or the size,
// place and maximised state it had when it last closed or the program last quit. It is deleted
// when closed, which cancels the work bound to its content; text typed and not saved inside it
// is asked about first, as a sheet's own close does.
class MainWindow : public QWidget
{
public:
    static constexpr auto kPlaceKey = "VESKWindowGeometry";

    MainWindow(ShellServices services, Defaults &defaults)
        : m_defaults(defaults)
    {
        setObjectName(QStringLiteral("main"));
        setWindowTitle(QStringLiteral("VESK"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new WindowContent(services, this);
        layout->addWidget(content);
        setMinimumSize(VESKApp::minimumWidth, VESKApp::minimumHeight);
        if (!restorePlace())
            fitToScreen();
        applyTint();
        QObject::connect(&vesk::ui::Theme::instance(), &vesk::ui::Theme::appearanceChanged, this, [this] { applyTint(); });
        // A quit (the tray's Quit, SIGTERM, the session ending) closes the window as it asks.
        qApp->installEventFilter(this);
    }
    // The default size, or less on a screen (or a scale) that leaves less room: the whole window
    // with its title bar fits the free area of the screen it opens on.
    void fitToScreen()
    {
        QScreen *screen = openingScreen();
        if (!screen) {
            resize(VESKApp::defaultWidth, VESKApp::defaultHeight);
            return;
        }
        setGeometry(VESKApp::fittedGeometry({VESKApp::defaultWidth, VESKApp::defaultHeight}, minimumSize(),
                                            screen->availableGeometry(), expectedFrame()));
    }
    // The size, place and state the window had when it was last remembered; false when none was
    // (or what was kept cannot be read). The size and place the window has when not maximised
    // are fitted to the screen it opens on (restoredGeometry): Qt keeps a maximised window's
    // normal size as it was, however large, and the place may be on a screen no longer there.
    bool restorePlace()
    {
        const std::optional<QString> kept = m_defaults.string(QString::fromLatin1(kPlaceKey));
        if (!kept || !restoreGeometry(QByteArray::fromBase64(kept->toLatin1())))
            return false;
        const Qt::WindowStates states = windowState();
        const QRect normal = (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? normalGeometry() : geometry();
        QScreen *screen = QGuiApplication::screenAt(normal.center());
        if (!screen)
            screen = openingScreen();
        if (!screen)
            return true;
        const QRect fitted = VESKApp::restoredGeometry(normal, minimumSize(), screen->availableGeometry(), expectedFrame());
        if (fitted != normal) {
            // The normal geometry of a maximised window is set while it is not maximised.
            setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            setGeometry(fitted);
            setWindowState(states);
        }
        return true;
    }
    // The screen under the pointer, else the primary one; none without a screen.
    static QScreen *openingScreen()
    {
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        return screen ? screen : QGuiApplication::primaryScreen();
    }
    // The window manager's frame is known only once the window shows; a title bar is the usual
    // part of it.
    QMargins expectedFrame() const
    {
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        return QMargins(0, std::max(titleBar, 0), 0, 0);
    }
    // Kept for the next window, in this run or the next.
    void rememberPlace()
    {
        if (presented)
            m_defaults.set(QString::fromLatin1(kPlaceKey), QString::fromLatin1(saveGeometry().toBase64()));
    }
    // Every control inside takes the accent colour as its tint.
    void applyTint()
    {
        QPalette p = palette();
        p.setColor(QPalette::Highlight, vesk::ui::Theme::accent());
        p.setColor(QPalette::Link, vesk::ui::Theme::accent());
        p.setColor(QPalette::Window, vesk::ui::Theme::background());
        p.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
        setPalette(p);
    }
    WindowContent *content;
    bool presented = false; // shown by openWindow (it may wait for the session's check first)
    bool presentHeld = false; // waits, hidden, for its paint ahead and its list (holdFirstPaint)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            m_quitting = true;
        return false;
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_discardConfirmed && !m_quitting && vesk::ui::hasUnsavedChanges(content)) {
            event->ignore();
            // One question at a time; Discard closes the window, Keep editing leaves it as it was.
            if (!content->findChild<QWidget *>(QStringLiteral("discardChanges"))) {
                QPointer<MainWindow> self(this);
                vesk::ui::leaveUnlessKept(content, [self] {
                    if (!self)
                        return;
                    self->m_discardConfirmed = true;
                    self->close();
                });
            }
            return;
        }
        rememberPlace();
        QWidget::closeEvent(event);
    }

private:
    Defaults &m_defaults;
    bool m_discardConfirmed = false;
    bool m_quitting = false; // the program quits: the window closes without a question
};

} // namespace

namespace {

// The program's update checker as the tray menu uses it.
class AppUpdaterPort : public UpdaterPort
{
public:
    explicit AppUpdaterPort(update::AppUpdater &updater)
        : m_updater(updater)
    {
        connect(&updater, &update::AppUpdater::canCheckChanged, this, &UpdaterPort::canCheckChanged);
    }
    bool canCheck() const override { return m_updater.canCheck(); }
    void checkForUpdates() override { m_updater.checkForUpdates(); }

private:
    update::AppUpdater &m_updater;
};

} // namespace

void VESKApp::updateTrayIcon()
{
    if (!m_tray)
        return;
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = QIcon(QStringLiteral(":/icons/app.svg")).pixmap(size, size);
        if (!m_badgeLabel.isEmpty()) {
            // A dot in the corner while an update waits.
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), std::max(1.0, size / 16.0)));
            painter.setBrush(vesk::ui::Theme::danger());
            const qreal d = size * 0.42;
            painter.drawEllipse(QRectF(size - d - 0.5, 0.5, d, d));
        }
        icon.addPixmap(pixmap);
    }
    m_tray->setIcon(icon);
}

QRect VESKApp::restoredGeometry(const QRect &restored, QSize minimum, const QRect &available, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    if (!restored.isValid() || restored.width() > room.width() || restored.height() > room.height())
        return fittedGeometry({defaultWidth, defaultHeight}, minimum, available, frame);
    // The whole window, with its frame, within the area.
    const QRect outer = restored.marginsAdded(frame);
    const int x = std::clamp(outer.x(), available.left(), available.left() + available.width() - outer.width());
    const int y = std::clamp(outer.y(), available.top(), available.top() + available.height() - outer.height());
    return {QPoint(x + frame.left(), y + frame.top()), restored.size()};
}

QRect VESKApp::fittedGeometry(QSize size, QSize minimum, const QRect &available, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize fitted = size.boundedTo(room).expandedTo(minimum);
    // Centred with its frame; a window larger than the area (its minimum) keeps its title bar on
    // screen.
    const QSize outer = fitted.grownBy(frame);
    const int x = available.x() + std::max(0, (available.width() - outer.width()) / 2) + frame.left();
    const int y = available.y() + std::max(0, (available.height() - outer.height()) / 2) + frame.top();
    return {QPoint(x, y), fitted};
}

AppContext VESKApp::context() const
{
    AppContext c;
    c.client = m_client.get();
    c.auth = m_auth.get();
    c.drafts = m_drafts.get();
    c.settings = m_settings.get();
    c.defaults = m_defaults.get();
    c.words = m_words.get();
    c.books = m_books.get();
    c.toast = m_toast.get();
    c.practice = m_practice.get();
    c.training = m_trainingPrefs.get();
    c.speaker = m_speaker.get();
    c.feedback = m_feedback.get();
    c.textRecognizer = m_textRecognizer.get();
    c.modules = &m_options.parts.modules;
    c.fox = m_foxReaction.get();
    c.cards = m_cardCache.get();
    c.images = m_remoteImages.get();
    return c;
}

VESKApp::Options VESKApp::programOptions(std::shared_ptr<platform::SecretReadAhead> sessionReadAhead)
{
    Options options;
    options.parts = programParts(std::move(sessionReadAhead));
    return options;
}

namespace {

template<typename T>
std::unique_ptr<T> required(std::unique_ptr<T> part, const char *name)
{
    if (!part)
        qFatal("VESKApp was given no %s", name);
    return part;
}

} // namespace

VESKApp::VESKApp(Options options)
    : m_options(std::move(options))
    , m_autostart(m_options.autostartDirectory, m_options.executable)
{
    // The system's fonts are read on a pool thread from the first moment: the services, the
    // window and the first requests are made beside the reading, and the first screen finds the
    // fonts read.
    vesk::ui::prepareFontDatabase();
    endStartAfter(kLongestStart);
    // The process-wide objects the screens paint with, made before any screen: theme, animation
    // clock, fox artwork.
    vesk::ui::Theme::instance();
    vesk::ui::AnimationClock::instance();
    vesk::ui::FoxArt::shared();
    PlatformParts &parts = m_options.parts;
    // The user defaults and the interface texts (installed for the free localized() lookup)
    // before any service is made, and the back-end client the stores are given.
    if (!parts.defaultsAccess)
        qFatal("VESKApp was given no access to the settings file");
    m_defaults = std::make_unique<Defaults>(parts.defaultsPath, parts.defaultsAccess);
    // A save that failed (a full disk, a folder that can't be written): said once for each
    // cause, on screen; the settings go again with the next save.
    m_defaults->setSaveFailedHandler([this](Defaults::SaveFailure why) {
        switch (why) {
        case Defaults::SaveFailure::DiskFull: showNotice(m_settingsDiskFullNotice); break;
        case Defaults::SaveFailure::FolderNotWritable: showNotice(m_settingsFolderNotWritableNotice); break;
        case Defaults::SaveFailure::PathIsFolder: showNotice(m_settingsPathIsFolderNotice); break;
        case Defaults::SaveFailure::Other: showNotice(m_settingsNotSavedNotice); break;
        }
    });
    // Settings that came to more than a file may hold: the file was kept aside and they are
    // saved afresh without the largest values. Said once, on screen.
    m_defaults->setTooLargeHandler([this] { showNotice(m_settingsTooLargeNotice); });
    // A file the start could not use is named for why: a link to nothing (its saves went
    // nowhere), a link that loops, a file the user may not read, or its damaged text.
    switch (m_defaults->damage()) {
    case Defaults::Damage::None: break;
    case Defaults::Damage::Content: m_damagedSettingsNotice.pending = true; break;
    case Defaults::Damage::DanglingLink: m_danglingSettingsNotice.pending = true; break;
    case Defaults::Damage::LinkLoop: m_linkLoopSettingsNotice.pending = true; break;
    case Defaults::Damage::NotPermitted: m_unreadableSettingsNotice.pending = true; break;
    }
    // A file kept aside as too large at the last quit, when there was no window to say so.
    if (m_defaults->keptAsideUntold())
        m_settingsTooLargeNotice.pending = true;
    m_localization = std::make_unique<Localization>();
    Localization::setShared(m_localization.get());
    // Qt's own texts (the file chooser, the network's errors) follow the interface language.
    m_qtTranslations = std::make_unique<QtTranslations>(*m_localization);
    m_client = std::make_unique<APIClient>(parts.apiBaseUrl, required(std::move(parts.secrets), "secret store"));
    // A store that fails keeps this run's session in memory: say so once, on screen.
    connect(&m_client->vault(), &TokenVault::sessionNotPersisted, this, [this] { showNotice(m_sessionNotice); });
    m_speaker = required(std::move(parts.speaker), "speaker");
    m_textRecognizer = required(std::move(parts.textRecognizer), "text recognizer");
    m_foxVoice = std::make_unique<vesk::ui::FoxVoice>(required(std::move(parts.foxVoice), "audio output"),
                                                vesk::ui::FoxVoice::storedSetting(*m_defaults));
    m_foxReaction = std::make_unique<vesk::ui::FoxReaction>(
        [voice = m_foxVoice.get()](vesk::FoxMood mood) { voice->playChirp(mood); });
    m_feedback = required(std::move(parts.feedback), "answer feedback");
    m_notifier = required(std::move(parts.notifier), "notifier");
    m_badge = required(std::move(parts.badge), "launcher badge");
    m_cardCache = std::make_unique<wordcard::WordCardCache>(*m_client);
    // Book covers and page photos: a network of their own, never the back end's token.
    m_remoteImages = std::make_unique<vesk::ui::RemoteImages>();

    // The push manager exists before the stores: the session reports to it.
    m_pushChannel = required(std::move(parts.pushChannel), "push channel");
    m_push = std::make_unique<push::PushManager>(*m_pushChannel, *m_defaults, *m_client);
    m_pushWord = std::make_unique<PushWord>(*m_push);
    m_drafts = std::make_unique<Drafts>();
    m_auth = std::make_unique<auth::AuthStore>(*m_client, *m_drafts);
    m_auth->setPushLink(m_push.get());
    // Google sign-in over the environment's and the defaults' client, in the system browser.
    m_auth->setGoogleSignIn(new auth::GoogleSignIn(auth::GoogleSignInConfig::fromSettings(*m_defaults), auth::GoogleSignIn::systemBrowser(),
                                             m_auth.get()));
    // The sentence chats, translations and visited marks kept on disk learn each signed-in
    // learner before anything else hears of the sign-in: another learner's are gone before a
    // screen shows.
    connect(m_auth.get(), &auth::AuthStore::userChanged, this,
            [caches = sentences::SentenceCaches(*m_defaults), auth = m_auth.get()]() mutable {
                caches.setLearner(auth->user() ? std::optional<QString>(auth->user()->id) : std::nullopt);
            });
    m_session = std::make_unique<AuthSession>(*m_auth);
    // Nothing waits for the handler's installation.
    m_session->installSessionExpiredHandler();
    m_settings = std::make_unique<AppSettings>(*m_defaults, *m_localization);
    m_words = std::make_unique<words::WordsStore>(*m_client);
    m_words->holdIndex(true); // until the start is over (endStart())
    // Each load of the list, out and ended, for whoever watches the program's log (vesk.shell).
    if (lcShell().isInfoEnabled()) {
        connect(m_words.get(), &words::WordsStore::isLoadInFlightChanged, this,
                [](bool inFlight) { qCInfo(lcShell, "word list load: %s", inFlight ? "out" : "ended"); });
    }
    // A quit gives up the list's decode and index under way at once: the exit waits for the
    // pool's jobs.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_words->stopBackgroundWork(); });
    m_wordsPort = std::make_unique<WordsReset>(*m_client, *m_words, *m_cardCache, sentences::SentenceCaches(*m_defaults),
                                               &m_resetLog);
    m_listLoad = std::make_unique<ListLoad>(*m_words, m_options.listPaintHold);
    m_toast = std::make_unique<vesk::ui::ToastCenter>();
    // Training, the games and the push quiz report their answers through one reporter, which
    // says so in a toast when an answer could not be saved after its retries.
    m_practice = std::make_unique<words::PracticeReporter>(*m_client, *m_words);
    connect(m_practice.get(), &words::PracticeReporter::reportFailed, this, [this] {
        m_toast->show(Phrase::key(QStringLiteral("practice.saveFailed")), true);
    });
    m_trainingPrefs = std::make_unique<training::TrainingPrefsStore>(*m_defaults);
    m_books = std::make_unique<books::BooksStore>(*m_client);
    m_booksPort = std::make_unique<BooksReset>(*m_books, &m_resetLog);
    m_appUpdater = std::make_unique<update::AppUpdater>(*m_defaults, *m_notifier, *m_badge, update::AppUpdater::Options{});
    if (parts.startUpdater)
        m_appUpdater->start();
    if (m_options.updater) {
        m_updaterPort = m_options.updater;
    } else {
        auto &updater = *m_appUpdater;
        m_ownUpdater = std::make_unique<AppUpdaterPort>(updater);
        m_updaterPort = m_ownUpdater.get();
        m_updateDialogs = std::make_unique<update::ui::UpdateDialogPresenter>(
            updater, QCoreApplication::applicationVersion());
        // The launcher badge shows as a dot on the tray icon.
        connect(&updater.badge(), &platform::LauncherBadge::labelChanged, this, [this](const QString &label) {
            m_badgeLabel = label;
            updateTrayIcon();
        });
        m_badgeLabel = updater.badge().label();
    }
    m_selection = required(std::move(parts.selection), "selection reader");
    m_hotkey = required(std::move(parts.hotkey), "hot key");
    m_statusPanel = std::make_unique<addword::ui::ServiceHUD>(addword::ui::ServiceHUD::presentationForDesktop(), *m_notifier);
    m_addWord = std::make_unique<addword::AddWordService>(*m_client, *m_statusPanel, *m_selection);
    m_addWordEntry = std::make_unique<AddWordEntry>(*m_addWord, *m_words);
    // The one handler of pressed notices and push messages.
    push::NotificationRouter::Actions routes;
    routes.showWindow = [this] { openWindow(); };
    routes.checkForUpdates = [this] { m_updaterPort->checkForUpdates(); };
    // The key is grabbed once the start's first requests have gone out (two turns of the event
    // loop on): the grab asks the X server for the keyboard's map and waits for its answers, and
    // nobody presses the key in the first milliseconds.
    routes.registerGlobalHotKey = [this] {
        QMetaObject::invokeMethod(this, [this] {
            QMetaObject::invokeMethod(this, [this] { m_menu->setHotkeyShown(m_hotkey->registerHotkey()); },
                                      Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    };
    m_router = std::make_unique<push::NotificationRouter>(*m_notifier, *m_pushChannel, *m_push, std::move(routes));
    m_liveRefresh = std::make_unique<EventsListener>(*m_client, *m_session, *m_words, *m_books);
    m_screens = std::make_unique<ProgramScreens>(context(), nullptr);
    m_screens->setNotificationAccess({[channel = m_pushChannel.get()] { return int(channel->authorizationStatus()); },
                                      [push = m_push.get()] { return push->registerIfAuthorized(); },
                                      [push = m_push.get()] {
                                          using D = profile::ui::QuizDelivery;
                                          if (push->registeredToken())
                                              return D::Registered;
                                          if (!push->deviceToken())
                                              return D::NoPushService;
                                          return push->expoToken() ? D::NotRegistered : D::NoToken;
                                      }});
    // The help screen's "Check for Updates…" is the tray menu's.
    m_screens->setUpdateCheck({[port = m_updaterPort] { port->checkForUpdates(); },
                               [port = m_updaterPort] { return port->canCheck(); },
                               [port = m_updaterPort](QObject *context, std::function<void(bool)> changed) {
                                   connect(port, &UpdaterPort::canCheckChanged, context, std::move(changed));
                               }});

    TrayMenu::Actions actions;
    actions.addSelectedWord = [this] { addSelectedWord(); };
    actions.openWindow = [this] { openWindow(); };
    actions.quit = [] { QCoreApplication::quit(); };
    m_menu = std::make_unique<TrayMenu>(std::move(actions), &m_autostart, m_updaterPort);
    // Ctrl+Alt+Z (grabbed shortly after the start, as the router above asks) runs the tray item's
    // action, one turn of the event loop after the key press. The item shows the key once it is.
    m_menu->setHotkeyShown(m_hotkey->isRegistered());
    connect(m_hotkey.get(), &platform::HotkeyBackend::pressed, m_menu->addSelectedAction(), &QAction::trigger,
            Qt::QueuedConnection);

    if (m_options.useTray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        updateTrayIcon();
        m_tray->setToolTip(QStringLiteral("VESK"));
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                openWindow();
        });
        m_tray->show();
    }
    // The interface language is the identity of the window content: a switch builds it anew,
    // and a toast still up says its text again in the new language.
    connect(m_settings.get(), &AppSettings::langChanged, this, [this] {
        m_toast->sayAgain();
        if (WindowContent *content = windowContent())
            content->rebuild();
    });

    // With a tray icon the process outlives its window; without one, closing it quits.
    QApplication::setQuitOnLastWindowClosed(m_tray == nullptr);
}

VESKApp::~VESKApp()
{
    m_startWaits->request_stop();
    m_defaults->setSaveFailedHandler({});
    m_defaults->setTooLargeHandler({});
    vesk::ui::finishFontPreparation();
    // The distributor forgets this process's registration.
    m_pushChannel->unregisterFromPush();
    // Quitting with the window open keeps its place for the next start.
    if (m_window)
        static_cast<MainWindow *>(m_window.data())->rememberPlace();
    delete m_window;
    m_menu.reset();
    // Later members go first; the texts' slot is emptied before the texts go.
    Localization::setShared(nullptr);
}

TokenVault &VESKApp::vault()
{
    return m_client->vault();
}

void VESKApp::showNotice(Notice &notice)
{
    if (notice.shown)
        return;
    // Without a window the notice waits for the next one.
    if (!m_window) {
        notice.pending = true;
        return;
    }
    notice.pending = false;
    notice.shown = true;
    qCInfo(lcShell).noquote() << "notice:" << notice.logLine;
    m_toast->show(Phrase::key(QString::fromLatin1(notice.textKey)), true);
}

void VESKApp::finishPendingWrites(std::chrono::milliseconds limit)
{
    TokenVault &vault = m_client->vault();
    if (vault.pendingOperations() == 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    [](TokenVault *vault, QPointer<QEventLoop> loop) -> QCoro::Task<> {
        co_await vault->flush();
        if (loop)
            loop->quit();
    }(&vault, &loop);
    loop.exec();
}

ShellServices VESKApp::services() const
{
    ShellServices s;
    s.session = m_session.get();
    s.words = m_wordsPort.get();
    s.listLoad = m_listLoad.get();
    s.books = m_booksPort.get();
    s.push = m_pushWord.get();
    s.addWord = m_addWordEntry.get();
    s.liveRefresh = m_liveRefresh.get();
    s.updater = m_updaterPort;
    s.screens = m_screens.get();
    s.toast = m_toast.get();
    s.defaults = m_defaults.get();
    return s;
}

WindowContent *VESKApp::windowContent() const
{
    return m_window ? static_cast<MainWindow *>(m_window.data())->content : nullptr;
}

void VESKApp::openWindow()
{
    if (m_window) {
        presentWindow();
        return;
    }
    auto *window = new MainWindow(services(), *m_defaults);
    m_window = window;
    // The word list and the stored session's check go out now, while the window is hidden.
    window->content->start();
    Q_EMIT windowOpened(window);
    for (Notice *notice : {&m_sessionNotice, &m_damagedSettingsNotice, &m_danglingSettingsNotice,
                           &m_linkLoopSettingsNotice, &m_unreadableSettingsNotice, &m_settingsNotSavedNotice,
                           &m_settingsDiskFullNotice, &m_settingsFolderNotWritableNotice, &m_settingsPathIsFolderNotice,
                           &m_settingsTooLargeNotice}) {
        if (notice->pending)
            showNotice(*notice);
    }
    const auto checked = [this] { return !m_session->isLoading(); };
    if (m_options.sessionWait <= std::chrono::milliseconds::zero()) {
        presentWindow();
        return;
    }
    // A check that answers quickly opens the window on the tabs (or the sign-in) with no splash
    // flashing first; a slow one shows the splash after the wait, and the switch springs. Once
    // the check is in, the page is built while the window is still hidden, and painted there
    // once before it shows, while the list still arrives and decodes on threads of its own; a
    // list not in by then holds the window back a little longer, so its first frame holds it.
    const auto presentOnce = [this, window, checked] {
        if (window->presented || window->presentHeld || !checked())
            return;
        window->content->rootView()->prepare();
        holdFirstPaint(window, true);
    };
    // Nothing to wait for (no stored session, or one already known): that happens now.
    if (checked()) {
        presentOnce();
        return;
    }
    connect(m_session.get(), &SessionPort::changed, window, presentOnce);
    QTimer::singleShot(m_options.sessionWait, window, [this, window] {
        if (!window->presented && !window->presentHeld)
            holdFirstPaint(window, false); // the splash, until the answers come
    });
    // The wait makes the native window, unmapped so nothing shows yet (showing it then only
    // maps it), and builds the fonts the first screen will need.
    QMetaObject::invokeMethod(window, [window] {
        if (!window->presented)
            window->winId();
    }, Qt::QueuedConnection);
    vesk::ui::warmUpFonts(window, vesk::ui::commonFonts(), [window] { return !window->presented; });
}

void VESKApp::holdFirstPaint(QWidget *window, bool waitForList)
{
    // The window shows only once it is painted ahead and its list, if on its way, is in (or
    // after a few frames' time), and paints at once then: a page drawn without its list would be
    // drawn again at once, and the list would come a frame later; a window shown before it could
    // paint would show black meanwhile (longest on a machine that has been idle a while, whose
    // first touches of fresh memory and fonts are slow).
    auto *mainWindow = static_cast<MainWindow *>(window);
    MainTabView *tabs = windowContent()->rootView()->tabs();
    const bool listComing = waitForList && m_words->isLoading();
    const bool opensOnWords = tabs && tabs->tab() == MainTab::Words;
    mainWindow->presentHeld = true;
    const auto present = [this, mainWindow] {
        if (!std::exchange(mainWindow->presentHeld, false) || mainWindow->presented)
            return;
        presentWindow();
    };
    // Meanwhile the window is laid out and painted once where nothing shows it: the frame that
    // shows it then paints it again from warm caches. It shows once both the list is in and that
    // paint is done: a list decoded sooner would only have the first frame do that work instead.
    struct Waiting
    {
        bool list = true;
        bool paint = true;
    };
    auto waiting = std::make_shared<Waiting>(Waiting{listComing, true});
    if (listComing) {
        // On the next turn: the pages show the list once every receiver of its end has run.
        connect(m_listLoad.get(), &ListLoadPort::loadingEnded, window, [waiting, present] {
            waiting->list = false;
            if (!waiting->paint)
                present();
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    QTimer::singleShot(listComing && opensOnWords ? m_options.listPaintHold : m_options.firstPaintHold, window, present);
    vesk::ui::warmUpHiddenWindow(mainWindow, [mainWindow] { return mainWindow->presentHeld && !mainWindow->presented; },
                                 [waiting, present] {
                                     waiting->paint = false;
                                     if (!waiting->list)
                                         present();
                                 });
    // Meanwhile the font of the rows' translations loads the learner's own script: a script the
    // font does not start with loads its fallback fonts first, a millisecond or two.
    if (const std::optional<auth::AuthUser> &user = m_auth->user(); listComing && user && user->nativeLangCode) {
        const QLocale language(*user->nativeLangCode);
        if (language.language() != QLocale::C && language.script() != QLocale::LatinScript)
            vesk::ui::warmUpFonts(window, {words::ui::WordRow::translationFont()},
                                  [mainWindow = QPointer<MainWindow>(mainWindow)] { return mainWindow && mainWindow->presentHeld; },
                                  language.nativeLanguageName());
    }
}

void VESKApp::presentWindow()
{
    auto *window = static_cast<MainWindow *>(m_window.data());
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->presented = true;
    window->show();
    window->raise();
    window->activateWindow();
    vesk::ui::paintWhileMapping(window);
    if (!std::exchange(m_startOver, true))
        endStartAfter(kStartSettles);
}

namespace {

// Sleeps `delay` on the program's clock, then runs `then` unless the wait was stopped or
// `owner` went meanwhile.
QCoro::Task<> afterWait(QPointer<QObject> owner, std::shared_ptr<std::stop_source> stop, std::chrono::milliseconds delay,
                        std::function<void()> then)
{
    const bool waited = co_await Clock::instance().sleep(delay, stop->get_token());
    if (waited && !stop->stop_requested() && owner)
        then();
}

} // namespace

void VESKApp::endStartAfter(std::chrono::milliseconds delay)
{
    afterWait(this, m_startWaits, delay, [this] { endStart(); });
}

void VESKApp::endStart()
{
    if (std::exchange(m_startEnded, true))
        return;
    // The other wait for the start's end has nothing left to do.
    m_startWaits->request_stop();
    releaseFreedMemory();
    m_words->holdIndex(false);
    Q_EMIT startEnded();
}

void VESKApp::addSelectedWord()
{
    m_addWordEntry->addSelectedWord();
}

void VESKApp::handle(const platform::InstanceCommand &command)
{
    switch (command.kind) {
    case platform::InstanceCommand::Kind::Activate:
        openWindow();
        break;
    case platform::InstanceCommand::Kind::AddWord:
        if (command.text.trimmed().isEmpty()) {
            // The launcher's "Add a Word…": nothing to add, so open the add-word sheet.
            openWindow();
            if (MainTabView *tabs = windowContent()->rootView()->tabs())
                tabs->showAdd();
            break;
        }
        m_addWordEntry->addWord(command.text);
        break;
    case platform::InstanceCommand::Kind::AddSelection:
        addSelectedWord();
        break;
    }
}

} // namespace vesk::shell::ui
