#pragma once

#include "core/json/ListStream.h"
#include "core/time/Clock.h"
#include "words/WordFilters.h"
#include "words/WordsAPI.h"

#include <QCoroTask>
#include <functional>
#include <QHash>
#include <QObject>
#include <QSet>

#include <stop_token>

// The learner's word list in memory, on the GUI thread, for the whole application. Screens
// read it and change it only through these operations; the list itself lives on the back end
// and is reloaded whole.
namespace vesk::words {

// A change aimed at a word that is no longer in the list: nothing was sent, so nothing brings
// the word back.
class MissingWordError : public Error
{
public:
    explicit MissingWordError(QString id) : m_id(std::move(id)) {}
    const QString &id() const { return m_id; }
    QString description() const override;

private:
    QString m_id;
};

// What one change of the list did, for screens that redraw only what changed.
struct WordsChange
{
    QStringList added;   // ids new to the list
    QStringList updated; // ids whose word changed
    QStringList removed; // ids no longer in the list
    bool reordered = false; // the order changed (or changed in a way the ids can't tell)
    bool reset = false;     // the store was emptied (sign-out): redraw everything

    static WordsChange ofAdded(QStringList ids) { WordsChange c; c.added = std::move(ids); return c; }
    static WordsChange ofUpdated(QStringList ids) { WordsChange c; c.updated = std::move(ids); return c; }
    static WordsChange ofRemoved(QStringList ids) { WordsChange c; c.removed = std::move(ids); return c; }
    static WordsChange ofReset() { WordsChange c; c.reset = true; return c; }

    bool isEmpty() const { return added.isEmpty() && updated.isEmpty() && removed.isEmpty() && !reordered && !reset; }
    bool operator==(const WordsChange &) const = default;
};

class WordsStore : public QObject
{
    Q_OBJECT
public:
    // Every load and change goes through `client`, which outlives the store.
    explicit WordsStore(APIClient &client, QObject *parent = nullptr);
    ~WordsStore() override;

    // The client every load and change goes through.
    APIClient &client() const { return m_client; }

    const QList<Word> &words() const { return m_words; }
    bool isLoading() const { return m_isLoading; }
    bool loadFailed() const { return m_loadFailed; }
    // Why the newest load that answered failed; None once one succeeds (and after reset()). A
    // failed reload keeps the list, so this can be set while the list holds words. TimedOut: the
    // server answered too slowly (its answer stalled, or did not come whole within the call's
    // deadline); Unreachable: no answer could be had at all.
    enum class LoadFailure { None, Unreachable, TimedOut, Server };
    LoadFailure lastLoadFailure() const { return m_lastLoadFailure; }
    bool loaded() const { return m_loaded; }
    // Whether a load waits for the back end's answer (its decode comes after).
    bool isFetching() const { return m_fetching > 0; }
    // Whether a load is on its way: fetching, or decoding its answer.
    bool isLoadInFlight() const { return m_loadsInFlight > 0; }
    // Monotonic time (Clock::now()) at which the last successful load finished;
    // distantPast() until then.
    Millis lastFetch() const { return m_lastFetch; }
    // How long ago that was; very large (never overflowing) before the first load.
    Millis fetchAge() const { return Clock::instance().now() - m_lastFetch; }
    static constexpr Millis distantPast() { return Millis(std::numeric_limits<Millis::rep>::min() / 4); }

    const Word *find(const QString &id) const;

    // The filter index of the current words as a load left them, built off the GUI thread with
    // their decode and holding the default order; null once the words changed otherwise. A
    // list shown at once starts from a copy of it rather than sorting on the GUI thread.
    const WordFilterIndex *loadedFilterIndex() const;

    // Whether a text is already one of the words: its term, its whole translation or one of its
    // translation variants, compared lower-cased after trimming spaces and tabs off the text.
    // The index behind it is built off the GUI thread after each loaded list is shown, and kept
    // up to date by every change; until it is there, the words are looked through one by one.
    bool contains(const QString &text) const;
    bool containsIndexReady() const { return m_indexReady; }
    // While held, that index waits to be built (contains() looks through the words meanwhile).
    // The program's start holds it until its first screen is up: built on every core beside
    // that screen's first frame, it would slow the frame down.
    void holdIndex(bool held);

    // Puts a word returned by the back end in place of the stored one with its id; upsert()
    // inserts it first when there is none, replace() then does nothing.
    void upsert(const Word &word);
    void replace(const Word &word);

    // Fetches the list unless it is loaded and `force` is false; without `force`, a load already
    // on its way is waited for rather than fetching the list again. With `force`, while a load is
    // on its way, the list is fetched once that load has ended (a list is never fetched and
    // decoded twice side by side), and every forced load asked meanwhile ends with that one.
    // Never fails: a failure leaves the list as it was and, when the list is empty, sets
    // loadFailed. Answers that arrive after reset() are dropped. A word put in, changed or deleted
    // here after the load was sent stays so over its answer, which the back end may have written
    // before that change. The answer is decoded off the GUI thread; an answer byte for byte the
    // same as the one the list was last loaded from (with no change made here since) is not
    // decoded again and changes nothing.
    QCoro::Task<> load(bool force = false);

    // These pass the back end's failures on and leave the store as it was.
    QCoro::Task<> update(QString id, WordWriteBody body);
    // Sends the body `build` makes from the store's copy of the word at the moment of sending,
    // so fields the caller does not change (status, progress after a practice answer, ...) go
    // out as the list holds them now, never as they were when a sheet opened. Throws
    // MissingWordError, sending nothing, when the list no longer holds the word.
    QCoro::Task<> updateCurrent(QString id, std::function<WordWriteBody(const Word &current)> build);
    // The status with progress 0 for "new", 100 for "learned", else the word's current progress.
    QCoro::Task<> setStatus(QString id, WordStatus status);
    QCoro::Task<> deleteWord(QString id);

    // Gives up, for good, the decodes and index builds under way and every one asked later: what
    // they would give is dropped and nothing of the store changes by them (no list, no failure).
    // For the program's quit, whose wait for the pool's jobs is then short. The store's end does
    // the same.
    void stopBackgroundWork();

    // Empties the store at sign-out: not loaded, no failure, nothing loading. Late answers of
    // earlier requests are dropped.
    void reset();
    // Bumped by reset(): a caller that sent a request for the store drops its answer when the
    // generation moved on meanwhile (a sign-out came between).
    quint64 generation() const { return m_generation; }

    // The body setStatus() sends.
    static WordWriteBody statusBody(const Word &word, WordStatus status);

Q_SIGNALS:
    void wordsChanged(const vesk::words::WordsChange &change);
    void isLoadingChanged(bool isLoading);
    void loadFailedChanged(bool loadFailed);
    void loadedChanged(bool loaded);
    void lastFetchChanged(vesk::Millis lastFetch);
    void isFetchingChanged(bool fetching);
    void isLoadInFlightChanged(bool inFlight);
    void lastLoadFailureChanged();

private:
    // Puts the loaded words in place; `change` is how they differ (none: they don't).
    void setWords(QList<Word> words, std::optional<WordsChange> change, WordFilterIndex filterIndex);
    // Builds the contains() index of the current words off the GUI thread (again, when they
    // change meanwhile).
    void buildIndex();
    // Puts `word` in place of the first word with `id`; false when there is none.
    bool replaceAt(const QString &id, const Word &word);
    void setIsLoading(bool value);
    void setLoadFailed(bool value);
    void setLoaded(bool value);
    void setLastLoadFailure(LoadFailure value);
    void setLastFetch(Millis value);
    void changed(WordsChange change);
    void indexWord(const Word &word, int delta);
    void loadEnded(quint64 generation);

    // A change made here while a load was on its way, to make again on top of its answer.
    struct LocalChange
    {
        enum class Kind { Upsert, Replace, Remove };
        quint64 number; // in the order they were made
        Kind kind;
        QString id; // the word replaced or removed
        Word word;  // what took its place
    };
    void noteChange(LocalChange::Kind kind, const QString &id, const Word &word = {});
    // Makes the changes noted after `since` on a loaded list; whether any changed it.
    bool replayChanges(QList<Word> &words, quint64 since) const;

    APIClient &m_client;
    std::stop_source m_stop; // stopBackgroundWork()
    QList<Word> m_words;
    bool m_isLoading = false;
    bool m_loadFailed = false;
    bool m_loaded = false;
    LoadFailure m_lastLoadFailure = LoadFailure::None;
    Millis m_lastFetch = distantPast();

    quint64 m_generation = 0;   // bumped by reset(): answers of an older generation are dropped
    quint64 m_loadsStarted = 0; // each load's number, in the order they started
    quint64 m_loadApplied = 0;  // the number of the newest load whose answer was applied
    int m_loadsInFlight = 0;
    int m_sessionLoadsInFlight = 0; // those of the current generation, which unforced loads join
    int m_fetching = 0; // loads waiting for their answer
    QList<detail::Wakeup *> m_loadWaiters; // loads waiting for the session's in flight to end
    bool m_reloadQueued = false; // a forced load waits for those to end, then goes out
    QList<detail::Wakeup *> m_reloadWaiters; // forced loads that one answers
    // Changes made while loads were on their way; emptied once none is.
    QList<LocalChange> m_localChanges;
    quint64 m_changesMade = 0;

    // contains() keys of every word, each with the number of words that give it.
    QHash<QString, int> m_index;
    bool m_indexReady = true;     // m_index is of the current words
    bool m_indexHeld = false;     // holdIndex()
    bool m_indexWaits = false;    // a build waits for the hold's end
    QObject *m_indexBuild = nullptr; // the index build under way
    quint64 m_wordsVersion = 0;   // bumped by every change of m_words
    // The prints of the pieces of the answer m_words was loaded from (the answer itself is not
    // kept: it is as large as the list), in order; none when it was decoded whole, and cleared by
    // any change made here.
    std::vector<json::PiecePrint> m_loadedPieces;
    // The loaded words' filter index, standing while m_wordsVersion is m_filterIndexVersion.
    WordFilterIndex m_filterIndex;
    quint64 m_filterIndexVersion = 0;
};

} // namespace vesk::words

Q_DECLARE_METATYPE(vesk::words::WordsChange)
