/*
 * Registers this process with a push distributor over D-Bus and turns the calls that come back
 * into Qt signals. registerForPush() picks a distributor, records the unique bus name behind it
 * and sends Register without blocking; a refusal comes in the reply, but the endpoint comes later
 * as a call on the exported connector object. The connector adds the caller's bus name to each
 * call and passes it to the channel, whose handlers check token and sender before they emit
 * anything. Registration therefore depends on the connector having been exported in the
 * constructor.
 */
#include "platform/PushChannel.h"

#include "core/net/Url.h"
#include "platform/Notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QJsonDocument>
#include <QMetaObject>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace vesk::platform {

namespace {

QString str(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

// The channel starts with an empty distributor setting. Until setDistributorSetting() supplies
// one, a registration picks among the distributors that are running.
std::unique_ptr<PushChannel> PushChannel::create(QDBusConnection bus)
{
    if (!bus.isConnected())
        return std::make_unique<NoPushChannel>();
    return std::make_unique<UnifiedPushChannel>(std::function<QString()>(), bus);
}

void NoPushChannel::registerForPush()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT registrationFailed(QStringLiteral("no session bus")); }, Qt::QueuedConnection);
}

UnifiedPushChannel::UnifiedPushChannel(std::function<QString()> distributorSetting, QDBusConnection bus,
                                       QString appId, QObject *parent)
    : PushChannel(parent)
    , m_distributorSetting(std::move(distributorSetting))
    , m_bus(std::move(bus))
    , m_appId(std::move(appId))
    , m_token(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The connector has no QObject parent, so the destructor deletes it. If the export fails,
    // m_exported stays false and registerForPush() reports that instead of asking for callbacks
    // that could not arrive.
    m_connector = new UnifiedPushConnector(*this);
    if (m_bus.isConnected())
        m_exported = m_bus.registerObject(str(kConnectorPath), m_connector, QDBusConnection::ExportAllSlots);
}

UnifiedPushChannel::~UnifiedPushChannel()
{
    // Taken off the bus before it is deleted, since the connector holds a reference to this
    // channel.
    if (m_exported)
        m_bus.unregisterObject(str(kConnectorPath));
    delete m_connector;
}

PushAuthorization UnifiedPushChannel::authorizationStatus() const
{
    // Allowed once a notification server is on the bus: one the bus only knows how to start may
    // fail to start, and then no notice shows.
    return FreedesktopNotifier::serviceRunning(m_bus) ? PushAuthorization::Authorized : PushAuthorization::Denied;
}

void UnifiedPushChannel::registerForPush()
{
    // Posts the failure to the event loop, so the signal comes after registerForPush() has
    // returned. With this object as context, the posted call is dropped if the channel is
    // destroyed first.
    auto fail = [this](const QString &description) {
        QMetaObject::invokeMethod(
            this, [this, description] { Q_EMIT registrationFailed(description); }, Qt::QueuedConnection);
    };
    // The connection check also guards the interface() calls below, which return null on a closed
    // connection.
    if (!m_bus.isConnected() || !m_exported) {
        fail(QStringLiteral("the push connector could not be published on the session bus"));
        return;
    }
    // A configured name is taken as it is, without the prefix test below; it only needs an owner
    // on the bus.
    QString distributor = m_distributorSetting ? m_distributorSetting().trimmed() : QString();
    if (distributor.isEmpty()) {
        QStringList names = m_bus.interface()->registeredServiceNames().value();
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const QString &n) { return !n.startsWith(str(kDistributorPrefix)); }),
                    names.end());
        // Sorting makes the choice independent of the order in which the bus lists names: with
        // names ending in "b" and "a" running, "a" is chosen each time.
        std::sort(names.begin(), names.end());
        if (!names.isEmpty())
            distributor = names.first();
    }
    if (distributor.isEmpty()) {
        fail(QStringLiteral("no UnifiedPush distributor is running"));
        return;
    }
    // The bus answers an unowned name with an error, which value() turns into an empty string.
    // This catches a configured distributor that is not running, and one that left the bus after
    // it was listed.
    const QString owner = m_bus.interface()->serviceOwner(distributor).value();
    if (owner.isEmpty()) {
        fail(QStringLiteral("the push distributor %1 is not running").arg(distributor));
        return;
    }
    // Both names are stored before Register goes out, so a NewEndpoint that arrives ahead of the
    // Register reply already passes accepts(). The failures above return earlier and leave a
    // previous choice in place.
    m_distributor = distributor;
    m_distributorOwner = owner;
    callRegister(distributor, true);
}

// Sends Register and handles its reply on a later turn of the event loop. The description is tried
// first; a reply that points to a signature mismatch leads to one more call without it, and since
// that call passes false, it cannot repeat.
void UnifiedPushChannel::callRegister(const QString &distributor, bool withDescription)
{
    QDBusMessage call = QDBusMessage::createMethodCall(distributor, str(kDistributorPath),
                                                       str(kDistributorInterface), QStringLiteral("Register"));
    QVariantList args{m_appId, m_token};
    if (withDescription)
        args << QStringLiteral("VESK word quizzes");
    call.setArguments(args);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, distributor, withDescription] {
        // Scheduled first so that each return below is covered, and deferred because the watcher
        // is still emitting its signal.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const QDBusError::ErrorType type = QDBusError(reply).type();
            // Distributors of the first version take no description.
            if (withDescription && (type == QDBusError::UnknownMethod || type == QDBusError::InvalidArgs
                                    || type == QDBusError::InvalidSignature)) {
                callRegister(distributor, false);
                return;
            }
            Q_EMIT registrationFailed(QStringLiteral("the push distributor refused the registration (%1)")
                                          .arg(reply.errorName()));
            return;
        }
        // The reply holds a result and perhaps a reason. ("REFUSED", "busy") is reported as "the
        // push distributor answered REFUSED: busy", and an empty reply as "answered nothing".
        const QVariantList out = reply.arguments();
        const QString result = out.isEmpty() ? QString() : out.first().toString();
        if (result != QLatin1String("REGISTRATION_SUCCEEDED")) {
            const QString reason = out.size() > 1 ? out.at(1).toString() : QString();
            Q_EMIT registrationFailed(QStringLiteral("the push distributor answered %1%2")
                                          .arg(result.isEmpty() ? QStringLiteral("nothing") : result,
                                               reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
        // Success: the endpoint follows through NewEndpoint.
    });
}

void UnifiedPushChannel::unregisterFromPush()
{
    // Before a registration has chosen a distributor there is nobody to tell.
    if (m_distributor.isEmpty() || !m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_distributor, str(kDistributorPath),
                                                       str(kDistributorInterface), QStringLiteral("Unregister"));
    call.setArguments({m_token});
    m_bus.call(call, QDBus::NoBlock);
}

// The test for an empty owner matters before the first registration: caller() gives an empty
// string for a call made outside D-Bus, which would otherwise equal the unset owner.
bool UnifiedPushChannel::accepts(const QString &token, const QString &sender) const
{
    return !m_distributorOwner.isEmpty() && token == m_token && sender == m_distributorOwner;
}

void UnifiedPushChannel::onNewEndpoint(const QString &token, const QString &endpoint, const QString &sender)
{
    if (!accepts(token, sender))
        return;
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || !net::isAllowedBaseUrl(url) || url.host().isEmpty())
        return;
    // Passes on the endpoint text as received, not the parsed URL, so the push service gets the
    // address exactly as the distributor wrote it. Each accepted call emits, so a later endpoint
    // reaches the listeners too.
    Q_EMIT tokenReceived(endpoint.toUtf8());
}

void UnifiedPushChannel::onMessage(const QString &token, const QByteArray &message, const QString &sender)
{
    // The size is tested before parsing, so an oversized message costs no JSON work: 4096 bytes
    // pass, 4097 are dropped.
    if (!accepts(token, sender) || message.size() > kMaxMessageBytes)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &error);
    // An array such as [1] is valid JSON but is dropped here. Listeners get the raw bytes and
    // parse them again.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    Q_EMIT messageReceived(message);
}

void UnifiedPushChannel::onUnregistered(const QString &token, const QString &sender)
{
    if (!accepts(token, sender))
        return;
    Q_EMIT unregistered();
}

UnifiedPushConnector::UnifiedPushConnector(UnifiedPushChannel &channel)
    : m_channel(channel)
{
}

QString UnifiedPushConnector::caller() const
{
    // The message context exists only while a D-Bus call is being delivered. The bus itself fills
    // in the sender's unique name, so the caller cannot choose it through the arguments.
    return calledFromDBus() ? message().service() : QString();
}

void UnifiedPushConnector::NewEndpoint(const QString &token, const QString &endpoint)
{
    m_channel.onNewEndpoint(token, endpoint, caller());
}

// Two overloads let the distributor send the body as a byte array or as a string; the call's D-Bus
// signature selects one.
void UnifiedPushConnector::Message(const QString &token, const QByteArray &message, const QString &)
{
    m_channel.onMessage(token, message, caller());
}

void UnifiedPushConnector::Message(const QString &token, const QString &message, const QString &)
{
    // Converted first, so the size limit counts UTF-8 bytes: 3000 characters of two bytes each
    // make 6000 and are dropped.
    m_channel.onMessage(token, message.toUtf8(), caller());
}

void UnifiedPushConnector::Unregistered(const QString &token)
{
    m_channel.onUnregistered(token, caller());
}

} // namespace vesk::platform
