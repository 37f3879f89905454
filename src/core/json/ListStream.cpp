#include "core/json/ListStream.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace vesk::json {
namespace {

constexpr qsizetype kMaxEnvelopeBytes = 256; // the most the opening before the list may take

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first quote or backslash in [from, end), or end. Eight bytes at a time: the list's bytes
// are mostly inside strings.
const char *quoteOrBackslash(const char *from, const char *end)
{
    constexpr quint64 kOnes = 0x0101010101010101ull;
    constexpr quint64 kHighs = 0x8080808080808080ull;
    constexpr quint64 kQuotes = kOnes * '"';
    constexpr quint64 kBackslashes = kOnes * '\\';
    while (end - from >= 8) {
        quint64 word;
        std::memcpy(&word, from, 8);
        const quint64 q = word ^ kQuotes;
        const quint64 b = word ^ kBackslashes;
        if (((q - kOnes) & ~q & kHighs) || ((b - kOnes) & ~b & kHighs))
            break;
        from += 8;
    }
    while (from < end && *from != '"' && *from != '\\')
        ++from;
    return from;
}

// Whether `text` is blank, "{", blank, "\"data\"", blank, ":", blank, "[" (the last byte).
bool isEnvelopeOpening(QByteArrayView text)
{
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    };
    const auto expect = [&](QByteArrayView what) {
        skipSpace();
        if (text.sliced(at).startsWith(what)) {
            at += what.size();
            return true;
        }
        return false;
    };
    return expect("{") && expect("\"data\"") && expect(":") && expect("[") && at == text.size();
}

} // namespace

PiecePrint PiecePrint::of(QByteArrayView piece)
{
    static_assert(sizeof(size_t) >= 8, "the print needs a 64-bit hash");
    return {piece.size(), qHash(piece, size_t(0x9e3779b97f4a7c15u)), 0};
}

EnvelopeListSplitter::EnvelopeListSplitter(qsizetype pieceBytes)
    : m_pieceBytes(std::max<qsizetype>(pieceBytes, 1))
{
}

void EnvelopeListSplitter::take(QByteArrayView bytes, std::vector<QByteArray> &pieces)
{
    switch (m_state) {
    case State::Envelope:
        takePrefix(bytes, pieces);
        break;
    case State::Items:
        takeItems(bytes.data(), bytes.data() + bytes.size(), pieces);
        break;
    case State::After:
        takeAfter(bytes.data(), bytes.data() + bytes.size());
        break;
    case State::Failed:
        break;
    }
}

void EnvelopeListSplitter::takePrefix(QByteArrayView bytes, std::vector<QByteArray> &pieces)
{
    const qsizetype open = bytes.indexOf('[');
    if (open < 0) {
        m_prefix.append(bytes);
        if (m_prefix.size() > kMaxEnvelopeBytes)
            m_state = State::Failed;
        return;
    }
    m_prefix.append(bytes.first(open + 1));
    if (m_prefix.size() > kMaxEnvelopeBytes || !isEnvelopeOpening(m_prefix)) {
        m_state = State::Failed;
        return;
    }
    m_prefix = {};
    m_state = State::Items;
    startPiece();
    takeItems(bytes.data() + open + 1, bytes.data() + bytes.size(), pieces);
}

void EnvelopeListSplitter::startPiece()
{
    m_piece = QByteArray();
    m_piece.reserve(m_pieceBytes + m_pieceBytes / 4 + kReadPadding);
    m_piece.append('[');
}

void EnvelopeListSplitter::endPiece(std::vector<QByteArray> &pieces)
{
    m_piece.append(']');
    if (m_piece.capacity() < m_piece.size() + kReadPadding)
        m_piece.reserve(m_piece.size() + kReadPadding);
    pieces.push_back(std::move(m_piece));
    m_piece = QByteArray();
}

void EnvelopeListSplitter::takeItems(const char *from, const char *end, std::vector<QByteArray> &pieces)
{
    const char *kept = from; // the first byte not yet copied into the piece
    const char *p = from;
    while (p < end) {
        if (m_inString) {
            if (m_escaped) {
                m_escaped = false;
                ++p;
                continue;
            }
            p = quoteOrBackslash(p, end);
            if (p == end)
                break;
            if (*p == '\\')
                m_escaped = true;
            else
                m_inString = false;
            ++p;
            continue;
        }
        const char c = *p;
        if (m_depth == 0 && c != ',' && c != ']' && !isSpace(c))
            m_itemSinceComma = true;
        switch (c) {
        case '"':
            m_inString = true;
            break;
        case '{':
        case '[':
            ++m_depth;
            break;
        case '}':
        case ']':
            if (m_depth == 0) {
                // The list's own end ("}" here is not JSON, nor is a comma before it).
                if (c != ']' || (m_comma && !m_itemSinceComma)) {
                    m_state = State::Failed;
                    return;
                }
                m_piece.append(kept, p - kept);
                endPiece(pieces);
                m_state = State::After;
                takeAfter(p + 1, end);
                return;
            }
            --m_depth;
            break;
        case ',':
            if (m_depth != 0)
                break;
            // Between two items only: a piece cut here must not make "[,x]" or "[x,,y]" pass.
            if (!std::exchange(m_itemSinceComma, false)) {
                m_state = State::Failed;
                return;
            }
            m_comma = true;
            if (m_piece.size() + (p - kept) >= m_pieceBytes) {
                m_piece.append(kept, p - kept);
                endPiece(pieces);
                startPiece();
                kept = p + 1;
            }
            break;
        default:
            break;
        }
        ++p;
    }
    m_piece.append(kept, end - kept);
}

void EnvelopeListSplitter::takeAfter(const char *from, const char *end)
{
    for (const char *p = from; p < end; ++p) {
        if (isSpace(*p))
            continue;
        if (*p == '}' && !m_closed) {
            m_closed = true;
            continue;
        }
        m_state = State::Failed;
        return;
    }
}

bool EnvelopeListSplitter::finish() const
{
    // The last piece went out with the list's "]"; the envelope must have closed after it.
    return m_state == State::After && m_closed;
}

namespace detail {

// A job that says when it starts and ends. Deleted by the pool after it ran, or by whoever took it
// back before it did.
class PoolJobs::Job final : public QRunnable
{
public:
    Job(std::shared_ptr<PoolJobs> jobs, std::function<void()> work)
        : m_jobs(std::move(jobs)), m_work(std::move(work))
    {
    }

    void run() override
    {
        PoolJobs &jobs = *m_jobs;
        {
            const std::lock_guard lock(jobs.m_mutex);
            jobs.m_queued.erase(this);
            ++jobs.m_running;
        }
        struct Ended
        {
            PoolJobs &jobs;
            ~Ended()
            {
                const std::lock_guard lock(jobs.m_mutex);
                --jobs.m_running;
                jobs.m_idle.notify_all();
            }
        } ended{jobs};
        // What the work holds goes with it, before its end is told.
        std::exchange(m_work, {})();
    }

private:
    std::shared_ptr<PoolJobs> m_jobs; // kept until the pool deletes the job
    std::function<void()> m_work;
};

void PoolJobs::start(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    if (m_stopped) {
        lock.unlock();
        job = {}; // dropped here rather than under the lock
        return;
    }
    auto *runnable = new Job(shared_from_this(), std::move(job));
    m_queued.insert(runnable);
    m_pool.start(runnable);
}

void PoolJobs::stop(bool wait)
{
    std::vector<QRunnable *> taken;
    std::unique_lock lock(m_mutex);
    m_stopped = true;
    // A job cannot end (and be deleted) while the lock is held, so each one asked for is still
    // queued or still ours to wait for.
    for (auto it = m_queued.begin(); it != m_queued.end();) {
        if (m_pool.tryTake(*it)) {
            taken.push_back(*it);
            it = m_queued.erase(it);
        } else {
            ++it; // a pool thread has it already
        }
    }
    if (wait)
        m_idle.wait(lock, [this] { return m_queued.empty() && m_running == 0; });
    lock.unlock();
    for (QRunnable *runnable : taken)
        delete runnable;
}

int PoolJobs::threads() const
{
    return m_pool.maxThreadCount();
}

struct ListStreamCore::Shared : std::enable_shared_from_this<Shared>
{
    std::shared_ptr<PoolJobs> jobs;
    DecodePiece decodePiece;
    const qsizetype pieceBytes;
    // Pieces cut whose decode has not ended, at most: enough to keep every pool thread busy.
    const int mostAhead;
    EnvelopeListSplitter splitter; // used by whoever cuts, one at a time
    std::mutex mutex;
    std::condition_variable idle; // cutting ended, or a piece's decode did
    // Bytes not cut yet, where they lie in the caller's buffer, kept.
    struct Queued
    {
        QByteArrayView bytes;
        std::shared_ptr<const void> kept;
    };
    std::deque<Queued> queued;
    bool cutting = false; // a thread is cutting what is queued
    std::atomic<bool> failed = false; // the answer is not of the form: nothing more is queued
    // A piece's decode, run once by whichever thread takes it first.
    struct Piece
    {
        std::function<void()> decode;
        std::atomic<bool> taken = false;
    };
    std::deque<std::shared_ptr<Piece>> started; // oldest first; those taken leave from the front
    int ahead = 0; // pieces cut whose decode has not ended

    Shared(std::shared_ptr<PoolJobs> j, qsizetype bytes, DecodePiece decode)
        : jobs(std::move(j))
        , decodePiece(std::move(decode))
        , pieceBytes(bytes)
        , mostAhead(std::max(2, 2 * jobs->threads()))
        , splitter(bytes)
    {
    }

    void startPiece(QByteArray bytes)
    {
        auto piece = std::make_shared<Piece>();
        piece->decode = decodePiece(std::move(bytes));
        {
            const std::lock_guard lock(mutex);
            ++ahead;
            started.push_back(piece);
        }
        jobs->start([self = shared_from_this(), piece] { self->decode(*piece); });
    }

    // Decodes `piece` unless another thread took it; once it has decoded, cutting goes on.
    void decode(Piece &piece)
    {
        if (piece.taken.exchange(true))
            return;
        std::exchange(piece.decode, {})();
        std::unique_lock lock(mutex);
        --ahead;
        while (!started.empty() && started.front()->taken)
            started.pop_front();
        idle.notify_all();
        const bool more = !cutting && !queued.empty() && !failed;
        lock.unlock();
        if (more)
            jobs->start([self = shared_from_this()] { self->cut(false); });
    }

    // Cuts what is queued until nothing is. A pool job returns at once if another thread is
    // cutting, and when the pieces ahead are enough (the decode that ends starts the next cut);
    // the one finishing waits for it and cuts what is left itself, decoding the pieces no pool
    // thread has taken yet when that many are ahead.
    void cut(bool last)
    {
        std::unique_lock lock(mutex);
        if (last)
            idle.wait(lock, [this] { return !cutting; });
        else if (cutting)
            return;
        cutting = true;
        std::vector<QByteArray> pieces;
        while (!queued.empty() && !failed) {
            if (ahead >= mostAhead) {
                if (!last)
                    break;
                std::shared_ptr<Piece> waiting;
                while (!started.empty() && !waiting) {
                    if (!started.front()->taken)
                        waiting = started.front();
                    started.pop_front();
                }
                if (waiting) {
                    lock.unlock();
                    decode(*waiting);
                    lock.lock();
                } else {
                    idle.wait(lock, [this] { return ahead < mostAhead; });
                }
                continue;
            }
            // A piece's worth at a time, so that the pieces ahead stay few.
            Queued &front = queued.front();
            Queued slice{front.bytes.first(std::min(front.bytes.size(), pieceBytes)), front.kept};
            front.bytes = front.bytes.sliced(slice.bytes.size());
            if (front.bytes.isEmpty())
                queued.pop_front();
            lock.unlock();
            splitter.take(slice.bytes, pieces);
            if (splitter.failed())
                failed = true; // nothing more is cut: the answer is decoded whole
            for (QByteArray &piece : pieces)
                startPiece(std::move(piece));
            pieces.clear();
            slice = {}; // the buffer, if these were its last bytes, goes outside the lock
            lock.lock();
        }
        if (failed)
            queued.clear();
        cutting = false;
        idle.notify_all();
    }

    // Cuts `bytes` on the calling thread, after what is queued: bytes that are valid only during
    // the call are not copied first (a reload handed over as it arrives would otherwise pile up
    // copies of itself on the connection's thread whenever the pool lags).
    void cutHere(QByteArrayView bytes)
    {
        cut(true);
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return !cutting; });
        if (failed)
            return;
        cutting = true;
        lock.unlock();
        std::vector<QByteArray> pieces;
        splitter.take(bytes, pieces);
        if (splitter.failed())
            failed = true;
        for (QByteArray &piece : pieces)
            startPiece(std::move(piece));
        lock.lock();
        cutting = false;
        idle.notify_all();
    }
};

ListStreamCore::ListStreamCore(std::shared_ptr<PoolJobs> jobs, qsizetype pieceBytes, DecodePiece decodePiece)
    : m_shared(std::make_shared<Shared>(std::move(jobs), pieceBytes, std::move(decodePiece)))
{
}

void ListStreamCore::take(QByteArrayView bytes, std::shared_ptr<const void> kept)
{
    if (bytes.isEmpty() || m_shared->failed)
        return;
    if (!kept) {
        m_shared->cutHere(bytes);
        return;
    }
    Shared::Queued queued{bytes, std::move(kept)};
    bool start = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->failed)
            return;
        m_shared->queued.push_back(std::move(queued));
        start = !m_shared->cutting && m_shared->queued.size() == 1;
    }
    if (start)
        m_shared->jobs->start([shared = m_shared] { shared->cut(false); });
}

bool ListStreamCore::finish()
{
    m_shared->cut(true);
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->splitter.finish();
}

} // namespace detail
} // namespace vesk::json
