#include "MemorySecretStore.h"
#include "FakeBackend.h"
#include "StandinServices.h"
#include "TaskRunner.h"
#include "shell/TestParts.h"
#include "support/TestServices.h"
#include "words/WordFixture.h"
#include "books/BookFixture.h"

#include "addword/AddWordService.h"
#include "addword/ui/ServiceHUD.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/threads/WorkerPool.h"
#include "core/settings/Defaults.h"
#include "auth/AuthStore.h"
#include "auth/ui/AuthViews.h"
#include "auth/ui/OnboardingView.h"
#include "shell/ui/TabBar.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/TrayMenu.h"
#include "shell/ui/VESKApp.h"
#include "addword/ui/AddWordFlow.h"
#include "home/ui/BooksHomeView.h"
#include "home/ui/BooksSection.h"
#include "home/ui/HomeDashboard.h"
#include "home/ui/HomeBar.h"
#include "reader/ui/PageReaderView.h"
#include "reader/ui/ReadingTextView.h"
#include "support/KeyboardWalk.h"
#include "reader/ui/WordLookupSheet.h"
#include "reader/ui/VocabSheet.h"
#include "sentences/ui/SentencePeekBar.h"
#include "sentences/ui/SentenceSheet.h"
#include "ui/IconCapsuleButton.h"
#include "addword/ui/AddWordSearchView.h"
#include "training/ui/ChoiceStepView.h"
#include "training/ui/MatchStepView.h"
#include "training/ui/RecallStepView.h"
#include "training/ui/SessionScreens.h"
#include "training/ui/TrainingView.h"
#include "push/PushManager.h"
#include "sentences/SentenceCaches.h"
#include "push/ui/PushQuizView.h"
#include "shell/ui/WindowContent.h"
#include "games/ui/FillBlankGame.h"
#include "games/ui/GameScreen.h"
#include "games/ui/GamesView.h"
#include "games/ui/WordMatchGame.h"
#include "games/ui/WordGuessGame.h"
#include "games/ui/TimerChallengeGame.h"
#include "games/ui/TapWordGame.h"
#include "games/ui/QuizGame.h"
#include "games/ui/FlashcardGame.h"
#include "games/ui/FlipCard.h"
#include "games/ui/DictationGame.h"
#include "ui/AnimationClock.h"
#include "ui/FocusLayer.h"
#include "ui/AnswerOption.h"
#include "ui/ConfirmationSheet.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Buttons.h"
#include "ui/Sheets.h"
#include "ui/fox/FoxMascot.h"
#include "words/ui/SearchView.h"
#include "words/ui/WordsView.h"
#include "ui/Theme.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"
#include "ui/WindowWarmup.h"

#include "RoundTrip.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QCursor>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStyle>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <limits>
#include <optional>

Q_DECLARE_METATYPE(vesk::shell::MainTab)

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

namespace {

QJsonObject user(std::optional<bool> onboardingCompleted = std::nullopt)
{
    QJsonObject u{{"id", "u1"}, {"email", "ana@example.com"}};
    if (onboardingCompleted)
        u.insert("onboarding_completed", *onboardingCompleted);
    return u;
}

// Six words, each with a translation and an example: enough for every game and every kind of
// training step.
QJsonArray wordsToPlay()
{
    QJsonArray words;
    const QStringList terms{"apple", "river", "cloud", "stone", "bread", "house"};
    const QStringList meanings{"яблоко", "река", "облако", "камень", "хлеб", "дом"};
    for (qsizetype i = 0; i < terms.size(); ++i)
        words.append(wordJson(terms[i], {{"word", terms[i]}, {"translation", meanings[i]},
                                         {"example", QStringLiteral("The %1 is here.").arg(terms[i])}}));
    return words;
}

// Where the keyboard should start on the session's current step.
QWidget *stepAnswer(const training::ui::TrainingView *view)
{
    if (auto *match = qobject_cast<training::ui::MatchStepView *>(view->stepView()))
        return match->answerControl();
    if (auto *choice = qobject_cast<training::ui::ChoiceStepView *>(view->stepView()))
        return choice->answerControl();
    if (auto *recall = qobject_cast<training::ui::RecallStepView *>(view->stepView()))
        return recall->answerControl();
    return nullptr;
}

// The root page a window showed with when it first came on screen, and whether a switch was
// being drawn then.
class FirstShow : public QObject
{
public:
    std::optional<shell::ui::RootView::Page> page;
    bool transitioning = false;
    qsizetype words = -1; // in the store when the window first showed
    words::WordsStore *store = nullptr;
    bool paintedAhead = false; // painted while hidden before it first showed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !page && watched->isWidgetType()
            && vesk::ui::isWarmUpPaint(static_cast<QWidget *>(watched)))
            paintedAhead = true;
        if (event->type() == QEvent::Show && !page) {
            auto *root = watched->findChild<shell::ui::RootView *>();
            page = root->page();
            transitioning = root->isTransitioning();
            if (store)
                words = store->words().size();
        }
        return false;
    }
};

auth::AuthUser authUser()
{
    auth::AuthUser u;
    u.id = "u1";
    u.email = "ana@example.com";
    u.onboardingCompleted = true;
    return u;
}

} // namespace

// The whole shell against the fake back end: start-up, the root view's pages, sign-out,
// closing and reopening the window, the tab shell and its sheets.
// A root view over stand-in services, with a client of its own.
struct StandinRoot
{
    APIClient client;
    standin::StandinSet standins;
    RootView root;

    StandinRoot(const QUrl &baseUrl, QSize size)
        : client(baseUrl, std::make_unique<MemorySecretStore>())
        , standins(client, testDefaults())
        , root(standins.services())
    {
        root.resize(size);
    }
};

// Keeps every thread of the worker pool busy until released, so that nothing handed to it (a
// list's decode) runs meanwhile.
class PoolBlocker
{
public:
    PoolBlocker()
    {
        QThreadPool *pool = &workerPool();
        m_threads = pool->maxThreadCount();
        // No pool thread ends while the pool is held: a job queued as an idle thread expires
        // could otherwise wait for a thread that never comes.
        m_expiry = pool->expiryTimeout();
        pool->setExpiryTimeout(-1);
        // The jobs share the semaphores: a job woken by release() still touches them after the
        // blocker has gone.
        for (int i = 0; i < m_threads; ++i)
            pool->start([gates = m_gates] {
                gates->started.release();
                gates->go.acquire();
            });
        // A job still queued gets a thread once another job is started: an empty one.
        while (!m_gates->started.tryAcquire(m_threads, 200))
            pool->start([] {});
    }
    ~PoolBlocker()
    {
        release();
        workerPool().setExpiryTimeout(m_expiry);
    }
    void release()
    {
        m_gates->go.release(m_threads - m_released);
        m_released = m_threads;
    }

private:
    struct Gates
    {
        QSemaphore started;
        QSemaphore go;
    };
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
    int m_threads = 0;
    int m_released = 0;
    int m_expiry = 0;
};

// The number of words in the store when something in the window first painted.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, words::WordsStore *store) : m_window(window), m_store(store) { qApp->installEventFilter(this); }
    std::optional<qsizetype> words;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint of the hidden window (painted ahead) reaches no screen.
        if (event->type() == QEvent::Paint && !words && watched->isWidgetType() && m_window->isVisible()
            && static_cast<QWidget *>(watched)->window() == m_window)
            words = m_store->words().size();
        return false;
    }

private:
    QWidget *m_window;
    words::WordsStore *m_store;
};

// The first frame on screen in which the Words tab's list painted: the top of the list's area
// as the window's backing store held it once that paint was flushed (what the offscreen screen
// grabs), clear of the load's spinner in the middle.
class FirstListFrame : public QObject
{
public:
    explicit FirstListFrame(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    QImage image;

    // The same area as it is on screen now.
    QImage grab() const
    {
        auto *words = m_window->findChild<vesk::words::ui::WordsView *>();
        QWidget *viewport = words->list()->viewport();
        const QRect area(viewport->mapTo(m_window, QPoint(0, 0)),
                         QSize(viewport->width(), std::min(240, viewport->height() / 2 - 24)));
        return m_window->screen()->grabWindow(m_window->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    }
    // Whether `shot` holds nothing but the list's background.
    static bool isBlank(const QImage &shot)
    {
        const QRgb background = vesk::ui::Theme::background().rgb();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != background)
                    return false;
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_seen || !watched->isWidgetType() || !m_window->isVisible())
            return false;
        auto *words = m_window->findChild<vesk::words::ui::WordsView *>();
        if (!words || watched != words->list()->viewport())
            return false;
        m_seen = true;
        // The frame reaches the screen once the window's paint is flushed, after this event.
        QTimer::singleShot(0, this, [this] { image = grab(); });
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

class TstShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    APIClient *client = nullptr;
    std::unique_ptr<VESKApp> app;
    QTemporaryDir dir;
    standin::Updater updater;

    // The application over test parts: the fake back end, tokens in memory, no sound, no
    // notices, no update schedule.
    VESKApp &makeApp(std::optional<std::chrono::milliseconds> sessionWait = std::nullopt,
                     std::optional<std::chrono::milliseconds> firstPaintHold = std::nullopt,
                     std::optional<std::chrono::milliseconds> listPaintHold = std::nullopt)
    {
        VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        if (sessionWait)
            options.sessionWait = *sessionWait;
        if (firstPaintHold)
            options.firstPaintHold = *firstPaintHold;
        if (listPaintHold)
            options.listPaintHold = *listPaintHold;
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        options.updater = &updater;
        app = std::make_unique<VESKApp>(std::move(options));
        app->settings().setLang(AppLang::en);
        client = &app->client();
        return *app;
    }

    void storeToken()
    {
        TokenPair pair{"a1", "r1"};
        QVERIFY(run(client->vault().save(pair)).ok());
    }

    RootView *root() const { return app->windowContent()->rootView(); }

    static QJsonArray threeBooks()
    {
        QJsonArray books;
        for (const char *title : {"Emma", "Dune", "Ulysses"})
            books.append(bookJson(QString::fromLatin1(title).toLower(), {{"title", title}, {"page_count", 2}}));
        return books;
    }

    // The program's settings file before it starts; a big one (about 2 MB) makes a slower start.
    void writeSettings(QJsonObject values, bool big)
    {
        for (int i = 0; big && i < 15000; ++i)
            values.insert(QStringLiteral("note.%1").arg(i), QString(120, QLatin1Char('x')));
        QFile file(dir.filePath("defaults.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QJsonDocument(values).toJson(QJsonDocument::Compact)) > 0);
    }

    // The settings file holds the place of a window last shown at `place`.
    void keepWindowPlace(QRect place, bool maximised)
    {
        QWidget elsewhere;
        elsewhere.setGeometry(place);
        if (maximised)
            elsewhere.setWindowState(Qt::WindowMaximized);
        writeSettings({{"VESKWindowGeometry", QString::fromLatin1(elsewhere.saveGeometry().toBase64())}}, false);
    }

    // Opens the window and waits until the start-up steps are done and the window shows (it
    // may wait for the word list's answer a little longer).
    void openAndStart()
    {
        app->openWindow();
        QVERIFY(app->windowContent());
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
    }

    // Signed in with onboarding done, the window open, started and active.
    bool startActive()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        app->window()->activateWindow();
        return QTest::qWaitForWindowActive(app->window());
    }

    // Active, with words to play and train with (whose answers the back end refuses for now),
    // and the list loaded.
    bool startPlaying()
    {
        fake->on("GET", "/words", Response::data(wordsToPlay()));
        fake->on("POST", "/practice/:id", Response::error(500, "later"));
        return startActive() && QTest::qWaitFor([this] { return app->words().loaded(); }, 5000);
    }

    // Signs in as the learner `id` on the window's sign-in screen and waits for the tabs.
    void signInOnTheForm(const QString &id, const QString &email)
    {
        auto *flow = root()->pageWidget()->findChild<auth::ui::AuthFlow *>();
        QVERIFY(flow);
        fake->enqueue("POST", "/auth/signin",
                      Response::json(QJsonObject{{"user", QJsonObject{{"id", id}, {"email", email}, {"onboarding_completed", true}}},
                                                 {"token", "a2"},
                                                 {"refresh_token", "r2"}}));
        QLineEdit *address = flow->signInView()->emailField()->lineEdit();
        address->selectAll();
        QTest::keyClicks(address, email);
        QTest::keyClicks(flow->signInView()->passwordField()->lineEdit(), "secret");
        QTest::mouseClick(flow->signInView()->signInButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::Tabs, 5000);
    }

    // The settings file as written once the defaults are saved (empty when it cannot be read).
    QByteArray savedDefaults()
    {
        if (!app->defaults().flush())
            return {};
        QFile file(dir.filePath("defaults.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Offscreen, the window may lose its activation as a layer starts: it is given back.
    bool activate()
    {
        if (app->window()->isActiveWindow())
            return true;
        app->window()->activateWindow();
        return QTest::qWaitForWindowActive(app->window());
    }

    // A key on the control that has the window's keyboard focus.
    void pressKey(int key)
    {
        QVERIFY(activate());
        QWidget *focus = app->window()->focusWidget();
        QTest::keyClick(focus ? focus : app->window(), Qt::Key(key));
    }

    // Opens the training sheet from the Train button by keys; its screen once a step is up.
    training::ui::TrainingView *openTraining()
    {
        QAbstractButton *train = root()->tabs()->tabBar()->trainButton();
        train->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Space);
        if (!QTest::qWaitFor([this] { return root()->tabs()->trainingSheet(); }, 5000))
            return nullptr;
        auto *view = root()->tabs()->trainingSheet()->findChild<training::ui::TrainingView *>();
        if (!view || !QTest::qWaitFor([view] { return view->stepView() && view->stepView()->isVisible(); }, 10000))
            return nullptr;
        return activate() ? view : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(dir.filePath("defaults.json"));
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        fake->on("GET", "/events", Response::events());
    }
    void cleanup()
    {
        app.reset();
        client = nullptr;
        fake.reset();
        reinstallTestServices();
    }

    void withoutTokenTheSignInFlowShowsAndNothingIsAsked()
    {
        makeApp();
        openAndStart();
        QCOMPARE(root()->page(), RootView::Page::AuthFlow);
        QVERIFY(root()->pageWidget()->findChild<auth::ui::AuthFlow *>());
        QVERIFY(!root()->lastSwitchAnimated());
        QCoreApplication::processEvents();
        QVERIFY(!root()->findChild<QWidget *>("splash")); // gone, not left under the page
        QVERIFY(!app->push().signedIn());
        QVERIFY(roundTrip(*fake, app->client()));
        QCOMPARE(fake->count("GET", "/auth/me"), 0);
        QCOMPARE(fake->count("GET", "/events"), 0);
        QVERIFY(app->addWord().isAttached());
    }

    void withTokenTheSessionIsRestoredThenTheStreamOpens()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        QCOMPARE(root()->page(), RootView::Page::Tabs);
        QVERIFY(root()->lastSwitchAnimated());
        QCoreApplication::processEvents();
        QVERIFY(!root()->findChild<QWidget *>("splash"));
        QVERIFY(app->push().signedIn());
        QVERIFY(fake->waitForEventStreams(1));
        // The session's own requests (the Home tab's loads go out beside them).
        QList<RecordedRequest> requests;
        for (const RecordedRequest &r : fake->requests())
            if (r.path == QLatin1String("/auth/me") || r.path == QLatin1String("/events"))
                requests.append(r);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).path, "/auth/me");
        QCOMPARE(requests.at(1).path, "/events");
        for (const RecordedRequest &r : fake->requests())
            QCOMPARE(r.bearer(), "a1");
    }

    // The list's duplicate-check index is built once the start is over, not beside the window's
    // first frame.
    void theDuplicateCheckIndexWaitsForTheStartsEnd()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        makeApp();
        storeToken();
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(app->words().loaded(), 5000);
        // An index built at once would be built by now: the pool's work done and its answers in.
        QVERIFY(workerPool().waitForDone(5000));
        QCoreApplication::sendPostedEvents();
        QVERIFY(!app->words().containsIndexReady());
        QVERIFY(app->words().contains(app->words().words().constFirst().word));
        QTRY_VERIFY_WITH_TIMEOUT(app->words().containsIndexReady(), 5000);
    }

    // The start ends once, a moment after the window shows: not again when the longest a start
    // may last has passed.
    void theStartEndsOnce()
    {
        VirtualClock clock;
        ScopedClock installed(clock);
        makeApp();
        QSignalSpy ended(app.get(), &VESKApp::startEnded);
        openAndStart();
        QCOMPARE(ended.count(), 0);
        clock.advance(std::chrono::seconds(1));
        QTRY_COMPARE(ended.count(), 1);
        clock.advance(std::chrono::seconds(60));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ended.count(), 1);
    }

    // The list is asked for while the session's check is still on its way (on a connection of
    // its own: which of the two reaches the back end first is not fixed).
    void theWordListIsAskedForBeforeTheSessionIsConfirmed()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}).withDelay(Millis(400)));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        makeApp();
        storeToken();
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(app->words().loaded(), 5000);
        QCOMPARE(root()->page(), RootView::Page::Splash);
        QCOMPARE(fake->count("GET", "/words"), 1);
        QTRY_COMPARE(fake->count("GET", "/auth/me"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QCOMPARE(root()->page(), RootView::Page::Tabs);
        // The Home tab finds the list there: it is not asked for twice.
        QCOMPARE(app->words().words().size(), 3);
        QVERIFY(roundTrip(*fake, app->client()));
        QCOMPARE(fake->count("GET", "/words"), 1);
        QVERIFY(app->resetLog().isEmpty());
    }

    // The window waits, hidden, for a stored session's check: a quick answer opens it straight on
    // its page, with no splash and no switch drawn; a slow one shows the splash after the wait
    // and springs to the tabs when the answer comes.
    void theWindowOpensOnThePageTheSessionAnswers_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<int>("sessionDelay");
        QTest::addColumn<int>("wait");
        QTest::addColumn<RootView::Page>("firstShown");
        QTest::addColumn<bool>("springs");
        // Whatever page the window opens on, the splash of a slow check too, is painted once
        // while the window is still hidden, so that its first frame on screen holds it at once.
        // The waits leave room for a busy machine on either side.
        QTest::addRow("no stored session") << false << 0 << 10000 << RootView::Page::AuthFlow << false;
        QTest::addRow("quick answer") << true << 0 << 10000 << RootView::Page::Tabs << false;
        QTest::addRow("slow answer") << true << 1500 << 100 << RootView::Page::Splash << true;
    }
    void theWindowOpensOnThePageTheSessionAnswers()
    {
        QFETCH(bool, tokenStored);
        QFETCH(int, sessionDelay);
        QFETCH(int, wait);
        QFETCH(RootView::Page, firstShown);
        QFETCH(bool, springs);
        auto &clock = vesk::ui::AnimationClock::instance();
        clock.setReduceMotion(false);
        clock.pin(5.0);
        const auto restoreClock = qScopeGuard([&clock] {
            clock.pin(std::nullopt);
            clock.setReduceMotion(true);
        });
        fake->on("GET", "/auth/me",
                 Response::json(QJsonObject{{"user", user(true)}}).withDelay(Millis(sessionDelay)));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        // The window shows once painted ahead, however long a busy machine takes to paint it.
        makeApp(std::chrono::milliseconds(wait), std::chrono::milliseconds(10000));
        if (tokenStored)
            storeToken();
        FirstShow shown;
        connect(app.get(), &VESKApp::windowOpened, this, [&shown](QWidget *window) { window->installEventFilter(&shown); });
        app->openWindow();
        if (tokenStored)
            QVERIFY(!app->window()->isVisible()); // the check is on its way
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 10000);
        QVERIFY(shown.page);
        QCOMPARE(*shown.page, firstShown);
        QVERIFY(shown.paintedAhead);
        QVERIFY(!shown.transitioning);
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QCOMPARE(root()->page(), tokenStored ? RootView::Page::Tabs : RootView::Page::AuthFlow);
        QCOMPARE(root()->isTransitioning(), springs);
        QCOMPARE(fake->count("GET", "/words"), tokenStored ? 1 : 0);
    }

    // The last answer in builds the page while the window is still hidden (its native window,
    // and the image it is painted into, made during the wait); the window shows at the next turn
    // of the event loop, with the list that came before it already in place.
    void theLastAnswerBuildsThePageBeforeTheWindowShows()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}).withDelay(Millis(300)));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        makeApp(std::chrono::milliseconds(10000));
        storeToken();
        bool checked = false;
        // Connected after the application's own handler, so it sees what that handler left.
        connect(&app->auth(), &auth::AuthStore::loadingChanged, this, [&](bool loading) {
            if (loading || checked)
                return;
            checked = true;
            QWidget *window = app->window();
            QVERIFY(!window->isVisible());
            QVERIFY(window->testAttribute(Qt::WA_WState_Created));
            QVERIFY(root()->pageWidget());
            QCOMPARE(root()->page(), RootView::Page::Tabs);
        });
        FirstShow shown;
        shown.store = &app->words();
        connect(app.get(), &VESKApp::windowOpened, this, [&shown](QWidget *window) { window->installEventFilter(&shown); });
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(checked, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
        QCOMPARE(shown.page, std::optional(RootView::Page::Tabs));
        QCOMPARE(shown.words, 3);
    }

    // A list still decoding when the window would show keeps the window hidden until it is in,
    // so the first frame holds it and no frame before it shows black; a decode that outlasts the
    // hold lets the window show and paint without it first.
    void aListStillDecodingHoldsTheWindowBack_data()
    {
        QTest::addColumn<bool>("outlastsTheHold");
        QTest::addRow("decoded within the hold") << false;
        QTest::addRow("decode outlasts the hold") << true;
    }
    void aListStillDecodingHoldsTheWindowBack()
    {
        QFETCH(bool, outlastsTheHold);
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        // A hold far longer than the test, or one that ends at once.
        makeApp(std::chrono::milliseconds(10000), std::chrono::milliseconds(outlastsTheHold ? 1 : 60000));
        storeToken();
        std::optional<FirstPaint> painted;
        FirstShow shown;
        connect(app.get(), &VESKApp::windowOpened, this, [&](QWidget *window) {
            painted.emplace(window, &app->words());
            window->installEventFilter(&shown);
        });
        std::optional<PoolBlocker> pool(std::in_place);
        app->openWindow();
        if (outlastsTheHold) {
            QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
            QVERIFY(app->words().isLoading());
            QTRY_VERIFY(painted->words);
            QCOMPARE(*painted->words, 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(app->words().isLoading(), 5000);
            // Painted ahead, the window would show now if the list did not hold it.
            QTRY_VERIFY_WITH_TIMEOUT(shown.paintedAhead, 5000);
            QVERIFY(!app->window()->isVisible());
            QVERIFY(!painted->words);
        }
        pool.reset();
        QTRY_COMPARE(app->words().words().size(), 3);
        QTRY_VERIFY(app->window()->isVisible());
        QTRY_VERIFY(painted->words);
        QCOMPARE(*painted->words, outlastsTheHold ? 0 : 3);
        QVERIFY(app->window()->updatesEnabled());
    }

    // The Words tab never shows an empty list or the spinner while its rows are on their way:
    // the first frame in which the list paints shows its first rows as they stay, at a
    // signed-in start on the Words tab (its list decoded before the window shows, or still
    // decoding then, however long that takes within the list's hold), after a session check
    // slow enough to bring the splash first, and when the tab is chosen on Home (with the list
    // in, or still decoding), for a list laid out in one go and for one laid out a screenful
    // first.
    void theWordsTabsFirstFrameShowsItsRows_data()
    {
        QTest::addColumn<bool>("startOnWords");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("decodesLate");
        QTest::addColumn<bool>("slowSession");
        QTest::addRow("start tab, short list") << true << 3 << false << false;
        QTest::addRow("start tab, long list") << true << 400 << false << false;
        QTest::addRow("start tab, list still decoding") << true << 400 << true << false;
        QTest::addRow("start tab after the splash, list still decoding") << true << 400 << true << true;
        QTest::addRow("chosen later, long list") << false << 400 << false << false;
        QTest::addRow("chosen later, list still decoding") << false << 400 << true << false;
    }
    void theWordsTabsFirstFrameShowsItsRows()
    {
        QFETCH(bool, startOnWords);
        QFETCH(int, count);
        QFETCH(bool, decodesLate);
        QFETCH(bool, slowSession);
        if (startOnWords) {
            QFile file(dir.filePath("defaults.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"VESKStartTab":"words"})");
        }
        constexpr Millis sessionDelay(1000);
        fake->on("GET", "/auth/me",
                 Response::json(QJsonObject{{"user", user(true)}}).withDelay(slowSession ? sessionDelay : Millis(0)));
        fake->on("GET", "/words", Response::data(wordsJson(count)));
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        // Other pages' hold ends at once; the list's outlasts the test. A slow session check
        // brings the splash at once.
        makeApp(std::chrono::milliseconds(slowSession ? 1 : 10000), std::chrono::milliseconds(1),
                std::chrono::milliseconds(60000));
        storeToken();
        std::optional<FirstListFrame> frame;
        connect(app.get(), &VESKApp::windowOpened, this, [&](QWidget *window) { frame.emplace(window); });
        std::optional<PoolBlocker> pool;
        if (decodesLate)
            pool.emplace();
        if (slowSession) {
            app->openWindow();
            QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 5000);
            QCOMPARE(root()->page(), RootView::Page::Splash);
            QTRY_COMPARE(fake->count("GET", "/auth/me"), 1);
            answers.advance(sessionDelay);
            QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
            // The splash stays while the list decodes.
            QVERIFY(app->words().isLoading());
            QCOMPARE(root()->page(), RootView::Page::Splash);
        } else if (startOnWords && decodesLate) {
            // The window waits, hidden, for its list.
            app->openWindow();
            QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
            QVERIFY(!app->window()->isVisible());
        } else {
            openAndStart();
        }
        if (!startOnWords) {
            if (!decodesLate)
                QTRY_COMPARE(app->words().words().size(), count);
            MainTabView *tabs = root()->tabs();
            QVERIFY(tabs);
            QTest::mouseClick(tabs->tabBar()->button(MainTab::Words), Qt::LeftButton);
        }
        if (decodesLate) {
            QVERIFY(app->words().isLoading());
            pool.reset();
        }
        QTRY_VERIFY(!frame->image.isNull());
        QVERIFY2(!FirstListFrame::isBlank(frame->image), "the list's first frame shows no rows");
        // Once all is in and laid out, the top of the list is what that first frame showed.
        QTRY_COMPARE(app->words().words().size(), count);
        auto *words = app->window()->findChild<vesk::words::ui::WordsView *>();
        QTRY_VERIFY(!words->spinner()->isVisible());
        QTRY_COMPARE(frame->grab(), frame->image);
    }

    // Once the stored session's check is in, the page is built while the window is still
    // hidden, though the word list that went out beside the check is still on its way: its
    // bytes arrive and decode on threads of their own meanwhile.
    void thePageIsBuiltWhileTheListIsOnItsWay()
    {
        QFile file(dir.filePath("defaults.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"VESKStartTab":"words"})");
        file.close();
        constexpr Millis listDelay(5000);
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(wordsJson(40)).withDelay(listDelay));
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        // The window waits for its list longer than the test.
        makeApp(std::chrono::milliseconds(60000), std::chrono::milliseconds(1), std::chrono::milliseconds(60000));
        storeToken();
        app->openWindow();
        QTRY_COMPARE(fake->count("GET", "/words"), 1);
        QTRY_VERIFY(root()->tabs());
        QCOMPARE(root()->page(), RootView::Page::Tabs);
        QVERIFY(app->words().isLoading());
        QVERIFY(!app->window()->isVisible());
        // The list in, the window shows on it.
        answers.advance(listDelay);
        QTRY_VERIFY(app->window()->isVisible());
        QTRY_COMPARE(app->words().words().size(), 40);
    }

    // A start on the Words tab keeps the splash while the list is on its way, however long that
    // takes (its answer held by the back end, or its decode outlasting every hold), whether the
    // splash showed before the session's answer or the tabs were built while the window waited
    // for it: the window never shows the tab with an empty list and the spinner, and the tab
    // comes in with its rows at once, without a switch drawn over them.
    void theSplashStaysUntilTheStartTabsListIsIn_data()
    {
        QTest::addColumn<bool>("slowSession");
        QTest::addColumn<bool>("answerHeld"); // else its decode is held
        QTest::addColumn<int>("sessionWait");
        QTest::addRow("answer held, splash first") << false << true << 1;
        // The wait leaves the session's answer time to come first on a busy machine.
        QTest::addRow("answer held, tabs built hidden") << false << true << 2000;
        QTest::addRow("decode held, tabs built hidden") << false << false << 10000;
        QTest::addRow("slow session check, decode held") << true << false << 1;
    }
    void theSplashStaysUntilTheStartTabsListIsIn()
    {
        QFETCH(bool, slowSession);
        QFETCH(bool, answerHeld);
        QFETCH(int, sessionWait);
        auto &clock = vesk::ui::AnimationClock::instance();
        clock.setReduceMotion(false);
        const auto restoreClock = qScopeGuard([&clock] { clock.setReduceMotion(true); });
        QFile file(dir.filePath("defaults.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"VESKStartTab":"words"})");
        file.close();
        constexpr Millis sessionDelay(1000);
        constexpr Millis listDelay(5000);
        fake->on("GET", "/auth/me",
                 Response::json(QJsonObject{{"user", user(true)}}).withDelay(slowSession ? sessionDelay : Millis(0)));
        fake->on("GET", "/words", Response::data(wordsJson(40)).withDelay(answerHeld ? listDelay : Millis(0)));
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        // Every hold ends at once.
        makeApp(std::chrono::milliseconds(sessionWait), std::chrono::milliseconds(1), std::chrono::milliseconds(1));
        storeToken();
        std::optional<PoolBlocker> pool;
        if (!answerHeld)
            pool.emplace();
        app->openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(app->window()->isVisible(), 10000);
        QTRY_COMPARE(fake->count("GET", "/auth/me"), 1);
        if (slowSession)
            answers.advance(sessionDelay);
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        QTRY_VERIFY(app->window()->updatesEnabled());
        QVERIFY(app->words().isLoading());
        // What shows in the middle of the window, above all else.
        const auto shown = [this] { return app->window()->childAt(app->window()->rect().center()); };
        QVERIFY(qobject_cast<SplashView *>(shown()));
        if (answerHeld)
            QVERIFY(answers.advanceOnceAsleep(1, listDelay)); // the list's request may still be on its way
        else
            pool->release();
        QTRY_COMPARE(app->words().words().size(), 40);
        QTRY_VERIFY(!qobject_cast<SplashView *>(shown()));
        QCOMPARE(root()->page(), RootView::Page::Tabs);
        QVERIFY(!root()->isTransitioning());
        auto *words = app->window()->findChild<vesk::words::ui::WordsView *>();
        QVERIFY(words && words->isVisible());
        QTRY_VERIFY(!words->spinner()->isVisible());
        QTRY_VERIFY(!FirstListFrame::isBlank(FirstListFrame(app->window()).grab()));
    }

    // A stored session that does not come back leaves none of its words in memory, whichever
    // answer comes first.
    void anUnconfirmedSessionDropsItsWords_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sessionDelay");
        QTest::addColumn<int>("wordsDelay");
        QTest::addRow("rejected, words first") << 401 << 200 << 0;
        QTest::addRow("rejected, words last") << 401 << 0 << 300;
        QTest::addRow("server error") << 500 << 200 << 0;
    }
    void anUnconfirmedSessionDropsItsWords()
    {
        QFETCH(int, status);
        QFETCH(int, sessionDelay);
        QFETCH(int, wordsDelay);
        fake->on("GET", "/auth/me", Response::error(status, "no").withDelay(Millis(sessionDelay)));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "no"));
        fake->on("GET", "/words", Response::data(wordsJson(3)).withDelay(Millis(wordsDelay)));
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        makeApp();
        storeToken();
        app->openWindow();
        QTRY_VERIFY(fake->count("GET", "/auth/me") == 1 && fake->count("GET", "/words") == 1);
        // The answers come in their order, each dealt with before the next.
        const Millis first(std::min(sessionDelay, wordsDelay));
        const Millis last(std::max(sessionDelay, wordsDelay));
        answers.advance(first);
        QVERIFY(roundTrip(*fake, app->client()));
        answers.advance(last - first);
        QVERIFY(roundTrip(*fake, app->client()));
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QCOMPARE(root()->page(), RootView::Page::AuthFlow);
        QCOMPARE(fake->count("GET", "/words"), 1);
        QVERIFY(app->words().words().isEmpty());
        QVERIFY(!app->words().loaded());
        // Signing in then loads the list of whoever signed in.
        fake->on("GET", "/words", Response::data(wordsJson(2, "n")));
        QVERIFY(run(app->words().load(false)).ok());
        QCOMPARE(app->words().words().size(), 2);
    }

    void restorePages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("onboarding");
        QTest::addColumn<RootView::Page>("page");
        QTest::addRow("onboarding unfinished") << 200 << QJsonValue(false) << RootView::Page::Onboarding;
        QTest::addRow("onboarding absent counts as done") << 200 << QJsonValue() << RootView::Page::Tabs;
        QTest::addRow("server error keeps nobody signed in") << 500 << QJsonValue() << RootView::Page::AuthFlow;
    }
    void restorePages()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, onboarding);
        QFETCH(RootView::Page, page);
        const bool onboardingShown = page == RootView::Page::Onboarding;
        QJsonObject u = user();
        if (!onboarding.isUndefined() && !onboarding.isNull())
            u.insert("onboarding_completed", onboarding);
        fake->on("GET", "/auth/me", status == 200 ? Response::json(QJsonObject{{"user", u}})
                                                  : Response::error(status, "boom"));
        makeApp();
        storeToken();
        openAndStart();
        QCOMPARE(root()->page(), page);
        QCOMPARE(root()->pageWidget()->findChild<auth::ui::OnboardingView *>() != nullptr, onboardingShown);
    }

    // With motion on, signing in cross-fades to the tabs with the spring and then settles.
    void signingInSpringsToTheTabs()
    {
        auto &clock = vesk::ui::AnimationClock::instance();
        StandinRoot bed(fake->baseUrl(), QSize(1100, 760));
        auto &standins = bed.standins;
        auto &root = bed.root;
        root.show();
        run(standins.auth.restore()); // no token: loading ends, nobody signed in
        QCOMPARE(root.page(), RootView::Page::AuthFlow);
        QVERIFY(!root.isTransitioning());

        clock.setReduceMotion(false);
        clock.pin(5.0);
        standins.auth.setUser(authUser());
        QCOMPARE(root.page(), RootView::Page::Tabs);
        QVERIFY(root.lastSwitchAnimated());
        QVERIFY(root.isTransitioning());
        Q_EMIT clock.tick(5.2);
        QVERIFY(root.isTransitioning());
        Q_EMIT clock.tick(8.0);
        QVERIFY(!root.isTransitioning());
        QCOMPARE(root.pageWidget()->pos(), QPoint(0, 0));
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
    }

    // Hidden (the window waits for the session's check), a switch builds no page until the view
    // shows, and then only the last one, with nothing drawn between.
    void aHiddenRootViewBuildsItsPageWhenShown()
    {
        auto &clock = vesk::ui::AnimationClock::instance();
        clock.setReduceMotion(false);
        const auto restoreClock = qScopeGuard([&clock] { clock.setReduceMotion(true); });
        StandinRoot bed(fake->baseUrl(), QSize(800, 600));
        auto &standins = bed.standins;
        auto &root = bed.root;
        QCOMPARE(root.page(), RootView::Page::Splash);
        run(standins.auth.restore()); // no token: the sign-in flow
        QCOMPARE(root.page(), RootView::Page::AuthFlow);
        QVERIFY(!root.pageWidget());
        QCoreApplication::processEvents();
        QVERIFY(!root.findChild<QWidget *>("splash")); // the splash goes all the same
        standins.auth.setUser(authUser());
        QCOMPARE(root.page(), RootView::Page::Tabs);
        QVERIFY(!root.pageWidget());
        QVERIFY(!root.tabs());

        root.show();
        QVERIFY(root.tabs());
        QVERIFY(root.tabs()->isVisible());
        QCOMPARE(root.tabs()->geometry(), root.rect());
        QVERIFY(!root.isTransitioning());
        QCOMPARE(root.findChildren<MainTabView *>().size(), 1);
    }

    // The switch is drawn from pictures: what the incoming page shows meanwhile is drawn too,
    // and a switch interrupted by another ends on the newest page.
    void aSpringingSwitchFollowsThePageAndEndsOnTheLast()
    {
        auto &clock = vesk::ui::AnimationClock::instance();
        StandinRoot bed(fake->baseUrl(), QSize(800, 600));
        auto &standins = bed.standins;
        auto &root = bed.root;
        root.show();
        run(standins.auth.restore());
        clock.setReduceMotion(false);
        clock.pin(5.0);
        standins.auth.setUser(authUser());
        QCOMPARE(root.page(), RootView::Page::Tabs);
        Q_EMIT clock.tick(5.1);

        // A mark that appears on the incoming page mid-switch shows in the next frame.
        auto *mark = new QWidget(root.pageWidget());
        mark->setAutoFillBackground(true);
        QPalette palette = mark->palette();
        palette.setColor(QPalette::Window, Qt::red);
        mark->setPalette(palette);
        mark->setGeometry(0, 0, 300, 300);
        mark->show();
        QCoreApplication::processEvents();
        Q_EMIT clock.tick(5.4);
        QVERIFY(root.isTransitioning());
        const QColor shown = root.grab().toImage().pixelColor(150, 150);
        QVERIFY2(shown.red() > shown.green() + 60, qPrintable(shown.name()));

        // Signed out mid-switch: the next switch runs from there and ends on the sign-in flow.
        standins.auth.setUser(std::nullopt);
        QCOMPARE(root.page(), RootView::Page::AuthFlow);
        QVERIFY(root.isTransitioning());
        Q_EMIT clock.tick(5.6);
        Q_EMIT clock.tick(9.0);
        QVERIFY(!root.isTransitioning());
        QCOMPARE(root.page(), RootView::Page::AuthFlow);
        QVERIFY(root.pageWidget()->isVisible());
        QCOMPARE(root.pageWidget()->geometry(), root.rect());
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
    }

    void signOutResetsWordsBeforeBooksAndClosesTheStream()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        QVERIFY(fake->waitForEventStreams(1));
        QVERIFY(app->resetLog().isEmpty());
        // The screens are given the books store the shell resets.
        QCOMPARE(app->context().books, &app->books());
        fake->on("GET", "/books", Response::data(QJsonArray{QJsonObject{{"id", "b1"}, {"title", "Emma"}}}));
        QVERIFY(run(app->books().load(false)).ok());
        QCOMPARE(app->books().books().size(), 1);
        sentences::SentenceCaches caches(app->defaults());
        caches.saveChat({{QUuid::createUuid(), "user", "Why?"}}, "It rained.");
        caches.storeTranslation("Шёл дождь.", "It rained.");
        caches.markVisited("It rained.");

        app->auth().setUser(std::nullopt);
        QCOMPARE(app->resetLog(), (QStringList{"words.reset", "books.reset"}));
        // The learner's sentence chats, translations and visited marks go, from the file too.
        QVERIFY(caches.loadChats().order.isEmpty());
        QCOMPARE(caches.cachedTranslation("It rained."), std::nullopt);
        QVERIFY(caches.visitedKeys().isEmpty());
        const QByteArray saved = savedDefaults();
        QVERIFY(!saved.isEmpty());
        QVERIFY(!saved.contains("It rained."));
        QVERIFY(app->books().books().isEmpty());
        QVERIFY(!app->books().loaded());
        QCOMPARE(root()->page(), RootView::Page::AuthFlow);
        QTRY_COMPARE_WITH_TIMEOUT(fake->openEventStreams(), 0, 5000);
        QVERIFY(roundTrip(*fake, app->client()));
        QCOMPARE(fake->count("GET", "/events"), 1);

        // Signing in again opens the stream again and resets nothing.
        app->auth().setUser(authUser());
        QVERIFY(fake->waitForEventStreams(1));
        QCOMPARE(app->resetLog().size(), 2);
        QCOMPARE(root()->page(), RootView::Page::Tabs);
    }

    // A stored session whose check at start cannot be made keeps the learner's sentence chats
    // and translations, and Try Again signs the same learner in with them; a session the back
    // end refuses forgets them.
    void aStartThatCannotCheckTheSessionForgetsNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::addRow("connection closed") << "hung up" << true;
        QTest::addRow("redirect to another origin") << "redirect" << true;
        QTest::addRow("server error") << "500" << true;
        QTest::addRow("session refused") << "401" << false;
    }
    void aStartThatCannotCheckTheSessionForgetsNothing()
    {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        Response failed = Response::error(401, "expired");
        if (answer == "hung up") {
            failed = Response::empty().hangingUp();
        } else if (answer == "redirect") {
            failed = Response::redirect(307, "https://elsewhere.example/api/auth/me");
        } else if (answer == "500") {
            failed = Response::error(500, "boom");
        }
        fake->on("GET", "/auth/me", failed);
        fake->on("POST", "/auth/refresh-token", Response::error(401, "expired"));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        makeApp();
        storeToken();
        sentences::SentenceCaches caches(app->defaults());
        caches.saveChat({{QUuid::createUuid(), "user", "Why?"}}, "It rained.");
        caches.storeTranslation("Шёл дождь.", "It rained.");
        openAndStart();
        QCOMPARE(root()->page(), RootView::Page::AuthFlow);
        QVERIFY(app->words().words().isEmpty()); // nothing of the learner is shown meanwhile
        QCOMPARE(caches.loadChats().order.size(), kept ? 1 : 0);
        QCOMPARE(caches.cachedTranslation("It rained."), kept ? std::optional<QString>("Шёл дождь.") : std::nullopt);
        if (!kept)
            return;

        auto *flow = root()->pageWidget()->findChild<auth::ui::AuthFlow *>();
        QVERIFY(flow);
        vesk::ui::LoadFailureNotice *notice = flow->signInView()->restoreFailure();
        QTRY_VERIFY(notice->isVisible());
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::Tabs, 5000);
        QCOMPARE(caches.loadChats().order.size(), 1);
        QCOMPARE(caches.cachedTranslation("It rained."), std::optional<QString>("Шёл дождь."));
    }

    // After a start whose session check could not be made, the sentence chats and translations
    // on disk go to whoever signs in on the form only when they are that learner's, or were kept
    // before their owner was recorded; another learner's are gone from the settings file too.
    void aLearnerSigningInAfterAnUncheckedStartFindsOnlyTheirOwnChats_data()
    {
        QTest::addColumn<QString>("owner"); // empty: a file from before the owner was recorded
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("kept");
        QTest::addRow("another learner") << "u1" << "u2" << "ben@example.com" << false;
        QTest::addRow("the same learner") << "u1" << "u1" << "ana@example.com" << true;
        QTest::addRow("no owner recorded") << "" << "u2" << "ben@example.com" << true;
    }
    void aLearnerSigningInAfterAnUncheckedStartFindsOnlyTheirOwnChats()
    {
        QFETCH(QString, owner);
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(bool, kept);
        fake->on("GET", "/auth/me", Response::error(500, "boom"));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        makeApp();
        storeToken();
        sentences::SentenceCaches caches(app->defaults());
        if (!owner.isEmpty())
            caches.setLearner(owner);
        caches.saveChat({{QUuid::createUuid(), "user", "Why?"}}, "It rained.");
        caches.storeTranslation("Шёл дождь.", "It rained.");
        caches.markVisited("It rained.");
        openAndStart();
        QCOMPARE(root()->page(), RootView::Page::AuthFlow);

        signInOnTheForm(id, email);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(app->auth().user()->id, id);
        QCOMPARE(caches.loadChats().order.size(), kept ? 1 : 0);
        QCOMPARE(caches.cachedTranslation("It rained."), kept ? std::optional<QString>("Шёл дождь.") : std::nullopt);
        QCOMPARE(caches.visitedKeys().size(), kept ? 1 : 0);
        const QByteArray saved = savedDefaults();
        QVERIFY(!saved.isEmpty());
        QCOMPARE(saved.contains("Why?"), kept);
        QCOMPARE(saved.contains("Шёл дождь."), kept);
        QCOMPARE(saved.contains("It rained."), kept);
    }

    // The screens report their answers through the application's one reporter, and an answer
    // it could not save is said in a toast.
    void anAnswerThatCannotBeSavedIsToasted()
    {
        fake->on("POST", "/practice/:id", Response::error(404, "No such word"));
        makeApp();
        QCOMPARE(app->context().practice, &app->practice());
        app->practice().report(QStringLiteral("w1"), words::PracticeBody{QStringLiteral("recall"), QStringLiteral("correct"), {}, {}}, {});
        QTRY_VERIFY(app->toast().current().has_value());
        QCOMPARE(app->toast().current()->text, localized("practice.saveFailed"));
        QVERIFY(app->toast().current()->text != QLatin1String("practice.saveFailed")); // a text, not its key
        QVERIFY(app->toast().current()->isError);
    }

    void aRejectedRefreshSignsOutLikeASignOut()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(QJsonArray()));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "no"));
        makeApp();
        storeToken();
        openAndStart();
        QVERIFY(fake->waitForEventStreams(1));
        // The token expires once the session runs (the Home tab has loaded the list by then).
        fake->enqueue("GET", "/words", Response::error(401, "expired"));
        ApiRequest request;
        request.path = "/words";
        QVERIFY(!run(client->send(request)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::AuthFlow, 5000);
        QCOMPARE(app->resetLog(), (QStringList{"words.reset", "books.reset"}));
        QTRY_COMPARE_WITH_TIMEOUT(fake->openEventStreams(), 0, 5000);
    }

    // A window opened again whose session check is rejected signs the learner out once.
    void aSessionRejectedInALaterWindowResetsOnce()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        makeApp();
        storeToken();
        openAndStart();
        QTRY_VERIFY_WITH_TIMEOUT(app->words().loaded(), 5000);
        app->window()->close();
        QTRY_VERIFY(!app->window());

        fake->on("GET", "/auth/me", Response::error(401, "no"));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "no"));
        openAndStart();
        QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::AuthFlow, 5000);
        QTRY_COMPARE(app->resetLog(), (QStringList{"words.reset", "books.reset"}));
        QVERIFY(roundTrip(*fake, app->client()));
        QCOMPARE(app->resetLog(), (QStringList{"words.reset", "books.reset"})); // and no more
        QVERIFY(app->words().words().isEmpty());
    }

    void closingTheWindowClosesTheStreamAndOpenRunsStartUpAgain()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        QSignalSpy opened(app.get(), &VESKApp::windowOpened);
        openAndStart();
        QVERIFY(fake->waitForEventStreams(1));
        QWidget *first = app->window();
        QCOMPARE(first->objectName(), "main");

        // With the window open, "Open VESK" only raises it.
        app->trayMenu()->openAction()->trigger();
        QCOMPARE(app->window(), first);
        QCOMPARE(opened.size(), 1);

        first->close();
        QTRY_VERIFY(!app->window());
        QTRY_COMPARE_WITH_TIMEOUT(fake->openEventStreams(), 0, 5000);

        app->trayMenu()->openAction()->trigger();
        QCOMPARE(opened.size(), 2);
        QVERIFY(app->window());
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QCOMPARE(fake->count("GET", "/auth/me"), 2);
        QVERIFY(fake->waitForEventStreams(1));
        QVERIFY(app->push().signedIn());
        // The stores live on: the restored user was kept across windows.
        QVERIFY(app->auth().isSignedIn());
    }

    void toastsShowOverTheWholeContent()
    {
        makeApp();
        openAndStart();
        auto *overlay = root()->findChild<vesk::ui::ToastOverlay *>();
        QVERIFY(overlay);
        app->toast().show("Saved", false);
        QTRY_VERIFY(overlay->isToastVisible());
        QCOMPARE(overlay->shownText(), "Saved");
    }

    void theWindowKeepsItsMinimumSize()
    {
        // The window opens on the screen under the pointer: here one of 800 x 800, narrower than
        // the default width, and than the minimum one. It opens at its minimum width rather than
        // at 1100.
        QCursor::setPos(2000, 400);
        const auto pointerBack = qScopeGuard([] { QCursor::setPos(0, 0); });
        makeApp();
        openAndStart();
        QWidget *window = app->window();
        QCOMPARE(window->screen()->availableGeometry(), QRect(1600, 0, 800, 800));
        QCOMPARE(window->size(), QSize(860, 760));
        window->resize(400, 300);
        QCOMPARE(window->size(), QSize(860, 600));
        QVERIFY(QApplication::quitOnLastWindowClosed()); // no tray here
    }

    // Text typed and not saved anywhere in the window is asked about before the window closes,
    // as Escape on its sheet asks: Keep editing leaves the window as it was, Discard closes it.
    void closingTheWindowAsksAboutUnsavedText()
    {
        struct TypedText : QWidget, vesk::ui::DraftHolder
        {
            using QWidget::QWidget;
            bool hasUnsavedChanges() const override { return true; }
        };
        makeApp();
        openAndStart();
        QPointer<QWidget> window = app->window();
        new TypedText(root());
        const auto question = [&] { return window->findChild<vesk::ui::ConfirmationSheet *>("discardChanges"); };

        window->close();
        QVERIFY(window->isVisible());
        QVERIFY(question());
        window->close(); // asked once, however often the close comes
        QCOMPARE(window->findChildren<vesk::ui::ConfirmationSheet *>("discardChanges").size(), 1);
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(window->isVisible());

        window->close();
        QVERIFY(question());
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_VERIFY(!window);
        QVERIFY(!app->window());

        // A quit (the tray's Quit, SIGTERM) is not held up by the question: the window closes.
        openAndStart();
        window = app->window();
        new TypedText(root());
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QTRY_VERIFY(!window);
        QVERIFY(!app->window());
    }

    // The window opens again with the size, place and maximised state it had when it closed or
    // the program quit, in this run and the next.
    void theWindowKeepsItsPlace()
    {
        makeApp();
        openAndStart();
        app->window()->setGeometry(40, 30, 900, 650);
        app->window()->close();
        QTRY_VERIFY(!app->window());
        openAndStart();
        QCOMPARE(app->window()->geometry(), QRect(40, 30, 900, 650));
        QVERIFY(!app->window()->isMaximized());

        // Maximised, then the program quits with the window open.
        app->window()->showMaximized();
        QTRY_VERIFY(app->window()->isMaximized());
        app.reset();
        makeApp();
        openAndStart();
        QVERIFY(app->window()->isMaximized());
        app->window()->showNormal();
        QTRY_COMPARE(app->window()->geometry(), QRect(40, 30, 900, 650));
    }

    // A kept size larger than the screen (one from a bigger monitor) opens fitted to the screen,
    // maximised or not, and what the window keeps at the quit is that fitted size: the next
    // start is no different.
    void aHugeKeptWindowOpensFittedToTheScreen_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addRow("normal") << false;
        QTest::addRow("maximised") << true;
    }
    void aHugeKeptWindowOpensFittedToTheScreen()
    {
        QFETCH(bool, maximised);
        keepWindowPlace(QRect(0, 0, 100000, 100000), maximised); // a window on a 100000-pixel arrangement
        const auto fitted = [this] {
            const QRect area = app->window()->screen()->availableGeometry();
            const QRect normal = app->window()->normalGeometry();
            return area.contains(normal);
        };
        for (int start = 0; start < 2; ++start) {
            makeApp();
            openAndStart();
            QCOMPARE(app->window()->isMaximized(), maximised);
            // What the window is when not maximised.
            QVERIFY2(fitted(), qPrintable(QDebug::toString(app->window()->normalGeometry())));
            app.reset(); // the quit keeps the window's place
        }
    }

    // A kept place far off every screen (or no place at all) opens on a screen with the whole
    // window in its free area, its title bar included, maximised or not.
    void aKeptPlaceOffTheScreensOpensOnOne_data()
    {
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<bool>("maximised");
        constexpr int kMax = std::numeric_limits<qint32>::max();
        for (const bool maximised : {false, true}) {
            const char *state = maximised ? ", maximised" : "";
            QTest::addRow("50000, 50000%s", state) << QRect(50000, 50000, 900, 650) << maximised;
            QTest::addRow("inverted%s", state) << QRect(QPoint(900, 700), QPoint(100, 100)) << maximised;
            QTest::addRow("INT32_MAX corners%s", state) << QRect(QPoint(kMax - 899, kMax - 649), QPoint(kMax, kMax)) << maximised;
        }
    }
    void aKeptPlaceOffTheScreensOpensOnOne()
    {
        QFETCH(QRect, kept);
        QFETCH(bool, maximised);
        keepWindowPlace(kept, maximised);
        makeApp();
        openAndStart();
        QWidget *window = app->window();
        QCOMPARE(window->isMaximized(), maximised);
        // What the window is when not maximised, with the title bar above it.
        const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        const QRect outer = window->normalGeometry().adjusted(0, -titleBar, 0, 0);
        QVERIFY2(window->screen()->availableGeometry().contains(outer), qPrintable(QDebug::toString(outer)));
    }

    void languageSwitchRebuildsTheContentButNotTheTasks()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        QVERIFY(fake->waitForEventStreams(1));
        QPointer<RootView> before = root();
        root()->tabs()->setTab(MainTab::Games);

        QCOMPARE(root()->tabs()->tabBar()->button(MainTab::Home)->labelText(), "Home");
        app->settings().setLang(AppLang::ru);
        QVERIFY(!before);
        QCOMPARE(root()->page(), RootView::Page::Tabs);
        QCOMPARE(root()->tabs()->tab(), MainTab::Home);
        QCOMPARE(root()->tabs()->tabBar()->button(MainTab::Home)->labelText(), "Главная");
        QCOMPARE(root()->tabs()->tabBar()->trainButton()->accessibleName(), "Начать упражнение");
        QVERIFY(roundTrip(*fake, app->client()));
        QCOMPARE(fake->count("GET", "/auth/me"), 1);
        QCOMPARE(fake->count("GET", "/events"), 1);
        QCOMPARE(fake->openEventStreams(), 1);
        app->settings().setLang(AppLang::en);
    }

    // A start with a stored session shows every book's tile and the New book tile on Home,
    // whichever answer comes first, and they stay in sight through a resize.
    void aRestoredStartShowsEveryBookOnHome_data()
    {
        QTest::addColumn<int>("sessionDelay");
        QTest::addColumn<int>("booksDelay");
        QTest::addColumn<bool>("bigSettings");
        QTest::addColumn<bool>("booksFirst");
        QTest::addRow("all at once") << 0 << 0 << false << false;
        QTest::addRow("books after the session") << 0 << 300 << false << false;
        QTest::addRow("books before the session") << 300 << 0 << false << false;
        QTest::addRow("books long after the window") << 0 << 1200 << false << false;
        QTest::addRow("a big settings file") << 0 << 0 << true << false;
        // The books in before the window is first laid out, as on a slow start (a big settings
        // file): the grid makes its tiles while the hidden window is laid out and painted ahead.
        QTest::addRow("books in before the window is laid out") << 0 << 0 << false << true;
        QTest::addRow("books in first, a big settings file") << 0 << 0 << true << true;
    }
    void aRestoredStartShowsEveryBookOnHome()
    {
        QFETCH(int, sessionDelay);
        QFETCH(int, booksDelay);
        QFETCH(bool, bigSettings);
        QFETCH(bool, booksFirst);
        if (bigSettings)
            writeSettings({}, true);
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}).withDelay(Millis(sessionDelay)));
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        fake->on("GET", "/books", Response::data(threeBooks()).withDelay(Millis(booksDelay)));
        makeApp();
        storeToken();
        if (booksFirst)
            QVERIFY(run(app->books().load()).ok());
        openAndStart();
        app->window()->resize(1100, 760);
        auto *home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
        QVERIFY(home);
        home::ui::BooksSection *section = home->dashboard()->booksSection();
        QWidget *window = app->window();
        home::ui::BooksGrid *grid = section->grid();
        // Every tile exists, shows in its cell and paints, and the grid is tall enough for all
        // of them.
        auto allInSight = [&] {
            if (!grid->isVisible() || grid->height() != grid->heightForWidth(grid->width()) || grid->tiles().size() != 4)
                return false;
            for (int i = 0; i < 4; ++i) {
                QWidget *tile = grid->tileAt(i);
                if (!tile || !tile->isVisible() || tile->geometry() != grid->cellRect(i) || !tile->updatesEnabled())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allInSight(), 5000);
        QCOMPARE(section->bookTiles().size(), 3);
        QVERIFY(section->createTile());
        window->resize(900, 700);
        QTRY_VERIFY_WITH_TIMEOUT(allInSight(), 5000);
        window->resize(1280, 860);
        QTRY_VERIFY_WITH_TIMEOUT(allInSight(), 5000);
    }

    // A restored start leaves no widget it shows unable to paint, whichever tab it opens on:
    // widgets made while the window was laid out and painted ahead, hidden, paint once it shows.
    void aRestoredStartLeavesEveryWidgetAbleToPaint_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("bigSettings");
        for (const char *tab : {"home", "words", "games"}) {
            QTest::addRow("%s", tab) << QString::fromLatin1(tab) << false;
            QTest::addRow("%s, a big settings file", tab) << QString::fromLatin1(tab) << true;
        }
    }
    void aRestoredStartLeavesEveryWidgetAbleToPaint()
    {
        QFETCH(QString, tab);
        QFETCH(bool, bigSettings);
        writeSettings({{"VESKStartTab", tab}}, bigSettings);
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(wordsJson(40)));
        fake->on("GET", "/books", Response::data(threeBooks()));
        makeApp();
        storeToken();
        // The books in before the window is first laid out, as on a slow start.
        QVERIFY(run(app->books().load()).ok());
        openAndStart();
        QWidget *window = app->window();
        const auto unableToPaint = [window] {
            QStringList out;
            const QList<QWidget *> widgets = window->findChildren<QWidget *>();
            for (QWidget *w : widgets)
                if (w->isVisible() && !w->isWindow() && !w->updatesEnabled())
                    out.append(QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName());
            return out;
        };
        // Once the start has settled (its list shown, its paint hold let go).
        QTRY_VERIFY_WITH_TIMEOUT(window->updatesEnabled() && !app->words().isLoading(), 5000);
        QCOMPARE(unableToPaint(), QStringList());
    }

    // The home bar's language menu: the choice is stored and the window's content is built
    // anew, the Home tab back at its dashboard.
    void homeLanguageMenuRebuildsTheWindow()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        auto *home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
        QVERIFY(home);
        home->open(home::BooksRoute::book(QStringLiteral("b1")));
        QCOMPARE(home->path().size(), 1);
        QPointer<RootView> before = root();
        home->bar()->showLanguageMenu();
        QPointer<home::ui::LanguageMenu> menu = home->bar()->languageMenu();
        QVERIFY(menu);
        QTest::mouseClick(menu->row(AppLang::ru), Qt::LeftButton);
        QTRY_VERIFY(!before);
        QVERIFY(!menu);
        QCOMPARE(app->defaults().string(QString::fromLatin1(AppSettings::kLanguageKey)), std::optional<QString>("ru"));
        home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
        QVERIFY(home);
        QVERIFY(home->path().isEmpty());
        QCOMPARE(home->bar()->languageButton()->text(), QStringLiteral("RU"));
        app->settings().setLang(AppLang::en);
    }

    // The language chosen by keys from the home bar's menu (Return, Down, Return) leaves the
    // keyboard on the rebuilt bar's language button: the next Return opens the menu again.
    void theLanguageMenuByKeysKeepsTheFocusOnItsButton()
    {
        QVERIFY(startActive());
        auto *home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
        QVERIFY(home);
        QPointer<RootView> before = root();
        home->bar()->languageButton()->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        QTRY_VERIFY(home->bar()->languageMenu());
        QTRY_COMPARE(QApplication::focusWidget(), home->bar()->languageMenu()->row(AppLang::en));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!before);
        home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
        QVERIFY(home);
        QCOMPARE(home->bar()->languageButton()->text(), QStringLiteral("RU"));
        QTRY_COMPARE(app->window()->focusWidget(), home->bar()->languageButton());
        pressKey(Qt::Key_Return);
        QTRY_VERIFY(home->bar()->languageMenu());
        home->bar()->languageMenu()->close();
        app->settings().setLang(AppLang::en);
    }

    // A page opened on the Home tab shows the reader over the program's books store, with the
    // book's title and the reader's items in the window toolbar.
    void aPageOpensInTheReader()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(QJsonArray()));
        fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        fake->on("GET", "/books/b1",
                 Response::data(QJsonObject{{"id", "b1"},
                                            {"title", "Emma"},
                                            {"pages", QJsonArray{QJsonObject{{"id", "p1"},
                                                                             {"book_id", "b1"},
                                                                             {"page_num", 1},
                                                                             {"text", "It rained all day."},
                                                                             {"vocab", QJsonArray{QJsonObject{{"id", "v1"}, {"term", "all day"}}}}}}}}));
        makeApp();
        storeToken();
        openAndStart();
        auto *home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
        QVERIFY(home);
        QVERIFY(run(app->books().loadDetail("b1", false)).ok());
        home->open(home::BooksRoute::page(QStringLiteral("b1"), QStringLiteral("p1")));
        auto *reader = home->stack()->currentPage()->findChild<reader::ui::PageReaderView *>();
        QVERIFY(reader);
        QVERIFY(reader->showsPage());
        QVERIFY(reader->vocabSheet());
        QCOMPARE(home->stack()->currentPage()->findChild<QLabel *>("windowTitle")->text(), "Emma");
        QVERIFY(home->stack()->currentPage()->findChild<QWidget *>("windowToolbar")->isAncestorOf(reader->helpButton()));
        QTRY_COMPARE(fake->count("GET", "/books/word-lookup"), 1);

        // A sentence's translate icon shows the sentence bar; its ask button opens the sentence sheet.
        fake->on("POST", "/reader/ask", Response::data(QJsonObject{{"answer", "Весь день шёл дождь."}}));
        QTRY_VERIFY(!reader->state()->layout().sentences.isEmpty());
        reader->state()->openSentencePeek(0);
        auto *bar = qobject_cast<sentences::ui::SentencePeekBar *>(reader->peekBar());
        QVERIFY(bar);
        QTRY_COMPARE(bar->translation(), QStringLiteral("Весь день шёл дождь."));
        QTest::mouseClick(bar->askButton(), Qt::LeftButton);
        QTRY_VERIFY(app->window()->findChild<sentences::ui::SentenceSheet *>());
        auto *sheet = app->window()->findChild<sentences::ui::SentenceSheet *>();
        QCOMPARE(sheet->chat().target().text, QStringLiteral("It rained all day."));
        QCOMPARE(sheet->translationLabel()->text(), QStringLiteral("Весь день шёл дождь."));
    }

    // A page's correction saved just as the session ends (the save and the token refresh both
    // answered 401) is not thrown away: the message says the session ended, the same learner
    // signed in again finds it in the page's editor, and another learner does not.
    void aPageCorrectionCutOffByTheSessionEndWaitsForTheSameLearner()
    {
        const QJsonObject detail{{"id", "b1"},
                                 {"title", "Emma"},
                                 {"pages", QJsonArray{QJsonObject{{"id", "p1"}, {"book_id", "b1"}, {"page_num", 1}, {"text", "It rained all day."}, {"vocab", QJsonArray{}}}}}};
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(QJsonArray()));
        fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        fake->on("GET", "/books/b1", Response::data(detail));
        fake->on("PATCH", "/books/:id/pages/:page", Response::error(401, "expired"));
        fake->on("POST", "/auth/refresh-token", Response::error(401, "no"));
        makeApp();
        storeToken();
        openAndStart();
        // The editors are handed the drafts the application built.
        QCOMPARE(app->context().drafts, &app->drafts());
        QStringList toasts;
        QObject listening; // ends the recording with this test
        connect(&app->toast(), &vesk::ui::ToastCenter::currentChanged, &listening, [&](const std::optional<vesk::ui::ToastMessage> &m) {
            if (m)
                toasts << m->text;
        });

        // Opens the page's editor in the reader of the Home tab.
        const auto openEditor = [&]() -> reader::ui::PageReaderView * {
            auto *home = qobject_cast<home::ui::BooksHomeView *>(root()->tabs()->currentScreen());
            if (!home || !run(app->books().loadDetail("b1", false)).ok())
                return nullptr;
            home->open(home::BooksRoute::page(QStringLiteral("b1"), QStringLiteral("p1")));
            auto *reader = home->stack()->currentPage()->findChild<reader::ui::PageReaderView *>();
            if (!reader || !reader->showsPage())
                return nullptr;
            QTest::mouseClick(reader->editButton(), Qt::LeftButton);
            return reader->isEditing() ? reader : nullptr;
        };
        // Saves `text` as the page's text; the session ends on the answer.
        const auto saveIntoAnEndingSession = [&](reader::ui::PageReaderView *reader, const QString &text) {
            reader->editor()->setPlainText(text);
            toasts.clear();
            QTest::mouseClick(reader->editButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(root()->page(), RootView::Page::AuthFlow, 5000);
            QTRY_COMPARE(toasts, QStringList{localized("common.sessionEndedTextKept")});
        };
        reader::ui::PageReaderView *reader = openEditor();
        QVERIFY(reader);
        saveIntoAnEndingSession(reader, "It rained all night.");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fake->count("PATCH", "/books/b1/pages/p1"), 1);
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), 1);

        signInOnTheForm("u1", "ana@example.com");
        if (QTest::currentTestFailed())
            return;
        reader = openEditor();
        QVERIFY(reader);
        QCOMPARE(reader->editor()->toPlainText(), "It rained all night.");

        // Kept again when the next save meets an ended session; someone else signing in then
        // finds the page as it is.
        saveIntoAnEndingSession(reader, "It rained all week.");
        if (QTest::currentTestFailed())
            return;
        signInOnTheForm("u2", "ben@example.com");
        if (QTest::currentTestFailed())
            return;
        reader = openEditor();
        QVERIFY(reader);
        QCOMPARE(reader->editor()->toPlainText(), "It rained all day.");
    }

    void startTabFromTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<MainTab>("tab");
        QTest::addRow("games") << QByteArray(R"({"VESKStartTab":"games"})") << MainTab::Games;
        QTest::addRow("words") << QByteArray(R"({"VESKStartTab":"words"})") << MainTab::Words;
        QTest::addRow("search") << QByteArray(R"({"VESKStartTab":"search"})") << MainTab::Search;
        QTest::addRow("capital Search") << QByteArray(R"({"VESKStartTab":"Search"})") << MainTab::Home;
        QTest::addRow("home") << QByteArray(R"({"VESKStartTab":"home"})") << MainTab::Home;
        QTest::addRow("empty") << QByteArray(R"({"VESKStartTab":""})") << MainTab::Home;
        QTest::addRow("padded") << QByteArray(R"({"VESKStartTab":" games"})") << MainTab::Home;
        QTest::addRow("not a text") << QByteArray(R"({"VESKStartTab":3})") << MainTab::Home;
        QTest::addRow("garbage file") << QByteArray("\x01{{not json") << MainTab::Home;
        QTest::addRow("absent") << QByteArray("{}") << MainTab::Home;
    }
    void startTabFromTheDefaults()
    {
        QFETCH(QByteArray, stored);
        QFETCH(MainTab, tab);
        QFile file(dir.filePath("defaults.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();
        Defaults reread(dir.filePath("defaults.json"));

        APIClient client(QUrl("http://127.0.0.1:9/api"), std::make_unique<MemorySecretStore>());
        standin::StandinSet standins(client, reread);
        standins.auth.setUser(authUser());
        MainTabView view(standins.services());
        QCOMPARE(view.tab(), tab);
        QCOMPARE(view.tabBar()->selection(), tab);
    }

    void switchingTabsStartsTheTabAtItsRoot()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        MainTabView *tabs = root()->tabs();
        QVERIFY(tabs);
        QVERIFY(qobject_cast<home::ui::BooksHomeView *>(tabs->currentScreen()));

        QTest::mouseClick(tabs->tabBar()->button(MainTab::Words), Qt::LeftButton);
        QCOMPARE(tabs->tab(), MainTab::Words);
        QPointer<vesk::ui::NavStack> words = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(words);
        QVERIFY(qobject_cast<vesk::words::ui::WordsView *>(words->page(0)));
        words->push(new QWidget); // the learner opened a page inside the tab
        QCOMPARE(words->depth(), 2);

        // Pressing the selected tab again changes nothing.
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Words), Qt::LeftButton);
        QCOMPARE(tabs->currentScreen(), words.data());

        QTest::mouseClick(tabs->tabBar()->button(MainTab::Search), Qt::LeftButton);
        auto *search = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(search && qobject_cast<vesk::words::ui::SearchView *>(search->page(0)));
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Words), Qt::LeftButton);
        QTRY_VERIFY(!words);
        words = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(words);
        QCOMPARE(words->depth(), 1);

        // The frame on screen (the Home tab's waits hidden).
        vesk::ui::ScreenFrame *frame = nullptr;
        for (vesk::ui::ScreenFrame *f : tabs->findChildren<vesk::ui::ScreenFrame *>(Qt::FindDirectChildrenOnly))
            if (f->isVisible())
                frame = f;
        QVERIFY(frame);
        QCOMPARE(frame->maxWidth(), TabShellStyle::wordsWidth);
        QVERIFY(tabs->currentScreen()->width() <= 820);
        QCOMPARE(tabs->currentScreen()->height(), tabs->height() - TabShellStyle::bottomInset);
    }

    // A tab button hands the focus to its page: Enter then acts on the page in front, never on
    // the button (which would open that tab again, or another one). Picked from the keyboard,
    // the page's first control takes it and shows its ring, so the arrows work at once (the
    // Games hub's cards); Search opens ready to type.
    void theFocusLeavesTheTabBarForThePage_data()
    {
        QTest::addColumn<MainTab>("tab");
        QTest::addColumn<int>("key");
        QTest::addRow("Games by Space") << MainTab::Games << int(Qt::Key_Space);
        QTest::addRow("Words by Enter") << MainTab::Words << int(Qt::Key_Return);
        QTest::addRow("Home by Space") << MainTab::Home << int(Qt::Key_Space);
    }
    void theFocusLeavesTheTabBarForThePage()
    {
        QFETCH(MainTab, tab);
        QFETCH(int, key);
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        QVERIFY(startActive());
        MainTabView *tabs = root()->tabs();
        TabBar *bar = tabs->tabBar();
        if (tab == MainTab::Home)
            tabs->setTab(MainTab::Words);

        bar->button(tab)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar->button(tab), Qt::Key(key));
        QTRY_COMPARE(tabs->tab(), tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && !bar->isAncestorOf(focus));
        QVERIFY(tabs->currentScreen()->isAncestorOf(focus));
        QCOMPARE(focus, vesk::ui::layerStops(tabs->currentScreen()).value(0));
        QVERIFY2(testing::showsFocus(focus), focus->metaObject()->className());
        if (tab == MainTab::Games) {
            auto *hub = tabs->currentScreen()->findChild<games::ui::GamesView *>();
            QVERIFY(hub);
            QCOMPARE(focus, hub->cards().at(0));
            QTest::keyClick(focus, Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), hub->cards().at(1));
            QVERIFY(testing::showsFocus(hub->cards().at(1)));
        }

        // The selected tab's button, pressed again from the keyboard, lets go of the focus too.
        bar->button(tab)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar->button(tab), Qt::Key_Return);
        QCOMPARE(tabs->tab(), tab);
        QTRY_VERIFY(tabs->currentScreen()->isAncestorOf(QApplication::focusWidget()));

        QTest::mouseClick(bar->button(MainTab::Search), Qt::LeftButton);
        auto *search = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(search);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QVERIFY(search->isAncestorOf(QApplication::focusWidget()));
    }

    // Home in front again from the keyboard, after the quiz a notice opened or after the
    // onboarding: its first control has the focus and shows its ring.
    void homeFromTheKeyboardFocusesItsFirstControl_data()
    {
        QTest::addColumn<bool>("onboarding"); // else a quiz closed with Escape
        QTest::addRow("the quiz closed") << false;
        QTest::addRow("the onboarding done") << true;
    }
    void homeFromTheKeyboardFocusesItsFirstControl()
    {
        QFETCH(bool, onboarding);
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(!onboarding)}}));
        makeApp();
        storeToken();
        openAndStart();
        QVERIFY(activate());
        if (onboarding) {
            QCOMPARE(root()->page(), RootView::Page::Onboarding);
            pressKey(Qt::Key_Tab); // the last step is done from the keyboard
            app->auth().setUser(authUser());
        } else {
            app->push().setPendingWord(QString("serendipity"));
            QTRY_VERIFY(root()->tabs()->quizSheet());
            QVERIFY(activate());
            QTRY_VERIFY(root()->tabs()->quizSheet()->isAncestorOf(QApplication::focusWidget()));
            pressKey(Qt::Key_Escape);
            QVERIFY(!root()->tabs()->quizSheet());
        }
        MainTabView *tabs = root()->tabs();
        QVERIFY(tabs);
        QCOMPARE(tabs->tab(), MainTab::Home);
        QTRY_VERIFY(tabs->currentScreen()->isAncestorOf(QApplication::focusWidget()));
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, vesk::ui::layerStops(tabs->currentScreen()).value(0));
        QVERIFY2(testing::showsFocus(focus), focus->metaObject()->className());
    }

    // The learner's loop from the keyboard alone, in the composed window, from Home: Tab to a
    // book's tile, Enter; Tab to its page, Enter; Tab into the page's text, arrows to a word,
    // Enter looks it up, Tab to its add button, Space. Then Tab to the Games tab, Space, Tab to a
    // game's card, Enter, the answer typed, Enter; Tab to Train, Space, and a pair matched with
    // Tab and Space.
    void theLoopFromTheKeyboardAlone()
    {
        QJsonArray words;
        for (const QString w : {"apple", "river", "cloud", "stone"})
            words.append(wordJson(w, {{"word", w}, {"example", QStringLiteral("The %1 is here.").arg(w)}}));
        fake->on("GET", "/words", Response::data(words));
        fake->on("POST", "/practice/:id", Response::error(500, "later"));
        fake->on("GET", "/books", Response::data(QJsonArray{bookJson("b1", {{"title", "Emma"}, {"page_count", 1}})}));
        fake->on("GET", "/books/b1",
                 Response::data(detailJson("b1", {pageJson("p1", "b1", 1, {{"text", "The river ran past the old mill."}})},
                                           {{"title", "Emma"}})));
        fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", true}, {"translation", "мельница"}}));
        fake->on("POST", "/reader/add-word",
                 Response::json(QJsonObject{{"data", QJsonObject{{"word", "mill"}, {"translation", "мельница"}}}}));
        QVERIFY(startActive());
        MainTabView *tabs = root()->tabs();
        // Every stop Tab reaches shows where the focus is: the kit's ring, a text field's caret, or
        // the ring a view draws on its current item (the page's text on its word).
        QStringList ringless;
        const auto press = [&](int key) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app->window(), Qt::Key(key));
            QWidget *now = QApplication::focusWidget();
            if (key == Qt::Key_Tab && now && !testing::showsFocus(now)
                && !(qobject_cast<reader::ui::ReadingTextView *>(now) && vesk::ui::FocusRing::instance().hasKeyboardFocus(now))) {
                const QString name = QString::fromLatin1(now->metaObject()->className()) + '/' + now->objectName();
                if (!ringless.contains(name))
                    ringless << name;
            }
        };
        // Tab until `reached` holds of the focused control (true when it does). A screen still
        // settling (its answer, its entry) gets further rounds of Tabs, for up to ten seconds.
        const auto tabUntil = [&](auto reached, int bound = 120) {
            QDeadlineTimer deadline(10000);
            for (;;) {
                for (int i = 0; i < bound && !reached(QApplication::focusWidget()); ++i)
                    press(Qt::Key_Tab);
                if (reached(QApplication::focusWidget()) || deadline.hasExpired())
                    return reached(QApplication::focusWidget());
                if (!app->window()->isActiveWindow())
                    app->window()->activateWindow();
                QTest::qWait(50); // one turn of the event loop and its timers before the next round
            }
        };

        // Home: the book's tile, then its page.
        auto *home = qobject_cast<home::ui::BooksHomeView *>(tabs->currentScreen());
        QVERIFY(home);
        QTRY_VERIFY(app->books().loaded());
        QVERIFY(tabUntil([](QWidget *w) {
            auto *tile = qobject_cast<home::ui::BookTile *>(w);
            return tile && tile->bookId() == "b1";
        }));
        press(Qt::Key_Return);
        QTRY_COMPARE(home->path(), QList<home::BooksRoute>{home::BooksRoute::book(QStringLiteral("b1"))});
        QTRY_VERIFY(!home->stack()->currentPage()->findChildren<QWidget *>("pageRow").isEmpty());
        QVERIFY(tabUntil([](QWidget *w) { return w && w->objectName() == "pageRow"; }));
        press(Qt::Key_Return);
        reader::ui::PageReaderView *reader = nullptr;
        QTRY_VERIFY((reader = home->stack()->currentPage()->findChild<reader::ui::PageReaderView *>()));
        QTRY_VERIFY(reader->showsPage());

        // The page's text: a word picked with the arrows, looked up with Enter, added with Space;
        // the focus stays in the panel as the add button goes.
        reader::ui::ReadingTextView *text = reader->textView();
        QTRY_VERIFY(!text->built().string.isEmpty());
        QVERIFY(tabUntil([text](QWidget *w) { return w == text; }));
        for (int i = 0; i < 10 && text->keyboardText() != "mill"; ++i)
            press(Qt::Key_Right);
        QCOMPARE(text->keyboardText(), "mill");
        press(Qt::Key_Return);
        QTRY_VERIFY(reader->lookupSheet());
        reader::ui::WordLookupSheet *lookup = reader->lookupSheet();
        QCOMPARE(lookup->target().word, "mill");
        QTRY_COMPARE(lookup->translation(), QStringLiteral("мельница"));
        QVERIFY(lookup->addButton()->isVisible());
        QVERIFY(tabUntil([lookup](QWidget *w) { return w == lookup->addButton(); }, 40));
        press(Qt::Key_Space);
        QTRY_COMPARE(fake->count("POST", "/reader/add-word"), 1);
        QCOMPARE(fake->requests("POST", "/reader/add-word").first().json(),
                 (QJsonObject{{"word", "mill"}, {"sourceLang", "en"}, {"source", QJsonObject{{"kind", "book"}, {"pageId", "p1"}}}}));
        QTRY_VERIFY(lookup->isSaved());
        QVERIFY(lookup->isAncestorOf(QApplication::focusWidget()));

        // A game: Tab to the Games tab, Space, Tab to the card, Enter, the answer typed, Enter.
        TabBarButton *gamesButton = tabs->tabBar()->button(MainTab::Games);
        QVERIFY(tabUntil([gamesButton](QWidget *w) { return w == gamesButton; }));
        press(Qt::Key_Space);
        QCOMPARE(tabs->tab(), MainTab::Games);
        QVERIFY(tabUntil([](QWidget *w) {
            auto *card = qobject_cast<games::ui::GameCard *>(w);
            return card && card->kind() == games::GameKind::FillBlank;
        }, 40));
        press(Qt::Key_Return);
        games::ui::FillBlankGame *game = nullptr;
        QTRY_VERIFY((game = tabs->currentScreen()->findChild<games::ui::FillBlankGame *>()));
        QTRY_VERIFY(game->field() && game->field()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), game->rules().current()->word);
        press(Qt::Key_Return);
        QCOMPARE(game->rules().score(), 1);
        QCOMPARE(tabs->tab(), MainTab::Games);
        // The game holds the keyboard until Escape leaves it for the hub.
        auto *gamesStack = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QCOMPARE(gamesStack->depth(), 2);
        press(Qt::Key_Escape);
        QTRY_COMPARE(gamesStack->depth(), 1);

        // Training: Tab to the Train button, Space, then a pair matched by Tab and Space.
        TabBarButton *train = tabs->tabBar()->trainButton();
        QVERIFY(tabUntil([train](QWidget *w) { return w == train; }));
        press(Qt::Key_Space);
        QTRY_VERIFY(tabs->trainingSheet());
        training::ui::MatchStepView *match = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((match = tabs->trainingSheet()->findChild<training::ui::MatchStepView *>()), 5000);
        // Offscreen, the window loses its activation as the sheet starts: it is given back.
        app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->window()));
        const QString id = match->rules().words().first().id;
        QVERIFY(tabUntil([&](QWidget *w) { return w == match->leftCell(id); }, 40));
        press(Qt::Key_Space);
        QVERIFY(tabUntil([&](QWidget *w) { return w == match->rightCell(id); }, 40));
        press(Qt::Key_Space);
        QVERIFY(match->rules().leftMatched(id));
        // After each pair the focus is on the next open word, and on Next after the last one;
        // Space on Next goes on to the session's next step.
        const QList<words::Word> pairs = match->rules().words();
        for (qsizetype i = 1; i < pairs.size(); ++i) {
            const QString next = pairs.at(i).id;
            QCOMPARE(QApplication::focusWidget(), match->leftCell(next));
            press(Qt::Key_Space);
            QVERIFY(tabUntil([&](QWidget *w) { return w == match->rightCell(next); }, 40));
            press(Qt::Key_Space);
            QVERIFY(match->rules().leftMatched(next));
        }
        QCOMPARE(QApplication::focusWidget(), match->nextButton());
        const training::TrainingSession &session = tabs->trainingSheet()->findChild<training::ui::TrainingView *>()->session();
        const int step = session.stepIndex();
        press(Qt::Key_Space);
        QTRY_VERIFY(session.stepIndex() > step || session.phase() == training::TrainingSession::Phase::Summary);
        // The focus stays in the training screen: Escape pauses the step, and End on the pause
        // screen closes it.
        auto *trainingView = tabs->trainingSheet()->findChild<training::ui::TrainingView *>();
        QTRY_VERIFY(trainingView->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == trainingView);
        QCOMPARE(session.phase(), training::TrainingSession::Phase::Step);
        press(Qt::Key_Escape);
        training::ui::PauseOverlay *pause = trainingView->pauseOverlay();
        QVERIFY(pause && pause->isVisible());
        QVERIFY(tabUntil([pause](QWidget *w) { return w == pause->exitButton(); }, 4));
        press(Qt::Key_Space);
        QTRY_VERIFY(!tabs->trainingSheet() || !tabs->trainingSheet()->isVisible());
        QVERIFY2(ringless.isEmpty(), qPrintable(ringless.join(QStringLiteral(", "))));
    }

    // Every layer the program puts over its tabs holds the keyboard: Tab and Shift+Tab never
    // leave it, and every stop is shown and ringed. A game holds it too: its Tab goes round the
    // game and its Back, neither to the hub behind it nor to the tab bar beside it.
    void layersHoldTheKeyboard_data()
    {
        QTest::addColumn<QString>("layer");
        for (const char *layer : {"training", "add word", "push quiz", "profile", "game"})
            QTest::addRow("%s", layer) << QString::fromLatin1(layer);
    }
    void layersHoldTheKeyboard()
    {
        QFETCH(QString, layer);
        QJsonArray words;
        for (const QString w : {"apple", "river", "cloud", "stone", "bread", "house"})
            words.append(wordJson(w, {{"word", w}, {"example", QStringLiteral("The %1 is here.").arg(w)}}));
        fake->on("GET", "/words", Response::data(words));
        QVERIFY(startActive());
        MainTabView *tabs = root()->tabs();
        QTRY_VERIFY(app->words().loaded());
        QWidget *top = nullptr;
        if (layer == "training") {
            tabs->showTraining();
            QTRY_VERIFY_WITH_TIMEOUT(tabs->trainingSheet()->findChild<QAbstractButton *>("nextButton"), 5000);
            top = tabs->trainingSheet();
        } else if (layer == "add word") {
            tabs->showAdd();
            top = tabs->addSheet();
        } else if (layer == "push quiz") {
            app->push().setPendingWord(QString("apple"));
            top = tabs->quizSheet();
        } else if (layer == "profile") {
            tabs->showProfile();
            top = tabs->profileSheet();
        } else {
            tabs->setTab(MainTab::Games);
            auto *stack = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
            auto *hub = qobject_cast<games::ui::GamesView *>(stack->page(0));
            QTest::mouseClick(hub->cards().at(1), Qt::LeftButton);
            QTRY_COMPARE(stack->depth(), 2);
            top = stack->currentPage();
        }
        QVERIFY(top);
        app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->window()));
        QTRY_VERIFY(top->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == top);
        QStringList strays;
        for (int i = 0; i < 80; ++i) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app->window(), i < 40 ? Qt::Key_Tab : Qt::Key_Backtab);
            focus = QApplication::focusWidget();
            const bool inside = focus && top->isAncestorOf(focus);
            if (!inside || !focus->isVisible() || !testing::showsFocus(focus))
                strays << (focus ? QString::fromLatin1(focus->metaObject()->className()) + '/' + focus->objectName() : QStringLiteral("none"));
        }
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(", ")));
    }

    // A whole session from the keyboard alone, over the Home tab: each step starts with the
    // keyboard on its answer (the first word of a match, the first option of a choice, the field
    // of a recall; never the close button) and is answered by keys, the focus never leaves the
    // session, and the result counts no step as skipped.
    void aTrainingSessionFromTheKeyboardSkipsNothing()
    {
        QVERIFY(startPlaying());
        MainTabView *tabs = root()->tabs();
        tabs->tabBar()->trainButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs->tabBar()->trainButton(), Qt::Key_Space);
        QTRY_VERIFY(tabs->trainingSheet());
        vesk::ui::Sheet *sheet = tabs->trainingSheet();
        const training::TrainingSession &session = sheet->findChild<training::ui::TrainingView *>()->session();
        QTRY_VERIFY_WITH_TIMEOUT(session.phase() == training::TrainingSession::Phase::Step, 5000);
        app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->window()));

        QStringList strays;
        const auto press = [&](int key) {
            // Offscreen, the window loses its activation as a step starts: it is given back.
            if (!app->window()->isActiveWindow()) {
                app->window()->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(app->window()));
            }
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app->window(), Qt::Key(key));
            focus = QApplication::focusWidget();
            if (!focus || !sheet->isAncestorOf(focus))
                strays << (focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"));
        };
        const auto tabTo = [&](QWidget *target) {
            for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
                press(Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        const auto shown = [sheet](auto *none) {
            using View = std::remove_pointer_t<decltype(none)>;
            for (View *view : sheet->findChildren<View *>())
                if (view->isVisible())
                    return view;
            return none;
        };
        for (int guard = 0; guard < 40 && session.phase() == training::TrainingSession::Phase::Step; ++guard) {
            const int step = session.stepIndex();
            QWidget *next = nullptr;
            QTRY_VERIFY(shown((training::ui::MatchStepView *)nullptr) || shown((training::ui::ChoiceStepView *)nullptr)
                        || shown((training::ui::RecallStepView *)nullptr));
            QWidget *start = app->window()->focusWidget();
            if (auto *match = shown((training::ui::MatchStepView *)nullptr)) {
                QCOMPARE(start, match->leftCell(match->rules().words().first().id));
                for (const words::Word &w : match->rules().words()) {
                    QVERIFY(tabTo(match->leftCell(w.id)));
                    press(Qt::Key_Space);
                    QVERIFY(tabTo(match->rightCell(w.id)));
                    press(Qt::Key_Space);
                }
                next = match->nextButton();
            } else if (auto *choice = shown((training::ui::ChoiceStepView *)nullptr)) {
                QCOMPARE(start, choice->rows().first());
                for (QWidget *row : choice->rows())
                    if (static_cast<QAbstractButton *>(row)->text() == choice->rules().answer())
                        QVERIFY(tabTo(row));
                press(Qt::Key_Space);
                next = choice->nextButton();
            } else if (auto *recall = shown((training::ui::RecallStepView *)nullptr)) {
                QCOMPARE(start, recall->field());
                // Typed as an input method would: Qt Test types only Latin letters.
                recall->field()->insert(recall->rules().answerText().split(QStringLiteral(" · ")).first());
                press(Qt::Key_Return);
                next = recall->mainButton();
            }
            QCOMPARE(QApplication::focusWidget(), next);
            press(Qt::Key_Return);
            QTRY_VERIFY(session.stepIndex() > step || session.phase() != training::TrainingSession::Phase::Step);
        }
        QTRY_COMPARE(session.phase(), training::TrainingSession::Phase::Summary);
        QCOMPARE(session.stats().skipped, 0);
        QCOMPARE(session.stats().wrong, 0);
        QVERIFY(session.stats().correct > 0);
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(", ")));
    }

    // Each game, opened from its card on the Games tab by keys, has the keyboard on its first
    // answer (never on Back, which the next Enter would press): the first key plays.
    void eachGameOpensOnItsFirstAnswer_data()
    {
        QTest::addColumn<games::GameKind>("kind");
        QTest::addRow("flashcards") << games::GameKind::Flashcards;
        QTest::addRow("quiz") << games::GameKind::Quiz;
        QTest::addRow("word match") << games::GameKind::WordMatch;
        QTest::addRow("fill the blank") << games::GameKind::FillBlank;
        QTest::addRow("tap the word") << games::GameKind::TapWord;
        QTest::addRow("timer challenge") << games::GameKind::TimerChallenge;
        QTest::addRow("word guess") << games::GameKind::WordGuess;
        QTest::addRow("dictation") << games::GameKind::Dictation;
    }
    void eachGameOpensOnItsFirstAnswer()
    {
        QFETCH(games::GameKind, kind);
        QVERIFY(startPlaying());
        MainTabView *tabs = root()->tabs();
        const auto focus = [this] { return app->window()->focusWidget(); };
        TabBarButton *gamesButton = tabs->tabBar()->button(MainTab::Games);
        gamesButton->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Space);
        QCOMPARE(tabs->tab(), MainTab::Games);
        auto *stack = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(stack);
        auto *hub = qobject_cast<games::ui::GamesView *>(stack->page(0));
        QVERIFY(hub);
        games::ui::GameCard *card = nullptr;
        for (games::ui::GameCard *c : hub->cards())
            if (c->kind() == kind)
                card = c;
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(stack->depth(), 2);
        auto *back = stack->currentPage()->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
        QVERIFY(back);
        auto *screen = stack->currentPage()->findChild<games::ui::GameScreen *>();
        QVERIFY(screen);

        // The control that should hold the keyboard once the game is up, and what the first key
        // there did.
        using namespace games::ui;
        switch (kind) {
        case games::GameKind::Flashcards: {
            auto *game = screen->findChild<FlashcardGame *>();
            QTRY_VERIFY(game->card() && focus() == game->card());
            pressKey(Qt::Key_Space);
            QVERIFY(game->rules().flipped());
            // After a verdict the keyboard is back on the card: Space turns the next one and
            // counts nothing unseen.
            for (int i = 0; i < 4 && focus() != game->knewButton(); ++i)
                pressKey(Qt::Key_Tab);
            QCOMPARE(focus(), game->knewButton());
            pressKey(Qt::Key_Space);
            QTRY_COMPARE(game->rules().index(), 1);
            QTRY_COMPARE(focus(), game->card());
            pressKey(Qt::Key_Space);
            QVERIFY(game->rules().flipped());
            QCOMPARE(game->rules().known(), 1);
            break;
        }
        case games::GameKind::Quiz:
        case games::GameKind::TapWord: {
            // Enter on the quiz's first option, Space on the first word to tap: either picks it.
            auto *quiz = screen->findChild<QuizGame *>();
            auto *tap = screen->findChild<TapWordGame *>();
            const auto first = [&]() -> QWidget * {
                if (quiz)
                    return quiz->options().isEmpty() ? nullptr : quiz->options().first();
                return tap->chips().isEmpty() ? nullptr : tap->chips().first();
            };
            const games::QuizRules &rules = quiz ? quiz->rules() : tap->rules();
            QTRY_VERIFY(first() && focus() == first());
            pressKey(quiz ? Qt::Key_Return : Qt::Key_Space);
            QTRY_VERIFY(rules.selected().has_value());
            QCOMPARE(*rules.selected(), rules.questions().first().options.first().id);
            break;
        }
        case games::GameKind::WordMatch: {
            auto *game = screen->findChild<WordMatchGame *>();
            QTRY_VERIFY(game->board() && focus() == game->board());
            pressKey(Qt::Key_Space);
            QCOMPARE(game->board()->picked(), std::optional<QString>(game->rules().model().words().first().id));
            break;
        }
        case games::GameKind::FillBlank:
        case games::GameKind::Dictation: {
            // The typing games: the answer typed into the field that has the keyboard, and Enter.
            auto *blank = screen->findChild<FillBlankGame *>();
            auto *dictation = screen->findChild<DictationGame *>();
            const auto field = [&]() -> QWidget * { return blank ? blank->field() : dictation->field(); };
            QTRY_VERIFY(field() && focus() == field());
            if (dictation) {
                // With Check disabled and Show answer hidden, Tab goes on to a speaker, not Back.
                pressKey(Qt::Key_Tab);
                QCOMPARE(focus(), screen->findChild<QWidget *>(QStringLiteral("speak")));
                pressKey(Qt::Key_Backtab);
                QCOMPARE(focus(), field());
            }
            QTest::keyClicks(focus(), blank ? blank->rules().current()->word : dictation->rules().current()->word);
            pressKey(Qt::Key_Return);
            QCOMPARE(blank ? blank->rules().score() : dictation->rules().score(), 1);
            break;
        }
        case games::GameKind::TimerChallenge: {
            auto *game = screen->findChild<TimerChallengeGame *>();
            QTRY_VERIFY(game->startButton() && focus() == game->startButton());
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(game->rules().phase(), games::TimerChallengeRules::Phase::Playing);
            // The run goes on from the keyboard: its first answer takes the focus.
            QTRY_VERIFY(!game->options().isEmpty() && focus() == game->options().first());
            const games::Question round = *game->rules().round();
            QList<bool> picks; // the tint of each pick as it is made
            connect(&game->rules(), &games::GameRules::changed, this, [&] {
                if (game->rules().flash())
                    picks << *game->rules().flash();
            });
            pressKey(Qt::Key_Space);
            QTRY_COMPARE(picks.size(), 1);
            QCOMPARE(picks.first(), round.options.first().id == round.word.id);
            break;
        }
        case games::GameKind::WordGuess: {
            auto *game = screen->findChild<WordGuessGame *>();
            QTRY_VERIFY(game->grid() && focus() == game);
            pressKey(Qt::Key_A);
            QCOMPARE(game->rules().current(), QStringLiteral("a"));
            break;
        }
        }
        QVERIFY(!back->hasFocus());
        QCOMPARE(stack->depth(), 2);
    }

    // Escape on a step pauses the session rather than ending it: the sheet stays with the pause
    // screen over the step, nothing is reported, and Escape again goes back to the answer the
    // learner left. End on the pause screen ends the session.
    void escapeOnAStepPausesTheSession()
    {
        QVERIFY(startPlaying());
        MainTabView *tabs = root()->tabs();
        const auto focus = [this] { return app->window()->focusWidget(); };
        training::ui::TrainingView *view = openTraining();
        QVERIFY(view);
        training::TrainingSession &session = view->session();
        QWidget *answer = nullptr;
        QTRY_VERIFY((answer = stepAnswer(view)) && focus() == answer);
        const auto reports = [this] {
            int n = 0;
            for (const RecordedRequest &r : fake->requests())
                n += r.method == "POST" && r.path.startsWith(QStringLiteral("/practice/"));
            return n;
        };
        const int reported = reports();
        const int step = session.stepIndex();

        pressKey(Qt::Key_Escape);
        QVERIFY(tabs->trainingSheet() && tabs->trainingSheet()->isVisible());
        QVERIFY(session.isPaused());
        QCOMPARE(session.phase(), training::TrainingSession::Phase::Step);
        QCOMPARE(session.stepIndex(), step);
        training::ui::PauseOverlay *overlay = view->pauseOverlay();
        QVERIFY(overlay && overlay->isVisible());
        QCOMPARE(focus(), overlay->resumeButton());

        pressKey(Qt::Key_Escape);
        QVERIFY(!session.isPaused());
        QVERIFY(!overlay->isVisible());
        QCOMPARE(focus(), answer);

        pressKey(Qt::Key_Escape);
        QVERIFY(overlay->isVisible());
        for (int i = 0; i < 4 && focus() != overlay->exitButton(); ++i)
            pressKey(Qt::Key_Tab);
        QCOMPARE(focus(), overlay->exitButton());
        pressKey(Qt::Key_Space);
        QTRY_VERIFY(!tabs->trainingSheet() || !tabs->trainingSheet()->isVisible());
        QCOMPARE(reports(), reported);
    }

    // The Home tab keeps its place: a book opened before a switch is still open after it, and
    // the screen on top stops and starts its work as the tab goes and comes back.
    void homeKeepsTheOpenBookAcrossATabSwitch()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/books/b1", Response::data(QJsonObject{{"id", "b1"}, {"title", "Emma"}, {"pages", QJsonArray()}}));
        makeApp();
        storeToken();
        openAndStart();
        MainTabView *tabs = root()->tabs();
        QPointer<home::ui::BooksHomeView> home = qobject_cast<home::ui::BooksHomeView *>(tabs->currentScreen());
        QVERIFY(home);
        QTRY_COMPARE(fake->count("GET", "/reviews/stats"), 1);
        home->open(home::BooksRoute::book(QStringLiteral("b1")));
        QPointer<QWidget> book = home->stack()->currentPage();
        QTRY_COMPARE(fake->count("GET", "/books/b1"), 1);

        QTest::mouseClick(tabs->tabBar()->button(MainTab::Words), Qt::LeftButton);
        QVERIFY(qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen()));
        QVERIFY(!home->isVisible());
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Search), Qt::LeftButton);
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Home), Qt::LeftButton);
        QCOMPARE(tabs->currentScreen(), home.data());
        QCOMPARE(home->path(), QList<home::BooksRoute>{home::BooksRoute::book(QStringLiteral("b1"))});
        QCOMPARE(home->stack()->currentPage(), book.data());
        QVERIFY(book->isVisible());
        QTRY_COMPARE(fake->count("GET", "/books/b1"), 2); // the book is fetched again as it shows
        QCOMPARE(fake->count("GET", "/reviews/stats"), 1); // the dashboard beneath stayed idle

        // Back on the dashboard, a switch away and back runs its work again.
        QVERIFY(home->stack()->goBack());
        QTRY_COMPARE(fake->count("GET", "/reviews/stats"), 2);
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Games), Qt::LeftButton);
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Home), Qt::LeftButton);
        QTRY_COMPARE(fake->count("GET", "/reviews/stats"), 3);
        QCOMPARE(tabs->currentScreen(), home.data());
        QVERIFY(home->path().isEmpty());
    }

    // The empty Words tab's idle fox paints opaque: its frames repaint the fox alone, never
    // the list, the page or the window beneath it.
    void anEmptyWordsTabRepaintsOnlyItsFox()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(QJsonArray()));
        makeApp();
        storeToken();
        openAndStart();
        MainTabView *tabs = root()->tabs();
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Words), Qt::LeftButton);
        auto *words = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(words);
        vesk::ui::FoxMascot *fox = nullptr;
        QTRY_VERIFY((fox = words->page(0)->findChild<vesk::ui::FoxMascot *>()) && fox->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(fox->window()));

        struct Paints : QObject
        {
            QMap<QString, int> byClass;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++byClass[QString::fromLatin1(watched->metaObject()->className())];
                return false;
            }
        } paints;
        fox->window()->installEventFilter(&paints);
        for (QWidget *w : fox->window()->findChildren<QWidget *>())
            w->installEventFilter(&paints);
        // The window settles first (the switch to the tabs, the list's first layout, which take
        // longer in a slow build): a fifth of a second in which nothing else paints.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     paints.byClass.clear();
                                     QTest::qWait(200); // a quiet spell is measured in real time: paints come on real timers
                                     paints.byClass.remove(QStringLiteral("vesk::ui::FoxMascot"));
                                     return paints.byClass.isEmpty();
                                 }()),
                                 10000);
        paints.byClass.clear();
        auto &clock = vesk::ui::AnimationClock::instance();
        clock.setReduceMotion(false);
        clock.pin(50.0);
        for (int i = 0; i < 90; ++i) {
            Q_EMIT clock.tick(50.0 + i / 30.0);
            QCoreApplication::processEvents();
        }
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
        QVERIFY2(paints.byClass.value("vesk::ui::FoxMascot") > 10, qPrintable(QString::number(paints.byClass.value("vesk::ui::FoxMascot"))));
        QCOMPARE(paints.byClass.keys(), QStringList{"vesk::ui::FoxMascot"});
    }

    void gamesTabShowsTheHubAndOpensAGame()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        MainTabView *tabs = root()->tabs();
        QVERIFY(tabs);
        QTest::mouseClick(tabs->tabBar()->button(MainTab::Games), Qt::LeftButton);
        auto *stack = qobject_cast<vesk::ui::NavStack *>(tabs->currentScreen());
        QVERIFY(stack);
        auto *hub = qobject_cast<games::ui::GamesView *>(stack->page(0));
        QVERIFY(hub);
        QCOMPARE(hub->cards().size(), 8);
        QTest::mouseClick(hub->cards().at(1), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 2);
        auto *screen = stack->currentPage()->findChild<games::ui::GameScreen *>();
        QVERIFY(screen);
        QCOMPARE(screen->kind(), games::GameKind::Quiz);
        // The quiz asks the store for the learner's words.
        QTRY_VERIFY(fake->count("GET", "/words") >= 1);
        QVERIFY(stack->goBack());
        QCOMPARE(stack->depth(), 1);
    }

    void trainAndAddOpenTheirSheets()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        storeToken();
        openAndStart();
        MainTabView *tabs = root()->tabs();
        QTest::mouseClick(tabs->tabBar()->trainButton(), Qt::LeftButton);
        QVERIFY(tabs->trainingSheet());
        QCOMPARE(tabs->trainingSheet()->kind(), vesk::ui::SheetKind::Full);
        QCOMPARE(tabs->tab(), MainTab::Home);
        // The full-size sheet holds the session screen and closes through it (Escape).
        auto *session = qobject_cast<training::ui::TrainingView *>(tabs->trainingSheet()->content());
        QVERIFY(session);
        QTest::keyClick(session, Qt::Key_Escape);
        QVERIFY(!tabs->trainingSheet());

        QTest::mouseClick(tabs->tabBar()->addButton(), Qt::LeftButton);
        QVERIFY(tabs->addSheet());
        // The add-word sheet starts empty at its search screen.
        auto *flow = qobject_cast<addword::ui::AddWordFlow *>(tabs->addSheet()->content());
        QVERIFY(flow);
        QCOMPARE(flow->depth(), 1);
        QVERIFY(flow->searchView()->field()->text().isEmpty());
        QTest::mouseClick(tabs->addSheet()->closeButton(), Qt::LeftButton);
        QVERIFY(!tabs->addSheet());
    }

    void pendingQuizWordOpensWhenTheTabsAppearAndClosingClearsIt()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        makeApp();
        openAndStart();
        QCOMPARE(root()->page(), RootView::Page::AuthFlow);
        app->push().setPendingWord(QString("serendipity"));

        app->auth().setUser(authUser());
        MainTabView *tabs = root()->tabs();
        QVERIFY(tabs);
        QVERIFY(tabs->quizSheet());
        auto *quizStack = qobject_cast<vesk::ui::NavStack *>(tabs->quizSheet()->content());
        QVERIFY(quizStack);
        auto *quiz = qobject_cast<push::ui::PushQuizView *>(quizStack->page(0));
        QVERIFY(quiz);
        QCOMPARE(quiz->term(), QStringLiteral("serendipity"));

        // Another word replaces the open quiz; the same word again changes nothing.
        QPointer<vesk::ui::Sheet> first = tabs->quizSheet();
        app->push().setPendingWord(QString("ephemeral"));
        QCOMPARE(tabs->quizTerm(), "ephemeral");
        QVERIFY(tabs->quizSheet() != first.data());
        QCOMPARE(app->push().pendingWord(), std::optional<QString>("ephemeral"));
        QPointer<vesk::ui::Sheet> second = tabs->quizSheet();
        app->push().setPendingWord(QString("ephemeral"));
        QCOMPARE(tabs->quizSheet(), second.data());

        QWidget *window = tabs->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        tabs->quizSheet()->setFocus();
        QTest::keyClick(tabs->quizSheet(), Qt::Key_Escape);
        QCOMPARE(app->push().pendingWord(), std::nullopt);
        QVERIFY(!tabs->quizSheet());
    }

    // "vesk --add-word" starting the program: the list is asked for first, the word is saved
    // while the list's answer is still on its way, and the Words tab then shows both.
    void aWordAddedWhileTheFirstListLoadsShowsInTheWordsTab()
    {
        fake->on("GET", "/auth/me", Response::json(QJsonObject{{"user", user(true)}}));
        fake->on("GET", "/words", Response::data(wordsJson(41)).heldBack());
        fake->on("POST", "/words/quick",
                 Response::data(QJsonObject{{"status", "saved"}, {"word", wordJson("n", {{"word", "hello"}})}}));
        makeApp();
        storeToken();
        app->openWindow();
        app->handle({platform::InstanceCommand::Kind::AddWord, "  Hello,  "});
        QTRY_VERIFY_WITH_TIMEOUT(app->statusPanel().current()
                                     && app->statusPanel().current()->text == QStringLiteral("Added “hello”"),
                                 5000);
        QCOMPARE(fake->heldCount(), 1);
        fake->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(app->words().loaded(), 5000);
        QCOMPARE(app->words().words().size(), 42);
        QCOMPARE(app->words().words().first().word, "hello");

        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        MainTabView *tabs = root()->tabs();
        QVERIFY(tabs);
        tabs->setTab(MainTab::Words);
        auto *view = tabs->currentScreen()->findChild<vesk::words::ui::WordsView *>();
        QVERIFY(view);
        QTRY_COMPARE(view->model().rowCount(), 42);
        QCOMPARE(fake->count("GET", "/words"), 1);
    }

    void commandsFromOtherLaunches()
    {
        fake->on("POST", "/words/quick",
                 Response::data(QJsonObject{{"status", "saved"}, {"word", wordJson("w1", {{"word", "serendipity"}})}}));
        const auto sent = [this] {
            QStringList words;
            for (const RecordedRequest &r : fake->requests("POST", "/words/quick"))
                words.append(r.json().value("word").toString());
            return words;
        };
        makeApp();
        // What each text came to, in order, as the status display showed it. Each command waits
        // for the outcome of the one before: outcomes that come together take turns on the
        // display, seconds each.
        QSignalSpy shown(&app->statusPanel(), &addword::ui::ServiceHUD::shown);
        const auto outcomes = [&shown] {
            QStringList texts;
            for (const QList<QVariant> &message : std::as_const(shown)) {
                if (message.at(0).value<addword::StatusKind>() != addword::StatusKind::Working)
                    texts.append(message.at(1).toString());
            }
            return texts;
        };
        const QString added = QStringLiteral("Added “serendipity”");
        // Before the window's start-up, texts wait for the word list.
        app->handle({platform::InstanceCommand::Kind::AddWord, "early"});
        QCOMPARE(app->addWord().waiting(), QStringList{"early"});
        QVERIFY(roundTrip(*fake, app->client()));
        QVERIFY(sent().isEmpty());
        QVERIFY(!app->statusPanel().current());
        app->handle({platform::InstanceCommand::Kind::Activate, {}});
        QVERIFY(app->window());
        QTRY_VERIFY_WITH_TIMEOUT(app->windowContent()->startUpFinished(), 5000);
        QTRY_COMPARE(sent(), QStringList{"early"});
        QTRY_COMPARE_WITH_TIMEOUT(outcomes(), QStringList{added}, 10000);
        app->handle({platform::InstanceCommand::Kind::AddWord, "late"});
        QTRY_COMPARE(sent(), (QStringList{"early", "late"}));
        QTRY_COMPARE_WITH_TIMEOUT(outcomes(), QStringList(2, added), 10000);
        // A blank text opens the add-word sheet instead.
        app->handle({platform::InstanceCommand::Kind::AddWord, "  "});
        // The selection: here (no X11) the clipboard; no hot key, so the tray item names none.
        QCOMPARE(app->trayMenu()->addSelectedAction()->text(), "Add Selected Word");
        QGuiApplication::clipboard()->setText("picked");
        app->handle({platform::InstanceCommand::Kind::AddSelection, {}});
        QTRY_COMPARE(sent().size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(outcomes(), QStringList(3, added), 10000);
        app->trayMenu()->addSelectedAction()->trigger();
        QTRY_COMPARE(sent(), (QStringList{"early", "late", "picked", "picked"}));
        QTRY_COMPARE_WITH_TIMEOUT(outcomes(), QStringList(4, added), 10000);
        QGuiApplication::clipboard()->clear();
        app->trayMenu()->addSelectedAction()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(outcomes(), QStringList(4, added) << "Copy the word (Ctrl+C) and try again", 10000);
    }
};

QTEST_MAIN(TstShell)
#include "tst_shell.moc"
