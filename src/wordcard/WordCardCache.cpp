/*
 * Fetches word cards over the API and keeps the ones that arrive in a hash under a normalised
 * term. Both preparing methods wrap prepareCard in a job; schedule starts it or queues it, runJob
 * counts it, and jobFinished hands the freed slot to the next in the queue. lookupCard goes
 * straight to requestCard, outside queue and cap. Coroutines note m_generation before they send
 * and store only if it is unchanged afterwards, which is how clear() shuts out late answers.
 * Nothing is locked, so calls belong on one thread.
 */
#include "wordcard/WordCardCache.h"

#include "core/text/Text.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <memory>

namespace vesk::wordcard {

namespace {

// {"data": card} or {"data": null}; a missing "data" fails.
struct OptionalCardEnvelope
{
    std::optional<WordCardData> data;
    static OptionalCardEnvelope fromJson(const json::Reader &r)
    {
        if (!r.contains("data"))
            throw json::DecodingError(QStringLiteral("missing key \"data\" at %1").arg(r.path()));
        return {r.optional<WordCardData>("data")};
    }
};

} // namespace

// The cap is raised to at least 1: with 0, schedule would queue each job, and as the queue is
// drained only when a job finishes, none would start.
WordCardCache::WordCardCache(APIClient &client, int maxInFlight, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_maxInFlight(std::max(1, maxInFlight))
{
}

APIClient &WordCardCache::client() const
{
    return m_client;
}

QString WordCardCache::key(const QString &term)
{
    return text::trimmedWhitespace(term).toLower();
}

std::optional<WordCardData> WordCardCache::cachedCard(const QString &term) const
{
    const auto it = m_cards.constFind(key(term));
    if (it == m_cards.cend())
        return std::nullopt;
    return *it;
}

void WordCardCache::store(const QString &term, const WordCardData &card)
{
    m_cards.insert(key(term), card);
}

void WordCardCache::clear()
{
    // Queued jobs stay in the queue; when their turn comes they see the new number and end without
    // a request. m_inFlight is left alone because running requests still give their slots back.
    ++m_generation;
    m_cards.clear();
}

QCoro::Task<std::optional<WordCardData>> WordCardCache::requestCard(ApiRequest request)
{
    try {
        const QByteArray bytes = co_await client().send(std::move(request));
        std::optional<WordCardData> card = APIClient::decodeBare<OptionalCardEnvelope>(bytes).data;
        co_return card;
    } catch (const std::exception &) {
        // Send and decoding errors end here as "no card", so callers cannot tell a failure from
        // null data.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<WordCardData>> WordCardCache::lookupCard(QString term)
{
    if (auto card = cachedCard(term))
        co_return card;
    QPointer<WordCardCache> self(this);
    const quint64 generation = m_generation;
    ApiRequest r;
    r.method = HTTPMethod::GET;
    r.path = QStringLiteral("/word-cards/lookup");
    r.query.insert(QStringLiteral("q"), term);
    r.timeout = 20s;
    std::optional<WordCardData> card = co_await requestCard(std::move(r));
    // `self` is tested before m_generation, since reading the member needs a living cache. The
    // caller gets the card even when it is not stored.
    if (card && self && generation == m_generation)
        store(term, *card);
    co_return card;
}

void WordCardCache::schedule(std::function<QCoro::Task<>()> job, std::shared_ptr<const void> batch, std::stop_token stop,
                             QString term)
{
    if (m_inFlight < m_maxInFlight)
        runJob(std::move(job));
    else
        m_waiting.push_back(Waiting{std::move(job), std::move(batch), std::move(stop), std::move(term)});
}

bool WordCardCache::isDropped(const Waiting &waiting) const
{
    // Prefetch jobs carry no term and no stop token, so they are never dropped here: each must run
    // to be counted as done.
    return waiting.stop.stop_requested() || (!waiting.term.isEmpty() && m_cards.contains(key(waiting.term)));
}

void WordCardCache::dropStopped()
{
    std::erase_if(m_waiting, [](const Waiting &w) { return w.stop.stop_requested(); });
}

int WordCardCache::queued() const
{
    return int(std::count_if(m_waiting.begin(), m_waiting.end(), [](const Waiting &w) { return !w.stop.stop_requested(); }));
}

QCoro::Task<> WordCardCache::prepareCard(QString term, quint64 generation)
{
    QPointer<WordCardCache> self(this);
    ApiRequest r;
    r.method = HTTPMethod::POST;
    r.path = QStringLiteral("/word-cards");
    r.body = QJsonValue(json::Writer().put("word", term).object());
    r.timeout = 60s;
    std::optional<WordCardData> card = co_await requestCard(std::move(r));
    if (card && self && generation == m_generation)
        store(term, *card);
}

QCoro::Task<> WordCardCache::runJob(std::function<QCoro::Task<>()> job)
{
    // `job` is a by-value parameter, so this frame keeps the closure alive while the coroutine it
    // started still reads its captures. A job must not throw, or its slot is not given back.
    QPointer<WordCardCache> self(this);
    ++m_inFlight;
    co_await job();
    if (self)
        jobFinished();
}

void WordCardCache::jobFinished()
{
    --m_inFlight;
    while (m_inFlight < m_maxInFlight && !m_waiting.empty()) {
        // Taken off the queue before it runs: a job that ends without suspending, as after
        // clear(), re-enters jobFinished from runJob.
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!isDropped(next))
            runJob(std::move(next.job));
    }
}

QCoro::Task<> WordCardCache::prefetchCards(QList<words::Word> words, Millis timeout, Progress progress, std::stop_token stop)
{
    // Shared by pointer because requests still running after the wait ends go on counting and
    // reporting.
    struct Counter
    {
        int done = 0;
        Progress progress;
        void report() const
        {
            if (progress)
                progress(done);
        }
    };
    const int total = int(words.size());
    QList<words::Word> missing;
    for (const words::Word &w : words) {
        if (!m_cards.contains(key(w.word)))
            missing.append(w);
    }
    auto counter = std::make_shared<Counter>();
    // With 10 words of which 7 are cached, the count starts at 7.
    counter->done = total - int(missing.size());
    counter->progress = progress;
    counter->report();

    const quint64 generation = m_generation;
    QPointer<WordCardCache> self(this);
    // Only the address matters: it tells this call's queue entries from those of another prefetch.
    const auto batch = std::make_shared<const int>(0);
    dropStopped();
    for (const words::Word &w : missing) {
        const QString term = w.word;
        schedule([this, self, term, generation, counter]() -> QCoro::Task<> {
            if (self && generation == m_generation)
                co_await prepareCard(term, generation);
            // Counted even when the card failed or was skipped, else the loop below would wait for
            // the full timeout.
            ++counter->done;
            counter->report();
        }, batch);
    }

    // Cancelling the caller does not end the wait early: it lasts until all are done, time is up
    // or `stop` is requested.
    const Millis deadline = Clock::instance().now() + timeout;
    while (counter->done < total && Clock::instance().now() < deadline && !stop.stop_requested()) {
        const bool waited = co_await Clock::instance().sleep(pollInterval, stop);
        if (!waited)
            break; // stopped, or the clock went away
    }
    // Nobody waits for the cards not yet asked for: they are not asked for.
    if (self)
        std::erase_if(m_waiting, [&](const Waiting &w) { return w.batch == batch; });
    // If time runs out at 6 of 10, this reports 10, and a request still running may then report 7.
    if (progress)
        progress(total);
}

void WordCardCache::prepareCards(const QList<words::Word> &words, std::stop_token stop)
{
    // Batches stopped since the last call leave the queue first, so that these wait behind none.
    dropStopped();
    const quint64 generation = m_generation;
    QPointer<WordCardCache> self(this);
    // Cards asked for in this call are not in m_cards yet, so repeats are caught here: "Run" and
    // "run " share the key "run".
    QSet<QString> asked;
    for (const words::Word &w : words) {
        const QString term = w.word;
        const QString termKey = key(term);
        if (m_cards.contains(termKey) || asked.contains(termKey))
            continue;
        asked.insert(termKey);
        // The null batch keeps these entries when a prefetch ends; the term lets isDropped skip a
        // card that has arrived meanwhile.
        schedule([this, self, term, generation]() -> QCoro::Task<> {
            if (self && generation == m_generation)
                co_await prepareCard(term, generation);
        }, nullptr, stop, term);
    }
}

} // namespace vesk::wordcard
