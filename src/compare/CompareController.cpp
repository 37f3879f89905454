/*
 * Holds the state of one word's comparisons and changes it through three coroutines that load,
 * compare and delete. A flag or value that bars a second run is set before the coroutine starts,
 * since it runs at once up to its first wait. After each wait the guarded pointer to the
 * controller is tested before a member is touched. State is changed first and signals come last,
 * so listeners read the new values.
 */
#include "compare/CompareController.h"

#include "compare/CompareAPI.h"
#include "compare/CompareRules.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "words/WordsStore.h"

namespace vesk::compare {

CompareController::CompareController(words::Word word, words::WordsStore *store, APIClient &client, QObject *parent)
    : QObject(parent)
    , m_word(std::move(word))
    , m_store(store)
    , m_client(client)
{
    // Suggestions are worked out from the store at each call, so a change of its words only has to
    // be announced.
    if (m_store)
        connect(m_store, &words::WordsStore::wordsChanged, this, &CompareController::listsChanged);
}

QList<words::Word> CompareController::suggestionsFor(const QString &query) const
{
    return suggestions(m_store ? m_store->words() : QList<words::Word>{}, m_word, query);
}

void CompareController::loadSessions()
{
    if (m_loadStarted)
        return;
    // Never set back, so a failed load is not tried again.
    m_loadStarted = true;
    runLoad();
}

QCoro::Task<> CompareController::runLoad()
{
    QPointer<CompareController> self(this);
    QList<CompareSession> loaded;
    try {
        QList<CompareSession> answer = co_await CompareAPI::sessions(m_client);
        loaded = std::move(answer);
    } catch (const std::exception &) {
        // No saved comparisons to show, and nothing to say about it.
    }
    if (!self)
        co_return;
    m_sessions = std::move(loaded);
    Q_EMIT listsChanged();
}

void CompareController::compare(const QString &text)
{
    if (m_comparing)
        return;
    m_error.reset();
    m_failedText.reset();
    // Set before changed() goes out, so listeners find the old error gone and the comparison
    // running.
    m_comparing = text;
    Q_EMIT changed();
    runCompare(text);
}

QCoro::Task<> CompareController::runCompare(QString text)
{
    QPointer<CompareController> self(this);
    std::optional<CompareResult> result;
    QString failure;
    try {
        CompareResult answer = co_await CompareAPI::compare(m_word.id, text, m_client);
        result = std::move(answer);
    } catch (const ApiError &e) {
        if (e.kind() == ApiError::Kind::Http && e.status() == 409)
            failure = localized(QStringLiteral("compare.typeHint"));
        else if (e.kind() == ApiError::Kind::Decoding || e.kind() == ApiError::Kind::TooLarge)
            failure = localized(QStringLiteral("compare.failed")); // the reader's own words mean nothing to the learner
        else
            failure = e.description();
    } catch (const std::exception &e) {
        failure = describe(e);
    }
    if (!self)
        co_return;
    if (!result) {
        m_error = failure;
        m_failedText = text;
        m_comparing.reset();
        Q_EMIT changed();
        co_return;
    }
    m_result = std::move(result);
    // The result is announced while m_comparing is still set: it can be shown at once, but a new
    // comparison is refused until the saved ones have been reloaded.
    Q_EMIT changed();
    // The new comparison joins the saved ones; a failed reload keeps the old list.
    try {
        QList<CompareSession> answer = co_await CompareAPI::sessions(m_client);
        if (self)
            m_sessions = std::move(answer);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    m_comparing.reset();
    Q_EMIT listsChanged();
    Q_EMIT changed();
}

void CompareController::submit(const QString &query)
{
    if (m_comparing)
        return;
    // The text of a listed suggestion does not count as typed, so submitting it starts nothing.
    if (canCompareTyped(query, m_word, suggestionsFor(query)))
        compare(typedText(query));
}

void CompareController::retry()
{
    if (const std::optional<QString> text = m_failedText) // a copy: compare() forgets the failure
        compare(*text);
}

void CompareController::goBack()
{
    if (!m_result)
        return;
    m_result.reset();
    Q_EMIT changed();
}

void CompareController::deleteResult(const CompareResult &result)
{
    if (m_deleting)
        return;
    m_deleting = true;
    runDelete(result);
}

// The result is copied because the caller's reference may point into m_result, which is reset
// below or by goBack() during the wait.
QCoro::Task<> CompareController::runDelete(CompareResult result)
{
    QPointer<CompareController> self(this);
    QString failure;
    bool gone = false;
    try {
        co_await CompareAPI::deleteSession(result.id, m_client);
        gone = true;
    } catch (const ApiError &e) {
        // Already deleted elsewhere counts as deleted.
        gone = e.kind() == ApiError::Kind::Http && e.status() == 404;
        // Filled for a 404 too, but read only when the comparison is not gone.
        failure = e.description();
    } catch (const std::exception &e) {
        failure = describe(e);
    }
    if (!self)
        co_return;
    // Cleared before the signals, so a listener may start the next deletion from its slot.
    m_deleting = false;
    if (!gone) {
        Q_EMIT deleteFailed(result.id, failure);
        co_return;
    }
    m_sessions.removeIf([&](const CompareSession &s) { return s.id == result.id; });
    // Another result may have come up during the wait; it stays.
    if (m_result && m_result->id == result.id)
        m_result.reset();
    Q_EMIT listsChanged();
    Q_EMIT changed();
}

} // namespace vesk::compare
