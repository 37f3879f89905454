#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QTcpSocket;

namespace vesk {
class Clock;
}

// A real HTTP/1.1 server on 127.0.0.1 for tests and for trying the application by hand, in plain
// HTTP or over TLS (listenSecure()). Tests script answers per method and path and read back what
// was sent. Paths are matched below the "/api" prefix of baseUrl(), so a test scripts "/words"
// for ".../api/words".
namespace vesk::test {

using Millis = std::chrono::milliseconds;

struct RecordedRequest
{
    QByteArray method;
    QString target;                // as sent: "/api/words/a%2Fb?x=1"
    QString path;                  // below /api, still encoded: "/words/a%2Fb"
    QStringList segments;          // decoded segments of `path`: {"words", "a/b"}
    QMap<QString, QString> query;  // decoded
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHash<QString, QString> params; // ":name" segments of the matched route, decoded

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QJsonObject json() const;
    QString bearer() const; // the token of "Authorization: Bearer ...", or ""
};

struct Response
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Millis delay{0};         // before anything is written (on the backend's clock, see useClock())
    QList<QByteArray> chunks; // when set, the body is written piece by piece...
    Millis chunkInterval{10}; // ...with this pause between pieces
    int dropAfter = -1;       // write only this many body bytes, then close the connection
    bool eventStream = false; // status and headers, then hold open for pushEvent()
    bool held = false;        // made when the request arrives, written at releaseHeld()
    qint64 announcedLength = -1; // when set: the Content-Length sent, the body written, then held open
    bool closeDelimited = false; // no Content-Length: the body ends where the connection closes
    bool hungUp = false;      // the connection closes once the request is in, before any answer byte

    static Response json(const QJsonValue &value, int status = 200);
    static Response data(const QJsonValue &value); // {"data": value}
    static Response error(int status, const QString &message); // {"error": message}
    static Response text(int status, const QByteArray &body, const QByteArray &type = "text/plain");
    static Response empty(int status = 204);
    // A redirect (301, 307, 308, ...) to `location`, as written (absolute or relative), with a
    // small body of its own.
    static Response redirect(int status, const QByteArray &location);
    static Response events(); // a server-sent-events stream held open
    static Response dribbled(const QByteArray &body, int pieceSize, Millis interval,
                             const QByteArray &type = "application/json");
    Response &withDelay(Millis d) { delay = d; return *this; }
    Response &heldBack() { held = true; return *this; }
    Response &announcing(qint64 length) { announcedLength = length; return *this; }
    Response &withoutLength() { closeDelimited = true; return *this; }
    Response &hangingUp() { hungUp = true; return *this; }
    Response &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
        return *this;
    }
};

using Handler = std::function<Response(const RecordedRequest &)>;

class FakeBackend : public QObject
{
    Q_OBJECT
public:
    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    bool listen(quint16 port = 0); // 127.0.0.1 only

    // The certificates a secure back end can show (tests/support/tls, made by its
    // make-certificates.sh): one from the test authority for 127.0.0.1 and localhost, and three
    // that a client which trusts that authority refuses.
    enum class Certificate {
        Trusted,   // from the test authority, for 127.0.0.1 and localhost
        Expired,   // from the test authority, valid only in 2001
        WrongHost, // from the test authority, for vesk.invalid
        Untrusted, // for 127.0.0.1 and localhost, signed by its own key
    };
    // Listens on 127.0.0.1 for HTTPS, showing `certificate`; baseUrl() is then https://.
    bool listenSecure(Certificate certificate = Certificate::Trusted, quint16 port = 0);
    bool isSecure() const { return m_secure; }
    // The test authority, which no system trusts: a client talks to a secure fake back end only
    // once it has been handed this (see trustTestAuthority()).
    static QList<QSslCertificate> testAuthority();
    // Adds the test authority to this process's default TLS configuration, which every network
    // manager of the process starts from. For tests and benchmarks only: the program never calls it.
    static void trustTestAuthority();

    // Runs the delays of withDelay() answers on `clock`: such an answer is written once the clock
    // has moved on by its delay (a test's VirtualClock, advanced by the test), and never if the
    // clock goes first. nullptr, the default, keeps wall-clock delays (the demo, runs by hand).
    // The clock must outlive its use: a test that lends a clock for a while hands it back with
    // useClock(nullptr) or lets the backend go first.
    void useClock(vesk::Clock *clock) { m_clock = clock; }
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:PORT/api, or https:// when secure

    // A route is "/words" or "/words/:id/notes"; ":name" matches one segment.
    void on(const QByteArray &method, const QString &route, Response response);     // every time
    void enqueue(const QByteArray &method, const QString &route, Response response); // once, before on()
    void handle(const QByteArray &method, const QString &route, Handler handler);
    void setFallback(Handler handler); // default: 404 {"error":"Not found"}

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;
    int count(const QByteArray &method, const QString &path) const { return int(requests(method, path).size()); }
    void clearRequests() { m_requests.clear(); }
    // Drops the recorded requests to one method and path (a helper's own calls, see RoundTrip.h).
    void forgetRequests(const QByteArray &method, const QString &path)
    {
        m_requests.removeIf([&](const RecordedRequest &r) { return r.method == method && r.path == path; });
    }
    // Spins the event loop until `n` requests in all have arrived (or the time is up).
    bool waitForRequests(int n, int timeoutMs = 5000);

    // Answers marked heldBack() wait here until released, in the order their requests came.
    int heldCount() const { return int(m_held.size()); }
    void releaseHeld();

    // Server-sent events: writes `line` and a new line to every open stream.
    void pushEvent(const QByteArray &line);
    void pushRaw(const QByteArray &bytes);
    void closeEventStreams();
    int openEventStreams() const;
    bool waitForEventStreams(int n, int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived(const vesk::test::RecordedRequest &request);

private:
    struct Route
    {
        QByteArray method;
        QStringList pattern;
        QList<Response> once;
        Handler handler;
    };
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void serve(QTcpSocket *socket, RecordedRequest request);
    void write(QPointer<QTcpSocket> socket, Response response, bool closeAfter);
    Route *findRoute(const QByteArray &method, const QStringList &segments, QHash<QString, QString> *params);

    QTcpServer &server() { return *m_server; }
    const QTcpServer &server() const { return *m_server; }

    std::unique_ptr<QTcpServer> m_server;
    bool m_secure = false;
    vesk::Clock *m_clock = nullptr;
    std::stop_source m_stopDelays; // ends the delays still running on m_clock when the backend goes
    QList<Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_streams;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        Response response;
        bool closeAfter;
    };
    QList<Held> m_held;
};

// Lends a clock to a backend's delays for the life of a scope (see FakeBackend::useClock()).
class BackendClock
{
public:
    BackendClock(FakeBackend &backend, vesk::Clock &clock)
        : m_backend(&backend)
    {
        backend.useClock(&clock);
    }
    ~BackendClock()
    {
        if (m_backend)
            m_backend->useClock(nullptr);
    }
    BackendClock(const BackendClock &) = delete;
    BackendClock &operator=(const BackendClock &) = delete;

private:
    QPointer<FakeBackend> m_backend;
};

} // namespace vesk::test

// Lets tests put scripted answers in QTest data tables.
Q_DECLARE_METATYPE(vesk::test::Response)
Q_DECLARE_METATYPE(vesk::test::FakeBackend::Certificate)
