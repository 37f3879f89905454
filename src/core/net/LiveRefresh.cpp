#include "core/net/LiveRefresh.h"

#include "core/net/APIClient.h"

namespace vesk {

LiveRefresh::LiveRefresh(APIClient &client, RefreshTargets targets)
    : m_client(client)
    , m_targets(std::move(targets))
{
}

bool LiveRefresh::isChangeEvent(const QString &line)
{
    return line.startsWith(QLatin1String(kEventPrefix));
}

namespace {

QCoro::Task<> trailingWordsReload(std::shared_ptr<bool> pending, std::function<QCoro::Task<>(bool force)> loadWords,
                                  Millis wait, std::stop_token stop)
{
    const bool waited = co_await Clock::instance().sleep(wait, stop);
    // From here on a skipped refresh waits for a fetch of its own again.
    *pending = false;
    if (!waited || stop.stop_requested())
        co_return;
    co_await loadWords(true);
}

} // namespace

void LiveRefresh::scheduleTrailingWordsReload(Millis wait)
{
    if (!m_targets.loadWords || *m_trailingPending)
        return;
    *m_trailingPending = true;
    trailingWordsReload(m_trailingPending, m_targets.loadWords, std::max(wait, Millis(0)), m_stop);
}

QCoro::Task<> LiveRefresh::catchUpRefresh()
{
    const QDateTime lastFetch = m_targets.wordsLastFetch ? m_targets.wordsLastFetch() : QDateTime();
    const qint64 ageMs = lastFetch.isValid() ? lastFetch.msecsTo(Clock::instance().wallNow()) : kWordsStaleAfter.count();
    if (ageMs >= kWordsStaleAfter.count()) {
        if (m_targets.loadWords)
            co_await m_targets.loadWords(true);
    } else {
        scheduleTrailingWordsReload(kWordsStaleAfter - Millis(ageMs));
    }
    if (m_targets.loadBooks)
        co_await m_targets.loadBooks(true);
}

QCoro::Task<> LiveRefresh::timedCatchUp(Millis &spent)
{
    const Millis from = Clock::instance().now();
    co_await catchUpRefresh();
    spent += Clock::instance().now() - from;
}

QCoro::Task<> LiveRefresh::eventsListener(bool signedIn, std::stop_token stop)
{
    if (!signedIn || stop.stop_requested())
        co_return;
    m_stop = stop;
    Millis backoff = kFirstBackoff;
    // A stream that was really open has ended since the last catch-up: changes may have been missed.
    bool missedChanges = false;
    const QString path = QString::fromLatin1(kPath);

    for (;;) {
        const Millis asked = Clock::instance().now();
        // The time the stream's refreshes took: one cut on the way has brought all its lines at
        // once, however long they kept it from reading its end.
        Millis refreshing{0};
        std::unique_ptr<EventStream> stream;
        try {
            stream = co_await m_client.events(path, stop);
        } catch (const std::exception &e) {
            if (isCancellation(e) || stop.stop_requested())
                co_return;
        }
        const bool opened = stream != nullptr;
        if (opened) {
            if (std::exchange(missedChanges, false))
                co_await timedCatchUp(refreshing);
            try {
                while (!stop.stop_requested()) {
                    const std::optional<QString> line = co_await stream->nextLine();
                    if (!line)
                        break;
                    if (isChangeEvent(*line))
                        co_await timedCatchUp(refreshing);
                }
            } catch (const std::exception &e) {
                if (isCancellation(e))
                    co_return;
            }
            stream.reset();
        }
        if (stop.stop_requested())
            co_return;
        // A stream that ended at once (an empty answer, a page or a stream a proxy cut) failed as
        // an open does: the wait grows, and its end asks for no reload.
        const bool wasOpen = opened && Clock::instance().now() - asked - refreshing >= kShortestOpenStream;
        const Millis wait = wasOpen ? kFirstBackoff : backoff;
        // A wait cut short by the stop is no error: the check below ends the run.
        const bool waited = co_await Clock::instance().sleep(wait, stop);
        if (!waited || stop.stop_requested())
            co_return;
        if (wasOpen) {
            missedChanges = true;
            backoff = 2 * kFirstBackoff;
        } else {
            backoff = std::min(backoff * 2, kBackoffCap);
        }
    }
}

} // namespace vesk
