/*
 * Joins the shell's ports to the program's stores and builds the program's screens. The port
 * adapters forward calls to objects they do not own and pass store signals on as port signals, so
 * those objects must outlive them. EventsListener wraps its stores in callbacks and gives them to
 * a fresh LiveRefresh on each run. ProgramScreens::create picks a widget by Screen value and fills
 * its services from the shared AppContext. Some of those services are callbacks that return to the
 * factory to open further sheets. What it cannot build goes to the fallback factory.
 */
#include "shell/ui/Adapters.h"
#include "push/PushManager.h"
#include "push/ui/PushQuizView.h"
#include "platform/Feedback.h"
#include "ui/fox/FoxReaction.h"

#include "addword/AddWordService.h"

#include "wordcard/ui/Install.h"
#include "sentences/SentenceCaches.h"
#include "sentences/ui/SentencePeekBar.h"
#include "sentences/ui/SentenceSheet.h"
#include "wordcard/WordCardCache.h"

#include "auth/AuthStore.h"
#include "auth/ui/AuthViews.h"
#include "auth/ui/OnboardingView.h"
#include "books/BooksStore.h"
#include "books/ui/BookDetailView.h"
#include "books/ui/CreateBookSheet.h"
#include "reader/ui/PageReaderView.h"
#include "core/net/APIClient.h"
#include "addword/ui/AddWordFlow.h"
#include "home/ui/BooksHomeView.h"
#include "profile/ui/ProfileView.h"
#include "profile/ui/TutorialsSheet.h"
#include "games/ui/GamesView.h"
#include "training/ui/TrainingPreferencesSheet.h"
#include "training/ui/TrainingView.h"
#include "ui/Sheets.h"
#include "words/WordsStore.h"
#include "words/ui/SearchView.h"
#include "words/ui/WordsView.h"
#include "shell/ShellLog.h"

#include <QListView>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace vesk::shell::ui {

namespace {

// Says in the program's log (vesk.shell) when the Words list first shows rows: once a paint of
// the list with rows in it is done, "word rows shown: N". Only the count: no word goes there.
// Nothing watches the list while the category is off.
class WordRowsShownLog : public QObject
{
public:
    static void watch(words::ui::WordsView *view)
    {
        // The category is checked once here, so turning it on later does not affect a view already
        // built. The new object needs no owner variable: the list is its QObject parent.
        if (lcShell().isInfoEnabled())
            new WordRowsShownLog(view->list());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A list view paints on its viewport, so the filter sits there and not on the list.
        // m_queued stops further paints from queuing a second line before the timer runs.
        if (event->type() == QEvent::Paint && watched == m_list->viewport() && !m_queued && m_list->model()
            && m_list->model()->rowCount() > 0) {
            m_queued = true;
            // Shown once the paint is done and the frame goes out, after this event.
            QTimer::singleShot(0, this, [this] {
                // The count is read again here because the model may have changed or gone since
                // the paint.
                qCInfo(lcShell, "word rows shown: %d", m_list->model() ? m_list->model()->rowCount() : 0);
                // One line per view: deleting the object also removes its event filter.
                deleteLater();
            });
        }
        // The event is only observed; returning true would stop the list from painting.
        return false;
    }

private:
    explicit WordRowsShownLog(QListView *list) : QObject(list), m_list(list) { list->viewport()->installEventFilter(this); }

    QListView *m_list;
    bool m_queued = false;
};

} // namespace

AuthSession::AuthSession(auth::AuthStore &store, QObject *parent)
    : SessionPort(parent)
    , m_store(store)
{
    // Both store signals become the one changed() signal, which does not say what changed, so a
    // receiver reads the getters again.
    connect(&store, &auth::AuthStore::userChanged, this, &SessionPort::changed);
    connect(&store, &auth::AuthStore::loadingChanged, this, &SessionPort::changed);
}

bool AuthSession::isLoading() const
{
    return m_store.isLoading();
}

bool AuthSession::isSignedIn() const
{
    return m_store.isSignedIn();
}

bool AuthSession::needsOnboarding() const
{
    return m_store.needsOnboarding();
}

QCoro::Task<> AuthSession::restore()
{
    return m_store.restore();
}

bool AuthSession::restoreUndecided() const
{
    // Any recorded restore failure counts as undecided; None covers the case where no failure is
    // recorded.
    return m_store.restoreFailure() != auth::AuthStore::RestoreFailure::None;
}

// The store's call is synchronous, and co_return makes this a coroutine to fit the port. A QCoro
// task starts at once, so the handler is installed before the caller gets the task back.
QCoro::Task<> AuthSession::installSessionExpiredHandler()
{
    m_store.installSessionExpiredHandler();
    co_return;
}

void AddWordEntry::attachWords()
{
    m_service.attach(&m_words);
}

void AddWordEntry::addWord(const QString &text)
{
    m_service.addWord(text);
}

QCoro::Task<> AddWordEntry::addSelectedWord()
{
    return m_service.addSelectedWord();
}

// Sign-out reset: clears the word list and also the learner's other records. Compare unload(),
// which drops the list alone.
void WordsReset::reset()
{
    if (m_log)
        m_log->append(QStringLiteral("words.reset"));
    m_store.reset();
    // The word cards kept for training, and the sentence chats, translations and visited marks,
    // belong to the learner who signed out.
    m_cards.clear();
    m_sentences.forgetLearnerRecords();
}

// Empties the list but keeps the word cards and sentence records, so it does not replace reset()
// when the learner changes.
void WordsReset::unload()
{
    if (m_log)
        m_log->append(QStringLiteral("words.unload"));
    m_store.reset();
}

// Starts a list load if an access token is stored. True means the load was asked for, not that it
// finished or succeeded.
QCoro::Task<bool> WordsReset::preload()
{
    // The store may be destroyed while the token is awaited, so it is watched through a QPointer.
    // After the wait the code uses locals alone and does not touch this object.
    QPointer<words::WordsStore> store(&m_store);
    const std::optional<QString> token = co_await m_client.vault().accessToken();
    if (!token || !store)
        co_return false;
    store->load(false);
    co_return true;
}

ListLoad::ListLoad(words::WordsStore &store, std::chrono::milliseconds wait, QObject *parent)
    : ListLoadPort(parent)
    , m_store(store)
    , m_wait(wait)
{
    // Only the change to false is passed on, so a load that starts emits nothing here. The signal
    // says that loading ended, not how.
    connect(&store, &words::WordsStore::isLoadingChanged, this, [this](bool loading) {
        if (!loading)
            Q_EMIT loadingEnded();
    });
}

bool ListLoad::isLoading() const
{
    return m_store.isLoading();
}

void BooksReset::reset()
{
    if (m_log)
        m_log->append(QStringLiteral("books.reset"));
    m_store.reset();
}

EventsListener::EventsListener(APIClient &client, SessionPort &session, words::WordsStore &words, books::BooksStore &books)
    : m_client(client)
    , m_session(session)
{
    // These callbacks hold references to the stores, so both stores must outlive this object and
    // the runs that use its targets.
    m_targets.wordsLastFetch = [&words] {
        // The store keeps a monotonic time; the listener compares wall-clock times.
        if (words.lastFetch() == words::WordsStore::distantPast())
            return QDateTime();
        // Wall time of the last fetch, found by taking its age from now: an age of 5000 ms at
        // 12:00:05 gives 12:00:00. A store that never fetched has returned a null QDateTime above,
        // as its age would mean nothing.
        return Clock::instance().wallNow().addMSecs(-words.fetchAge().count());
    };
    m_targets.loadWords = [&words](bool force) { return words.load(force); };
    m_targets.loadBooks = [&books](bool force) { return books.load(force); };
}

// The shared pointer lives in the coroutine frame, which keeps the listener alive until its wait
// ends, even if another run has begun.
QCoro::Task<> EventsListener::run(std::stop_token stop)
{
    // One listener object per run: a run that was stopped may still be unwinding.
    auto listener = std::make_shared<LiveRefresh>(m_client, m_targets);
    // Read once per run: the listener receives this value and not the session, so a later change
    // does not reach it through this argument.
    const bool signedIn = m_session.isSignedIn();
    co_await listener->eventsListener(signedIn, std::move(stop));
}

PushWord::PushWord(push::PushManager &push, QObject *parent)
    : PushPort(parent)
    , m_push(push)
{
    connect(&push, &push::PushManager::pendingWordChanged, this, &PushPort::pendingWordChanged);
}

std::optional<QString> PushWord::pendingWord() const
{
    return m_push.pendingWord();
}

void PushWord::setPendingWord(std::optional<QString> word)
{
    m_push.setPendingWord(std::move(word));
}

QCoro::Task<> PushWord::setSignedIn(bool signedIn)
{
    return m_push.setSignedIn(signedIn);
}

// Sets up the services that word screens share. Two presenters are lambdas that run later: the
// add-word one uses this factory, and the preferences one uses the training pointer, which must be
// valid when the sheet opens.
ProgramScreens::ProgramScreens(const AppContext &context, ScreenFactory *fallback)
    : m_context(context)
    , m_fallback(fallback)
{
    m_wordServices.toast = context.toast;
    m_wordServices.speaker = context.speaker;
    // The word list's edit action opens the word card's edit sheet.
    m_wordServices.presenters.editWord = wordcard::ui::editWordPresenter(context.toast);
    // Its not-in-the-list card opens the add-word sheet with the searched text.
    m_wordServices.presenters.addWord = [this](QWidget *parent, const QString &initialQuery) -> QWidget * {
        // The services are gathered when the sheet opens, not when the presenter is made.
        return new addword::ui::AddWordFlow(addWordServices(), initialQuery, parent);
    };
    // The word list's preferences button opens the training preferences.
    m_wordServices.presenters.trainingPreferences = [store = context.training](QWidget *parent) -> QWidget * {
        return new training::ui::TrainingPreferencesSheet(*store, parent);
    };
}

template<typename View>
void ProgramScreens::openWordScreens(View *view, vesk::ui::NavStack *stack)
{
    // The stack is the connection's context, so the connection ends with it. The lambda also uses
    // this factory, which must therefore outlive the stack. Both view types work here because each
    // has an openTerm signal.
    QObject::connect(view, &View::openTerm, stack, [this, stack](const QString &term) {
        stack->push(vesk::ui::withWindowBack(
            wordcard::ui::makeWordScreen(term, m_context.words, *m_context.client, m_context.toast, m_context.speaker,
                                         m_context.drafts, *m_context.defaults)));
    });
}

addword::ui::AddWordServices ProgramScreens::addWordServices() const
{
    // The values are matched by position, so their order must follow the fields of
    // AddWordServices.
    return {m_context.client, m_context.words, m_context.books, m_context.toast, m_context.speaker, m_context.drafts,
            m_context.defaults};
}

reader::ui::ReaderServices ProgramScreens::readerServices() const
{
    reader::ui::ReaderServices services;
    services.books = m_context.books;
    services.words = m_context.words;
    services.settings = m_context.settings;
    services.toast = m_context.toast;
    services.speaker = m_context.speaker;
    services.drafts = m_context.drafts;
    services.images = m_context.images;
    services.client = m_context.client;
    services.defaults = m_context.defaults;
    // The sentence tools: the bar in the reader's side panel and the sheet it presents.
    if (m_context.speaker) {
        APIClient *client = services.client;
        platform::Speaker *speaker = m_context.speaker;
        const sentences::SentenceCaches caches(*m_context.defaults);
        // Everything is captured by value because the callback runs after this function has
        // returned. The bar is made without a parent, so the receiver has to place it.
        services.peekBar = [client, caches, speaker](const sentences::PeekTarget &target,
                                                     reader::ui::PeekActions actions) -> QWidget * {
            auto *bar = new sentences::ui::SentencePeekBar(target, *client, caches, *speaker);
            const auto forward = [bar](auto signal, std::function<void()> action) {
                // Actions are optional. An empty std::function must not be connected, since
                // calling it when the signal fires would throw.
                if (action)
                    QObject::connect(bar, signal, bar, std::move(action));
            };
            forward(&sentences::ui::SentencePeekBar::askRequested, std::move(actions.onAsk));
            forward(&sentences::ui::SentencePeekBar::wordRequested, std::move(actions.onWord));
            forward(&sentences::ui::SentencePeekBar::closeRequested, std::move(actions.onClose));
            forward(&sentences::ui::SentencePeekBar::translated, std::move(actions.onTranslated));
            return bar;
        };
        const sentences::ui::SentenceSheetServices sheet{client, m_context.words, m_context.toast, speaker,
                                                         m_context.defaults};
        services.sentenceSheet = [sheet](const sentences::SentenceTarget &target) -> QWidget * {
            return new sentences::ui::SentenceSheet(target, sheet);
        };
    }
    return services;
}

home::ui::HomeStores ProgramScreens::homeStores() const
{
    return {m_context.client, m_context.auth, m_context.settings, m_context.words, m_context.books, m_context.images};
}

// Builds the callbacks through which the home screen opens other screens. Those that lack their
// stores stay empty.
home::ui::HomePresenters ProgramScreens::homePresenters(const ScreenArgs &args)
{
    home::ui::HomePresenters presenters;
    // The tab view keeps the account and tutorials sheets (it reopens the account sheet after a
    // language switch).
    presenters.openProfile = args.showProfile;
    presenters.openTutorials = args.showTutorials;
    // The sheets of other areas come from this same factory.
    auto sheet = [this](Screen screen) {
        // The returned callback copies the screen value and the factory pointer, so it stays valid
        // after the local helper is gone. It calls create() with fresh arguments that carry the
        // dismiss function alone, and with no parent.
        return [this, screen](std::function<void()> dismiss) {
            ScreenArgs args;
            args.dismiss = std::move(dismiss);
            return create(screen, args, nullptr);
        };
    };
    presenters.training = sheet(Screen::Training);
    // One book's screen and the create-book sheet, over the books store, the toasts and the
    // application's text recogniser.
    if (m_context.books && m_context.toast && m_context.textRecognizer) {
        // Without a module loader in the context a default one is used. The lambdas below copy
        // this struct, so images has to be set before they are made.
        auto services = books::ui::CaptureServices::standard(
            *m_context.books, *m_context.toast, *m_context.textRecognizer,
            m_context.modules ? *m_context.modules : platform::ModuleLoader());
        services.images = m_context.images;
        presenters.createBook = [services](home::ui::HomePresenters::Dismiss, std::function<void(const books::Book &)> created) -> QWidget * {
            return new books::ui::CreateBookSheet(services, std::move(created));
        };
        presenters.book = [services](const QString &bookId, std::function<void(const home::BooksRoute &)> open) -> QWidget * {
            // A page chosen in the book is reported as a route: page "p3" of book "b1" calls open
            // with BooksRoute::page("b1", "p3"). The reader itself is made by the page presenter.
            return new books::ui::BookDetailView(bookId, services, [bookId, open](const QString &pageId) {
                open(home::BooksRoute::page(bookId, pageId));
            });
        };
        // The reader of one page, over the same stores.
        presenters.page = [this](const QString &bookId, const QString &pageId) -> QWidget * {
            // The reader's services are built anew for each page opened.
            return new reader::ui::PageReaderView(bookId, pageId, readerServices());
        };
    }
    return presenters;
}

// Makes a new widget on each call and keeps no pointer to it, so its life is up to the parent or
// the caller. The result can be null when a screen is left to the fallback and there is none.
QWidget *ProgramScreens::create(Screen screen, const ScreenArgs &args, QWidget *parent)
{
    switch (screen) {
    case Screen::AuthFlow:
        return new auth::ui::AuthFlow(m_context.auth, parent);
    case Screen::Onboarding:
        return new auth::ui::OnboardingView(m_context.auth, parent);
    case Screen::Words: {
        auto *view = new words::ui::WordsView(*m_context.words, m_wordServices);
        WordRowsShownLog::watch(view);
        // The stack is what the caller gets, with the list as its first page. Word screens opened
        // from the list are pushed on top of it.
        auto *stack = new vesk::ui::NavStack(view, parent);
        openWordScreens(view, stack);
        return stack;
    }
    case Screen::Search: {
        auto *view = new words::ui::SearchView(*m_context.words, *m_context.client);
        auto *stack = new vesk::ui::NavStack(view, parent);
        openWordScreens(view, stack);
        return stack;
    }
    case Screen::AddWord:
        return new addword::ui::AddWordFlow(addWordServices(), args.term, parent);
    case Screen::Home:
        // The home screen is built over the books store, so without one the fallback supplies the
        // screen.
        if (m_context.books)
            return new home::ui::BooksHomeView(homeStores(), homePresenters(args), parent);
        return m_fallback ? m_fallback->create(screen, args, parent) : nullptr;
    case Screen::Profile: {
        profile::ui::ProfileServices services;
        services.client = m_context.client;
        services.auth = m_context.auth;
        services.settings = m_context.settings;
        services.toast = m_context.toast;
        services.words = m_context.words;
        services.drafts = m_context.drafts;
        services.notifications = m_notifications;
        services.updates = m_updates;
        auto *view = new profile::ui::ProfileView(std::move(services), parent);
        // The raw route is optional: if it does not parse, nothing is pushed and the profile opens
        // on its first page.
        if (const auto route = profile::profileRouteFromRaw(args.route))
            view->push(*route);
        return view;
    }
    case Screen::Tutorials: {
        profile::ui::TutorialServices services;
        // Without a loader in the context, the services keep their default one.
        if (m_context.modules)
            services.modules = *m_context.modules;
        return new profile::ui::TutorialsSheet(std::move(services), profile::Tutorial::allTutorials(), parent);
    }
    case Screen::Training: {
        // The session screen in the full-size sheet; it closes the sheet through `dismiss`.
        training::ui::TrainingView::Services services;
        services.session.words = m_context.words;
        services.session.prefs = m_context.training;
        services.session.cards = m_context.cards;
        services.session.practice = m_context.practice;
        services.session.speaker = m_context.speaker;
        // The cue pointer is copied into the callback and used on each answer, so it must be set
        // and outlive the view.
        services.feedback = [cue = m_context.feedback](bool success) {
            if (success)
                cue->success();
            else
                cue->error();
        };
        services.fox = m_context.fox;
        services.dismiss = args.dismiss;
        return new training::ui::TrainingView(std::move(services), parent);
    }
    case Screen::PushQuiz: {
        push::ui::PushQuizSheetServices services;
        services.client = m_context.client;
        services.words = m_context.words;
        services.toast = m_context.toast;
        services.speaker = m_context.speaker;
        services.drafts = m_context.drafts;
        services.defaults = m_context.defaults;
        services.fox = m_context.fox;
        services.feedback = m_context.feedback;
        services.quiz.practice = m_context.practice;
        services.dismiss = args.dismiss;
        // The term comes from the arguments, and dismiss is copied because args is a const
        // reference that may not outlive this call.
        return push::ui::PushQuizView::makeSheet(args.term, std::move(services), parent);
    }
    case Screen::Games: {
        games::ui::GameContext games;
        games.store = m_context.words;
        games.fox = m_context.fox;
        games.feedback = m_context.feedback;
        games.speaker = m_context.speaker;
        games.practice = m_context.practice;
        return games::ui::makeGamesTab(games, parent);
    }
    }
    // Reached by a screen value with no case above. A caller must be ready for null when no
    // fallback was given.
    return m_fallback ? m_fallback->create(screen, args, parent) : nullptr;
}

} // namespace vesk::shell::ui
