// The two calls that read an answer while it arrives: streamed text and the event stream.
#include "core/net/APIClient.h"
#include "core/net/StreamParsing.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QStringDecoder>

namespace vesk {

// A started reply read while it arrives. Aborts the transfer on a stop request and when it
// dies, and lets a coroutine sleep until the reply's next event.
class StreamingReply
{
public:
    StreamingReply(QNetworkReply *reply, std::stop_token stop)
        : m_reply(reply)
        , m_cancelled(std::make_shared<bool>(false))
        , m_onStop(stop, [r = m_reply, cancelled = m_cancelled] {
            // May be asked from anywhere; abort on the reply's own thread.
            QMetaObject::invokeMethod(r, [r, cancelled] {
                if (r && r->isRunning()) {
                    *cancelled = true;
                    r->abort();
                }
            }, Qt::QueuedConnection);
        })
    {
        // Bounded memory however fast the back end writes: the rest waits in the socket.
        m_reply->setReadBufferSize(64 * 1024);
    }
    ~StreamingReply()
    {
        if (m_reply) {
            // A waiter that is still connected is never woken by our own abort.
            for (const auto &c : std::as_const(*m_waits))
                QObject::disconnect(c);
            if (m_reply->isRunning())
                m_reply->abort();
            m_reply->deleteLater();
        }
    }
    StreamingReply(const StreamingReply &) = delete;
    StreamingReply &operator=(const StreamingReply &) = delete;

    QNetworkReply *reply() const { return m_reply; }

    bool headersArrived() const
    {
        return !m_reply || m_reply->isFinished()
            || m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }
    bool finished() const { return !m_reply || m_reply->isFinished(); }

    // What has arrived, up to `max` bytes; empty when nothing (more) can be read. An aborted
    // reply may still count buffered bytes it will no longer hand out.
    QByteArray readSome(qint64 max = 16 * 1024)
    {
        if (!m_reply || !m_reply->isOpen() || m_reply->bytesAvailable() <= 0)
            return {};
        return m_reply->read(max);
    }

    // Throws the transport error of a reply that ended badly (or was stopped).
    void throwIfFailed() const
    {
        if (*m_cancelled)
            throw TransportError::cancelled();
        if (!m_reply)
            throw TransportError(TransportError::Kind::Network, QNetworkReply::UnknownNetworkError, QString());
        if (m_reply->error() != QNetworkReply::NoError)
            throw transportErrorOf(m_reply, false);
    }

    // Resumes on the reply's next event: headers, bytes, the end, or its destruction.
    struct Activity
    {
        QPointer<QNetworkReply> reply;
        std::shared_ptr<QList<QMetaObject::Connection>> connections;
        bool await_ready() const noexcept { return !reply || reply->isFinished(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            // Never resumed inside the reply's own signal: on a later turn, through a call queued
            // on the reply (a client going away delivers those at once), or through the
            // application when the reply itself goes first.
            struct State
            {
                bool posted = false;
                bool resumed = false;
            };
            auto state = std::make_shared<State>();
            auto resume = [handle, state] {
                if (std::exchange(state->resumed, true))
                    return;
                handle.resume();
            };
            for (const auto &c : std::as_const(*connections))
                QObject::disconnect(c);
            connections->clear();
            QNetworkReply *r = reply.data();
            // The first three are the reply's events; the last, its end, stays connected after a
            // wake, since the call the wake queued on the reply goes with the reply.
            auto wake = [r, state, resume, connections = connections] {
                if (std::exchange(state->posted, true))
                    return;
                for (qsizetype i = 0; i < 3 && i < connections->size(); ++i)
                    QObject::disconnect(connections->at(i));
                QMetaObject::invokeMethod(r, resume, Qt::QueuedConnection);
            };
            connections->append(QObject::connect(r, &QNetworkReply::readyRead, r, wake));
            connections->append(QObject::connect(r, &QNetworkReply::metaDataChanged, r, wake));
            connections->append(QObject::connect(r, &QNetworkReply::finished, r, wake));
            connections->append(QObject::connect(r, &QObject::destroyed, QCoreApplication::instance(), [state, resume] {
                state->posted = true;
                QMetaObject::invokeMethod(QCoreApplication::instance(), resume, Qt::QueuedConnection);
            }));
        }
        void await_resume() const noexcept {}
    };
    Activity activity() const { return Activity{m_reply, m_waits}; }

private:
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<QList<QMetaObject::Connection>> m_waits = std::make_shared<QList<QMetaObject::Connection>>();
    std::shared_ptr<bool> m_cancelled;
    std::stop_callback<std::function<void()>> m_onStop;
};

namespace {

std::unique_ptr<StreamingReply> openStreaming(APIClient &client, const PreparedRequest &prepared,
                                              QNetworkAccessManager &network, std::stop_token stop)
{
    if (stop.stop_requested())
        throw TransportError::cancelled();
    return std::make_unique<StreamingReply>(client.start(prepared, network), stop);
}

// Waits for the answer's status line; throws when the transfer ended without one.
QCoro::Task<int> statusOf(StreamingReply *stream)
{
    while (!stream->headersArrived())
        co_await stream->activity();
    QNetworkReply *reply = stream->reply();
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (!status.isValid()) {
        stream->throwIfFailed();
        throw ApiError::http(0); // an answer that is not HTTP
    }
    co_return status.toInt();
}

// The answer's declared media type, lower-cased and without its parameters; "" when none.
QString declaredType(QNetworkReply *reply)
{
    const QByteArray header = reply ? reply->rawHeader("Content-Type") : QByteArray();
    const qsizetype parameters = header.indexOf(';');
    return QString::fromLatin1((parameters < 0 ? header : header.first(parameters)).trimmed()).toLower();
}

} // namespace

QCoro::Task<QString> APIClient::streamText(ApiRequest request, TextReceiver receiver, bool retried)
{
    request.method = HTTPMethod::POST;
    request.query.clear();
    request.raw.reset();
    PreparedRequest prepared = co_await makeRequest(request);
    std::unique_ptr<StreamingReply> stream = openStreaming(*this, prepared, m_network, request.stop);
    const int status = co_await statusOf(stream.get());
    QNetworkReply *reply = stream->reply();

    if (status == 401 && !retried) {
        stream.reset();
        co_await refreshOrThrow(request.stop);
        co_return co_await streamText(std::move(request), std::move(receiver), true);
    }
    if (status < 200 || status > 299) {
        // Only as much of an error answer as its message may take is read.
        QByteArray body;
        for (;;) {
            if (const QByteArray chunk = stream->readSome(); !chunk.isEmpty()) {
                body += chunk;
                if (body.size() >= kMaxErrorBodyBytes)
                    break;
                continue;
            }
            if (stream->finished())
                break;
            co_await stream->activity();
        }
        if (body.size() < kMaxErrorBodyBytes && reply->error() != QNetworkReply::NoError && reply->error() < 100)
            stream->throwIfFailed();
        throw ApiError::http(status, serverMessage(body.left(kMaxErrorBodyBytes)));
    }
    // The answer is plain text. Another declared type (a sign-in page of a network on the way,
    // a proxy's error page, JSON) answered with 2xx is no answer: nothing of it is published.
    if (const QString type = declaredType(reply); !type.isEmpty() && type != QLatin1String("text/plain"))
        throw ApiError::decoding(QStringLiteral("expected text, got %1").arg(type));

    // The receiver usually keeps what it gets, so each publication costs a copy of the whole
    // text when it grows next: within a burst, publish at most every kPublishEvery, and always
    // before waiting for more of the answer and at its end.
    constexpr Millis kPublishEvery = 50ms;
    net::StreamedText text;
    qint64 taken = 0; // bytes of the answer taken, at most the request's maxBytes
    bool overflowed = false;
    qsizetype publishedSize = 0;
    std::optional<Millis> publishedAt;
    auto mayPublish = [&] { return !publishedAt || Clock::instance().now() - *publishedAt >= kPublishEvery; };
    auto publish = [&](bool now) {
        if (text.text().size() == publishedSize)
            return; // the text only grows: the same size is the same text
        if (!now && !mayPublish())
            return;
        publishedSize = text.text().size();
        publishedAt = Clock::instance().now();
        if (receiver)
            receiver(text.text());
    };
    for (;;) {
        if (QByteArray chunk = stream->readSome(); !chunk.isEmpty()) {
            if (taken + chunk.size() > request.maxBytes) {
                chunk.truncate(qsizetype(request.maxBytes - taken));
                overflowed = true;
            }
            taken += chunk.size();
            // When a publication is due, the first point of the piece makes it; the rest of
            // the piece is taken at once.
            QByteArrayView rest(chunk);
            while (!rest.isEmpty()) {
                qsizetype take = rest.size();
                if (mayPublish()) {
                    const qsizetype point = net::StreamedText::firstPublicationPoint(rest);
                    if (point >= 0)
                        take = point + 1;
                }
                const bool decodes = text.append(rest.first(take));
                rest = rest.sliced(take);
                if (!decodes)
                    break;
                publish(false);
            }
            if (overflowed)
                break;
            continue;
        }
        publish(true);
        if (stream->finished())
            break;
        co_await stream->activity();
    }
    // What was published stays with the receiver even when the transfer broke off or went on
    // past its bound (the text then ends at its last whole point).
    if (overflowed) {
        publish(true);
        throw ApiError::tooLarge(status, request.maxBytes);
    }
    stream->throwIfFailed();
    text.finish();
    publish(true);
    QString result = text.text();
    co_return result;
}

QCoro::Task<std::unique_ptr<EventStream>> APIClient::events(QString path, std::stop_token stop)
{
    for (bool mayRefresh = true;; mayRefresh = false) {
        ApiRequest request{.path = path, .timeout = 90s, .stop = stop};
        PreparedRequest prepared = co_await makeRequest(request);
        prepared.request.setRawHeader("Accept", "text/event-stream");
        std::unique_ptr<StreamingReply> stream = openStreaming(*this, prepared, m_eventNetwork, stop);
        const int status = co_await statusOf(stream.get());
        if (status == 401) {
            stream.reset();
            if (!mayRefresh)
                throw ApiError::unauthorized();
            co_await refreshOrThrow(stop);
            continue;
        }
        if (status < 200 || status > 299)
            throw ApiError::http(status); // the body is not read
        // Anything but an event stream answered with 2xx (a sign-in page of a network on the way,
        // a proxy's error page, no body at all) is no stream.
        if (const QString type = declaredType(stream->reply()); type != QLatin1String("text/event-stream"))
            throw ApiError::decoding(QStringLiteral("expected an event stream, got %1")
                                         .arg(type.isEmpty() ? QStringLiteral("no content type") : type));
        co_return std::make_unique<EventStream>(std::move(stream));
    }
}

EventStream::EventStream(std::unique_ptr<StreamingReply> reply)
    : m_reply(std::move(reply))
    , m_lines(std::make_unique<net::LineReader>())
{
}

EventStream::~EventStream() = default;

QCoro::Task<std::optional<QString>> EventStream::nextLine()
{
    for (;;) {
        if (std::optional<QString> line = m_lines->next())
            co_return line;
        if (m_ended)
            co_return std::nullopt;
        if (const QByteArray chunk = m_reply->readSome(); !chunk.isEmpty()) {
            m_lines->append(chunk);
            continue;
        }
        if (m_reply->finished()) {
            m_reply->throwIfFailed();
            m_ended = true;
            // A last line without its terminator is a fragment of a line cut off: dropped.
            co_return std::nullopt;
        }
        co_await m_reply->activity();
    }
}

} // namespace vesk
