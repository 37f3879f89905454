#include "words/WordsReloader.h"

#include <QGuiApplication>

namespace vesk::words {

WordsReloader::WordsReloader(WordsStore &store, QObject *parent)
    : QObject(parent)
    , m_store(&store)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                activated();
        });
    }
}

WordsReloader::~WordsReloader()
{
    m_periodicStop.request_stop();
}

bool WordsReloader::isActive() const
{
    if (m_isActive)
        return m_isActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void WordsReloader::appear()
{
    if (m_shown || !m_store)
        return;
    m_shown = true;
    askedLoad(false);
    m_periodicStop = std::stop_source();
    periodic(m_periodicStop.get_token());
}

void WordsReloader::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_periodicStop.request_stop();
}

void WordsReloader::reload()
{
    if (m_store)
        askedLoad(true);
}

QCoro::Task<> WordsReloader::askedLoad(bool force)
{
    QPointer<WordsReloader> self(this);
    QPointer<WordsStore> store = m_store;
    if (++m_askedLoads == 1)
        Q_EMIT askedLoadOnWayChanged();
    co_await store->load(force);
    if (self && --self->m_askedLoads == 0)
        Q_EMIT self->askedLoadOnWayChanged();
}

void WordsReloader::activated()
{
    // A list on its way is as new as a reload would bring (the window of a start is activated
    // while its first load is still out).
    if (m_store && m_store->fetchAge() >= kActivationAge && !m_store->isLoadInFlight())
        m_store->load(true);
}

QCoro::Task<> WordsReloader::periodic(std::stop_token stop)
{
    QPointer<WordsReloader> self(this);
    while (!stop.stop_requested()) {
        const bool waited = co_await Clock::instance().sleep(kPeriod, stop);
        // Leaving the tab ends the check at once, without a last look.
        if (!waited || stop.stop_requested() || !self || !self->m_store)
            co_return;
        // A load on its way is as new as this one would be. Queued behind it, this one would
        // go out the moment it failed, so a list that never came whole would never say so.
        if (self->isActive() && self->m_store->fetchAge() >= kPeriodicAge && !self->m_store->isLoadInFlight()) {
            QPointer<WordsStore> store = self->m_store;
            co_await store->load(true);
        }
    }
}

} // namespace vesk::words
