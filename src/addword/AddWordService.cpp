/*
 * Takes texts to add, sends each through the quick-add call and reports what came of it on the
 * status display. Texts that arrive before attach() wait in a queue; later ones go straight to
 * handle(), and several can be under way at once. m_adding holds those in flight. When outcomes
 * overlap, report() queues them in m_outcomes and takeTurns() shows them one after another.
 */
#include "addword/AddWordService.h"

#include "addword/QuickAdd.h"
#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "platform/SelectionReader.h"
#include "words/WordsStore.h"

namespace vesk::addword {

AddWordService::AddWordService(APIClient &client, StatusDisplay &status, platform::SelectionSource &selection,
                               QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_status(status)
    , m_selection(selection)
{
}

AddWordService::~AddWordService()
{
    // Ends the wait in takeTurns(), which would otherwise sleep on for a service that is gone.
    m_lifetime.request_stop();
}

void AddWordService::attach(words::WordsStore *words)
{
    m_words = words;
    m_attached = true;
    // The queue is emptied before its texts are handled, each in the order it came. The store may
    // be null; texts are then still added, just not put in a list.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &text : waiting)
        handle(text);
}

void AddWordService::addWord(const QString &text)
{
    if (!m_attached) {
        m_waiting.append(text);
        return;
    }
    handle(text);
}

QCoro::Task<> AddWordService::addSelectedWord()
{
    QPointer<AddWordService> self(this);
    const platform::SelectionSource::Kind kind = m_selection.kind();
    const std::optional<QString> text = co_await m_selection.read();
    // The service may have been destroyed during the read, so no member is touched before this
    // check.
    if (!self)
        co_return;
    if (text && !text->isEmpty()) {
        co_await handle(*text);
        co_return;
    }
    report({StatusKind::Warning, kind == platform::SelectionSource::Kind::X11Primary ? messages::selectWordFirst()
                                                                                      : messages::copyWordFirst()},
           QString());
}

// The text is taken by value because callers such as addWord() don't await the task: the coroutine
// needs its own copy once they have returned.
QCoro::Task<> AddWordService::handle(QString text)
{
    QPointer<AddWordService> self(this);
    const QString cleaned = clean(text);
    if (!isAccepted(cleaned)) {
        report({StatusKind::Warning, messages::rejected()}, QString());
        co_return;
    }
    showWorking(cleaned);
    Status outcome;
    const QPointer<words::WordsStore> words = m_words;
    // Compared again after the call, to tell whether the store still holds the same learner's
    // list.
    const quint64 generation = words ? words->generation() : 0;
    try {
        const words::QuickAddResult result = co_await quickAddOnce(cleaned, std::nullopt, knownWordIds(words), m_client);
        if (!self)
            co_return;
        // A sign-out while the call ran leaves the next learner's list alone.
        if (!result.notEnglish() && result.word && words && words->generation() == generation)
            words->upsert(*result.word);
        outcome = messages::outcome(result, cleaned);
    } catch (const ApiError &e) {
        outcome = {StatusKind::Warning, e.kind() == ApiError::Kind::Unauthorized ? messages::signInFirst()
                                                                                   : e.description()};
    } catch (const std::exception &e) {
        outcome = {StatusKind::Warning, describe(e)};
    }
    // Needed besides the check inside the try block, since a failed call arrives here without
    // having passed that one.
    if (!self)
        co_return;
    bool together = false;
    for (qsizetype i = 0; i < m_adding.size(); ++i) {
        if (m_adding[i].text == cleaned) {
            // The entry leaves m_adding before report() runs, so there a non-empty m_adding means
            // that other texts are still under way.
            together = m_adding.takeAt(i).together;
            break;
        }
    }
    report(std::move(outcome), cleaned, together);
}

void AddWordService::showWorking(const QString &cleaned)
{
    const bool others = !m_adding.isEmpty();
    // Overlap is marked on both sides: if "dog" starts while "cat" is in flight, both become
    // together, and a warning for "dog" still names it after "cat" has finished.
    for (Adding &a : m_adding)
        a.together = true;
    m_adding.append({cleaned, others});
    if (!m_takingTurns)
        m_status.show(StatusKind::Working, messages::adding(cleaned));
}

void AddWordService::report(Status outcome, const QString &cleaned, bool together)
{
    together = together || m_takingTurns || !m_adding.isEmpty();
    // Only warnings that don't already contain the text get it put in front. A rejected text comes
    // with an empty cleaned and stays as it is.
    if (together && outcome.kind == StatusKind::Warning && !cleaned.isEmpty() && !outcome.text.contains(cleaned))
        outcome.text = messages::about(cleaned, outcome.text);
    if (m_takingTurns) {
        m_outcomes.append(std::move(outcome));
        return;
    }
    m_status.show(outcome.kind, outcome.text);
    if (!m_adding.isEmpty())
        takeTurns();
}

QCoro::Task<> AddWordService::takeTurns()
{
    QPointer<AddWordService> self(this);
    const std::stop_token stop = m_lifetime.get_token();
    // Set before the first wait, so outcomes arriving meanwhile are queued instead of replacing
    // the one on display. If "cat" reports while "dog" and "fox" run, and both finish during the
    // first wait, "dog" shows after one period and "fox" after the second, which ends the loop.
    m_takingTurns = true;
    for (;;) {
        const bool slept = co_await Clock::instance().sleep(StatusDisplay::kShownFor, stop);
        if (!self || !slept)
            co_return;
        if (m_outcomes.isEmpty()) {
            // The texts still on their way show as being added until their outcomes come.
            if (!m_adding.isEmpty())
                m_status.show(StatusKind::Working, messages::adding(m_adding.constLast().text));
            break;
        }
        const Status next = m_outcomes.takeFirst();
        m_status.show(next.kind, next.text);
        if (m_outcomes.isEmpty() && m_adding.isEmpty())
            break;
    }
    m_takingTurns = false;
}

} // namespace vesk::addword
