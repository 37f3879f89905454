/*
 * Plays the distributor's side of UnifiedPush on the session bus. After start() exports the object
 * and claims the name, D-Bus calls arrive in the public slots; both Register forms end in
 * registerOne, which appends to m_registrations and queues a NewEndpoint call back to the
 * application. push() and the send functions use the same m_bus to call the connector of a given
 * service. Incoming calls are handled in the event loop, so a test has to keep it running, as
 * waitForRegistrations does.
 */
#include "FakeDistributor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTest>

namespace vesk::test {

namespace {
const QString kPath = QStringLiteral("/org/unifiedpush/Distributor");
const QString kConnectorPath = QStringLiteral("/org/unifiedpush/Connector");
const QString kConnectorInterface = QStringLiteral("org.unifiedpush.Connector1");
// connectToBus returns the existing connection when a name is already in use, so each instance
// takes a new number: vesk-fake-distributor-1, then -2.
int connectionSerial = 0;
} // namespace

// m_connectionName has to stay declared before m_bus, which is built from it.
FakeDistributor::FakeDistributor(QString name, std::function<QString(int)> makeEndpoint, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_connectionName(QStringLiteral("vesk-fake-distributor-%1").arg(++connectionSerial))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_makeEndpoint(std::move(makeEndpoint))
{
    // Calling an empty std::function throws, so registerOne relies on this default.
    if (!m_makeEndpoint)
        m_makeEndpoint = [](int n) { return QStringLiteral("https://push.example.org/up/%1").arg(n); };
}

FakeDistributor::~FakeDistributor()
{
    if (m_registered) {
        m_bus.unregisterObject(kPath);
        m_bus.unregisterService(busName());
    }
    // Drops the connection by name; m_bus still holds a reference until the members are destroyed.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString FakeDistributor::busName() const
{
    return QStringLiteral("org.unifiedpush.Distributor.") + m_name;
}

bool FakeDistributor::start()
{
    if (!m_bus.isConnected())
        return false;
    // The object is exported before the name is claimed, so a client that sees the name appear can
    // call it at once.
    if (!m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots))
        return false;
    m_registered = m_bus.registerService(busName());
    return m_registered;
}

bool FakeDistributor::waitForRegistrations(int n, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_registrations.size() >= n; }, timeoutMs);
}

// QtDBus chooses between the overloads by the input arguments; the non-const `reason` travels back
// as a second return value.
QString FakeDistributor::Register(const QString &service, const QString &token, const QString &description,
                                  QString &reason)
{
    if (m_firstVersion) {
        ++m_registerCalls;
        // The error goes out as the reply, so the returned string is ignored. A client that then
        // retries with two arguments leaves two register calls but one registration.
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("Register takes two arguments here"));
        return {};
    }
    return registerOne(service, token, description, true, reason);
}

QString FakeDistributor::Register(const QString &service, const QString &token, QString &reason)
{
    return registerOne(service, token, QString(), false, reason);
}

QString FakeDistributor::registerOne(const QString &service, const QString &token, const QString &description,
                                     bool withDescription, QString &reason)
{
    ++m_registerCalls;
    // A refused call is counted but not recorded, so waitForRegistrations does not see it.
    if (!m_refusal.isEmpty()) {
        reason = QStringLiteral("refused by the test");
        return m_refusal;
    }
    DistributorRegistration r;
    r.service = service;
    r.token = token;
    r.description = description;
    r.withDescription = withDescription;
    // The same token again keeps its endpoint.
    for (const auto &old : std::as_const(m_registrations))
        if (old.token == token && old.service == service)
            r.endpoint = old.endpoint;
    // The number comes from the list size, which repeats also increase: tokens A, A, B get
    // endpoints 1, 1 and 3.
    if (r.endpoint.isEmpty())
        r.endpoint = m_makeEndpoint(int(m_registrations.size()) + 1);
    m_registrations << r;
    // Queued so that the reply to Register leaves before NewEndpoint is sent. The lambda holds a
    // copy of `r`, independent of later changes to the list.
    QMetaObject::invokeMethod(
        this, [this, r] { sendNewEndpoint(r.service, r.token, r.endpoint); }, Qt::QueuedConnection);
    return QStringLiteral("REGISTRATION_SUCCEEDED");
}

void FakeDistributor::Unregister(const QString &token)
{
    m_unregistered << token;
}

void FakeDistributor::sendNewEndpoint(const QString &service, const QString &token, const QString &endpoint)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, kConnectorPath, kConnectorInterface,
                                                       QStringLiteral("NewEndpoint"));
    call << token << endpoint;
    m_bus.call(call, QDBus::NoBlock);
}

void FakeDistributor::sendMessage(const QString &service, const QString &token, const QByteArray &message,
                                  bool asText)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, kConnectorPath, kConnectorInterface,
                                                       QStringLiteral("Message"));
    call << token;
    // The two forms differ in D-Bus type: a QString is sent as a string, a QByteArray as an array
    // of bytes.
    if (asText)
        call << QString::fromUtf8(message);
    else
        call << message;
    call << QStringLiteral("m-%1").arg(m_registerCalls);
    m_bus.call(call, QDBus::NoBlock);
}

void FakeDistributor::sendUnregistered(const QString &service, const QString &token)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, kConnectorPath, kConnectorInterface,
                                                       QStringLiteral("Unregistered"));
    call << token;
    m_bus.call(call, QDBus::NoBlock);
}

bool FakeDistributor::push(const QString &endpoint, const QByteArray &message)
{
    // Searches from the newest entry, so when several registrations share an endpoint the latest
    // one not unregistered receives the message.
    for (auto it = m_registrations.crbegin(); it != m_registrations.crend(); ++it) {
        if (it->endpoint == endpoint && !m_unregistered.contains(it->token)) {
            sendMessage(it->service, it->token, message);
            return true;
        }
    }
    return false;
}

} // namespace vesk::test
