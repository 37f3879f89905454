/*
 * Keeps the search screen's state and refreshes it with two coroutines: runQuery for the hits,
 * runLoad for the word list and the recent searches. appear() starts both and disappear() asks
 * both to stop, each through its own stop source. setQuery restarts only runQuery. Each coroutine
 * holds a QPointer to the controller and checks it after a wait before touching members.
 */
#include "words/SearchController.h"

#include "core/text/Text.h"
#include "words/WordFilters.h"

namespace vesk::words {

SearchController::SearchController(WordsStore &store, APIClient &client, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_client(client)
{
    connect(&store, &WordsStore::wordsChanged, this, &SearchController::changed);
}

SearchController::~SearchController()
{
    m_queryStop.request_stop();
    m_loadStop.request_stop();
}

APIClient &SearchController::client() const
{
    return m_client;
}

QString SearchController::trimmedQuery() const
{
    return text::trimmedWhitespace(m_query);
}

void SearchController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged(m_query);
    // Compares trimmed texts, so going from "cat" to "cat " does not start a new search. While the
    // screen is hidden the query is only stored, and appear() searches for it later.
    if (m_shown && trimmedQuery() != m_runningFor)
        restartQueryTask();
    Q_EMIT changed();
}

QList<Word> SearchController::recentlyAdded() const
{
    return m_store ? recentlyAddedWords(m_store->words(), kRecentlyAddedLimit) : QList<Word>();
}

SearchController::Content SearchController::content() const
{
    if (trimmedQuery().isEmpty())
        return Content::Idle;
    // While a request is out, an empty hit list still counts as Results, which leaves the place to
    // the spinner.
    if (m_results.isEmpty() && !m_searching)
        return Content::NoResults;
    return Content::Results;
}

bool SearchController::showsSpinner() const
{
    // Hits of an earlier search suppress the spinner: they stay visible until the new answer
    // replaces them.
    return m_searching && text::graphemeCount(trimmedQuery()) >= 2 && m_results.isEmpty();
}

void SearchController::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    // A stop source cannot be reset once stopped, so each appearance needs a new one.
    m_loadStop = std::stop_source();
    runLoad(m_loadStop.get_token());
    restartQueryTask();
}

void SearchController::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_loadStop.request_stop();
    // Ends a pending debounce wait. A search already sent is not dropped by this: runQuery checks
    // only the request number after it.
    m_queryStop.request_stop();
}

void SearchController::restartQueryTask()
{
    // The old task is stopped first, so of several quick changes only the last outlives its wait
    // and sends a request.
    m_queryStop.request_stop();
    m_queryStop = std::stop_source();
    m_runningFor = trimmedQuery();
    runQuery(m_runningFor, m_queryStop.get_token());
}

QCoro::Task<> SearchController::runQuery(QString trimmed, std::stop_token stop)
{
    QPointer<SearchController> self(this);
    const bool waited = co_await Clock::instance().sleep(kDebounce, stop);
    if (!waited || stop.stop_requested() || !self)
        co_return;
    // Characters are counted as graphemes, so a letter with a combining accent is one. An empty
    // query comes here too and clears the old hits.
    if (text::graphemeCount(trimmed) < 2) {
        self->m_results.clear();
        Q_EMIT self->changed();
        co_return;
    }
    // Numbered only after the debounce, so abandoned waits use no number. If request 4 is still
    // out when 5 is sent, the answer to 4 finds 5 here and is discarded.
    const quint64 seq = ++self->m_requestSeq;
    self->m_searching = true;
    Q_EMIT self->changed();

    QList<SearchHit> hits;
    try {
        QString text = trimmed;
        hits = co_await WordsAPI::search(std::move(text), self->client());
    } catch (...) {
        // A failed search ends like one without hits.
        hits.clear();
    }
    // A newer search that has already gone out applies its own answer; an older answer
    // arriving late never replaces it.
    if (!self || seq != self->m_requestSeq)
        co_return;
    self->m_results = std::move(hits);
    self->m_searching = false;
    Q_EMIT self->changed();
}

QCoro::Task<> SearchController::runLoad(std::stop_token stop)
{
    QPointer<SearchController> self(this);
    QPointer<WordsStore> store = m_store;
    if (store)
        co_await store->load(false);
    // Checked after each wait, so a load stopped by leaving the screen keeps the previous recents.
    if (stop.stop_requested() || !self)
        co_return;
    QList<RecentSearch> recents;
    try {
        recents = co_await WordsAPI::recentSearches(self->client());
    } catch (...) {
        recents.clear();
    }
    if (stop.stop_requested() || !self)
        co_return;
    self->m_recents = std::move(recents);
    Q_EMIT self->changed();
}

void SearchController::deleteRecent(const RecentSearch &entry)
{
    // Copied first, because `entry` may refer to an element of m_recents that the removal below
    // destroys.
    const QString id = entry.id;
    m_recents.removeIf([&](const RecentSearch &r) { return r.id == id; });
    Q_EMIT changed();
    // Not awaited: the entry is already gone from the list, and the outcome of the call does not
    // bring it back.
    WordsAPI::deleteRecentSearch(id, client());
}

void SearchController::clearRecents()
{
    m_recents.clear();
    Q_EMIT changed();
    WordsAPI::clearRecentSearches(client());
}

void SearchController::rememberQuery()
{
    WordsAPI::saveRecentSearch(trimmedQuery(), client());
}

std::optional<WordType> SearchController::categoryType(const std::optional<QString> &category)
{
    if (!category)
        return std::nullopt;
    return json::EnumCodec<WordType>::fromWire(*category);
}

} // namespace vesk::words
