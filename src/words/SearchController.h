#pragma once

#include "words/WordsStore.h"

#include <QObject>
#include <QPointer>

#include <stop_token>

// The state of the Search tab: the query, the hits of the last finished search, the recent
// searches kept on the back end and the newest words of the store. A search runs 0.3 s after
// the trimmed query last changed, and only for two characters or more.
namespace vesk::words {

class SearchController : public QObject
{
    Q_OBJECT
public:
    static constexpr Millis kDebounce = 300ms;
    static constexpr int kRecentlyAddedLimit = 15;

    enum class Content { Idle, NoResults, Results };

    // Searches and recent searches go through `client`, which outlives the controller.
    SearchController(WordsStore &store, APIClient &client, QObject *parent = nullptr);
    ~SearchController() override;

    const QString &query() const { return m_query; }
    // Spaces and tabs trimmed at both ends, line breaks kept.
    QString trimmedQuery() const;
    void setQuery(const QString &query);

    const QList<SearchHit> &results() const { return m_results; }
    bool searching() const { return m_searching; }
    const QList<RecentSearch> &recents() const { return m_recents; }
    QList<Word> recentlyAdded() const;

    Content content() const;
    bool showsSpinner() const;

    // The screen came into view: load the list if needed, then the recent searches, and run
    // the search for the current query again.
    void appear();
    // The screen left the view: both stop.
    void disappear();

    void deleteRecent(const RecentSearch &entry);
    void clearRecents();
    // Records the trimmed query as a recent search (it shows at the next load of the recents).
    void rememberQuery();

    // The text of a hit's category pill key, when the category is exactly one of the types.
    static std::optional<WordType> categoryType(const std::optional<QString> &category);

Q_SIGNALS:
    void queryChanged(const QString &query);
    void changed(); // results, searching, recents or the store's words

private:
    void restartQueryTask();
    QCoro::Task<> runQuery(QString trimmed, std::stop_token stop);
    QCoro::Task<> runLoad(std::stop_token stop);
    APIClient &client() const;

    QPointer<WordsStore> m_store;
    APIClient &m_client;
    QString m_query;
    QString m_runningFor; // the trimmed query the query task was started for
    QList<SearchHit> m_results;
    bool m_searching = false;
    QList<RecentSearch> m_recents;
    bool m_shown = false;
    std::stop_source m_queryStop;
    std::stop_source m_loadStop;
    quint64 m_requestSeq = 0; // numbers each search request, newest last
};

} // namespace vesk::words
