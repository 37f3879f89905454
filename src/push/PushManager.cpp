#include "push/PushManager.h"

#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "core/net/Replies.h"
#include "core/net/Url.h"
#include "core/settings/Defaults.h"
#include "core/text/Text.h"
#include "platform/PushChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUuid>
#include <QCoroNetwork>

#include <utility>

namespace vesk::push {

Q_LOGGING_CATEGORY(lcPush, "vesk.push", QtInfoMsg)

namespace {

QString str(const char *s)
{
    return QString::fromLatin1(s);
}

// One JSON value as compact text, through the JSON writer.
QByteArray encoded(const QJsonValue &value)
{
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A JSON object whose keys keep the given order (the push-token service reads them in order).
QByteArray orderedObject(const QList<std::pair<QString, QJsonValue>> &members)
{
    QByteArray out = "{";
    for (const auto &[key, value] : members) {
        if (out.size() > 1)
            out += ',';
        out += encoded(key) + ':' + encoded(value);
    }
    return out + '}';
}

// POST or DELETE /notifications/token; "mac" is the platform the back end keys push tokens by.
ApiRequest tokenRequest(HTTPMethod method, const QString &token)
{
    ApiRequest request;
    request.method = method;
    request.path = QStringLiteral("/notifications/token");
    request.body = QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("platform"), QStringLiteral("mac")}};
    request.timeout = std::chrono::seconds(20);
    return request;
}

QString describe(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Error *>(&error))
        return e->description();
    return QString::fromUtf8(error.what());
}

} // namespace

PushManager::PushManager(platform::PushChannel &channel, Defaults &defaults, APIClient &client, Options options,
                         QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_defaults(defaults)
    , m_client(client)
    , m_options(options)
{
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // The distributor the learner named in the settings, read when a registration starts.
    channel.setDistributorSetting([&defaults] {
        return defaults.string(QStringLiteral("push_distributor")).value_or(QString());
    });
    connect(&channel, &platform::PushChannel::tokenReceived, this, &PushManager::receiveDeviceToken);
    connect(&channel, &platform::PushChannel::registrationFailed, this, [](const QString &description) {
        qCWarning(lcPush, "UnifiedPush registration failed: %s", qUtf8Printable(redacted(description)));
    });
    connect(&channel, &platform::PushChannel::unregistered, this, [this] {
        if (!m_deviceToken)
            return;
        m_deviceToken.reset();
        Q_EMIT tokensChanged();
    });
}

PushManager::~PushManager()
{
    *m_alive = false;
    // An exchange still on its way ends now, so its waiting sync runs to its end rather than
    // staying suspended for good once the network manager has gone.
    net::endReplies(m_network);
}

void PushManager::setPendingWord(std::optional<QString> word)
{
    if (word == m_pendingWord)
        return;
    m_pendingWord = std::move(word);
    Q_EMIT pendingWordChanged();
}

void PushManager::receiveDeviceToken(const QByteArray &token)
{
    m_deviceToken = hexDeviceToken(token);
    Q_EMIT tokensChanged();
    qCInfo(lcPush, "UnifiedPush endpoint received");
    syncToken();
}

QString PushManager::hexDeviceToken(const QByteArray &token)
{
    return QString::fromLatin1(token.toHex());
}

QString PushManager::installationId()
{
    const QString key = str(kInstallationIdKey);
    if (const auto stored = m_defaults.string(key))
        return *stored;
    // A damaged settings file may still name this installation: its id stays when it reads
    // exactly as one this program makes.
    if (const auto old = m_defaults.salvagedString(key)) {
        if (const QUuid uuid = QUuid::fromString(*old);
            !uuid.isNull() && uuid.toString(QUuid::WithoutBraces).toLower() == *old) {
            m_defaults.set(key, *old);
            return *old;
        }
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_defaults.set(key, id);
    return id;
}

QUrl PushManager::serviceUrl() const
{
    QString base = qEnvironmentVariable(kServiceUrlEnv);
    if (base.isEmpty())
        base = m_defaults.string(str(kServiceUrlKey)).value_or(QString());
    if (base.isEmpty())
        base = str(kDefaultServiceUrl);
    return net::buildUrl(QUrl(base), str(kServicePath), {});
}

QString PushManager::projectId() const
{
    const QString id = m_defaults.string(str(kProjectIdKey)).value_or(QString());
    return id.isEmpty() ? str(kDefaultProjectId) : id;
}

QString PushManager::redacted(const QString &text)
{
    static const QRegularExpression longRun = text::regex(QStringLiteral("[A-Za-z0-9_-]{24,}"));
    QString out;
    qsizetype from = 0;
    auto it = longRun.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QStringView(text).mid(m.capturedStart(), 4);
        out += QChar(0x2026);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString PushManager::excerpt(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body.left(kExcerptBytes));
    if (decoder.hasError())
        return QString();
    return redacted(text);
}

QCoro::Task<std::optional<QString>> PushManager::fetchExpoToken(QString deviceToken)
{
    // Results are returned from named locals: g++ 12 mishandles a temporary holding a QString
    // in co_return.
    if (m_expoToken && m_expoTokenFor == deviceToken) {
        std::optional<QString> cached = m_expoToken;
        co_return cached;
    }
    const QUrl url = serviceUrl();
    if (!url.isValid())
        co_return std::nullopt;

    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_options.serviceTimeout.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = orderedObject({
        {QStringLiteral("type"), QStringLiteral("apns")},
        {QStringLiteral("deviceId"), installationId()},
        {QStringLiteral("development"), false},
        {QStringLiteral("appId"), str(kAppId)},
        {QStringLiteral("deviceToken"), deviceToken},
        {QStringLiteral("projectId"), projectId()},
    });
    const auto alive = m_alive;
    QPointer<QNetworkReply> reply = m_network.post(request, body);
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    if (!*alive || !reply)
        co_return std::nullopt;
    reply->deleteLater();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        const QString description = reply->error() == QNetworkReply::OperationCanceledError
            ? QStringLiteral("The request timed out.")
            : reply->errorString();
        qCWarning(lcPush, "Push-token exchange error: %s", qUtf8Printable(redacted(description)));
        co_return std::nullopt;
    }
    const int status = statusAttribute.toInt();
    const QByteArray answer = reply->readAll();
    if (status == 200) {
        const QJsonDocument doc = QJsonDocument::fromJson(answer);
        const QJsonValue token = doc.object().value(QStringLiteral("data")).toObject().value(
            QStringLiteral("expoPushToken"));
        if (doc.isObject() && doc.object().value(QStringLiteral("data")).isObject() && token.isString()) {
            m_expoToken = token.toString();
            m_expoTokenFor = deviceToken;
            Q_EMIT tokensChanged();
            qCInfo(lcPush, "Push token obtained from the exchange");
            std::optional<QString> obtained = m_expoToken;
            co_return obtained;
        }
    }
    qCWarning(lcPush, "Push-token exchange failed (%d): %s", status, qUtf8Printable(excerpt(answer)));
    co_return std::nullopt;
}

QCoro::Task<> PushManager::syncToken()
{
    // One sync at a time: a call while one is on its way only asks it to look once more when it
    // is done, so a token is exchanged and registered once however often it is asked for.
    if (m_syncing) {
        m_syncAgain = true;
        co_return;
    }
    m_syncing = true;
    QPointer<PushManager> self(this);
    do {
        m_syncAgain = false;
        co_await syncOnce();
    } while (self && self->m_syncAgain);
    if (self)
        self->m_syncing = false;
}

QCoro::Task<> PushManager::syncOnce()
{
    if (!m_signedIn || !m_deviceToken)
        co_return;
    QPointer<PushManager> self(this);
    const quint64 session = m_session;
    // Named first: g++ 12 destroys temporaries made inside a co_await expression twice.
    QString device = *m_deviceToken;
    const std::optional<QString> token = co_await fetchExpoToken(std::move(device));
    if (!self || !token || !self->m_signedIn)
        co_return;
    if (self->m_registeredToken == token)
        co_return;
    ApiRequest request = tokenRequest(HTTPMethod::POST, *token);
    try {
        co_await self->m_client.send(std::move(request));
    } catch (const std::exception &error) {
        qCWarning(lcPush, "Backend token registration failed: %s", qUtf8Printable(redacted(describe(error))));
        co_return;
    }
    // A registration that ends after the learner left belongs to nobody: the next sign-in
    // registers the token again, with its own bearer.
    if (!self || self->m_session != session)
        co_return;
    self->m_registeredToken = token;
    Q_EMIT self->tokensChanged();
    qCInfo(lcPush, "Push token registered with backend");
}

QCoro::Task<> PushManager::registerIfAuthorized()
{
    const platform::PushAuthorization status = m_channel.authorizationStatus();
    if (status != platform::PushAuthorization::Authorized && status != platform::PushAuthorization::Provisional)
        co_return;
    m_channel.registerForPush();
    co_await syncToken();
}

QCoro::Task<> PushManager::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    if (!signedIn) {
        // Nobody to quiz: a word pressed before the restore must not open in the session of
        // whoever signs in next.
        endSession();
        co_return;
    }
    m_sessionEnded = false;
    co_await registerIfAuthorized();
}

QCoro::Task<> PushManager::unregister()
{
    const std::optional<QString> token = m_registeredToken ? m_registeredToken : m_expoToken;
    QPointer<PushManager> self(this);
    if (token) {
        ApiRequest request = tokenRequest(HTTPMethod::DELETE, *token);
        try {
            co_await m_client.send(std::move(request));
        } catch (const std::exception &) {
            // The local state goes either way.
        }
    }
    if (self)
        self->forgetSession();
}

void PushManager::sessionExpired()
{
    forgetSession();
}

void PushManager::forgetSession()
{
    m_signedIn = false;
    ++m_session;
    const bool changed = m_registeredToken.has_value();
    m_registeredToken.reset();
    if (changed)
        Q_EMIT tokensChanged();
    endSession();
}

void PushManager::endSession()
{
    m_sessionEnded = true;
    // The pending quiz word and the notices shown belong to the learner who is leaving.
    setPendingWord(std::nullopt);
    Q_EMIT sessionEnded();
}

} // namespace vesk::push
