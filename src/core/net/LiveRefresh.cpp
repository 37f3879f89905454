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
        std::unique_ptr<EventStream> stream;
        try {
            stream = co_await m_client.events(path, stop);
        } catch (const std::exception &e) {
            if (isCancellation(e) || stop.stop_requested())
                co_return;
        }
        bool delivered = false; // a line came: the stream was really open
        if (stream) {
            if (std::exchange(missedChanges, false))
                co_await catchUpRefresh();
            try {
                while (!stop.stop_requested()) {
                    const std::optional<QString> line = co_await stream->nextLine();
                    if (!line)
                        break;
                    delivered = true;
                    if (isChangeEvent(*line))
                        co_await catchUpRefresh();
                }
            } catch (const std::exception &e) {
                if (isCancellation(e))
                    co_return;
            }
            stream.reset();
        }
        if (stop.stop_requested())
            co_return;
        // A stream that ended without a line (an empty answer, a page a proxy closed) failed as
        // an open does: the wait grows, and its end asks for no reload.
        const Millis wait = delivered ? kFirstBackoff : backoff;
        // A wait cut short by the stop is no error: the check below ends the run.
        const bool waited = co_await Clock::instance().sleep(wait, stop);
        if (!waited || stop.stop_requested())
            co_return;
        if (delivered) {
            missedChanges = true;
            backoff = 2 * kFirstBackoff;
        } else {
            backoff = std::min(backoff * 2, kBackoffCap);
        }
    }
}

} // namespace vesk
