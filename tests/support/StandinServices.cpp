/*
 * Gives the shell's test doubles their behaviour and fills gaps in presenter sets with placeholder
 * screens. The services store what they are told in lists and counters that tests read back, and
 * their coroutines finish without suspending. Screens::create() maps a screen value to a titled
 * widget, with a button bar added for Home. Both withPlaceholders() overloads take a set by value,
 * keep the entries it has and return the completed set.
 */
#include "StandinServices.h"

#include "shell/Texts.h"
#include "ui/Buttons.h"
#include "PlaceholderScreen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>

namespace vesk::shell::standin {

void PushManager::setPendingWord(std::optional<QString> word)
{
    // Setting the same word twice, or clearing when nothing is pending, emits no signal.
    if (word == m_pending)
        return;
    // Stored before the signal, so a slot that calls pendingWord() already reads the new value.
    m_pending = std::move(word);
    Q_EMIT pendingWordChanged();
}

// A QCoro::Task starts running when called, so the report is recorded even if the caller does not
// await it. Repeated values are kept, in call order.
QCoro::Task<> PushManager::setSignedIn(bool signedIn)
{
    m_reports.append(signedIn);
    co_return;
}

void AddWordService::attachWords()
{
    m_attached = true;
    // Emptying m_waiting while taking its contents means a second attachWords() adds nothing
    // twice. For example, addWord("a"), addWord("b"), attachWords(), addWord("c") leaves added()
    // as a, b, c and waiting() empty.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &text : waiting)
        m_added.append(text);
}

void AddWordService::addWord(const QString &text)
{
    if (m_attached)
        m_added.append(text);
    else
        m_waiting.append(text);
}

// Counts the request and adds no text, so added() and waiting() stay as they were.
QCoro::Task<> AddWordService::addSelectedWord()
{
    ++m_selectionRequests;
    co_return;
}

namespace {

// The home screen's stand-in: the placeholder with the account and tutorials buttons the
// home bar will hold.
QWidget *homeStandin(const QString &title, const ScreenArgs &args, QWidget *parent)
{
    auto *home = new QWidget(parent);
    auto *column = new QVBoxLayout(home);
    column->setContentsMargins(0, 12, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    auto *tutorials = new vesk::ui::SecondaryButton(localizedText("tutorials.title"), home);
    tutorials->setObjectName(QStringLiteral("homeTutorialsButton"));
    auto *profile = new vesk::ui::SecondaryButton(localizedText("nav.account"), home);
    profile->setObjectName(QStringLiteral("homeProfileButton"));
    // The order of this list is the order on screen: tutorials, then profile, both pushed right by
    // the stretch before them.
    for (vesk::ui::SecondaryButton *b : {tutorials, profile}) {
        b->setFixedWidth(160);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    column->addLayout(bar);
    // The stretch of 1 gives the placeholder the height that the bar leaves free.
    column->addWidget(new test::PlaceholderScreen(title, args.dismiss, home), 1);
    // Without a callback the button is still shown but does nothing. Using home as the context
    // ends the connection when home is destroyed.
    if (args.showProfile)
        QObject::connect(profile, &QAbstractButton::clicked, home, args.showProfile);
    if (args.showTutorials)
        QObject::connect(tutorials, &QAbstractButton::clicked, home, args.showTutorials);
    return home;
}

} // namespace

// The quiz takes its title from args.term, so a test can see which word was passed. The switch has
// no default: a newly added Screen value needs its own case, or its placeholder gets an empty
// title.
QWidget *Screens::create(Screen screen, const ScreenArgs &args, QWidget *parent)
{
    QString title;
    switch (screen) {
    case Screen::AuthFlow: title = QStringLiteral("Sign in"); break;
    case Screen::Onboarding: title = QStringLiteral("Welcome"); break;
    case Screen::Home: title = localizedText("nav.home"); break;
    case Screen::Words: title = localizedText("nav.words"); break;
    case Screen::Games: title = localizedText("nav.games"); break;
    case Screen::Search: title = localizedText("nav.search"); break;
    case Screen::Training: title = localizedText("macHome.train"); break;
    case Screen::AddWord: title = localizedText("words.addWord"); break;
    case Screen::PushQuiz: title = args.term; break;
    case Screen::Profile: title = localizedText("nav.account"); break;
    case Screen::Tutorials: title = localizedText("tutorials.title"); break;
    }
    if (screen == Screen::Home)
        return homeStandin(title, args, parent);
    return new test::PlaceholderScreen(title, args.dismiss, parent);
}

home::ui::HomePresenters withPlaceholders(home::ui::HomePresenters presenters)
{
    using Dismiss = home::ui::HomePresenters::Dismiss;
    // Makes a presenter that remembers the key, not the text, so the title is looked up when the
    // screen is built. It keeps the bare pointer, so pass string literals, which live as long as
    // the program. The screen has no parent; whoever calls the presenter must take it over.
    const auto sheet = [](const char *titleKey) {
        return [titleKey](Dismiss dismiss) -> QWidget * {
            return new test::PlaceholderScreen(localizedText(titleKey), std::move(dismiss));
        };
    };
    if (!presenters.training)
        presenters.training = sheet("macHome.train");
    // Either entry counts as given: with openProfile set, profile stays empty. The tutorials pair
    // below follows the same rule.
    if (!presenters.openProfile && !presenters.profile)
        presenters.profile = sheet("nav.account");
    if (!presenters.openTutorials && !presenters.tutorials)
        presenters.tutorials = sheet("tutorials.title");
    if (!presenters.createBook) {
        // The second callback is dropped, so this placeholder never reports a created book.
        presenters.createBook = [](Dismiss dismiss, std::function<void(const books::Book &)>) -> QWidget * {
            return new test::PlaceholderScreen(localizedText("books.createNewBook"), std::move(dismiss));
        };
    }
    if (!presenters.book) {
        // The id serves as the title, which shows which book was asked for. No dismiss is passed,
        // so there is no Close button and Escape goes through ui::dismiss.
        presenters.book = [](const QString &bookId, std::function<void(const home::BooksRoute &)>) -> QWidget * {
            return new test::PlaceholderScreen(bookId);
        };
    }
    if (!presenters.page) {
        presenters.page = [](const QString &, const QString &pageId) -> QWidget * {
            return new test::PlaceholderScreen(pageId);
        };
    }
    return presenters;
}

words::ui::Presenters withPlaceholders(words::ui::Presenters presenters)
{
    // The object name must be set after construction, because the constructor names every such
    // screen "placeholder". The presenters below capture this helper by copy, so they keep working
    // after this function returns.
    const auto named = [](const char *objectName, const char *titleKey, QWidget *parent) {
        auto *screen = new test::PlaceholderScreen(localizedText(titleKey), {}, parent);
        screen->setObjectName(QString::fromLatin1(objectName));
        return screen;
    };
    if (!presenters.editWord) {
        presenters.editWord = [named](QWidget *parent, const words::Word &, words::WordsStore &) -> QWidget * {
            return named("editWordSheet", "common.edit", parent);
        };
    }
    if (!presenters.addWord) {
        presenters.addWord = [named](QWidget *parent, const QString &initialQuery) -> QWidget * {
            QWidget *screen = named("addWordSheet", "words.addWord", parent);
            screen->setProperty("initialQuery", initialQuery);
            return screen;
        };
    }
    if (!presenters.trainingPreferences) {
        presenters.trainingPreferences = [named](QWidget *parent) -> QWidget * {
            return named("trainingPreferencesSheet", "training.preferences.sessionSize", parent);
        };
    }
    return presenters;
}

} // namespace vesk::shell::standin
