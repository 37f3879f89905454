#pragma once

#include "core/time/Clock.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <stop_token>

namespace vesk {

class APIClient;

// What the live-refresh listener reloads. The application shell wires these to the word and
// book stores; tests hand in recorders.
struct RefreshTargets
{
    // The time (Clock::wallNow() scale) of the last successful word-list fetch.
    std::function<QDateTime()> wordsLastFetch;
    // The stores' load(force:): each handles its own failures and never throws.
    std::function<QCoro::Task<>(bool force)> loadWords;
    std::function<QCoro::Task<>(bool force)> loadBooks;
};

// Keeps the back end's event stream open while a learner is signed in, and reloads the word
// list and the books when a change event arrives and after every reopened stream.
//
// Owned by whoever runs it (the application shell); it must outlive the listener's task.
// Every wait goes through Clock::instance().
class LiveRefresh
{
public:
    static constexpr const char *kPath = "/events";
    static constexpr const char *kEventPrefix = "event: changed";
    static constexpr Millis kFirstBackoff = 3s;
    static constexpr Millis kBackoffCap = 30s;
    static constexpr Millis kWordsStaleAfter = 1s;
    // A stream that ended less than this after it was asked for (the refreshes it asked for left
    // out) was cut on the way, by a proxy or a network that ends such answers, rather than ended
    // by the back end. Such a cut comes within a round trip or two of the request, with whatever
    // the stream had brought; the back end ends a stream only after a while (a restart, a deploy,
    // a host's cap on an answer's life, its 90 s of silence) and writes a comment line every
    // ~30 s. A stream cut just past the bound reloads once every 13 s at most, not every 3 s.
    static constexpr Millis kShortestOpenStream = 10s;

    LiveRefresh(APIClient &client, RefreshTargets targets);

    // Runs until `stop` is requested (sign-out, an expired session, the window closed); when
    // nobody is signed in it returns at once without a request. Never throws. A run whose opens
    // keep failing waits 3, 6, 12, 24, 30, 30... s between attempts; a stream that ends or breaks
    // within kShortestOpenStream of its request counts as a failed open, whatever it brought (a
    // change event in it still refreshes). A stream that stayed open longer is reopened after
    // 3 s, and the next stream that opens reloads before it reads; the first open of a run
    // reloads nothing.
    QCoro::Task<> eventsListener(bool signedIn, std::stop_token stop);

    // The words (when their last fetch is at least 1 s old), then the books, one after the other.
    // A word list skipped for being too fresh is fetched once more when its second has passed:
    // the change that was skipped may have come after that fetch. However many refreshes skip
    // it meanwhile, one trailing fetch is waiting at a time; it does not hold up the stream,
    // and the run's stop (sign-out) cancels it.
    QCoro::Task<> catchUpRefresh();

    // Whether a line of the stream asks for a refresh.
    static bool isChangeEvent(const QString &line);

private:
    void scheduleTrailingWordsReload(Millis wait);
    // catchUpRefresh(), adding the time it took to `spent`.
    QCoro::Task<> timedCatchUp(Millis &spent);

    APIClient &m_client;
    RefreshTargets m_targets;
    std::stop_token m_stop; // the running listener's
    // Whether a trailing word-list fetch is waiting; shared with it, as it may outlive this object.
    std::shared_ptr<bool> m_trailingPending = std::make_shared<bool>(false);
};

} // namespace vesk
