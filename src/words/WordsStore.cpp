#include "words/WordsStore.h"

#include "core/i18n/Localization.h"
#include "core/json/ListStream.h"
#include "core/net/APIError.h"
#include "core/text/Text.h"
#include "core/threads/FreedMemory.h"
#include "core/threads/WorkerPool.h"
#include "words/TranslationVariants.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace vesk::words {
namespace {

// How long after an unchanged reload its freed buffers are handed back.
constexpr std::chrono::milliseconds kFreedAnswerDelay{1000};

// Lower-cased with the locale-independent Unicode mapping, canonically equivalent texts equal.
QString matchKey(const QString &s)
{
    return s.toLower().normalized(QString::NormalizationForm_C);
}

// The contains() keys a word gives.
QStringList indexKeys(const Word &w)
{
    QStringList keys{matchKey(w.word), matchKey(w.translation)};
    for (const QString &variant : translationVariants(w.translation).variants)
        keys.append(matchKey(variant));
    return keys;
}

// A list decoded off the GUI thread, with how it differs from the list it replaces.
struct DecodedList
{
    QList<Word> words;
    QList<Word> before; // the list `change` was found against
    std::optional<WordsChange> change; // none: the same words as before
    WordFilterIndex filterIndex; // of `words`, in the default order (not built when unchanged)
    // The answer's pieces came as those of `before` did: `words` is `before`.
    bool unchanged = false;
    std::vector<json::PiecePrint> prints; // of the answer's pieces; none when it was decoded whole
};

WordsChange difference(const QList<Word> &before, const QList<Word> &after);

// Stopped (stopBackgroundWork()), the decode gives up between its records and between its steps.
// The list as it arrived, or, when the answer was not of that form, the whole answer decoded now
// (a body not kept fails then).
std::optional<DecodedList> decodeList(QByteArray body, const QList<Word> &before, json::ListAsItArrives<Word> &arrived,
                                      const std::stop_token &stop)
{
    try {
        const json::StoppableDecoding stoppable(stop);
        DecodedList out{{}, before, std::nullopt, {}};
        if (std::optional<QList<Word>> words = arrived.finish([&body] { body = QByteArray(); }, before)) {
            out.words = std::move(*words);
            out.prints = arrived.prints();
            out.unchanged = arrived.unchanged();
        } else if (stop.stop_requested()) {
            throw json::DecodingStopped(); // not decoded again whole
        } else if (body.isEmpty()) {
            // A reload handed over as it arrived keeps no answer to decode whole (it is asked for
            // again, kept): what is wrong with this one is what its piece that did not decode said.
            if (const std::optional<json::DecodingError> &error = arrived.pieceError())
                throw ApiError::decoding(error->description());
            return std::nullopt;
        } else {
            out.words = WordsAPI::decodeWords(std::move(body));
        }
        if (stop.stop_requested())
            return std::nullopt;
        if (out.unchanged)
            return out;
        out.filterIndex.filterAndSort(out.words, QString(), WordFilters());
        if (stop.stop_requested())
            return std::nullopt;
        if (!(out.words == before))
            out.change = difference(before, out.words);
        return out;
    } catch (...) {
        return std::nullopt; // a failed load changes nothing but the failed state
    }
}

// The contains() index of a list, built off the GUI thread; stopped, it gives up part-way.
QHash<QString, int> indexOf(const QList<Word> &words, const std::stop_token &stop)
{
    QHash<QString, int> index;
    index.reserve(words.size() * 3);
    for (const Word &w : words) {
        if (stop.stop_requested())
            return {};
        for (const QString &key : indexKeys(w))
            ++index[key];
    }
    return index;
}

// The first word of each id, in list order.
QHash<QString, const Word *> byId(const QList<Word> &words)
{
    QHash<QString, const Word *> out;
    out.reserve(words.size());
    for (const Word &w : words)
        if (!out.contains(w.id))
            out.insert(w.id, &w);
    return out;
}

WordsChange difference(const QList<Word> &before, const QList<Word> &after)
{
    WordsChange change;
    if (before.isEmpty()) {
        // The first list: every id is new, in list order, each once. One pass over the ids: it
        // runs on the decode's own thread, which may be the only one the pool has.
        QSet<QStringView> seen;
        seen.reserve(after.size());
        change.added.reserve(after.size());
        for (const Word &w : after) {
            const qsizetype had = seen.size();
            seen.insert(QStringView(w.id));
            if (seen.size() != had)
                change.added.append(w.id);
        }
        // Repeated ids show only as a different order.
        change.reordered = change.added.size() != after.size();
        return change;
    }
    const auto old = byId(before);
    const auto now = byId(after);
    QStringList keptOrderBefore;
    QStringList keptOrderAfter;
    for (const Word &w : after) {
        const Word *first = now.value(w.id);
        if (first != &w)
            continue;
        if (const Word *previous = old.value(w.id)) {
            if (!(*previous == w))
                change.updated.append(w.id);
            keptOrderAfter.append(w.id);
        } else {
            change.added.append(w.id);
        }
    }
    for (const Word &w : before) {
        if (old.value(w.id) != &w)
            continue;
        if (now.contains(w.id))
            keptOrderBefore.append(w.id);
        else
            change.removed.append(w.id);
    }
    // Moves, and changes among repeated ids, show only as a different order.
    change.reordered = keptOrderBefore != keptOrderAfter || before.size() - old.size() != after.size() - now.size();
    if (change.isEmpty())
        change.reordered = true;
    return change;
}

} // namespace

QString MissingWordError::description() const
{
    return localized(QStringLiteral("words.wordGone"));
}

WordsStore::WordsStore(APIClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
    qRegisterMetaType<vesk::words::WordsChange>();
}

WordsStore::~WordsStore()
{
    stopBackgroundWork();
    // Waiting loads end (on a later turn of the event loop) without touching the store.
    for (detail::Wakeup *waiter : std::exchange(m_loadWaiters, {}) + std::exchange(m_reloadWaiters, {}))
        waiter->fireQueued(false);
}

void WordsStore::loadEnded(quint64 generation)
{
    if (generation == m_generation && --m_sessionLoadsInFlight == 0) {
        for (detail::Wakeup *waiter : std::exchange(m_loadWaiters, {}))
            waiter->fireQueued(true);
    }
    if (--m_loadsInFlight == 0) {
        m_localChanges.clear(); // no answer is left to make them on
        Q_EMIT isLoadInFlightChanged(false);
    }
}

const Word *WordsStore::find(const QString &id) const
{
    for (const Word &w : m_words)
        if (w.id == id)
            return &w;
    return nullptr;
}

void WordsStore::indexWord(const Word &word, int delta)
{
    ++m_wordsVersion;
    m_filterIndex.invalidate(); // the loaded order no longer stands: its folded texts go now
    if (!m_indexReady)
        return; // the index being built is built again
    for (const QString &key : indexKeys(word)) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            it = m_index.insert(key, 0);
        *it += delta;
        if (*it <= 0)
            m_index.erase(it);
    }
}

bool WordsStore::contains(const QString &text) const
{
    const QString key = matchKey(text::trimmedWhitespace(text));
    if (m_indexReady)
        return !m_index.isEmpty() && m_index.contains(key);
    for (const Word &w : m_words)
        if (indexKeys(w).contains(key))
            return true;
    return false;
}

void WordsStore::holdIndex(bool held)
{
    m_indexHeld = held;
    if (!held && std::exchange(m_indexWaits, false))
        buildIndex();
}

void WordsStore::buildIndex()
{
    m_indexReady = false;
    m_index.clear();
    if (m_indexBuild)
        return; // the build under way sees the words changed and builds again
    if (m_stop.stop_requested())
        return;
    if (m_indexHeld) {
        m_indexWaits = true;
        return;
    }
    // A watcher the store owns, not a coroutine: a store that goes first leaves nothing waiting.
    auto *build = new QFutureWatcher<QHash<QString, int>>(this);
    m_indexBuild = build;
    const quint64 version = m_wordsVersion;
    connect(build, &QFutureWatcherBase::finished, this, [this, build, version] {
        build->deleteLater();
        m_indexBuild = nullptr;
        if (m_stop.stop_requested())
            return; // given up part-way: no index
        if (version != m_wordsVersion) {
            buildIndex();
            return;
        }
        m_index = build->result();
        m_indexReady = true;
        // The list's decode and its index are over: what their passing buffers took goes back.
        releaseFreedMemory();
    });
    build->setFuture(QtConcurrent::run(&workerPool(), indexOf, m_words, m_stop.get_token()));
}

void WordsStore::changed(WordsChange change)
{
    if (change.isEmpty())
        return;
    Q_EMIT wordsChanged(change);
}

const WordFilterIndex *WordsStore::loadedFilterIndex() const
{
    return m_filterIndexVersion == m_wordsVersion ? &m_filterIndex : nullptr;
}

void WordsStore::setWords(QList<Word> words, std::optional<WordsChange> change, WordFilterIndex filterIndex)
{
    if (!change)
        return;
    m_words = std::move(words);
    ++m_wordsVersion;
    m_filterIndex = std::move(filterIndex);
    m_filterIndexVersion = m_wordsVersion;
    // The list shows first; the index follows off the GUI thread.
    buildIndex();
    changed(std::move(*change));
}

bool WordsStore::replaceAt(const QString &id, const Word &word)
{
    for (Word &w : m_words) {
        if (w.id != id)
            continue;
        if (!(w == word)) {
            QStringList ids{id};
            if (word.id != id)
                ids.append(word.id);
            m_loadedPieces.clear();
            indexWord(w, -1);
            indexWord(word, +1);
            w = word;
            changed(WordsChange::ofUpdated(ids));
        }
        return true;
    }
    return false;
}

void WordsStore::noteChange(LocalChange::Kind kind, const QString &id, const Word &word)
{
    if (m_loadsInFlight > 0)
        m_localChanges.append({++m_changesMade, kind, id, word});
}

bool WordsStore::replayChanges(QList<Word> &words, quint64 since) const
{
    bool changedAny = false;
    for (const LocalChange &change : m_localChanges) {
        if (change.number <= since)
            continue;
        const auto at = std::find_if(words.begin(), words.end(), [&](const Word &w) { return w.id == change.id; });
        switch (change.kind) {
        case LocalChange::Kind::Upsert:
        case LocalChange::Kind::Replace:
            if (at != words.end()) {
                if (!(*at == change.word)) {
                    *at = change.word;
                    changedAny = true;
                }
            } else if (change.kind == LocalChange::Kind::Upsert) {
                words.prepend(change.word);
                changedAny = true;
            }
            break;
        case LocalChange::Kind::Remove:
            if (words.removeIf([&](const Word &w) { return w.id == change.id; }) > 0)
                changedAny = true;
            break;
        }
    }
    return changedAny;
}

void WordsStore::upsert(const Word &word)
{
    noteChange(LocalChange::Kind::Upsert, word.id, word);
    if (replaceAt(word.id, word))
        return;
    m_words.prepend(word);
    m_loadedPieces.clear();
    indexWord(word, +1);
    changed(WordsChange::ofAdded({word.id}));
}

void WordsStore::replace(const Word &word)
{
    noteChange(LocalChange::Kind::Replace, word.id, word);
    replaceAt(word.id, word);
}

QCoro::Task<> WordsStore::load(bool force)
{
    if (m_loaded && !force)
        co_return;
    QPointer<WordsStore> self(this);
    const quint64 generation = m_generation;
    // The session's list is fetched and decoded once at a time: a big list twice at once would
    // hold it twice. A load of the session before is not waited for: its answer will be dropped.
    QList<detail::Wakeup *> answered; // forced loads this one answers
    if (m_sessionLoadsInFlight > 0 || m_reloadQueued) {
        detail::Wakeup waiter;
        if (!force) {
            // Two screens that open together ask once.
            m_loadWaiters.append(&waiter);
            co_await waiter.wait();
            co_return;
        }
        if (m_reloadQueued) {
            // The reload already waiting goes out after this asked: it answers this one too.
            m_reloadWaiters.append(&waiter);
            co_await waiter.wait();
            co_return;
        }
        // Asked while a load is on its way (a change the back end announced, a word saved): that
        // answer may have been written before, so one load follows it, for every ask meanwhile.
        m_reloadQueued = true;
        m_loadWaiters.append(&waiter);
        co_await waiter.wait();
        if (!self || generation != m_generation)
            co_return; // signed out meanwhile: reset() ended those waiting on this one
        m_reloadQueued = false;
        answered = std::exchange(m_reloadWaiters, {});
    }
    if (++m_loadsInFlight == 1)
        Q_EMIT isLoadInFlightChanged(true);
    ++m_sessionLoadsInFlight;
    // Counts the load out however it ends (the store may be gone by then), and ends the loads
    // it answers.
    struct InFlight
    {
        QPointer<WordsStore> store;
        quint64 generation;
        QList<detail::Wakeup *> answered;
        ~InFlight()
        {
            if (store)
                store->loadEnded(generation);
            for (detail::Wakeup *waiter : answered)
                waiter->fireQueued(true);
        }
    } inFlight{self, generation, std::move(answered)};
    const quint64 number = ++m_loadsStarted;
    const quint64 changesBefore = m_changesMade; // those made later stay over the answer
    setIsLoading(m_words.isEmpty());
    // From the first reload on, what a read leaves at the heaps' ends goes back to the system;
    // the start's read keeps the allocator's own sizes, whose big blocks go back as they are freed.
    if (!m_words.isEmpty())
        keepFreedHeapEndsSmall();

    APIClient &api = client();
    QByteArray body;
    LoadFailure failure = LoadFailure::Server; // unless the answer comes and decodes
    if (++m_fetching == 1)
        Q_EMIT isFetchingChanged(true);
    // The list is decoded while it arrives, so little is left to decode once its last byte is in.
    // A reload does not keep the answer whole beside the list it may replace: the pieces that come
    // as those of the loaded answer did take their words from the loaded list, so an unchanged
    // list holds no more than its pieces in flight. That needs the loaded answer's pieces; the
    // first list, and one loaded from an answer of another form, keep the answer to decode it
    // whole should its pieces fail.
    const bool handOver = !m_words.isEmpty() && !m_loadedPieces.empty();
    auto arriving = std::make_shared<json::ListAsItArrives<Word>>(workerPool(), json::ListAsItArrives<Word>::kPieceBytes,
                                                                  m_stop.get_token(), m_loadedPieces);
    ArrivingBytes takeArriving = [arriving](QByteArrayView bytes, const std::shared_ptr<const void> &kept) {
        arriving->take(bytes, kept);
    };
    bool arrived = false; // a successful answer came whole
    try {
        body = co_await WordsAPI::fetchWordsBody(api, std::move(takeArriving), !handOver);
        arrived = true;
    } catch (const TransportError &e) {
        failure = e.kind() == TransportError::Kind::TimedOut ? LoadFailure::TimedOut : LoadFailure::Unreachable;
    } catch (...) {
        // A failed load changes nothing but the failed state below.
    }
    if (!self)
        co_return;
    std::optional<DecodedList> answer;
    const bool decode = arrived && (handOver || !body.isEmpty()) && !m_stop.stop_requested();
    QFuture<std::optional<DecodedList>> decoding;
    if (decode) {
        // Handed over whole, the answer is parsed where it lies and goes with its decode. A list
        // that replaces none is what the window waits for (nothing of it shows yet): its decode
        // takes every core.
        const bool awaited = m_words.isEmpty();
        decoding = QtConcurrent::run(&workerPool(), [body = std::exchange(body, {}), before = m_words, awaited, arriving,
                                                     stop = m_stop.get_token()]() mutable {
            std::optional<json::EveryCoreDecoding> everyCore;
            if (awaited)
                everyCore.emplace();
            std::optional<DecodedList> result = decodeList(std::move(body), before, *arriving, stop);
            // The pieces it was decoded in went once their words moved into the list: their
            // room goes back before the list shows, rather than after its index is built.
            releaseFreedMemory();
            return result;
        });
    }
    // The answer is in and decoding: what waited for it goes on beside the decode.
    if (--m_fetching == 0)
        Q_EMIT isFetchingChanged(false);
    if (decode)
        answer = co_await decoding;
    if (!self || generation != m_generation || number < m_loadApplied)
        co_return; // signed out meanwhile, or a later load already answered
    if (m_stop.stop_requested())
        co_return; // the program quits: whatever came is dropped

    if (answer) {
        m_loadApplied = number;
        // Unchanged from the list the load began with, which is still the one held.
        const bool unchanged = answer->unchanged && answer->before.constData() == m_words.constData()
                               && answer->before.size() == m_words.size();
        if (!unchanged) {
            // The back end may have written the answer before a word was added, changed or
            // deleted here: that change is made again on top of it.
            const bool replayed = replayChanges(answer->words, changesBefore);
            if (replayed)
                answer->filterIndex.invalidate();
            // Compared with the list off the GUI thread; again here if either changed meanwhile.
            if (replayed || answer->unchanged || answer->before.constData() != m_words.constData()
                || answer->before.size() != m_words.size())
                answer->change = answer->words == m_words ? std::nullopt : std::optional(difference(m_words, answer->words));
            answer->before = {};
            // The same words read whole (after an answer that fell back): the list held stays,
            // and the one just decoded goes as an unchanged answer's buffers do.
            const bool sameWords = !answer->change;
            setWords(std::move(answer->words), std::move(answer->change), std::move(answer->filterIndex));
            if (replayed)
                m_loadedPieces.clear();
            else
                m_loadedPieces = std::move(answer->prints);
            if (sameWords)
                QTimer::singleShot(kFreedAnswerDelay, this, [] { releaseFreedMemory(); });
        } else {
            // The same list again: nothing is decoded or indexed, but the answer's buffers (tens
            // of megabytes for a long list) were freed, some on the connection's own thread a
            // moment after the answer came. Without this, every periodic reload of a long list
            // would leave the process that much bigger.
            QTimer::singleShot(kFreedAnswerDelay, this, [] { releaseFreedMemory(); });
        }
        setLastFetch(Clock::instance().now());
        setLoadFailed(false);
        setLastLoadFailure(LoadFailure::None);
        setLoaded(true);
    } else if (handOver && arrived && !m_stop.stop_requested()) {
        // The answer did not come in the loaded answer's form, or a piece of it did not decode:
        // it is asked for again and kept whole, to be decoded whole (with that decode's error).
        m_loadedPieces.clear();
        load(true);
    } else {
        if (m_words.isEmpty())
            setLoadFailed(true);
        setLastLoadFailure(failure);
        // A failed answer's buffers (kept whole to be decoded whole, its parser's) were freed as
        // an unchanged one's are: their room goes back the same way.
        QTimer::singleShot(kFreedAnswerDelay, this, [] { releaseFreedMemory(); });
    }
    if (number == m_loadsStarted)
        setIsLoading(false);
}

QCoro::Task<> WordsStore::update(QString id, WordWriteBody body)
{
    QPointer<WordsStore> self(this);
    const quint64 generation = m_generation;
    APIClient &api = client();
    QString requestId = id;
    const Word stored = co_await WordsAPI::updateWord(std::move(requestId), std::move(body), api);
    if (!self || generation != m_generation)
        co_return;
    noteChange(LocalChange::Kind::Replace, id, stored);
    replaceAt(id, stored); // dropped when the word is gone meanwhile
}

WordWriteBody WordsStore::statusBody(const Word &word, WordStatus status)
{
    WordWriteBody body;
    body.word = word.word;
    body.translation = word.translation;
    body.description = word.description;
    body.tip = word.tip;
    body.language = word.language;
    body.translatedTo = word.translatedTo;
    body.type = word.type.value;
    body.status = status;
    body.progress = status == WordStatus::New ? 0 : status == WordStatus::Learned ? 100 : word.progress;
    return body;
}

QCoro::Task<> WordsStore::updateCurrent(QString id, std::function<WordWriteBody(const Word &current)> build)
{
    const Word *current = find(id);
    if (!current)
        throw MissingWordError(id);
    WordWriteBody body = build(*current);
    co_await update(std::move(id), std::move(body));
}

QCoro::Task<> WordsStore::setStatus(QString id, WordStatus status)
{
    std::function<WordWriteBody(const Word &)> build = [status](const Word &current) { return statusBody(current, status); };
    co_await updateCurrent(std::move(id), std::move(build));
}

QCoro::Task<> WordsStore::deleteWord(QString id)
{
    QPointer<WordsStore> self(this);
    const quint64 generation = m_generation;
    APIClient &api = client();
    QString requestId = id;
    co_await WordsAPI::deleteWord(std::move(requestId), api);
    if (!self || generation != m_generation)
        co_return;
    noteChange(LocalChange::Kind::Remove, id);
    const auto gone = std::find_if(m_words.cbegin(), m_words.cend(), [&](const Word &w) { return w.id == id; });
    if (gone == m_words.cend())
        co_return;
    for (const Word &w : std::as_const(m_words))
        if (w.id == id)
            indexWord(w, -1);
    m_words.removeIf([&](const Word &w) { return w.id == id; });
    m_loadedPieces.clear();
    changed(WordsChange::ofRemoved({id}));
}

void WordsStore::stopBackgroundWork()
{
    m_stop.request_stop();
}

void WordsStore::reset()
{
    ++m_generation;
    m_sessionLoadsInFlight = 0;
    m_reloadQueued = false;
    // Loads waiting for one of the session that ends here end with it.
    for (detail::Wakeup *waiter : std::exchange(m_loadWaiters, {}) + std::exchange(m_reloadWaiters, {}))
        waiter->fireQueued(true);
    m_localChanges.clear();
    ++m_wordsVersion;
    m_loadedPieces.clear();
    m_filterIndex.invalidate();
    m_index.clear();
    m_indexWaits = false;
    if (!m_indexBuild)
        m_indexReady = true; // of no words
    if (!m_words.isEmpty()) {
        m_words.clear();
        changed(WordsChange::ofReset());
    }
    setLoaded(false);
    setLoadFailed(false);
    setLastLoadFailure(LoadFailure::None);
    setIsLoading(false);
}

void WordsStore::setIsLoading(bool value)
{
    if (std::exchange(m_isLoading, value) != value)
        Q_EMIT isLoadingChanged(value);
}

void WordsStore::setLoadFailed(bool value)
{
    if (std::exchange(m_loadFailed, value) != value)
        Q_EMIT loadFailedChanged(value);
}

void WordsStore::setLastLoadFailure(LoadFailure value)
{
    if (std::exchange(m_lastLoadFailure, value) != value)
        Q_EMIT lastLoadFailureChanged();
}

void WordsStore::setLoaded(bool value)
{
    if (std::exchange(m_loaded, value) != value)
        Q_EMIT loadedChanged(value);
}

void WordsStore::setLastFetch(Millis value)
{
    if (std::exchange(m_lastFetch, value) != value)
        Q_EMIT lastFetchChanged(value);
}

} // namespace vesk::words
