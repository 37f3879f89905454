#pragma once

#include "words/WordsStore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <stop_token>

// When the Words tab reloads the list: once when it comes into view (only if nothing is
// loaded), on demand, when the application becomes active and the last fetch is at least 5 s
// old, and, while the tab is in view, every 30 s when the application is active and the last
// fetch is at least 20 s old. Neither of the last two reloads while a load is on its way. It
// only calls the store; the store's state drives the screen. The loads of the first two are
// asked for (the screen shows that they are on their way); those of the last two run in the
// background, and the screen goes on showing what it showed (the list, or why it could not be
// loaded) until they end.
namespace vesk::words {

class WordsReloader : public QObject
{
    Q_OBJECT
public:
    static constexpr Millis kActivationAge = 5s;
    static constexpr Millis kPeriod = 30s;
    static constexpr Millis kPeriodicAge = 20s;

    // `isActive` tells whether the application is active (the default asks the application).
    explicit WordsReloader(WordsStore &store, QObject *parent = nullptr);
    ~WordsReloader() override;

    void setActiveCheck(std::function<bool()> isActive) { m_isActive = std::move(isActive); }

    // The tab came into view: load unless loaded, and start the periodic check.
    void appear();
    // The tab left the view: the periodic check stops at once.
    void disappear();
    bool isShown() const { return m_shown; }

    // A reload the learner asked for (bar button, pull, F5).
    void reload();
    // The application became active.
    void activated();

    // Whether a load asked for here (the tab's first load, a reload the learner asked for) is on
    // its way.
    bool isAskedLoadOnWay() const { return m_askedLoads > 0; }

Q_SIGNALS:
    void askedLoadOnWayChanged();

private:
    QCoro::Task<> periodic(std::stop_token stop);
    // Loads through the store, counted as asked for until the load ends.
    QCoro::Task<> askedLoad(bool force);
    bool isActive() const;

    QPointer<WordsStore> m_store;
    std::function<bool()> m_isActive;
    std::stop_source m_periodicStop;
    bool m_shown = false;
    int m_askedLoads = 0;
};

} // namespace vesk::words
