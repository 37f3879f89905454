/*
 * Sends practice answers through one queue per word, each drained by a single coroutine. report()
 * appends an answer and starts sendQueue if the queue was idle; sendQueue passes the front answer
 * to send(), which does the tries, the store update and the failure signal, then pops it and calls
 * its reply. Different words are sent independently.
 */
#include "words/PracticeReporter.h"

#include "core/net/APIError.h"
#include "words/WordsStore.h"

#include <QPointer>

namespace vesk::words {

PracticeReporter::PracticeReporter(APIClient &client, WordsStore &store, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_store(&store)
{
}

PracticeReporter::~PracticeReporter()
{
    // Waits between tries end now; their answers are not sent.
    m_stop.request_stop();
}

// The generation noted in report() is compared with the store's present one; a destroyed store
// counts as a different learner.
bool PracticeReporter::sameLearner(const Queued &queued) const
{
    return m_store && m_store->generation() == queued.generation;
}

int PracticeReporter::pending() const
{
    // The answer being sent is included, because sendQueue pops it only after send() has ended.
    int n = 0;
    for (const auto &queue : m_queues)
        n += int(queue.size());
    return n;
}

bool PracticeReporter::worthRetrying(const std::exception &error)
{
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        return transport->kind() != TransportError::Kind::Cancelled;
    if (const auto *api = dynamic_cast<const ApiError *>(&error)) {
        if (api->kind() != ApiError::Kind::Http)
            return false;
        const int status = api->status();
        return status >= 500 || status == 408 || status == 429;
    }
    // Exceptions of other types are not retried, as nothing tells whether they would pass.
    return false;
}

void PracticeReporter::report(const QString &wordId, const PracticeBody &body, Reply reply)
{
    std::deque<Queued> &queue = m_queues[wordId];
    // Must be read before the push. An answer stays at the front while it is sent, so a non-empty
    // queue means a sendQueue is already running and will reach the new one.
    const bool idle = queue.empty();
    queue.push_back(Queued{body, std::move(reply), m_store ? m_store->generation() : 0});
    if (idle)
        sendQueue(wordId);
}

QCoro::Task<> PracticeReporter::sendQueue(QString wordId)
{
    QPointer<PracticeReporter> self(this);
    for (;;) {
        // A copy, because the reply is still needed after the entry has been popped.
        const Queued queued = m_queues[wordId].front();
        const std::optional<PracticeResult> result = co_await send(wordId, queued);
        if (!self)
            co_return;
        // Looked up again after the wait, since answers for other words may have been added to the
        // hash meanwhile and invalidated older iterators.
        const auto it = m_queues.find(wordId);
        it->pop_front();
        // Settled before the reply runs, because the reply may call report() for the same word. If
        // the queue was erased, that call starts a new sendQueue and this one ends; otherwise it
        // only appends. Either way one loop serves the word.
        const bool more = !it->empty();
        if (!more)
            m_queues.erase(it);
        if (queued.reply)
            queued.reply(result);
        // The reply may have destroyed the reporter, so self is tested again.
        if (!more || !self)
            co_return;
    }
}

QCoro::Task<std::optional<PracticeResult>> PracticeReporter::send(QString wordId, Queued queued)
{
    QPointer<PracticeReporter> self(this);
    // A local token stays valid after the reporter and its stop source are gone.
    const std::stop_token stop = m_stop.get_token();
    Millis wait = firstRetryWait;
    for (int attempt = 1;; ++attempt) {
        // An answer given before a sign-out is never sent in the next learner's name.
        if (!sameLearner(queued))
            co_return std::nullopt;
        std::optional<PracticeResult> result;
        bool taken = false;  // the back end answered 2xx
        bool retry = false;
        bool quiet = false; // a cancelled call, an ended session: nothing to tell the learner
        try {
            result = co_await WordsAPI::practice(wordId, queued.body, m_client);
            taken = true;
        } catch (const ApiError &e) {
            // A reply that doesn't decode still means the answer was saved.
            taken = e.kind() == ApiError::Kind::Decoding;
            retry = worthRetrying(e);
            quiet = e.kind() == ApiError::Kind::Unauthorized;
        } catch (const std::exception &e) {
            retry = worthRetrying(e);
            quiet = isCancellation(e);
        }
        if (!self || stop.stop_requested())
            co_return std::nullopt;
        if (taken) {
            // A reply about another word, or one that comes after a sign-out, is not applied.
            if (!result || !sameLearner(queued))
                co_return std::nullopt;
            // A reply about another word leaves the store alone but is still handed to the caller.
            if (result->word.id == wordId)
                m_store->replace(result->word);
            co_return result;
        }
        if (!retry || attempt >= maxAttempts) {
            // Only the last failure is announced, and not when the session ended, the call was
            // cancelled or the learner changed.
            if (!quiet && sameLearner(queued))
                Q_EMIT reportFailed(wordId);
            co_return std::nullopt;
        }
        if (!co_await Clock::instance().sleep(wait, stop) || !self)
            co_return std::nullopt;
        wait *= 2;
    }
}

} // namespace vesk::words
