#include "core/net/APIClient.h"

#include "core/json/Json.h"
#include "core/net/Replies.h"
#include "core/net/ThreadedNetwork.h"
#include "core/threads/FreedMemory.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <new>
#include <optional>

namespace vesk {

QByteArray wireText(HTTPMethod method)
{
    switch (method) {
    case HTTPMethod::GET: return QByteArrayLiteral("GET");
    case HTTPMethod::POST: return QByteArrayLiteral("POST");
    case HTTPMethod::PUT: return QByteArrayLiteral("PUT");
    case HTTPMethod::PATCH: return QByteArrayLiteral("PATCH");
    case HTTPMethod::DELETE: return QByteArrayLiteral("DELETE");
    }
    return {};
}

APIClient::APIClient(QUrl baseUrl, std::unique_ptr<SecretStore> store, QObject *parent)
    : APIClient(std::move(baseUrl), new TokenVault(std::move(store)), parent)
{
    m_vault->setParent(this);
}

APIClient::APIClient(QUrl baseUrl, TokenVault *vault, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_vault(vault)
{
    if (!m_vault)
        qFatal("APIClient needs a token vault");
    // A redirect may never carry the bearer token to another host.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_eventNetwork.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

APIClient::~APIClient()
{
    // End each call still waiting, as cancelled, while the client is still whole. A call that
    // starts another request as it unwinds (a retry) has it ended in the next round; refresh
    // waiters resume through calls queued on the client.
    for (int round = 0; round < 16; ++round) {
        const bool calls = net::endReplies(m_network);
        const bool streams = net::endReplies(m_eventNetwork);
        const bool arriving = m_arrivingNetwork && m_arrivingNetwork->endReplies();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (!calls && !streams && !arriving)
            break;
    }
    m_arrivingNetwork.reset();
}

QUrl APIClient::productionBaseUrl()
{
    return QUrl(QStringLiteral("https://api.vesk.app/api"));
}

QUrl APIClient::defaultBaseUrl()
{
    const QByteArray env = qgetenv("VESK_API_BASE_URL");
    if (!env.isNull())
        return QUrl(QString::fromUtf8(env), QUrl::StrictMode);
    return productionBaseUrl();
}

bool APIClient::isRefreshExempt(const QString &path)
{
    static const QStringList exempt = {
        QStringLiteral("/auth/signin"), QStringLiteral("/auth/signup"), QStringLiteral("/auth/refresh-token"),
        QStringLiteral("/auth/google"), QStringLiteral("/auth/verify-otp"),
    };
    return exempt.contains(path);
}

QCoro::Task<PreparedRequest> APIClient::makeRequest(const ApiRequest &request)
{
    const QUrl url = net::buildUrl(m_baseUrl, request.path, request.query);
    if (!url.isValid())
        throw ApiError::invalidUrl();

    PreparedRequest prepared;
    prepared.verb = wireText(request.method);
    prepared.maxBytes = request.maxBytes;
    prepared.arriving = request.arriving;
    prepared.keepArrived = request.keepArrived;
    QNetworkRequest &r = prepared.request;
    r.setUrl(url);
    r.setTransferTimeout(int(request.timeout.count()));
    r.setRawHeader("Accept", "application/json");

    if (const auto token = co_await m_vault->accessToken(); token && !token->isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    if (request.raw) {
        r.setRawHeader("Content-Type", request.raw->contentType.toUtf8());
        prepared.body = request.raw->bytes;
    } else if (request.body) {
        r.setRawHeader("Content-Type", "application/json");
        const QJsonValue &b = *request.body;
        if (b.isObject())
            prepared.body = QJsonDocument(b.toObject()).toJson(QJsonDocument::Compact);
        else if (b.isArray())
            prepared.body = QJsonDocument(b.toArray()).toJson(QJsonDocument::Compact);
        else // a bare value: wrap and cut, so "5" or "\"x\"" go out as themselves
            prepared.body = QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    }
    co_return prepared;
}

namespace {

// A request body that can be read once and never rewound. Qt's HTTP connection sends a request
// again by itself when the connection closes before any byte of the answer (meant for a kept-alive
// connection the server had just closed); it does so by rewinding the body. A POST may have been
// acted on by then, and a second one would make a second copy: from this body the connection
// cannot send it again, and the request fails instead (ContentReSendError), its outcome unknown.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_bytes.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 left = m_bytes.size() - m_read;
        if (left <= 0)
            return -1;
        const qint64 n = std::min(left, maxSize);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace

QNetworkReply *APIClient::start(const PreparedRequest &prepared, QNetworkAccessManager &network)
{
    if (prepared.body && prepared.verb == "POST") {
        // Sent once, whatever becomes of the connection (see OneShotBody).
        QNetworkRequest request = prepared.request;
        request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(prepared.body->size()));
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new OneShotBody(*prepared.body);
        QNetworkReply *reply = network.sendCustomRequest(request, prepared.verb, body);
        body->setParent(reply);
        return reply;
    }
    if (prepared.body)
        return network.sendCustomRequest(prepared.request, prepared.verb, *prepared.body);
    if (prepared.verb == "GET")
        return network.get(prepared.request);
    if (prepared.verb == "DELETE")
        return network.deleteResource(prepared.request);
    // No body: no Content-Type and no invented form type either.
    return network.sendCustomRequest(prepared.request, prepared.verb);
}

Millis totalDeadline(const QNetworkRequest &request)
{
    const Millis idle(request.transferTimeout());
    return std::max(idle * 3, kMinimumDeadline);
}

namespace {

// The most of an answer taken in one turn of the event loop. A long answer may come in faster
// than it is taken (the transfer runs on a thread of its own): copying all of it at once would
// hold up the window for as long as the copy takes.
constexpr qint64 kReadSliceBytes = qint64(1) << 20;

// The most of an answer the connection reads ahead of what has been taken. A long answer then
// passes through a small buffer whose memory is used again and again, instead of piling up in
// fresh memory as large as the answer while the window takes it a slice a turn (which cost a
// reload of a long list more CPU time than the reading itself, and twice its size in memory).
constexpr qint64 kReadAheadBytes = qint64(256) << 10;
// The same for an answer given to a reader as it arrives (a list the window waits for). That
// answer is taken on a thread of its own, which the window never holds up, so a slice's worth
// keeps the transfer going. More buys nothing and costs memory for as long as the program runs:
// the read-ahead's buffers are made on the connection's thread, and once the allocator has seen
// a big block go (the answer's own buffer), it keeps what that thread's heap freed at its top.
constexpr qint64 kArrivingReadAheadBytes = qint64(1) << 20;
// An answer handed over as it arrives and not kept (a reload beside a list already shown, which
// nothing waits for) passes through the ordinary read-ahead: what it holds in flight is what it
// adds to the list it may replace.
qint64 arrivingReadAhead(bool keepArrived)
{
    return keepArrived ? kArrivingReadAheadBytes : kReadAheadBytes;
}

// An answer as it arrives, in one buffer with room for the JSON reader past its end.
struct Received
{
    QByteArray bytes;
    qint64 limit = kMaxAnswerBytes; // what may be read of this answer
    bool overflowed = false;        // more came than `limit`: reading stopped
    QTimer *nextSlice = nullptr;    // takes what is left on a later turn (the reply owns it)
    ArrivingBytes arriving;         // a successful answer's bytes, from its first
    // The buffer was made for the whole announced answer and does not move: its bytes are lent
    // to `arriving` where they lie, for as long as the reader keeps this answer.
    bool lends = false;
    QList<QByteArray> retired; // a lent buffer that had to grow after all: its bytes stay
    bool keepArrived = true;   // ApiRequest::keepArrived
    qint64 handedOver = 0;     // bytes given to `arriving` and not kept
    // The announced answer's buffer while it fills; last, so that it ends while that buffer is held.
    HugePagesWhileFilling filling;
};

// Aborts `reply` on a later turn of its thread's event loop, if it still runs then.
void abortLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    }, Qt::QueuedConnection);
}

// Appends up to a slice of what the reply holds to the answer, keeping room for the JSON reader's
// padding past the end (the buffer grows by half again when it must, never past the answer's
// limit). Past the limit nothing more is taken and the reply is aborted on a later turn.
void takeSlice(QNetworkReply *reply, const std::shared_ptr<Received> &answer)
{
    Received &received = *answer;
    // An answer decoded as it arrives is taken as far as it has come (its read-ahead at most):
    // what waits for it waits for its decode, not for the window's turns.
    const qint64 available
        = std::min(reply->bytesAvailable(), received.arriving ? arrivingReadAhead(received.keepArrived) : kReadSliceBytes);
    if (available <= 0 || received.overflowed)
        return;
    QByteArray &body = received.bytes;
    const qsizetype at = body.size();
    const qint64 taken = received.handedOver + at;
    qint64 wanted = available;
    if (taken + available > received.limit) {
        received.overflowed = true;
        wanted = std::max<qint64>(0, received.limit - taken);
        abortLater(reply);
    }
    const qsizetype needed = at + qsizetype(wanted) + json::kReadPadding;
    if (body.capacity() < needed) {
        if (std::exchange(received.lends, false))
            received.retired.append(body); // shared now: growing copies, and the lent bytes stay
        const qsizetype grown = std::min<qsizetype>(at + at / 2, qsizetype(received.limit));
        body.reserve(std::max(needed, grown + json::kReadPadding));
    }
    body.resize(at + qsizetype(wanted));
    const qint64 read = wanted > 0 ? reply->read(body.data() + at, wanted) : 0;
    body.resize(at + qsizetype(std::max<qint64>(read, 0)));
    if (received.overflowed) {
        received.arriving = nullptr;
    } else if (received.arriving && read > 0) {
        received.arriving(QByteArrayView(body.constData() + at, qsizetype(read)),
                          received.lends ? std::shared_ptr<const void>(answer, body.constData()) : nullptr);
        if (!received.keepArrived) {
            // Handed over: the buffer takes the next slice in the same place.
            received.handedOver += read;
            body.resize(at);
        }
    }
}

bool hasMoreToTake(QNetworkReply *reply, const Received &received)
{
    return !received.overflowed && reply->isOpen() && reply->bytesAvailable() > 0;
}

// Takes a slice of what arrived and leaves the rest to later turns, one slice a turn. The next
// slice waits on a timer rather than a posted call: a chain of posted calls would hold back every
// timer of the window (Qt runs timers when no posted event is waiting) until the answer is in.
void takeArrived(QNetworkReply *reply, const std::shared_ptr<Received> &received)
{
    takeSlice(reply, received);
    if (!hasMoreToTake(reply, *received))
        return;
    if (!received->nextSlice) {
        received->nextSlice = new QTimer(reply);
        received->nextSlice->setSingleShot(true);
        received->nextSlice->setInterval(0);
        // The timer holds no reference to the answer, which would then hold its own timer.
        std::weak_ptr<Received> weak = received;
        QObject::connect(received->nextSlice, &QTimer::timeout, reply, [reply, weak] {
            if (const std::shared_ptr<Received> alive = weak.lock())
                takeArrived(reply, alive);
        });
    }
    if (!received->nextSlice->isActive())
        received->nextSlice->start();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Where a redirect answer sends the request: its Location resolved against the URL asked, without
// a fragment or user name; none for any other answer or a Location that is not a URL.
QUrl redirectTarget(const QNetworkReply *reply)
{
    const QByteArray location = reply->rawHeader("Location");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status > 399 || location.isEmpty())
        return {};
    const QUrl relative = QUrl::fromEncoded(location, QUrl::StrictMode);
    if (!relative.isValid())
        return {};
    QUrl target = reply->url().resolved(relative);
    target.setFragment(QString());
    target.setUserInfo(QString());
    return target;
}

// Same scheme, host and port (an absent port is the scheme's own).
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme() && a.host() == b.host()
           && port(a) == port(b);
}

// The end of a transfer on a thread of its own, as the waiting call (on the GUI thread) sees it.
struct ThreadedFinish
{
    detail::Wakeup wakeup;
    bool gone = false; // the call went away before the transfer ended
};

} // namespace

TransportError transportErrorOf(QNetworkReply *reply, bool cancelled, bool requestSent)
{
    if (cancelled || net::endedByOwner(reply))
        return TransportError::cancelled();
    const auto code = reply->error();
    // Qt reports its own transfer time-out as a cancelled operation.
    if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError)
        return TransportError(TransportError::Kind::TimedOut, code, reply->errorString(), requestSent);
    return TransportError(TransportError::Kind::Network, code, reply->errorString(), requestSent);
}

QCoro::Task<APIClient::RawAnswer> APIClient::transferOnce(PreparedRequest prepared, std::stop_token stop)
{
    if (stop.stop_requested())
        throw TransportError::cancelled();
    // The transfer time-out only measures silence: an answer dribbled a byte at a time would
    // keep the call open for ever. Each sign of life checks the whole call's deadline too.
    const Millis deadline = Clock::instance().now() + totalDeadline(prepared.request);
    auto overdue = std::make_shared<bool>(false);
    // Whether the back end may have acted on the request: it went out whole, or an answer began.
    // A failure after that leaves the outcome unknown (outcomeUnknown()); one before it does not.
    auto sent = std::make_shared<bool>(false);
    // The answer is taken as it arrives, into one buffer with room for the JSON reader past its
    // end: a big answer is then neither held twice at its end nor copied again to be parsed.
    // An answer that announces more than it may hold fails at once, and one that announces less
    // than it sends grows as it comes.
    auto received = std::make_shared<Received>();
    received->limit = prepared.maxBytes;
    received->keepArrived = prepared.keepArrived;
    const qint64 successLimit = prepared.maxBytes;
    // An answer decoded as it arrives comes on a thread of its own, where it is taken as fast as
    // it comes: the window being built meanwhile holds up neither the transfer nor the decode.
    const bool onItsThread = bool(prepared.arriving);
    auto finished = onItsThread ? std::make_shared<ThreadedFinish>() : nullptr;
    // Runs where the reply lives, before it can report anything: everything it reports is
    // handled there too.
    const auto watch = [&](QNetworkReply *reply) {
        auto checkDeadline = [reply, deadline, overdue] {
            if (*overdue || Clock::instance().now() < deadline)
                return;
            *overdue = true;
            abortLater(reply);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkDeadline);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, checkDeadline);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, checkDeadline);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [sent](qint64 done, qint64 total) {
            if (total > 0 && done == total)
                *sent = true;
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [sent] { *sent = true; });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, received, successLimit, arriving = prepared.arriving] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            received->limit = isSuccess(status) ? successLimit : std::min(successLimit, kMaxErrorBodyBytes);
            const bool untouched = received->bytes.isEmpty() && received->handedOver == 0;
            received->arriving = isSuccess(status) && untouched ? arriving : nullptr;
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > received->limit && !received->overflowed) {
                received->overflowed = true;
                abortLater(reply);
            }
            // An answer decoded as it arrives (a long list the window waits for) comes into one
            // buffer of the length it announced, on huge pages where the system has them: its
            // thread takes it as fast as it comes, and a page fault for every 4 KiB of it would
            // cost that thread more than the copying (growing the buffer as it comes, with the
            // same advice, was slower than no advice). That is address room, not memory: its
            // pages are taken as the bytes come, so an answer that announces much and sends little
            // holds only what came; room the system refuses leaves the buffer to grow as it comes.
            if (known && received->arriving && received->keepArrived && length > 0 && !received->overflowed && received->bytes.isEmpty()
                && received->bytes.capacity() < qsizetype(length) + json::kReadPadding) {
                try {
                    received->bytes.reserve(qsizetype(length) + json::kReadPadding);
                    received->filling = HugePagesWhileFilling(received->bytes.data(), received->bytes.capacity());
                    received->lends = true;
                } catch (const std::bad_alloc &) {
                }
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received] { takeArrived(reply, received); });
        // An answer decoded as it arrives is taken as fast as it comes: its read-ahead is the
        // only place it waits.
        reply->setReadBufferSize(onItsThread ? arrivingReadAhead(prepared.keepArrived) : kReadAheadBytes);
        if (onItsThread) {
            // Its thread takes the rest and lets the caller go on, on the GUI thread, through the
            // client (whose end delivers it, see ~APIClient).
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, received, finished, client = this] {
                while (hasMoreToTake(reply, *received))
                    takeSlice(reply, received);
                // The reader is done with: let it go now, so that the bytes it still keeps of
                // the answer keep only the answer, never the reader in turn.
                received->arriving = nullptr;
                QMetaObject::invokeMethod(client, [finished] {
                    if (!finished->gone)
                        finished->wakeup.fireNow(true);
                }, Qt::QueuedConnection);
            });
        }
    };
    QPointer<QNetworkReply> reply;
    if (onItsThread) {
        if (!m_arrivingNetwork)
            m_arrivingNetwork = std::make_unique<net::ThreadedNetwork>();
        reply = m_arrivingNetwork->start([this, &prepared](QNetworkAccessManager &network) { return start(prepared, network); },
                                         watch);
    } else {
        reply = start(prepared, m_network);
        watch(reply);
    }
    // Shared: the abort runs on the reply's thread, which may not be this call's.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    std::stop_callback onStop(stop, [reply, stopped] {
        QMetaObject::invokeMethod(reply, [reply, stopped] {
            if (reply && reply->isRunning()) {
                *stopped = true;
                reply->abort();
            }
        }, Qt::QueuedConnection);
    });
    if (onItsThread) {
        // Woken once the reply has finished and all of it was taken: from then on only this
        // call reads it, and nothing on its thread changes it any more.
        const auto leaving = qScopeGuard([finished] { finished->gone = true; });
        co_await finished->wakeup.wait();
    } else if (!reply->isFinished()) {
        co_await qCoro(reply.data()).waitForFinished();
    }
    const bool cancelled = *stopped;
    if (*overdue && !cancelled) {
        reply->deleteLater();
        throw TransportError(TransportError::Kind::TimedOut, QNetworkReply::TimeoutError, QString(), *sent);
    }

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply.data(),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // What is left of the answer, a slice a turn (its own thread took all of it).
    while (!onItsThread && hasMoreToTake(reply, *received)) {
        takeSlice(reply, received);
        if (!hasMoreToTake(reply, *received))
            break;
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await qCoro(turn).waitForTimeout();
    }
    // All of it is in.
    received->filling.end();
    // Bytes lent as they arrived stay where they lie while the reader keeps them: the answer
    // shares its buffer with it then.
    QByteArray body = received->lends ? received->bytes : std::move(received->bytes);
    if (received->handedOver > 0)
        body = QByteArray(); // the reader had it all: not even the buffer it passed through stays
    // An answer past its limit: an error answer is what came of it, a success is refused.
    if (received->overflowed && !cancelled && status.isValid()) {
        if (isSuccess(status.toInt()))
            throw ApiError::tooLarge(status.toInt(), received->limit);
        co_return RawAnswer{status.toInt(), body, redirectTarget(reply)};
    }
    // Codes below 100 are failures of the connection itself (refused, closed half-way, timed
    // out, aborted): whatever status came before them, the answer did not arrive whole.
    const auto error = reply->error();
    if (cancelled || (error != QNetworkReply::NoError && error < 100))
        throw transportErrorOf(reply, cancelled, *sent);
    if (!status.isValid()) {
        if (error != QNetworkReply::NoError)
            throw transportErrorOf(reply, cancelled, *sent);
        co_return RawAnswer{0, body}; // an answer that is not HTTP
    }
    co_return RawAnswer{status.toInt(), body, redirectTarget(reply)};
}

QCoro::Task<APIClient::RawAnswer> APIClient::transfer(PreparedRequest prepared, std::stop_token stop)
{
    for (int resent = 0;; ++resent) {
        PreparedRequest once = prepared;
        RawAnswer answer = co_await transferOnce(std::move(once), stop);
        // A same-origin 307 or 308 asks for the same request again, body and all. The network
        // layer follows one itself when it may read the body again, but a POST's body it reads
        // only once (OneShotBody): that request goes again from here, with a fresh copy.
        const bool again = answer.status == 307 || answer.status == 308;
        if (!again || !prepared.body || resent == kMaxResends || !sameOrigin(answer.location, prepared.request.url()))
            co_return answer;
        prepared.request.setUrl(answer.location);
    }
}

// One refresh in flight and the callers waiting for its outcome.
struct APIClient::RefreshFlight
{
    std::optional<RefreshOutcome> outcome;
    QList<detail::Wakeup *> waiters;
};

QCoro::Task<RefreshOutcome> APIClient::refreshIfNeeded(std::stop_token stop)
{
    std::shared_ptr<RefreshFlight> flight = m_inflight;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_inflight = flight;
        runRefresh(flight); // a task of its own: no caller's cancellation reaches it
    }
    if (!flight->outcome) {
        detail::Wakeup wakeup;
        flight->waiters.append(&wakeup);
        std::stop_callback onStop(stop, [&flight, &wakeup] {
            flight->waiters.removeOne(&wakeup);
            wakeup.fireQueued(false);
        });
        if (!co_await wakeup.wait())
            throw TransportError::cancelled();
    }
    // A copy: QCoro moves from a non-const lvalue given to co_return, and others read this too.
    RefreshOutcome outcome = *flight->outcome;
    co_return outcome;
}

QCoro::Task<> APIClient::runRefresh(std::shared_ptr<RefreshFlight> flight)
{
    QPointer<APIClient> self(this);
    RefreshOutcome outcome;
    try {
        outcome = co_await refreshTokens();
    } catch (...) {
        outcome = RefreshOutcome{RefreshOutcome::Kind::Failed, std::nullopt, std::current_exception()};
    }
    flight->outcome = outcome;
    if (self) {
        if (m_inflight == flight)
            m_inflight.reset();
        if (outcome.kind == RefreshOutcome::Kind::Rejected && m_onSessionExpired)
            m_onSessionExpired();
    }
    // The waiters resume on a later turn, through the client while it lives (so that a client
    // going away can still deliver them).
    const auto waiters = std::exchange(flight->waiters, {});
    QObject *context = self ? static_cast<QObject *>(self.data()) : QCoreApplication::instance();
    for (detail::Wakeup *w : waiters) {
        if (w->result)
            continue;
        w->result = true;
        if (w->handle)
            QMetaObject::invokeMethod(context, [h = w->handle] { h.resume(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<RefreshOutcome> APIClient::refreshTokens()
{
    using Kind = RefreshOutcome::Kind;
    QPointer<TokenVault> vault = m_vault;
    const std::optional<QString> refreshToken = co_await vault->refreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        co_return RefreshOutcome{Kind::Rejected, std::nullopt, nullptr};

    // Only "Content-Type": no bearer token and no "Accept" on this call.
    const QUrl url = net::buildUrl(m_baseUrl, QStringLiteral("/auth/refresh-token"), {});
    if (!url.isValid())
        co_return RefreshOutcome{Kind::Failed, std::nullopt, std::make_exception_ptr(ApiError::invalidUrl())};
    PreparedRequest prepared;
    prepared.verb = "POST";
    prepared.request.setUrl(url);
    prepared.request.setTransferTimeout(20'000);
    prepared.request.setRawHeader("Content-Type", "application/json");
    prepared.body = QJsonDocument(QJsonObject{{QStringLiteral("refreshToken"), *refreshToken}})
                        .toJson(QJsonDocument::Compact);

    RawAnswer answer;
    const std::stop_token never; // the refresh belongs to no caller, so nothing stops it
    try {
        answer = co_await transfer(std::move(prepared), never);
    } catch (...) {
        // No answer: not a verdict on the session.
        co_return RefreshOutcome{Kind::Failed, std::nullopt, std::current_exception()};
    }
    if (!vault)
        co_return RefreshOutcome{Kind::Failed, std::nullopt, std::make_exception_ptr(TransportError::cancelled())};

    if (answer.status == 401 || answer.status == 403) {
        co_await vault->clear();
        co_return RefreshOutcome{Kind::Rejected, std::nullopt, nullptr};
    }
    if (answer.status != 200) {
        co_return RefreshOutcome{Kind::Failed, std::nullopt,
                                 std::make_exception_ptr(ApiError::http(answer.status, serverMessage(answer.body)))};
    }
    TokenPair pair;
    try {
        pair = json::decode<TokenPair>(answer.body);
    } catch (const json::DecodingError &e) {
        co_return RefreshOutcome{Kind::Failed, std::nullopt, std::make_exception_ptr(ApiError::decoding(e.description()))};
    }
    co_await vault->save(pair);
    co_return RefreshOutcome{Kind::Success, pair, nullptr};
}

QCoro::Task<> APIClient::refreshOrThrow(std::stop_token stop)
{
    const RefreshOutcome outcome = co_await refreshIfNeeded(stop);
    switch (outcome.kind) {
    case RefreshOutcome::Kind::Success:
        co_return;
    case RefreshOutcome::Kind::Rejected:
        throw ApiError::unauthorized();
    case RefreshOutcome::Kind::Failed:
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        throw ApiError::unauthorized();
    }
}

QCoro::Task<QByteArray> APIClient::send(ApiRequest request, bool retried)
{
    PreparedRequest prepared = co_await makeRequest(request);
    const RawAnswer answer = co_await transfer(std::move(prepared), request.stop);

    if (answer.status == 401 && !retried && !isRefreshExempt(request.path)) {
        co_await refreshOrThrow(request.stop);
        co_return co_await send(std::move(request), true);
    }
    if (answer.status >= 200 && answer.status <= 299)
        co_return answer.body;
    throw ApiError::http(answer.status, serverMessage(answer.body));
}

} // namespace vesk
