#pragma once

#include "core/net/APIClient.h"
#include "core/time/Clock.h"
#include "wordcard/WordCardRecords.h"
#include "words/Word.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// The AI cards of terms in memory, for training: it prepares the cards of a session's words
// before the first step, waiting a bounded time, and each step looks its word's card up.
// One instance, built by the application, on the GUI thread. Cards are kept by the trimmed, lower-cased term; the
// term itself is what goes to the back end. At most maxInFlight requests run at once; the rest
// wait their turn. Signing out empties it (clear()), and answers of requests sent before then
// are dropped.
namespace vesk::wordcard {

class WordCardCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultMaxInFlight = 4;
    static constexpr Millis pollInterval = 100ms;

    // `client` outlives the cache.
    explicit WordCardCache(APIClient &client, int maxInFlight = defaultMaxInFlight, QObject *parent = nullptr);

    // The key of a term: spaces and tabs trimmed (line breaks stay), lower-cased.
    static QString key(const QString &term);

    std::optional<WordCardData> cachedCard(const QString &term) const;
    int size() const { return int(m_cards.size()); }
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }

    // The cached card, else GET /word-cards/lookup?q=<term> (20 s). A card found is kept; null
    // data or any failure gives none and keeps nothing. Never throws.
    QCoro::Task<std::optional<WordCardData>> lookupCard(QString term);

    // Prepares the cards of the words that have none (POST /word-cards {"word"}, 60 s each, at
    // most maxInFlight at once) and returns when all are done, `timeout` has passed or `stop` is
    // requested (the screen that waits went away). `progress` gets the number of words done so
    // far: at the start, after each word, and the total when the wait ends. When the wait ends
    // the words still waiting for their turn are dropped (a step fetches a missing card itself);
    // requests already running go on, keep their cards and report again. Never throws.
    using Progress = std::function<void(int done)>;
    QCoro::Task<> prefetchCards(QList<words::Word> words, Millis timeout, Progress progress = {}, std::stop_token stop = {});
    // Prepares the cards of the words that have none in the background, in the order given, with
    // the same requests and the same cap as prefetchCards, and returns at once. A word whose card
    // arrived meanwhile by another way is not asked for when its turn comes; once `stop` is
    // requested, none still waiting for its turn is asked for.
    void prepareCards(const QList<words::Word> &words, std::stop_token stop);
    // Requests waiting for their turn.
    int queued() const;

    // Empties the cache (sign-out). Queued requests are not sent; late answers are dropped.
    void clear();

private:
    APIClient &client() const;
    void store(const QString &term, const WordCardData &card);
    // A job waits while maxInFlight run; `batch` names the wait it belongs to, so that the end
    // of that wait can drop it.
    void schedule(std::function<QCoro::Task<>()> job, std::shared_ptr<const void> batch, std::stop_token stop = {},
                  QString term = {});
    // Forgets the waiting requests whose batch was stopped.
    void dropStopped();
    // POST /word-cards for `term`; the card is kept unless the cache was emptied meanwhile.
    QCoro::Task<> prepareCard(QString term, quint64 generation);
    QCoro::Task<> runJob(std::function<QCoro::Task<>()> job);
    void jobFinished();
    QCoro::Task<std::optional<WordCardData>> requestCard(ApiRequest request);

    APIClient &m_client;
    int m_maxInFlight;
    int m_inFlight = 0;
    quint64 m_generation = 0;
    QHash<QString, WordCardData> m_cards;
    struct Waiting
    {
        std::function<QCoro::Task<>()> job;
        std::shared_ptr<const void> batch;
        std::stop_token stop; // requested: the job is not run
        QString term;         // a background preparation's: not run once its card is in
    };
    bool isDropped(const Waiting &waiting) const;
    std::deque<Waiting> m_waiting;
};

} // namespace vesk::wordcard
