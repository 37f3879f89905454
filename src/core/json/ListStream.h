#pragma once

#include "core/json/Json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRunnable>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_set>
#include <vector>

// A long list answer decoded while it still arrives. An answer of the form {"data": [ ... ]} is
// cut, between its items, into pieces of whole items as its bytes come, and each piece is decoded
// on the pool; bytes kept where they lie are cut only a few pieces ahead of the decodes, so an
// answer that comes faster than it decodes is not held again in pieces. An answer of
// any other form, or a piece that fails, gives nothing, and the whole answer is then decoded as
// before (with the error that decode gives): the pieces only ever stand for an answer that would
// decode whole to the same list.
//
// A list loaded before can stand in for the pieces that come again as they were: each piece's
// print is kept with the count of items it gave, and a piece of a later answer with the same
// print, at the same place, takes its items from that list instead of being decoded. An answer
// whose every piece is one of those, in order, is found unchanged while only its pieces in
// flight are held.
namespace vesk::json {

// What tells a piece of a list answer from another: its length and a 64-bit hash of its bytes
// (two different pieces of one length passing for each other are out of the question), with the
// number of items it held.
struct PiecePrint
{
    qsizetype bytes = 0;
    size_t hash = 0;
    qsizetype items = 0;

    static PiecePrint of(QByteArrayView piece);
    bool sameBytes(const PiecePrint &other) const { return bytes == other.bytes && hash == other.hash; }
};

// Cuts the bytes of {"data": [item, item, ...]} into pieces "[item, ...]" of about `pieceBytes`
// each, with the parser's padding reserved past their end. Only the envelope around the list is
// checked here (the object holds "data" alone, spelt plainly, and nothing follows it); each piece
// is checked whole by the parser that decodes it. Not thread-safe: one caller at a time.
class EnvelopeListSplitter
{
public:
    explicit EnvelopeListSplitter(qsizetype pieceBytes);

    // Takes the answer's next bytes; appends the pieces they complete to `pieces`.
    void take(QByteArrayView bytes, std::vector<QByteArray> &pieces);
    // Once every byte was taken: whether the answer had that form whole (its last piece went
    // out with the list's end).
    bool finish() const;
    bool failed() const { return m_state == State::Failed; }

private:
    enum class State { Envelope, Items, After, Failed };
    void takePrefix(QByteArrayView bytes, std::vector<QByteArray> &pieces);
    void takeItems(const char *from, const char *end, std::vector<QByteArray> &pieces);
    void takeAfter(const char *from, const char *end);
    void startPiece();
    void endPiece(std::vector<QByteArray> &pieces);

    qsizetype m_pieceBytes;
    State m_state = State::Envelope;
    QByteArray m_prefix;      // the envelope's opening, until the list's "["
    QByteArray m_piece;       // the piece being gathered, from its "["
    int m_depth = 0;          // of brackets inside the list's items
    bool m_inString = false;
    bool m_escaped = false;   // the byte before was a backslash inside a string
    bool m_itemSinceComma = false; // an item came since the list's start or its last comma
    bool m_comma = false;     // the list has a comma
    bool m_closed = false;    // the envelope's "}" came after the list
};

namespace detail {

// The jobs one list hands to the pool, which it can take back before they start: whoever stops
// them knows that none of them runs after it returns (or, not waiting, that none starts).
class PoolJobs : public std::enable_shared_from_this<PoolJobs>
{
public:
    explicit PoolJobs(QThreadPool &pool) : m_pool(pool) {}
    PoolJobs(const PoolJobs &) = delete;
    PoolJobs &operator=(const PoolJobs &) = delete;

    // Queues `job` on the pool; once stopped, drops it.
    void start(std::function<void()> job);
    // The threads the pool may run at once.
    int threads() const;
    // Takes back the jobs that have not started, and starts none from now on; with `wait`, waits
    // for those running to end (which needs no pool thread: a busy pool cannot hold it up).
    void stop(bool wait);

private:
    class Job;
    QThreadPool &m_pool;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::unordered_set<QRunnable *> m_queued; // started on the pool, not running yet
    int m_running = 0;
    bool m_stopped = false;
};

// The threads of a list decoded as it arrives: the bytes are queued as they come, cut into pieces
// on the pool (one thread at a time, in order), and each piece is decoded on the pool; every one
// of those jobs goes through `jobs`. Bytes whose buffer is kept are cut only a few pieces ahead of
// their decodes: they wait in that buffer rather than as copies in pieces (an answer that comes
// faster than it decodes would otherwise be held twice, whole and in pieces).
class ListStreamCore
{
public:
    // Makes the decode of a piece: a job that the core runs once, on the pool or on the thread
    // that waits to cut more.
    using DecodePiece = std::function<std::function<void()>(QByteArray piece)>;
    ListStreamCore(std::shared_ptr<PoolJobs> jobs, qsizetype pieceBytes, DecodePiece decodePiece);

    // `kept`, if given, keeps `bytes` where they lie until they are cut; otherwise they are copied.
    void take(QByteArrayView bytes, std::shared_ptr<const void> kept);
    // Cuts what is still queued on the calling thread; whether the answer had the form whole.
    bool finish();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace detail

// Decodes a list of `Item` records from an answer as it arrives (see above).
template<typename Item>
class ListAsItArrives
{
public:
    static constexpr qsizetype kPieceBytes = 128 << 10;

    // Once `stop` is raised, the pieces give up their decode (StoppableDecoding) and finish() gives
    // none. `known`: the prints of the answer the list given to finish() came from (see above).
    explicit ListAsItArrives(QThreadPool &pool, qsizetype pieceBytes = kPieceBytes, std::stop_token stop = {},
                             std::vector<PiecePrint> known = {})
        : m_pieces(std::make_shared<Pieces>())
        , m_jobs(std::make_shared<detail::PoolJobs>(pool))
        , m_core(m_jobs, pieceBytes, [pieces = m_pieces, stop](QByteArray piece) -> std::function<void()> {
            std::shared_ptr<Decoded> decoded;
            {
                const std::lock_guard lock(pieces->mutex);
                const size_t at = pieces->all.size();
                decoded = std::make_shared<Decoded>(std::move(piece), stop,
                                                    at < pieces->known.size() ? std::optional(pieces->known[at]) : std::nullopt);
                pieces->all.push_back(decoded);
            }
            return [decoded] { decoded->run(); };
        })
    {
        m_pieces->known = std::move(known); // before any byte is taken
    }
    // Dropped before its end (a load abandoned): what has not started never does; nothing waits
    // for what runs.
    ~ListAsItArrives() { m_jobs->stop(false); }
    ListAsItArrives(const ListAsItArrives &) = delete;
    ListAsItArrives &operator=(const ListAsItArrives &) = delete;

    // The answer's next bytes, in order, from any one thread at a time. Bytes whose buffer `kept`
    // keeps where they lie are read there; others are copied first.
    void take(QByteArrayView bytes, std::shared_ptr<const void> kept = nullptr) { m_core.take(bytes, std::move(kept)); }

    // Once every byte was taken (blocks until the pieces are decoded): the list, or none when the
    // answer is not of that form, a piece did not decode or the decode was stopped. Nothing it
    // started runs on the pool once it returns. `whole`, when given, runs once every piece has
    // decoded, before they are put together: the answer's own bytes, kept in case it must be
    // decoded whole, can go then rather than lie beside the list's storage while it fills.
    // `before` is the list the known prints were taken from: the pieces found again take their
    // items from it.
    std::optional<QList<Item>> finish(const std::function<void()> &whole = {}, const QList<Item> &before = {})
    {
        std::optional<QList<Item>> list = gather(whole, before);
        m_jobs->stop(true);
        return list;
    }

    // Once finish() gave none: what the first piece that did not decode said, if one did not (the
    // answer was of the form, but a piece of it is not what it should be). An answer not kept
    // whole has no other error to tell.
    const std::optional<DecodingError> &pieceError() const { return m_pieceError; }

    // Once finish() gave a list: whether each piece was the known one at its place, and no more
    // came (that list is then `before` itself).
    bool unchanged() const { return m_unchanged; }
    // Once finish() gave a list: the prints of the answer's pieces, in order.
    const std::vector<PiecePrint> &prints() const { return m_prints; }

private:
    std::optional<QList<Item>> gather(const std::function<void()> &whole, const QList<Item> &before)
    {
        if (!m_core.finish())
            return std::nullopt;
        std::vector<std::shared_ptr<Decoded>> all;
        size_t known = 0;
        {
            const std::lock_guard lock(m_pieces->mutex);
            all = m_pieces->all;
            known = m_pieces->known.size();
        }
        qsizetype count = 0;
        qsizetype fromBefore = 0; // where the next known piece's items start in `before`
        bool unchanged = all.size() == known;
        std::vector<PiecePrint> prints;
        std::vector<qsizetype> beforeStarts; // for each piece found again
        for (const std::shared_ptr<Decoded> &piece : all) {
            const std::optional<QList<Item>> &items = piece->wait();
            if (!items && !piece->found) {
                m_pieceError = piece->error;
                return std::nullopt;
            }
            beforeStarts.push_back(fromBefore);
            if (piece->known)
                fromBefore += piece->known->items;
            if (piece->found && fromBefore > before.size())
                return std::nullopt; // `before` is not the list those prints came from
            unchanged = unchanged && piece->found;
            count += piece->print.items;
            prints.push_back(piece->print);
        }
        if (whole)
            whole();
        m_prints = std::move(prints);
        if (unchanged && count == before.size()) {
            m_unchanged = true;
            return before;
        }
        if (all.size() == 1 && !all.front()->found)
            return std::move(*all.front()->items);
        // The pieces move (or, found again, are copied from `before`) into one list's storage, on
        // as many threads as the decode may take.
        QArrayDataPointer<Item> storage(QTypedArrayData<Item>::allocate(count));
        std::vector<qsizetype> starts;
        qsizetype at = 0;
        for (const std::shared_ptr<Decoded> &piece : all) {
            starts.push_back(at);
            at += piece->print.items;
        }
        struct Move
        {
            std::vector<std::shared_ptr<Decoded>> &all;
            std::vector<qsizetype> &starts;
            std::vector<qsizetype> &beforeStarts;
            const QList<Item> &before;
            Item *places;
        } move{all, starts, beforeStarts, before, storage.data()};
        detail::runChunks(qsizetype(all.size()), &move, [](void *context, qsizetype c) {
            auto &m = *static_cast<Move *>(context);
            Decoded &piece = *m.all[size_t(c)];
            if (piece.found) {
                const auto from = m.before.begin() + m.beforeStarts[size_t(c)];
                std::uninitialized_copy(from, from + piece.print.items, m.places + m.starts[size_t(c)]);
                return;
            }
            QList<Item> &items = *piece.items;
            std::uninitialized_move(items.begin(), items.end(), m.places + m.starts[size_t(c)]);
            items = {};
        });
        storage.size = count;
        return QList<Item>(std::move(storage));
    }

    // One piece's decode, on the thread that claims it first: a pool thread, or the one that
    // waits for it (so a busy pool never leaves the waiter waiting on a queued job).
    struct Decoded
    {
        Decoded(QByteArray bytes, std::stop_token stopToken, std::optional<PiecePrint> knownPrint)
            : piece(std::move(bytes)), stop(std::move(stopToken)), known(std::move(knownPrint))
        {
        }

        void run()
        {
            QByteArray bytes;
            {
                const std::lock_guard lock(mutex);
                if (claimed)
                    return;
                claimed = true;
                bytes = std::move(piece);
            }
            decode(std::move(bytes));
        }
        const std::optional<QList<Item>> &wait()
        {
            run();
            std::unique_lock lock(mutex);
            done.wait(lock, [this] { return finished; });
            return items;
        }

        std::mutex mutex;
        std::condition_variable done;
        bool claimed = false;
        bool finished = false;
        QByteArray piece; // until claimed
        const std::stop_token stop;
        const std::optional<PiecePrint> known; // the known piece at this place, if any
        // Once finished: the piece's print; whether it is the known one (then it has no items of
        // its own), else its items, none when it did not decode.
        PiecePrint print;
        bool found = false;
        std::optional<QList<Item>> items;
        std::optional<DecodingError> error; // when it did not decode, what its decode said

    private:
        void decode(QByteArray bytes)
        {
            PiecePrint printed = PiecePrint::of(bytes);
            const bool same = known && known->sameBytes(printed);
            std::optional<QList<Item>> out;
            std::optional<DecodingError> failed;
            if (same) {
                printed.items = known->items;
                bytes = QByteArray(); // not decoded: its items are those of the list before
            } else {
                try {
                    const StoppableDecoding stoppable(stop);
                    out = json::decode<QList<Item>>(std::move(bytes));
                    printed.items = out->size();
                } catch (const DecodingError &e) {
                    out.reset(); // the whole answer is decoded again where it was kept
                    failed = e;
                } catch (...) {
                    out.reset(); // stopped, or out of memory: nothing to tell of the answer
                }
            }
            const std::lock_guard lock(mutex);
            print = printed;
            found = same;
            items = std::move(out);
            error = std::move(failed);
            finished = true;
            done.notify_all();
        }
    };
    struct Pieces
    {
        std::mutex mutex;
        std::vector<std::shared_ptr<Decoded>> all;
        std::vector<PiecePrint> known; // the pieces of the list before
    };

    std::shared_ptr<Pieces> m_pieces;
    std::shared_ptr<detail::PoolJobs> m_jobs;
    detail::ListStreamCore m_core;
    bool m_unchanged = false;
    std::vector<PiecePrint> m_prints;
    std::optional<DecodingError> m_pieceError;
};

} // namespace vesk::json
