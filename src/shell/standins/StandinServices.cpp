/*
 * In-memory versions of the shell's ports that record each request instead of doing the work.
 * State lives in plain members, and the two coroutines finish without waiting on anything. Words
 * added before attachWords() queue up and are moved over by it.
 */
#include "shell/standins/StandinServices.h"

#include "shell/Texts.h"
#include "ui/PlaceholderScreen.h"

namespace vesk::shell::standin {

void PushManager::setPendingWord(std::optional<QString> word)
{
    // Setting the same word twice, or clearing an empty one, emits nothing.
    if (word == m_pending)
        return;
    m_pending = std::move(word);
    Q_EMIT pendingWordChanged();
}

QCoro::Task<> PushManager::setSignedIn(bool signedIn)
{
    m_reports.append(signedIn);
    co_return;
}

void AddWordService::attachWords()
{
    m_attached = true;
    // The exchange empties the queue, so a second attach adds nothing again. Adding "a",
    // attaching, then adding "b" leaves "a", "b" in m_added.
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

QCoro::Task<> AddWordService::addSelectedWord()
{
    ++m_selectionRequests;
    co_return;
}

QWidget *Screens::create(Screen screen, const ScreenArgs &args, QWidget *parent)
{
    // Stays empty for a screen without a case.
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
    }
    return new ui::PlaceholderScreen(title, args.dismiss, parent);
}

} // namespace vesk::shell::standin
