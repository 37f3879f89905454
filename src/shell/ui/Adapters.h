#pragma once

#include "core/net/LiveRefresh.h"
#include "addword/ui/AddWordServices.h"
#include "home/ui/HomeServices.h"
#include "shell/AppContext.h"
#include "profile/ui/ProfileServices.h"
#include "reader/ui/ReaderServices.h"
#include "sentences/SentenceCaches.h"
#include "shell/Ports.h"
#include "words/ui/Presenters.h"

#include <QStringList>

#include <optional>

#include <memory>

namespace vesk {
namespace addword {
class AddWordService;
}
namespace auth {
class AuthStore;
}
namespace push {
class PushManager;
}
namespace words {
class WordsStore;
}
namespace books {
class BooksStore;
}
namespace ui {
class NavStack;
}
namespace wordcard {
class WordCardCache;
}
}

// The real stores and services of other areas, seen through the shell's ports.
namespace vesk::shell::ui {

// The authentication store as the shell's session.
class AuthSession : public SessionPort
{
    Q_OBJECT
public:
    explicit AuthSession(auth::AuthStore &store, QObject *parent = nullptr);

    bool isLoading() const override;
    bool isSignedIn() const override;
    bool needsOnboarding() const override;
    QCoro::Task<> restore() override;
    bool restoreUndecided() const override;
    // Makes a rejected refresh of the store's client clear the user.
    QCoro::Task<> installSessionExpiredHandler() override;

    auth::AuthStore &store() const { return m_store; }

private:
    auth::AuthStore &m_store;
};

// The push manager's pending quiz word and signed-in report, as the window content uses them.
class PushWord : public PushPort
{
    Q_OBJECT
public:
    explicit PushWord(push::PushManager &push, QObject *parent = nullptr);
    std::optional<QString> pendingWord() const override;
    void setPendingWord(std::optional<QString> word) override;
    QCoro::Task<> setSignedIn(bool signedIn) override;

private:
    push::PushManager &m_push;
};

// The words store as it is emptied at sign-out; each reset is noted in `log`. A stored session
// is read from `client`'s vault.
class WordsReset : public ResettablePort
{
public:
    WordsReset(APIClient &client, words::WordsStore &store, wordcard::WordCardCache &cards,
               sentences::SentenceCaches sentences, QStringList *log)
        : m_client(client), m_store(store), m_cards(cards), m_sentences(sentences), m_log(log) {}
    void reset() override;
    // Empties the list only: the word cards, chats and translations stay.
    void unload() override;
    // The list of a stored session starts loading at once, beside the session's own check.
    QCoro::Task<bool> preload() override;

private:
    APIClient &m_client;
    words::WordsStore &m_store;
    wordcard::WordCardCache &m_cards;
    sentences::SentenceCaches m_sentences;
    QStringList *m_log;
};

// The words store's load as the pages that show the list wait for it, at most `wait`.
class ListLoad : public ListLoadPort
{
    Q_OBJECT
public:
    ListLoad(words::WordsStore &store, std::chrono::milliseconds wait, QObject *parent = nullptr);
    bool isLoading() const override;
    std::chrono::milliseconds wait() const override { return m_wait; }

private:
    words::WordsStore &m_store;
    std::chrono::milliseconds m_wait;
};

// The books store as it is emptied at sign-out; each reset is noted in `log`.
class BooksReset : public ResettablePort
{
public:
    BooksReset(books::BooksStore &store, QStringList *log) : m_store(store), m_log(log) {}
    void reset() override;

private:
    books::BooksStore &m_store;
    QStringList *m_log;
};

// The live-refresh listener over `client`: reloads the words, then the books, when the back end
// reports a change.
class EventsListener : public LiveRefreshPort
{
public:
    EventsListener(APIClient &client, SessionPort &session, words::WordsStore &words, books::BooksStore &books);
    QCoro::Task<> run(std::stop_token stop) override;

private:
    APIClient &m_client;
    SessionPort &m_session;
    RefreshTargets m_targets;
};

// The add-word service as the shell reaches it; attachWords() hands it the words store.
class AddWordEntry : public AddWordPort
{
public:
    AddWordEntry(addword::AddWordService &service, words::WordsStore &words) : m_service(service), m_words(words) {}
    void attachWords() override;
    void addWord(const QString &text) override;
    QCoro::Task<> addSelectedWord() override;

private:
    addword::AddWordService &m_service;
    words::WordsStore &m_words;
};

// The program's screens, over the stores and services of the application context.
class ProgramScreens : public ScreenFactory
{
public:
    // `context` holds the stores, the toast centre and the speaker the screens are given. A
    // context without the books store has no Home tab: `fallback` makes it (tests), else none.
    ProgramScreens(const AppContext &context, ScreenFactory *fallback);
    QWidget *create(Screen screen, const ScreenArgs &args, QWidget *parent) override;
    // The desktop's notification permission and the push registration the quiz settings use.
    void setNotificationAccess(profile::ui::NotificationAccess access) { m_notifications = std::move(access); }
    // The update check the help screen offers: the tray menu's.
    void setUpdateCheck(profile::ui::UpdateCheck updates) { m_updates = std::move(updates); }

private:
    // The word list and search open the screen of a term in their own stack.
    template<typename View>
    void openWordScreens(View *view, vesk::ui::NavStack *stack);
    home::ui::HomeStores homeStores() const;
    addword::ui::AddWordServices addWordServices() const;
    home::ui::HomePresenters homePresenters(const ScreenArgs &args);
    reader::ui::ReaderServices readerServices() const;

    AppContext m_context;
    words::ui::WordScreenServices m_wordServices;
    ScreenFactory *m_fallback;
    profile::ui::NotificationAccess m_notifications;
    profile::ui::UpdateCheck m_updates;
};

} // namespace vesk::shell::ui
