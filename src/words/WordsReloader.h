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
// only calls the store; the store's state drives the screen.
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

private:
    QCoro::Task<> periodic(std::stop_token stop);
    bool isActive() const;

    QPointer<WordsStore> m_store;
    std::function<bool()> m_isActive;
    std::stop_source m_periodicStop;
    bool m_shown = false;
};

} // namespace vesk::words
