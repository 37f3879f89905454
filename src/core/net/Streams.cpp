// The two calls that read an answer while it arrives: streamed text and the event stream.
#include "core/net/APIClient.h"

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
            auto fired = std::make_shared<bool>(false);
            connections->clear();
            auto wake = [handle, fired, connections = connections] {
                if (*fired)
                    return;
                *fired = true;
                for (const auto &c : std::as_const(*connections))
                    QObject::disconnect(c);
                // Never resume inside the reply's own signal.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                          Qt::QueuedConnection);
            };
            QNetworkReply *r = reply.data();
            connections->append(QObject::connect(r, &QNetworkReply::readyRead, r, wake));
            connections->append(QObject::connect(r, &QNetworkReply::metaDataChanged, r, wake));
            connections->append(QObject::connect(r, &QNetworkReply::finished, r, wake));
            connections->append(QObject::connect(r, &QObject::destroyed, wake));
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

// The UTF-8 text of a streamed answer, decoded up to the last publication point. Publication
// points are ASCII bytes, so a prefix ending in one ends on a character boundary exactly when
// the bytes are valid; each check decodes only the bytes added since the last one.
class GrowingText
{
public:
    void append(char byte) { m_bytes.append(byte); }
    // Decodes what arrived since the last call. False once any byte was not UTF-8.
    bool catchUp()
    {
        if (m_broken)
            return false;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString piece = decoder.decode(QByteArrayView(m_bytes).sliced(m_decoded));
        if (decoder.hasError()) {
            m_broken = true;
            return false;
        }
        m_text += piece;
        m_decoded = m_bytes.size();
        return true;
    }
    const QString &text() const { return m_text; }

private:
    QByteArray m_bytes;
    qsizetype m_decoded = 0;
    QString m_text;
    bool m_broken = false;
};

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

bool isPublicationPoint(char byte)
{
    return byte == '\n' || byte == ' ' || byte == '.';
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
        while (!stream->finished())
            co_await stream->activity();
        if (reply->error() != QNetworkReply::NoError && reply->error() < 100)
            stream->throwIfFailed();
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        throw ApiError::http(status, serverMessage(body));
    }

    GrowingText text;
    QString published;
    auto publish = [&published, &receiver](const QString &now) {
        if (now == published)
            return;
        published = now;
        if (receiver)
            receiver(published);
    };
    for (;;) {
        if (const QByteArray chunk = stream->readSome(); !chunk.isEmpty()) {
            for (const char byte : chunk) {
                text.append(byte);
                if (isPublicationPoint(byte) && text.catchUp())
                    publish(text.text());
            }
            continue;
        }
        if (stream->finished())
            break;
        co_await stream->activity();
    }
    // What was published stays with the receiver even when the transfer broke off.
    stream->throwIfFailed();
    if (!text.catchUp())
        co_return published;
    publish(text.text());
    co_return published;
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
        co_return std::make_unique<EventStream>(std::move(stream));
    }
}

EventStream::EventStream(std::unique_ptr<StreamingReply> reply)
    : m_reply(std::move(reply))
{
}

EventStream::~EventStream() = default;

QCoro::Task<std::optional<QString>> EventStream::nextLine()
{
    auto takeLine = [this](qsizetype length, qsizetype skip) {
        QByteArray line = m_buffer.left(length);
        m_buffer.remove(0, length + skip);
        m_scanned = 0;
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    };
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', m_scanned);
        if (newline >= 0) {
            if (std::exchange(m_discarding, false) || newline > kMaxLineBytes) {
                m_buffer.remove(0, newline + 1); // the end of a line too long to keep
                m_scanned = 0;
                continue;
            }
            std::optional<QString> line = takeLine(newline, 1);
            co_return line;
        }
        m_scanned = m_buffer.size();
        if (m_discarding || m_buffer.size() > kMaxLineBytes) {
            m_discarding = true;
            m_buffer.clear();
            m_scanned = 0;
        }
        if (m_ended)
            co_return std::nullopt;

        if (const QByteArray chunk = m_reply->readSome(); !chunk.isEmpty()) {
            m_buffer += chunk;
            continue;
        }
        if (m_reply->finished()) {
            m_reply->throwIfFailed();
            m_ended = true;
            // A last line without its terminator still counts.
            std::optional<QString> last;
            if (!m_buffer.isEmpty() && !m_discarding)
                last = takeLine(m_buffer.size(), 0);
            co_return last;
        }
        co_await m_reply->activity();
    }
}

} // namespace vesk
