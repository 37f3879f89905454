#include "core/net/APIError.h"

#include "core/i18n/Localization.h"

#include "core/text/Text.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>

namespace vesk {

namespace {

Q_LOGGING_CATEGORY(lcNet, "vesk.net")

// The program's text for a failure, in the interface language; English where the interface
// texts are not there (a program built without them).
QString interfaceText(const QString &key, const char *english, const LocalizedArgs &args = {})
{
    const QString text = localized(key, args);
    return text == key ? substitutePlaceholders(QString::fromUtf8(english), args) : text;
}

QString networkText(const char *key, const char *english, const LocalizedArgs &args = {})
{
    return interfaceText(QStringLiteral("network.") + QLatin1String(key), english, args);
}

} // namespace

const char *Error::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}

// Whatever the back end wrote is shown in a label or a toast: never more than a few lines.
ApiError::ApiError(Kind kind, int status, std::optional<QString> message)
    : m_kind(kind)
    , m_status(status)
    , m_message(message ? std::optional<QString>(text::boundedMessage(*message)) : std::nullopt)
{
}

ApiError ApiError::http(int status, std::optional<QString> message)
{
    ApiError e(Kind::Http, status, std::move(message));
    if (e.m_message && status >= 500)
        qCWarning(lcNet).noquote() << "server error" << status << *e.m_message;
    return e;
}

ApiError ApiError::tooLarge(int status, qint64 limitBytes)
{
    ApiError e(Kind::TooLarge, status, std::nullopt);
    e.m_limit = limitBytes;
    return e;
}

ApiError ApiError::decoding(QString text)
{
    ApiError e(Kind::Decoding, 0, std::move(text));
    qCWarning(lcNet).noquote() << "unreadable answer:" << *e.m_message;
    return e;
}

ApiError ApiError::invalidUrl()
{
    return ApiError(Kind::InvalidUrl, 0, std::nullopt);
}

ApiError ApiError::unauthorized()
{
    return ApiError(Kind::Unauthorized, 0, std::nullopt);
}

QString ApiError::description() const
{
    switch (m_kind) {
    case Kind::Http:
        // What the server says of a request it turned down is said as it came, even when empty;
        // what it says of its own failure ("Internal", a stack) only goes to the log.
        if (m_message && m_status < 500)
            return *m_message;
        // A redirect that reaches here was not followed: to another origin, or round and round.
        if (m_status >= 300 && m_status <= 399)
            return networkText("redirected", "The server sent the request on to another address, and VESK didn’t follow it.");
        return networkText("serverError", "Server error ({{status}})", {{QStringLiteral("status"), m_status}});
    case Kind::Decoding:
        // The reader's words (a key, a type, a JSON path) only go to the log.
        return interfaceText(QStringLiteral("common.answerUnreadable"), "The server’s answer couldn’t be read.");
    case Kind::InvalidUrl:
        return networkText("invalidUrl", "Invalid URL");
    case Kind::Unauthorized:
        return networkText("signInAgain", "Please sign in again");
    case Kind::TooLarge:
        return networkText("answerTooLarge", "The server's answer was too large (over {{size}}).",
                           {{QStringLiteral("size"), QLocale::c().formattedDataSize(m_limit, 0, QLocale::DataSizeTraditionalFormat)}});
    }
    return {};
}

bool ApiError::operator==(const ApiError &other) const
{
    return m_kind == other.m_kind && m_status == other.m_status && m_message == other.m_message && m_limit == other.m_limit;
}


TransportError::TransportError(Kind kind, QNetworkReply::NetworkError code, QString detail, bool requestSent)
    : m_kind(kind)
    , m_code(code)
    , m_detail(text::boundedMessage(detail))
    , m_requestSent(requestSent)
{
}

TransportError TransportError::cancelled()
{
    return TransportError(Kind::Cancelled, QNetworkReply::OperationCanceledError, QStringLiteral("cancelled"));
}

QString TransportError::description() const
{
    switch (m_kind) {
    case Kind::TimedOut:
        return networkText("timedOut", "The request timed out.");
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::Network:
        break;
    }
    // Qt's own words (its redirect refusals, its protocol errors) are never shown: each failure
    // says in the program's words what happened.
    switch (m_code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        return networkText("cannotConnect", "Could not connect to the server.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // closed before the answer, and not sent again
        return networkText("connectionLost", "The network connection was lost.");
    case QNetworkReply::SslHandshakeFailedError:
        return networkText("secureConnectionFailed", "A secure connection to the server could not be made.");
    case QNetworkReply::TimeoutError:
        return networkText("timedOut", "The request timed out.");
    case QNetworkReply::InsecureRedirectError:
        return networkText("redirected", "The server sent the request on to another address, and VESK didn’t follow it.");
    case QNetworkReply::TooManyRedirectsError:
        return networkText("tooManyRedirects", "The server redirected the request too many times.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return networkText("proxyFailed", "Could not connect to the server through the proxy.");
    default:
        return networkText("failed", "A network error occurred.");
    }
}

QString describe(const std::exception &e)
{
    if (auto err = dynamic_cast<const Error *>(&e))
        return text::boundedMessage(err->description());
    return text::boundedMessage(QString::fromUtf8(e.what()));
}

bool outcomeUnknown(const std::exception &e)
{
    if (auto transport = dynamic_cast<const TransportError *>(&e))
        return transport->kind() != TransportError::Kind::Cancelled && transport->requestSent();
    auto api = dynamic_cast<const ApiError *>(&e);
    if (!api)
        return false;
    // A decoding failure only ever comes from a success status's body.
    return api->kind() == ApiError::Kind::Decoding
        || (api->kind() == ApiError::Kind::TooLarge && api->status() >= 200 && api->status() <= 299);
}

bool isSessionEnd(const std::exception &e)
{
    auto api = dynamic_cast<const ApiError *>(&e);
    return api && api->kind() == ApiError::Kind::Unauthorized;
}

bool isCancellation(const std::exception &e)
{
    auto t = dynamic_cast<const TransportError *>(&e);
    return t && t->kind() == TransportError::Kind::Cancelled;
}

std::optional<QString> serverMessage(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QLatin1String("error")).isString())
        return o.value(QLatin1String("error")).toString();
    if (o.value(QLatin1String("message")).isString())
        return o.value(QLatin1String("message")).toString();
    return std::nullopt;
}

} // namespace vesk
