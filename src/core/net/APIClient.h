#pragma once

#include "core/json/Json.h"
#include "core/net/APIError.h"
#include "core/net/TokenVault.h"
#include "core/net/Url.h"
#include "core/time/Clock.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <stop_token>

namespace vesk {

enum class HTTPMethod { GET, POST, PUT, PATCH, DELETE };
QByteArray wireText(HTTPMethod method);

// A body that is not JSON (an image upload), sent with its own content type.
struct RawBody
{
    QByteArray bytes;
    QString contentType;
};

// How much of an answer is read. Past the bound reading stops and the call fails with
// ApiError::tooLarge. An announced length takes no memory ahead of what has arrived: only an
// answer read as it arrives (ApiRequest::arriving) reserves it, as address room that takes pages
// as its bytes come. An error answer is read only as far as its message may go.
inline constexpr qint64 kMaxAnswerBytes = qint64(8) << 20;
inline constexpr qint64 kMaxWordListBytes = qint64(256) << 20;
inline constexpr qint64 kMaxErrorBodyBytes = qint64(64) << 10;

// An answer's next bytes as they arrive. With `kept`, they stay where they lie for as long as
// `kept` is held (the answer's buffer was made for its whole announced length); without it, they
// are valid only during the call.
using ArrivingBytes = std::function<void(QByteArrayView bytes, const std::shared_ptr<const void> &kept)>;

// One back-end request as a caller describes it.
//
// Inside a coroutine, build it as a named local and move it into send(): g++ 12 destroys
// temporaries made inside a co_await expression twice (`co_await send({...})` corrupts memory).
struct ApiRequest
{
    HTTPMethod method = HTTPMethod::GET;
    QString path;                    // begins with "/"; dynamic parts through net::segment()
    net::Query query;                // items without a value are left out
    std::optional<QJsonValue> body;  // sent as JSON
    std::optional<RawBody> raw;      // wins over `body` when both are given
    Millis timeout = 20s;            // idle time-out of the transfer; the whole call has
                                     // totalDeadline() (streams have none)
    std::stop_token stop;            // cancels the request (a TransportError of kind Cancelled)
    qint64 maxBytes = kMaxAnswerBytes; // the most of a successful answer that is read
    // Given a successful answer's bytes as they arrive, in order, on a thread of the client's
    // own, which carries this transfer whatever the GUI thread is busy with (the whole answer is
    // still what send() returns, on the GUI thread).
    ArrivingBytes arriving;
    // False: a successful answer's bytes go to `arriving` only and are not kept (send() gives an
    // empty body), for a reader that holds what it needs of them itself.
    bool keepArrived = true;
};

// The result of one token refresh.
struct RefreshOutcome
{
    enum class Kind {
        Success,  // a new pair was stored
        Rejected, // the back end refused the refresh token (401/403), or none was stored
        Failed,   // anything else; the tokens were left alone
    };
    Kind kind = Kind::Failed;
    std::optional<TokenPair> pair; // with Success
    // With Failed: what the request that needed the refresh fails with (the transport error,
    // or the refresh's own unexpected answer). The learner stays signed in.
    std::exception_ptr error;

    bool succeeded() const { return kind == Kind::Success; }
};

class StreamingReply;
namespace net {
class LineReader;
class ThreadedNetwork;
}

// An open server-sent-events stream, read line by line by one consumer.
class EventStream
{
public:
    // Longer lines are dropped whole rather than buffered without end (net::LineReader).
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

    explicit EventStream(std::unique_ptr<StreamingReply> reply);
    ~EventStream(); // ends the transfer

    // The next line without its terminator ("\n" or "\r\n"), decoded as UTF-8; none once the
    // back end closed the stream. A last line cut off before its terminator is dropped. Throws TransportError when the transfer fails, times out or
    // is stopped.
    QCoro::Task<std::optional<QString>> nextLine();

private:
    std::unique_ptr<StreamingReply> m_reply;
    std::unique_ptr<net::LineReader> m_lines;
    bool m_ended = false;
};

// A request ready to go out: what makeRequest() builds.
struct PreparedRequest
{
    QNetworkRequest request;
    QByteArray verb;
    std::optional<QByteArray> body;
    qint64 maxBytes = kMaxAnswerBytes; // ApiRequest::maxBytes
    ArrivingBytes arriving; // ApiRequest::arriving
    bool keepArrived = true; // ApiRequest::keepArrived
};

// The one back-end client. Every exchange with the REST back end passes through send(): it
// adds the bearer token, maps answers to ApiError and, on a 401, asks for one token refresh and
// resends once. Everything runs on the GUI thread (but the transfer of an answer read as it
// arrives, ApiRequest::arriving); requests overlap freely.
class APIClient : public QObject
{
    Q_OBJECT
public:
    // Keeps the tokens in a vault of its own over `store`.
    APIClient(QUrl baseUrl, std::unique_ptr<SecretStore> store, QObject *parent = nullptr);
    // Borrows `vault`, which must outlive the client.
    APIClient(QUrl baseUrl, TokenVault *vault, QObject *parent = nullptr);
    ~APIClient() override;

    // VESK_API_BASE_URL when set (see the README), else the production address.
    static QUrl defaultBaseUrl();
    static QUrl productionBaseUrl();

    const QUrl &baseUrl() const { return m_baseUrl; }
    TokenVault &vault() const { return *m_vault; }
    QNetworkAccessManager &network() { return m_network; }

    // Builds the request: URL, Accept, bearer token when one is stored, body and its type.
    // Throws ApiError::invalidUrl() when no URL we may send to comes out.
    QCoro::Task<PreparedRequest> makeRequest(const ApiRequest &request);

    // Sends and returns the answer's body. Throws ApiError for what the back end answered and
    // TransportError when no answer came.
    QCoro::Task<QByteArray> send(ApiRequest request, bool retried = false);

    // send() and decode the {"data": ...} envelope of the answer.
    template<typename T>
    QCoro::Task<T> get(ApiRequest request)
    {
        QByteArray bytes = co_await send(std::move(request));
        co_return decodeEnvelope<T>(std::move(bytes));
    }

    // Decode steps every call follows; a failure is ApiError::decoding with the reader's text.
    // An answer moved in is parsed where it lies (json::Document).
    template<typename T>
    static T decodeEnvelope(QByteArray bytes)
    {
        return decodeBare<json::Envelope<T>>(std::move(bytes)).data;
    }
    template<typename T>
    static T decodeBare(QByteArray bytes)
    {
        try {
            return json::decode<T>(std::move(bytes));
        } catch (const json::DecodingError &e) {
            throw ApiError::decoding(e.description());
        }
    }

    // The shared token refresh. Joins the refresh in flight or starts one; any number of
    // simultaneous 401s send one POST "/auth/refresh-token". The refresh runs as a task of its
    // own: a stop request on `stop` ends only this caller's wait (TransportError Cancelled),
    // never the refresh other callers wait for.
    QCoro::Task<RefreshOutcome> refreshIfNeeded(std::stop_token stop = {});
    bool isRefreshing() const { return bool(m_inflight); }

    // Called once for every refresh the back end rejects (401 or 403), after both tokens were
    // deleted. Replaces any earlier handler. Runs on the GUI thread inside the refresh task; a
    // handler that changes interface state should do so in a task or queued call of its own.
    void setOnSessionExpired(std::function<void()> handler) { m_onSessionExpired = std::move(handler); }

    // POSTs `request` (its method and query are ignored) and reads the answer as UTF-8 text
    // while it arrives. `receiver` gets the whole text so far, never a fragment, each time a
    // line feed, space or full stop completes a text that decodes and has changed, and once
    // more at the end when the text grew; reading goes on only after it returned. While text
    // pours in, publications come at most every 50 ms (virtual clock), and always before the
    // reading waits for more: a long answer is not copied whole at every word. Returns the
    // whole text. A 401 refreshes once and starts again (no exempt paths); other error statuses
    // throw ApiError::http with the server's message and publish nothing. An answer that
    // declares a type other than text/plain (an HTML page, JSON) throws ApiError::decoding and
    // publishes nothing. Bytes that are not UTF-8 stop the publishing: the last published text
    // is the result. An answer longer than the request's maxBytes is read that far: what came
    // is published, then ApiError::tooLarge is thrown (as a transfer that broke off throws its
    // TransportError).
    using TextReceiver = std::function<void(const QString &text)>;
    QCoro::Task<QString> streamText(ApiRequest request, TextReceiver receiver, bool retried = false);

    // Opens the server-sent-events stream at `path` ("Accept: text/event-stream", 90 s idle
    // time-out, the bearer token stored at this moment). A 401 refreshes once and reopens; a
    // second 401 throws ApiError::unauthorized; other error statuses throw ApiError::http
    // without a message, the body unread. A 2xx answer that is not declared
    // "text/event-stream" throws ApiError::decoding, the body unread. Read the lines with
    // EventStream::nextLine().
    QCoro::Task<std::unique_ptr<EventStream>> events(QString path, std::stop_token stop = {});

    // Paths whose 401 is an answer about the credentials, not about the session.
    static bool isRefreshExempt(const QString &path);

    // Sends a prepared request and waits for its whole answer, up to the prepared maxBytes (an
    // error answer up to kMaxErrorBodyBytes: what came of it is its body).
    //
    // A request with a body that a same-origin 307 or 308 answers goes once more, to the place the
    // answer names, with the same body and headers (its token too), at most kMaxResends times; the
    // last such answer is then the answer. A 307 or 308 to another origin is the answer as it
    // came: the request never goes there.
    struct RawAnswer
    {
        int status = 0; // 0 when the answer was not HTTP
        QByteArray body;
        QUrl location; // a redirect's target, resolved against the request's URL
    };
    static constexpr int kMaxResends = 5;
    QCoro::Task<RawAnswer> transfer(PreparedRequest prepared, std::stop_token stop);

    // Starts a prepared request without waiting (the streaming calls read it as it arrives).
    QNetworkReply *start(const PreparedRequest &prepared, QNetworkAccessManager &network);

private:
    QUrl m_baseUrl;
    QPointer<TokenVault> m_vault;
    QNetworkAccessManager m_network;
    QNetworkAccessManager m_eventNetwork; // only the event stream
    std::unique_ptr<net::ThreadedNetwork> m_arrivingNetwork; // answers decoded as they arrive
    struct RefreshFlight;
    std::shared_ptr<RefreshFlight> m_inflight;
    std::function<void()> m_onSessionExpired;

    // One request and its answer, redirects and all as the network layer follows them.
    QCoro::Task<RawAnswer> transferOnce(PreparedRequest prepared, std::stop_token stop);
    QCoro::Task<> runRefresh(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<RefreshOutcome> refreshTokens();
    // Returns when a refresh succeeded; throws what the caller of a refused refresh sees.
    QCoro::Task<> refreshOrThrow(std::stop_token stop);
};

// The most a whole request may take, however steadily its answer trickles in: three times its
// idle time-out, and at least a minute. Past it the call fails as timed out.
inline constexpr Millis kMinimumDeadline = 60s;
Millis totalDeadline(const QNetworkRequest &request);

// Maps a finished reply's error to the transport error callers see. `requestSent`: the request had
// gone out whole, or its answer had begun (TransportError::requestSent()).
TransportError transportErrorOf(QNetworkReply *reply, bool cancelled, bool requestSent = false);

} // namespace vesk
