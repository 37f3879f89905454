#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class QWidget;

namespace vesk {
class Defaults;
}

namespace vesk::ui {
class ToastCenter;
}

// What the application shell needs of the stores and services other areas own. The shell
// talks to them only through these small interfaces; the application wires in the real
// objects (tests may wire in the stand-ins of tests/support).
namespace vesk::shell {

// The session holder: the signed-in user and whether the first restore is still running.
class SessionPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isLoading() const = 0;
    virtual bool isSignedIn() const = 0;
    // True only for a signed-in user whose onboarding is reported unfinished.
    virtual bool needsOnboarding() const = 0;

    // Restores a stored session; ends with isLoading() false whatever happened.
    virtual QCoro::Task<> restore() = 0;
    // True while the check of a stored session could not be made (the server was not reached,
    // or its answer was not understood): the session is kept, to be tried again.
    virtual bool restoreUndecided() const { return false; }
    // Makes a rejected token refresh clear the user.
    virtual QCoro::Task<> installSessionExpiredHandler() = 0;

Q_SIGNALS:
    // isLoading(), isSignedIn() or needsOnboarding() may have changed.
    void changed();
};

// A per-learner cache emptied at sign-out (the words and the books).
class ResettablePort
{
public:
    virtual ~ResettablePort() = default;
    virtual void reset() = 0;
    // Empties only what is held in memory; what is kept on disk for the learner stays (a stored
    // session that could not be checked may still come back).
    virtual void unload() { reset(); }
    // Starts loading for the stored session, if there is one, without waiting for the load;
    // true when a load was started. Called at start-up before the session is confirmed, which
    // resets the cache when it is refused and unloads it when it could not be checked.
    virtual QCoro::Task<bool> preload() { co_return false; }
};

// The word list's load, for the pages that show the list: they wait a moment for a list on its
// way, so that their first frame holds its rows rather than the spinner.
class ListLoadPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The list is being fetched or decoded.
    virtual bool isLoading() const = 0;
    // How long a page waits for the list at most.
    virtual std::chrono::milliseconds wait() const = 0;

Q_SIGNALS:
    void loadingEnded();
};

// The push manager's state the shell reads and writes.
class PushPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> pendingWord() const = 0;
    virtual void setPendingWord(std::optional<QString> word) = 0;
    virtual QCoro::Task<> setSignedIn(bool signedIn) = 0;

Q_SIGNALS:
    void pendingWordChanged();
};

// The add-word service's entry points.
class AddWordPort
{
public:
    virtual ~AddWordPort() = default;
    // Hands over the word list; texts that arrived before are added now.
    virtual void attachWords() = 0;
    // Adds one text that came from outside the window (command line, D-Bus, desktop action).
    virtual void addWord(const QString &text) = 0;
    // Reads the selection of the front application and adds it.
    virtual QCoro::Task<> addSelectedWord() = 0;
};

// The live-refresh listener: runs until `stop` is requested or nobody is signed in.
class LiveRefreshPort
{
public:
    virtual ~LiveRefreshPort() = default;
    virtual QCoro::Task<> run(std::stop_token stop) = 0;
};

// The software-update checker behind "Check for Updates…".
class UpdaterPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool canCheck() const = 0;
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckChanged(bool canCheck);
};

// The screens and sheet contents of other areas.
enum class Screen {
    AuthFlow,
    Onboarding,
    Home,
    Words,
    Games,
    Search,
    Training,
    AddWord,
    PushQuiz,
    Profile,
    Tutorials,
};

struct ScreenArgs
{
    QString term;                  // the push quiz's word
    std::function<void()> dismiss; // closes the sheet that shows the screen
    QString route;                 // the page a sheet opens on ("language" for the profile); "" the first
    std::function<void()> showProfile;   // the home screen's account button
    std::function<void()> showTutorials; // the home screen's tutorials button
};

class ScreenFactory
{
public:
    virtual ~ScreenFactory() = default;
    virtual QWidget *create(Screen screen, const ScreenArgs &args, QWidget *parent) = 0;
};

// Everything the window content needs, owned by the application object.
struct ShellServices
{
    SessionPort *session = nullptr;
    ResettablePort *words = nullptr;
    ResettablePort *books = nullptr;
    PushPort *push = nullptr;
    AddWordPort *addWord = nullptr;
    LiveRefreshPort *liveRefresh = nullptr;
    UpdaterPort *updater = nullptr;
    ScreenFactory *screens = nullptr;
    vesk::ui::ToastCenter *toast = nullptr; // shown over the root view
    const Defaults *defaults = nullptr;     // the start tab; always given
    ListLoadPort *listLoad = nullptr; // none: no page waits for the list
};

} // namespace vesk::shell
