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
    Millis timeout = 20s;            // idle time-out of the transfer
    std::stop_token stop;            // cancels the request (a TransportError of kind Cancelled)
};

// A request ready to go out: what makeRequest() builds.
struct PreparedRequest
{
    QNetworkRequest request;
    QByteArray verb;
    std::optional<QByteArray> body;
};

// The one back-end client. Every exchange with the REST back end passes through send(): it
// adds the bearer token, maps answers to ApiError and, on a 401, asks for one token refresh and
// resends once. Everything runs on the GUI thread; requests overlap freely.
class APIClient : public QObject
{
    Q_OBJECT
public:
    explicit APIClient(QUrl baseUrl, TokenVault *vault = nullptr, QObject *parent = nullptr);
    ~APIClient() override;

    // The application's client, created on first use from defaultBaseUrl().
    static APIClient &shared();
    // Lets the application or a test put its own client in place of the shared one (not owned).
    static void setShared(APIClient *client);
    // VESK_API_BASE_URL, else the "APIBaseURL" setting, else the production address.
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
        const QByteArray bytes = co_await send(std::move(request));
        co_return decodeEnvelope<T>(bytes);
    }

    // Decode steps every call follows; a failure is ApiError::decoding with the reader's text.
    template<typename T>
    static T decodeEnvelope(const QByteArray &bytes)
    {
        return decodeBare<json::Envelope<T>>(bytes).data;
    }
    template<typename T>
    static T decodeBare(const QByteArray &bytes)
    {
        try {
            return json::decode<T>(bytes);
        } catch (const json::DecodingError &e) {
            throw ApiError::decoding(e.description());
        }
    }

    // Asks for a fresh token pair after a 401. Answers whether the request may be sent again.
    // The session layer fills this in; without it a 401 means the session is over.
    using RefreshHook = std::function<QCoro::Task<bool>()>;
    void setRefreshHook(RefreshHook hook) { m_refreshHook = std::move(hook); }
    QCoro::Task<bool> refreshIfNeeded();

    // Paths whose 401 is an answer about the credentials, not about the session.
    static bool isRefreshExempt(const QString &path);

    // Sends a prepared request and waits for its whole answer. Shared with the streaming calls.
    struct RawAnswer
    {
        int status = 0; // 0 when the answer was not HTTP
        QByteArray body;
    };
    QCoro::Task<RawAnswer> transfer(PreparedRequest prepared, std::stop_token stop);

    // Starts a prepared request without waiting (the streaming calls read it as it arrives).
    QNetworkReply *start(const PreparedRequest &prepared, QNetworkAccessManager &network);

private:
    QUrl m_baseUrl;
    QPointer<TokenVault> m_vault;
    bool m_ownsVault = false;
    QNetworkAccessManager m_network;
    RefreshHook m_refreshHook;
};

// Maps a finished reply's error to the transport error callers see.
TransportError transportErrorOf(QNetworkReply *reply, bool cancelled);

} // namespace vesk
