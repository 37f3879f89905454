/*
 * Answers HTTP requests from scripts, on the event loop of the thread it lives in. Bytes gather
 * per socket in m_buffers until onReadyRead() has a whole request; serve() then matches it to a
 * route, records it, picks the answer and passes it to write(), at once, after a delay or from
 * releaseHeld(). A client may leave while its answer waits, so waiting answers and open event
 * streams hold their sockets by QPointer. Call listen() or listenSecure() before baseUrl(), since
 * the port is known only then.
 */
#include "FakeBackend.h"

#include "core/time/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace vesk::test {
namespace {

const QString kApiPrefix = QStringLiteral("/api");

// Empty parts are dropped, so "/words", "/words/" and "words" give the same list, and "/" gives an
// empty one. Routes and request paths both come through here, which makes them comparable.
QStringList splitSegments(const QString &path)
{
    QStringList out = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return out;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // A code not listed above can still be scripted; clients go by the number.
    default: return "Status";
    }
}

// Waits `delay` on `clock`, then runs `then` unless the wait was cut short. The sleep is made
// outside the co_await: g++ 12 destroys temporaries made inside a co_await expression twice.
QCoro::Task<> afterDelay(vesk::Clock &clock, Millis delay, std::stop_token stop, std::function<void()> then)
{
    QCoro::Task<bool> sleeping = clock.sleep(delay, std::move(stop));
    const bool elapsed = co_await std::move(sleeping);
    if (elapsed)
        then();
}

// Ends the process when the file cannot be read, so callers get no error to check.
QByteArray tlsFile(const char *name)
{
    QFile file(QStringLiteral(VESK_TEST_TLS_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fake back end: cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

const char *certificateFile(FakeBackend::Certificate certificate)
{
    switch (certificate) {
    case FakeBackend::Certificate::Trusted: return "server.pem";
    case FakeBackend::Certificate::Expired: return "expired.pem";
    case FakeBackend::Certificate::WrongHost: return "wrong-host.pem";
    case FakeBackend::Certificate::Untrusted: return "untrusted.pem";
    }
    return "server.pem";
}

} // namespace

QJsonObject RecordedRequest::json() const
{
    // A body that is not JSON, or that has no object at its top, gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

QString RecordedRequest::bearer() const
{
    const QByteArray auth = header("authorization");
    if (!auth.startsWith("Bearer "))
        return {};
    // "Bearer " is 7 characters long, so "Bearer abc" gives "abc".
    return QString::fromUtf8(auth.mid(7));
}

Response Response::json(const QJsonValue &value, int status)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    // QJsonDocument takes only an object or an array at the top. Another value is written inside
    // an array and the brackets are cut off: 5 becomes "[5]", then "5".
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        r.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    return r;
}

Response Response::data(const QJsonValue &value)
{
    return json(QJsonObject{{QStringLiteral("data"), value}});
}

Response Response::error(int status, const QString &message)
{
    return json(QJsonObject{{QStringLiteral("error"), message}}, status);
}

Response Response::text(int status, const QByteArray &body, const QByteArray &type)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(type)));
    r.body = body;
    return r;
}

Response Response::empty(int status)
{
    Response r;
    r.status = status;
    return r;
}

Response Response::redirect(int status, const QByteArray &location)
{
    return text(status, "<html>moved</html>", "text/html").withHeader("Location", location);
}

Response Response::events()
{
    Response r;
    r.eventStream = true;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")));
    r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    return r;
}

Response Response::dribbled(const QByteArray &body, int pieceSize, Millis interval, const QByteArray &type)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(type)));
    r.body = body;
    // pieceSize must be above 0, or the loop would not end. Ten bytes in pieces of 4 give 4, 4 and
    // 2. An empty body gives no chunks, and write() then sends it the ordinary way.
    for (qsizetype i = 0; i < body.size(); i += pieceSize)
        r.chunks.append(body.mid(i, pieceSize));
    r.chunkInterval = interval;
    return r;
}

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
{
    // serve() calls this whenever a route has no answer to give, so it must hold something
    // callable from the start.
    m_fallback = [](const RecordedRequest &) { return Response::error(404, QStringLiteral("Not found")); };
}

FakeBackend::~FakeBackend()
{
    // Cuts short the waits in afterDelay(), so that none of them goes on to write an answer.
    m_stopDelays.request_stop();
    server().close();
    // The sockets are the server's children; end them while our bookkeeping still exists. Only
    // its own: a secure socket has a plain one of its own inside, which goes with it.
    const auto sockets = server().findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *s : sockets) {
        // Keeps the deletion from calling back into onReadyRead() or the clean-up of m_buffers.
        s->disconnect(this);
        delete s;
    }
}

bool FakeBackend::listen(quint16 port)
{
    // A secure server hands a connection on once its handshake is over, a plain one at once.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &FakeBackend::onNewConnection,
            Qt::UniqueConnection);
    // With port 0 the system picks a free port, which port() reports from then on.
    return server().listen(QHostAddress::LocalHost, port);
}

bool FakeBackend::listenSecure(Certificate certificate, quint16 port)
{
    auto secure = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(tlsFile(certificateFile(certificate))));
    // The same key serves whichever certificate is chosen, so each certificate has to be made for
    // it.
    configuration.setPrivateKey(QSslKey(tlsFile("server.key"), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    secure->setSslConfiguration(configuration);
    // The server is replaced before listen() connects its signal, so that the secure one is
    // connected. A server that was already listening goes away here.
    m_server = std::move(secure);
    m_secure = true;
    return listen(port);
}

QList<QSslCertificate> FakeBackend::testAuthority()
{
    return QSslCertificate::fromData(tlsFile("authority.pem"));
}

void FakeBackend::trustTestAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Added to a copy of the current default, so the authorities already in it stay.
    configuration.addCaCertificates(testAuthority());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

quint16 FakeBackend::port() const
{
    return server().serverPort();
}

QUrl FakeBackend::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/api").arg(m_secure ? "https" : "http").arg(port()));
}

void FakeBackend::on(const QByteArray &method, const QString &route, Response response)
{
    // The handler returns a copy each time, so one script serves repeated requests. Calling on()
    // again for a route replaces its standing answer and leaves the queued ones alone.
    handle(method, route, [response](const RecordedRequest &) { return response; });
}

void FakeBackend::enqueue(const QByteArray &method, const QString &route, Response response)
{
    const QStringList pattern = splitSegments(route);
    for (Route &r : m_routes) {
        // Patterns are compared as written: "/words/:id" and "/words/:name" are two routes,
        // although they match the same requests.
        if (r.method == method && r.pattern == pattern) {
            r.once.append(std::move(response));
            return;
        }
    }
    // A route made here has no handler. Once its queue is used up the fallback answers, unless
    // on() or handle() has given the route one by then.
    m_routes.append(Route{method, pattern, {std::move(response)}, {}});
}

void FakeBackend::handle(const QByteArray &method, const QString &route, Handler handler)
{
    const QStringList pattern = splitSegments(route);
    for (Route &r : m_routes) {
        if (r.method == method && r.pattern == pattern) {
            r.handler = std::move(handler);
            return;
        }
    }
    m_routes.append(Route{method, pattern, {}, std::move(handler)});
}

void FakeBackend::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<RecordedRequest> FakeBackend::requests(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        // The recorded path has no query and is still encoded, so a word "a/b" is looked up as
        // "/words/a%2Fb".
        if (r.method == method && r.path == path)
            out.append(r);
    }
    return out;
}

bool FakeBackend::waitForRequests(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Requests are read only while this thread processes events. The short limit on each turn
    // brings the loop back to check the count and the deadline.
    while (m_requests.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_requests.size() >= n;
}

void FakeBackend::onNewConnection()
{
    // More than one connection may be waiting when the signal comes, so the queue is emptied.
    while (QTcpSocket *socket = server().nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The pointer serves only as a key here. Without the removal, a later socket at the same
        // address would start with the old one's leftover bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void FakeBackend::onReadyRead(QTcpSocket *socket)
{
    // One read may bring part of a request or several at once, so the bytes are kept per socket
    // and the loop takes out whole requests until none is left.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // A request line needs at least a method and a target; without them the connection closes
        // unanswered.
        if (requestLine.size() < 2) {
            socket->disconnectFromHost();
            return;
        }
        RecordedRequest request;
        request.method = requestLine.at(0);
        request.target = QString::fromLatin1(requestLine.at(1));
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Names are stored in lower case, which header() and hasHeader() rely on. A header
            // sent twice keeps its last value.
            request.headers.insert(name, value);
            if (name == "content-length")
                contentLength = value.toLongLong();
        }
        // The 4 is the blank line that ends the headers. With headerEnd at 60 and a Content-Length
        // of 20 the request is whole at 84 bytes; until then nothing is removed, and the next read
        // parses the headers again.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return; // wait for the rest of the body
        request.body = buffer.mid(headerEnd + 4, contentLength);
        // Takes out this request alone: bytes after it begin the next one on the same connection.
        buffer.remove(0, headerEnd + 4 + contentLength);

        const qsizetype q = request.target.indexOf(QLatin1Char('?'));
        QString path = q < 0 ? request.target : request.target.left(q);
        if (q >= 0) {
            const QUrlQuery query(request.target.mid(q + 1));
            for (const auto &item : query.queryItems(QUrl::FullyDecoded))
                request.query.insert(item.first, item.second);
        }
        // "/api/words" becomes "/words" and "/api" becomes empty. "/apiary" stays as it is,
        // because the slash is part of the test.
        if (path.startsWith(kApiPrefix + QLatin1Char('/')) || path == kApiPrefix)
            path = path.mid(kApiPrefix.size());
        request.path = path;
        // Split first and decoded afterwards, so that an encoded slash stays inside its segment.
        for (const QString &s : splitSegments(path))
            request.segments.append(QUrl::fromPercentEncoding(s.toLatin1()));
        serve(socket, std::move(request));
    }
}

// Takes the first route registered that fits, so "/words/:id" added early wins over "/words/new"
// added later. The names are collected apart and reach params only on a full match, since a route
// can fail after some of them are filled.
FakeBackend::Route *FakeBackend::findRoute(const QByteArray &method, const QStringList &segments,
                                           QHash<QString, QString> *params)
{
    for (Route &r : m_routes) {
        if (r.method != method || r.pattern.size() != segments.size())
            continue;
        QHash<QString, QString> found;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString &p = r.pattern.at(i);
            if (p.startsWith(QLatin1Char(':')))
                found.insert(p.mid(1), segments.at(i));
            else
                match = p == segments.at(i);
        }
        if (match) {
            *params = found;
            return &r;
        }
    }
    return nullptr;
}

void FakeBackend::serve(QTcpSocket *socket, RecordedRequest request)
{
    Route *route = findRoute(request.method, request.segments, &request.params);
    // Recorded after the matching, so that params are included, and before the answer is made, so
    // that a handler or a listener already finds the request in requests().
    m_requests.append(request);
    Q_EMIT requestReceived(request);

    Response response;
    // Queued answers go out first, one per request, then the standing handler takes over.
    if (route && !route->once.isEmpty())
        response = route->once.takeFirst();
    else if (route && route->handler)
        response = route->handler(request);
    else
        response = m_fallback(request);

    const bool closeAfter = request.header("connection").toLower() == "close";
    QPointer<QTcpSocket> guarded(socket);
    // Holding comes before any delay: releaseHeld() writes the answer at once, whatever its delay.
    if (response.held) {
        m_held.append({guarded, response, closeAfter});
    } else if (response.delay > Millis(0) && m_clock) {
        QPointer<FakeBackend> self(this);
        // The returned Task is dropped and the coroutine runs on by itself, so it may end after
        // the backend has gone; the guarded pointer covers that case.
        afterDelay(*m_clock, response.delay, m_stopDelays.get_token(), [self, guarded, response, closeAfter] {
            if (self)
                self->write(guarded, response, closeAfter);
        });
    } else if (response.delay > Millis(0)) {
        // With the socket as its context the timer does not fire once the socket is deleted.
        QTimer::singleShot(response.delay, socket, [this, guarded, response, closeAfter] {
            write(guarded, response, closeAfter);
        });
    } else {
        write(guarded, response, closeAfter);
    }
}

// The special forms are tried in a fixed order and the first that applies wins: hanging up, event
// stream, announced length, ending by close, then dropping part way. An answer that sets several
// follows the earliest.
void FakeBackend::write(QPointer<QTcpSocket> socket, Response response, bool closeAfter)
{
    if (!socket)
        return;
    if (response.hungUp) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (response.eventStream) {
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        socket->flush();
        // No length is sent and the body is not written: the client keeps reading what pushEvent()
        // and pushRaw() add until the connection closes.
        m_streams.append(socket);
        return;
    }
    // Joined even when the pieces go out one by one, because Content-Length has to cover the whole
    // body.
    const QByteArray body = response.chunks.isEmpty() ? response.body : response.chunks.join();
    if (response.announcedLength >= 0) {
        // A length that the body does not keep to: the connection stays open after the body.
        socket->write(head + "Content-Length: " + QByteArray::number(response.announcedLength) + "\r\n\r\n" + body);
        socket->flush();
        return;
    }
    if (response.closeDelimited) {
        socket->write(head + "Connection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return;
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (closeAfter || response.dropAfter >= 0)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);

    // The headers already promise the full length. With a body of 10 bytes and dropAfter 4 the
    // client expects 10, gets 4 and sees the connection close; with 0 it gets the headers alone.
    if (response.dropAfter >= 0) {
        socket->write(body.left(response.dropAfter));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (response.chunks.isEmpty()) {
        socket->write(body);
        if (closeAfter)
            socket->disconnectFromHost();
        return;
    }
    socket->flush();
    // Dribble the pieces, one per interval.
    auto pieces = std::make_shared<QList<QByteArray>>(response.chunks);
    // A child of the socket, so both go together. Three pieces at 10 ms go out at about 10, 20 and
    // 30 ms; the next tick finds the list empty, ends the timer and closes the connection if asked
    // to.
    auto timer = new QTimer(socket);
    timer->setInterval(response.chunkInterval);
    connect(timer, &QTimer::timeout, socket, [socket, pieces, timer, closeAfter] {
        if (!socket)
            return;
        if (pieces->isEmpty()) {
            timer->deleteLater();
            if (closeAfter)
                socket->disconnectFromHost();
            return;
        }
        socket->write(pieces->takeFirst());
        socket->flush();
    });
    timer->start();
}

void FakeBackend::releaseHeld()
{
    // The list is emptied before the first write, so heldCount() is already 0 while the answers go
    // out. An answer whose client has left is skipped by write().
    for (Held &held : std::exchange(m_held, {})) {
        held.response.held = false;
        write(held.socket, held.response, held.closeAfter);
    }
}

void FakeBackend::pushEvent(const QByteArray &line)
{
    pushRaw(line + '\n');
}

void FakeBackend::pushRaw(const QByteArray &bytes)
{
    for (const auto &s : std::as_const(m_streams)) {
        // A stream that its client has closed can still be in the list, as a null pointer or a
        // socket no longer connected.
        if (s && s->state() == QAbstractSocket::ConnectedState) {
            s->write(bytes);
            s->flush();
        }
    }
}

void FakeBackend::closeEventStreams()
{
    const auto streams = std::exchange(m_streams, {});
    for (const auto &s : streams) {
        // Closes only after the bytes already queued have been sent, so events pushed just before
        // still go out.
        if (s)
            s->disconnectFromHost();
    }
}

int FakeBackend::openEventStreams() const
{
    int n = 0;
    for (const auto &s : m_streams) {
        if (s && s->state() == QAbstractSocket::ConnectedState)
            ++n;
    }
    return n;
}

bool FakeBackend::waitForEventStreams(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // A stream counts once write() has sent its headers, so a test can wait here before it pushes
    // events; those pushed earlier would reach nobody.
    while (openEventStreams() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return openEventStreams() >= n;
}

} // namespace vesk::test
