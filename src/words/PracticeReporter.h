#pragma once

#include "core/time/Clock.h"
#include "words/WordRecords.h"
#include "words/WordsAPI.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

// The one way practice answers reach the back end (POST /practice/<word id>): training, the
// games and the push quiz all report through it. GUI thread only.
namespace vesk::words {

class WordsStore;

class PracticeReporter : public QObject
{
    Q_OBJECT
public:
    // An answer goes out at most this many times: once, then again after 2, 4 and 8 s.
    static constexpr int maxAttempts = 4;
    static constexpr Millis firstRetryWait = 2s;

    // Gets the back end's reply once its word is in the store; none when the answer could not
    // be reported (failed for good, or dropped by a sign-out).
    using Reply = std::function<void(const std::optional<PracticeResult> &result)>;

    // Borrows both; the client must outlive the reporter. Once the store is gone, nothing more
    // is sent and replies are dropped.
    PracticeReporter(APIClient &client, WordsStore &store, QObject *parent = nullptr);
    ~PracticeReporter() override;

    // Reports one answer without waiting. A failure that may pass by itself (no connection, a
    // time-out, a 5xx, 408 or 429 answer) sends the answer again after a growing wait, while the
    // program runs; an answer the back end took (any 2xx answer, even one that doesn't decode)
    // is never sent again. One word's answers go out in the order they were given, each after
    // the one before it has ended. The reply's word replaces the stored one. An answer that
    // cannot be reported is announced through reportFailed. A sign-out (the store's reset)
    // drops the answers not yet sent: they were the leaving learner's.
    void report(const QString &wordId, const PracticeBody &body, Reply reply);

    // Answers sent or waiting to be sent.
    int pending() const;

    // Whether sending the same answer again may succeed.
    static bool worthRetrying(const std::exception &error);

Q_SIGNALS:
    // An answer was not saved, after its retries; the application says so in a toast.
    void reportFailed(const QString &wordId);

private:
    struct Queued
    {
        PracticeBody body;
        Reply reply;
        quint64 generation; // the store's, when the answer was given
    };
    QCoro::Task<> sendQueue(QString wordId);
    QCoro::Task<std::optional<PracticeResult>> send(QString wordId, Queued queued);
    // Whether the store is still the one of the learner who gave the answer.
    bool sameLearner(const Queued &queued) const;

    APIClient &m_client;
    QPointer<WordsStore> m_store;
    QHash<QString, std::deque<Queued>> m_queues; // per word; the front one is being sent
    std::stop_source m_stop;                     // requested when the reporter goes
};

} // namespace vesk::words
